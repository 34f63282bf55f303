// The presentation text plug-in and the basic text hybrid, and the debug-text plug-in with its hybrid.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "entities/hybrid_reference/hybrid_ref.h"
#include "entities/hybrid_system/hybrid_loader.h"
#include "entities/hybrids/debug/debug_text.h"
#include "entities/hybrids/presentation_text.h"
#include "entities/presentation/presentation_ordered_group.h"
#include "entities/presentation/presentation_services.h"
#include "entities/presentation/presentation_uv_animation.h"
#include "entities/presentation/string_manager_services.h"
#include "entities/tests/test_arena.h"
#include "foundation/hash/elf_hash.h"
#include "framework/modules/render_scene.h"
#include "render/framework/tests/scubi_fixture.h"
#include "render/shader/engine_texture_manager.h"

namespace {

// A hybrid with every presentation item but the text.
class cHybridTestPresentationItems final : public Hybrid {
public:
    // The offset table below locates these three plug-ins by member, so a plug-in added here also
    // needs an entry there. The animation and the bitmap share one hybrid because the frame test
    // expects the animation to find the bitmap next to it.
    PluginPresentationBitmap mBitmap;
    PluginPresentationBitmapUVAnimation mFrames;
    PluginPresentationOrderedGroup mGroup;
    // HybridInfo keeps the address of this variable, so it must be static and have one definition
    // for the whole program; inline gives it that inside the class body.
    static inline std::uint32_t mBaseID = 0;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Each entry pairs a member's byte offset with the plug-in's kEnum, and End() closes the list, so
// it must stay last. The class has a base and is not standard layout, which is why the offsetof
// warning is silenced around the table.
HybridPluginOffset gHybridTestPresentationItemsOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTestPresentationItems, mBitmap), PluginPresentationBitmap::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestPresentationItems, mFrames),
                              PluginPresentationBitmapUVAnimation::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestPresentationItems, mGroup), PluginPresentationOrderedGroup::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
HybridAttributeTable gHybridTestPresentationItemsAttributes(nullptr);
// The name given here is the one MakeItems hashes to build a seed, so the two strings must stay
// equal. The hybrid has no placement fields of its own, hence the plain sizeof(HybridSeed) as its
// seed size.
HybridInfo gHybridTestPresentationItemsInfo("HybridTestPresentationItems",
                                            &ConstructHybrid<cHybridTestPresentationItems>,
                                            gHybridTestPresentationItemsOffsets, &cHybridTestPresentationItems::mBaseID,
                                            sizeof(cHybridTestPresentationItems), sizeof(HybridSeed),
                                            &gHybridTestPresentationItemsAttributes, nullptr);

// Stands in for the string database. Both lookups go through the same map, so a test sees one
// answer whichever of them the plug-in calls.
class Strings final : public iStringManagerServices {
public:
    const char16_t* GetStringFromDatabase(const char* key) override { return GetString(key); }
    // An unknown key gives null, while a key with an empty text gives a valid pointer to a
    // terminator; the lookup test needs both cases. The pointer leads into the map's own string,
    // so it is good until that entry changes or the map is replaced.
    const char16_t* GetString(const char* key) override {
        const auto found = mTexts.find(key);
        return found != mTexts.end() ? found->second.c_str() : nullptr;
    }
    std::map<std::string, std::u16string> mTexts;
};

// Records what the plug-ins and interfaces register, in order of registration, so that a test can
// compare the whole list at once. Bitmaps are accepted without being recorded.
class Presentation final : public iPresentationServices {
public:
    // Duplicates are not filtered: an entity added twice appears twice, and the comparison with a
    // one-element list would then fail.
    void AddEntity(PresentationBase* entity) override { mEntities.push_back(entity); }
    // std::erase drops every equal pointer and does nothing when there is none, so a removal
    // without an earlier add goes unnoticed here.
    void RemoveEntity(PresentationBase* entity) override { std::erase(mEntities, entity); }
    // Searches in order of registration, so the first of two entities with the same name wins.
    // Names go straight to strcmp and must not be null.
    PresentationBase* FindNamedEntity(const char* name) override {
        for (PresentationBase* entity : mEntities) {
            if (std::strcmp(entity->GetName(), name) == 0) {
                return entity;
            }
        }
        return nullptr;
    }
    void AddString(PluginPresentationString* string) override { mStrings.push_back(string); }
    void RemoveString(PluginPresentationString* string) override { std::erase(mStrings, string); }
    void AddBitmap(PluginPresentationBitmap*) override {}
    void RemoveBitmap(PluginPresentationBitmap*) override {}
    // The list is looked up before the index is compared, so an unknown list and an index past the
    // end both give null. With two items, indices 0 and 1 are valid and 2 is not.
    const char* GetListItem(const char* list, unsigned long index) override {
        const auto found = mLists.find(list);
        return found != mLists.end() && index < found->second.size() ? found->second[index] : nullptr;
    }
    std::vector<PresentationBase*> mEntities;
    std::vector<PluginPresentationString*> mStrings;
    std::map<std::string, std::vector<const char*>> mLists;
};

// Runs the real hybrid manager over a test heap and arena, with the two services above installed
// in place of the game's.
class PresentationTextTest : public testing::Test {
protected:
    // The services go in before a test creates its first hybrid, because creating a text already
    // registers its string and its interface with the presentation service.
    void SetUp() override {
        ASSERT_EQ(gHybridManager.PreInit(&mHeap), eCALL_SUCCESS);
        gHybridManager.SetArena(&mArena);
        Service<iStringManagerServices>::Install(&mStrings);
        Service<iPresentationServices>::Install(&mPresentation);
    }
    // Hybrids are destroyed first, while the services are still installed: on destruction the text
    // takes its string and its interface out of the presentation service's lists.
    void TearDown() override {
        gHybridManager.DestroyAll();
        gHybridManager.SetArena(nullptr);
        Service<iStringManagerServices>::Install(nullptr);
        Service<iPresentationServices>::Install(nullptr);
    }
    // edit receives the string plug-in's seed; the hybrid is scaled 4 along x and 2 along y.
    cHybridPresentationTextBasic* MakeText(const std::function<void(PluginSeedPresentationString&)>& edit = {}) {
        // The seed is built in the fixture's buffer and stays there after the hybrid is made. A
        // test may change a field and create a second hybrid from it, until the next call that
        // builds a seed overwrites it.
        auto* seed = reinterpret_cast<HybridSeed*>(mSeed);
        if (CreateHybridSeed(ELFHASH::BuildHash("HybridPresentationTextBasic"), seed, sizeof mSeed) == nullptr) {
            return nullptr;
        }
        seed->mpEntityName = "caption";
        // The axes carry the scale in their lengths: x is 4 long, and y is 2 long and points along
        // world z. The first test derives its clip rectangle and its unit axes from these numbers.
        seed->mPosition.xa = cVector(4, 0, 0, 0);
        seed->mPosition.ya = cVector(0, 0, 2, 0);
        seed->mPosition.wa = cVector(1, 2, 3, 1);
        if (edit) {
            // Relies on the string plug-in's seed coming directly after the hybrid's own. The cast
            // goes through HybridPluginSeed because Next() returns the plain header type.
            edit(*static_cast<PluginSeedPresentationString*>(static_cast<HybridPluginSeed*>(seed->Next())));
        }
        // The seed must be complete by now, edits included, since creation reads it. Linking is
        // asked for at once, so the caller gets a hybrid that is ready to use.
        Hybrid* hybrid = gHybridManager.HybridCreate(seed);
        gHybridManager.LinkDeferredHybrids();
        return static_cast<cHybridPresentationTextBasic*>(hybrid);
    }

    Strings mStrings;
    Presentation mPresentation;
    probe::Heap mHeap;
    probe::Arena mArena;
    // Raw bytes used as a seed through reinterpret_cast, so the buffer needs the alignment of the
    // vectors inside. Its size is passed to CreateHybridSeed, and the helpers return null when
    // that yields no seed.
    alignas(16) std::uint8_t mSeed[2048];
};

// The edit callback is used here to look at the seed's defaults before creation; it changes
// nothing, so what follows is the result of those defaults.
TEST_F(PresentationTextTest, TheStringTakesItsDefaultsAndFitsItsBoxToTheHybridsScale) {
    cHybridPresentationTextBasic* text = MakeText([](PluginSeedPresentationString& seed) {
        EXPECT_STREQ(seed.m_StringID, "<no ID>");
        EXPECT_STREQ(seed.m_FontName, "<no name>");
        EXPECT_EQ(seed.m_Colour, 0xFF00FFFFu);
    });
    ASSERT_NE(text, nullptr);
    const PluginPresentationString& string = text->mString;
    // Worked through: 0xFF00FFFF keeps its top byte FF, and the low bytes 00 FF FF become FF FF
    // 00, which gives 0xFFFFFF00.
    EXPECT_EQ(string.m_Colour, 0xFFFFFF00u) << "the low three bytes reversed";
    // The rectangle is centred on the origin and takes the seed's axis lengths as its size: 4
    // along x gives -2 to 2, and 2 along y gives -1 to 1.
    EXPECT_EQ(string.m_cliprect.x1, -2.0f);
    EXPECT_EQ(string.m_cliprect.x2, 2.0f);
    EXPECT_EQ(string.m_cliprect.y1, -1.0f);
    EXPECT_EQ(string.m_cliprect.y2, 1.0f);
    // Once the scale has gone into the rectangle, the matrix keeps unit axes and its position.
    // With x = (1, 0, 0) and y = (0, 0, 1), their cross product is (0, -1, 0).
    const cMatrix& m = text->mPosition;
    EXPECT_EQ(m.xa.x, 1.0f);
    EXPECT_EQ(m.ya.z, 1.0f);
    EXPECT_EQ(m.za.y, -1.0f) << "z is x cross y";
    EXPECT_EQ(m.wa.y, 2.0f);
    EXPECT_EQ(mPresentation.mStrings, (std::vector<PluginPresentationString*>{&text->mString}));
    EXPECT_EQ(mPresentation.mEntities, (std::vector<PresentationBase*>{&text->m_Interface}));
    EXPECT_STREQ(text->m_Interface.GetName(), "caption");
    EXPECT_EQ(text->m_Interface.GetPlugin(PluginPresentationString::kEnum), &text->mString);
    // An ID the interface does not hold gives null rather than some other plug-in.
    EXPECT_EQ(text->m_Interface.GetPlugin(3), nullptr);

    // Destroyed here rather than in TearDown so that the emptied lists can be checked. The text
    // pointer must not be used after this.
    gHybridManager.DestroyAll();
    EXPECT_TRUE(mPresentation.mStrings.empty());
    EXPECT_TRUE(mPresentation.mEntities.empty());
}

// Walks one string through its sources in turn: its own ID, an item of a list, an index past the
// list's end, then IDs that give nothing to draw.
TEST_F(PresentationTextTest, TheTextComesFromItsIdOrFromAListItem) {
    // The list holds keys, not texts: an item found in the list is looked up in the string map in
    // a second step, so "Menu" item 1 gives SECOND and then "Second".
    mStrings.mTexts = {{"TITLE", u"Title"}, {"SECOND", u"Second"}, {"BLANK", u""}};
    mPresentation.mLists["Menu"] = {"TITLE", "SECOND"};
    cHybridPresentationTextBasic* text =
        MakeText([](PluginSeedPresentationString& seed) { seed.m_StringID = "TITLE"; });
    ASSERT_NE(text, nullptr);
    PluginPresentationString& string = text->mString;
    EXPECT_EQ(std::u16string(string.LookUpText()), u"Title");

    const std::uint32_t fromList = PluginPresentationString::FROM_LIST_ID_AND_INDEX;
    const char* list = "Menu";
    const std::uint32_t item = 1;
    // A tweak receives the address of the new value. For the list ID the value is itself a
    // pointer, so the address of the local variable goes in, not the characters.
    string.Tweak(PluginPresentationString::kAcquireStringFrom, &fromList);
    string.Tweak(PluginPresentationString::kListID, static_cast<const void*>(&list));
    string.Tweak(PluginPresentationString::kListItemNumber, &item);
    EXPECT_EQ(std::u16string(string.LookUpText()), u"Second");
    // The list has two items, so 2 is the first index that is out of range. The lookup has to pass
    // the service's null on instead of using it as a key.
    const std::uint32_t past = 2;
    string.Tweak(PluginPresentationString::kListItemNumber, &past);
    EXPECT_EQ(string.LookUpText(), nullptr);

    // Nothing to draw: a missing or empty text returns before the renderer is reached.
    sRenderView view;
    // Back to the plain ID, since the string still reads from the list after the tweaks above.
    // MISSING then gives a null text and BLANK an empty one, and Render has to return for both.
    string.m_LookupType = PluginPresentationString::FROM_STRING_ID_ONLY;
    for (const char* id : {"MISSING", "BLANK"}) {
        string.m_StringID = id;
        string.Render(view, cTime(0));
    }

    // On a little-endian machine these bytes lie in memory as 00 FF FF FF. Reading the first byte
    // gives false; reading the whole word would give true, so the value tells the two apart.
    const std::uint32_t flagInFirstByte = 0xFFFFFF00u;
    string.Tweak(PluginPresentationString::kRenderClipRegion, &flagInFirstByte);
    EXPECT_FALSE(string.m_bRenderClipRegion) << "flag tweaks read one byte";
}

// The rows run on one entity and each starts from the state the last one left, so their order
// matters. The text stays visible through ACTIVE_TO_INACTIVE and goes with the UPDATE that reaches
// INACTIVE; the last row shows that the cycle can begin again.
TEST_F(PresentationTextTest, TheTextShowsFromActivationUntilItsDeactivationCompletes) {
    cHybridPresentationTextBasic* text = MakeText();
    ASSERT_NE(text, nullptr);
    PresentationBase& entity = text->m_Interface;
    PluginPresentationString& string = text->mString;
    cHybridPresentationTextBasic::PresentationInterface owner;
    // Cleared by hand so that the first row proves ACTIVATE sets it, whatever value creation left
    // behind.
    string.m_Visible = false;
    const struct {
        PresentationBase::Event event;
        PresentationBase::State state;
        bool visible;
    } steps[] = {
        {PresentationBase::ACTIVATE, PresentationBase::INACTIVE_TO_ACTIVE, true},
        {PresentationBase::UPDATE, PresentationBase::ACTIVE, true},
        {PresentationBase::DEACTIVATE, PresentationBase::ACTIVE_TO_INACTIVE, true},
        {PresentationBase::UPDATE, PresentationBase::INACTIVE, false},
        {PresentationBase::ACTIVATE, PresentationBase::INACTIVE_TO_ACTIVE, true},
    };
    for (const auto& step : steps) {
        EXPECT_TRUE(entity.ReceiveEvent(&owner, step.event)) << step.event;
        EXPECT_EQ(entity.GetState(), step.state) << step.event;
        EXPECT_EQ(string.m_Visible, step.visible) << step.event;
    }
}

// Covers a text that fits, one that is too long and a null one. Of 300 characters the first 255
// are kept, and null becomes an empty string.
TEST_F(PresentationTextTest, DebugTextIsCopiedCutAndReplaced) {
    const std::string longText(300, 'x');
    const struct {
        const char* given;
        std::string kept;
    } cases[] = {
        {"hello", "hello"},
        {longText.c_str(), std::string(255, 'x')},
        {nullptr, ""},
    };
    for (const auto& c : cases) {
        // Each round builds a new seed over the last one, so nothing carries over between cases.
        // The hybrids themselves stay alive until TearDown.
        auto* seed = reinterpret_cast<HybridSeed*>(mSeed);
        ASSERT_NE(CreateHybridSeed(ELFHASH::BuildHash("HybridRenderDebugText_OnlyUseInSandbox"), seed, sizeof mSeed),
                  nullptr);
        static_cast<PluginSeedDebugText*>(static_cast<HybridPluginSeed*>(seed->Next()))->mTextMessage = c.given;
        auto* hybrid = static_cast<cHybridRenderDebugText_OnlyUseInSandbox*>(gHybridManager.HybridCreate(seed));
        ASSERT_NE(hybrid, nullptr);
        EXPECT_EQ(std::string(hybrid->mDebugText.mTextMessage), c.kept);
        EXPECT_EQ(hybrid->mDebugText.mpPosition, nullptr);
    }
    // Uses the seed left by the last case, whose message was null. The new hybrid therefore starts
    // with an empty text, and "moved" can only come from the tweak.
    auto* hybrid = static_cast<cHybridRenderDebugText_OnlyUseInSandbox*>(
        gHybridManager.HybridCreate(reinterpret_cast<HybridSeed*>(mSeed)));
    // The text tweak takes a whole seed record, not a pointer to characters. The braces zero the
    // other fields so that none is read uninitialised.
    PluginSeedDebugText record{};
    record.mTextMessage = "moved";
    hybrid->mDebugText.Tweak(PluginDebugText::kTextMessage, &record);
    EXPECT_STREQ(hybrid->mDebugText.mTextMessage, "moved");
}

}  // namespace

namespace {

// Big-endian words as level data stores them, and a run over them.
struct LevelWords {
    // Writes the high byte first whatever the host's byte order: 5 becomes 00 00 00 05.
    explicit LevelWords(std::initializer_list<std::uint32_t> words) {
        for (const std::uint32_t w : words) {
            bytes.insert(bytes.end(), {static_cast<std::uint8_t>(w >> 24), static_cast<std::uint8_t>(w >> 16),
                                       static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w)});
        }
    }
    // The count is not checked against the stored words, so a test can claim more than there are;
    // the last field still gives the true size in bytes. The run points into the vector, so this
    // object must outlive every use of it.
    [[nodiscard]] HybridArrayRef Run(std::uint32_t count) const {
        return {count, bytes.data(), bytes.data(), static_cast<std::uint32_t>(bytes.size())};
    }
    std::vector<std::uint8_t> bytes;
};

// Adds the channel memory that bitmaps need and counts its blocks, so a channel left behind fails
// the test.
class PresentationItemsTest : public PresentationTextTest {
protected:
    void SetUp() override {
        PresentationTextTest::SetUp();
        // Static, because the allocator is handed over by pointer to something shared by all tests
        // and must not end with one fixture.
        static CountingAllocator pages;
        PyraSmallAlloc::SetPageAllocator(&pages);
        ASSERT_EQ(gScubiModule.PreInit(&mScubiMemory), eCALL_SUCCESS);
    }
    // The order matters: the base destroys the hybrids, and their channels with them, then the
    // channel module closes, and after that the live blocks can be expected to be none.
    void TearDown() override {
        PresentationTextTest::TearDown();
        gScubiModule.PostDeInit();
        SCUBI::mpAllocator = nullptr;
        EXPECT_TRUE(mScubiMemory.mLive.empty()) << mScubiMemory.mLive.size() << " channel blocks left";
    }
    cHybridTestPresentationItems* MakeItems(const std::function<void(HybridPluginSeed&)>& edit) {
        auto* seed = reinterpret_cast<HybridSeed*>(mSeed);
        if (CreateHybridSeed(ELFHASH::BuildHash("HybridTestPresentationItems"), seed, sizeof mSeed) == nullptr) {
            return nullptr;
        }
        // Visits every plug-in seed up to the end marker. The callback gets them as the common
        // base type and has to test mID before it casts to a particular seed. It is called without
        // a check, so an empty function must not be passed.
        for (HybridSeedHeader* header = seed->Next(); header->mType != kHybridSeedEnd; header = header->Next()) {
            edit(*static_cast<HybridPluginSeed*>(header));
        }
        Hybrid* hybrid = gHybridManager.HybridCreate(seed);
        gHybridManager.LinkDeferredHybrids();
        return static_cast<cHybridTestPresentationItems*>(hybrid);
    }
    // A 64 x 64 sheet of 16 x 16 frames, four across, at 10 frames a second.
    cHybridTestPresentationItems* MakeSheet(const HybridArrayRef& ids, const HybridArrayRef& durations,
                                            std::int32_t across = 4, std::int32_t fps = 10) {
        return MakeItems([&](HybridPluginSeed& plugin) {
            if (plugin.mID == PluginPresentationBitmapUVAnimation::kEnum) {
                auto& uv = static_cast<PluginSeedPresentationBitmapUVAnimation&>(plugin);
                // Checks the default rate before it is overwritten below.
                EXPECT_EQ(uv.m_FPS, 30);
                uv.m_ImageX = uv.m_ImageY = 64;
                uv.m_FrameX = uv.m_FrameY = 16;
                uv.m_FramesAcross = across;
                uv.m_FPS = fps;
                uv.m_AnimDataFrameIDs = ids;
                uv.m_AnimDataFrameDurations = durations;
            } else if (plugin.mID == PluginPresentationBitmap::kEnum) {
                // A glyph bitmap needs no texture, so the sheet can be tested without loading one.
                static_cast<PluginSeedPresentationBitmap&>(plugin).m_bUseGlyph = 1;
            }
        });
    }
    // Time counts 3000 ticks a second, so a millisecond is 3 ticks and a 100 ms frame is 300.
    static void Step(cHybridTestPresentationItems& items, std::int32_t ms) { items.mFrames.SimUpdate(cTime(ms * 3)); }

    CountingAllocator mScubiMemory;
};

TEST_F(PresentationItemsTest, FramesStepThroughTheSheetOneAtATimeAndWrap) {
    // The ids choose cells of the sheet, and the durations count frames, not milliseconds: at 100
    // ms a frame the three ids last 100, 200 and 100 ms.
    const LevelWords ids{0, 3, 5};
    const LevelWords durations{1, 2, 1};
    cHybridTestPresentationItems* items = MakeSheet(ids.Run(3), durations.Run(3));
    ASSERT_NE(items, nullptr);
    PluginPresentationBitmapUVAnimation& frames = items->mFrames;
    const PluginPresentationBitmap& bitmap = items->mBitmap;
    ASSERT_EQ(frames.m_pPresentationBitmap, &items->mBitmap);
    // The whole sheet spans 4096 units, so a frame of 16 out of 64 pixels is 4096 * 16 / 64 = 1024
    // wide. At 10 frames a second each lasts 1000 / 10 = 100 ms.
    EXPECT_EQ(frames.m_UVIncrementU, 1024);
    EXPECT_EQ(frames.m_UVIncrementV, 1024);
    EXPECT_EQ(frames.m_FrameDurationMS, 100);
    frames.Play();
    // An id gives its column and row by the number of frames across. Id 3 is column 3 of row 0, so
    // u runs from 3072 to 4096; id 5 is column 1 of row 1, so u runs from 1024 to 2048 and v
    // starts at 1024.
    const struct {
        std::int32_t ms;
        std::uint32_t id;
        std::int32_t u1, u2, v1;
    } steps[] = {
        {0, 0, 0, 0, 0},  // starting picks the first id but leaves the picture alone
        {99, 0, 0, 0, 0},
        {100, 3, 3072, 4096, 0},
        {299, 3, 3072, 4096, 0},  // the second frame lasts two
        {300, 5, 1024, 2048, 1024},
        {400, 0, 0, 1024, 0},       // past the last id: the first again
        {10000, 3, 3072, 4096, 0},  // at most one frame a step
    };
    for (const auto& step : steps) {
        Step(*items, step.ms);
        EXPECT_EQ(frames.m_CurrentFrameID, step.id) << step.ms;
        EXPECT_EQ(bitmap.m_CurrentTexU1, step.u1) << step.ms;
        EXPECT_EQ(bitmap.m_CurrentTexU2, step.u2) << step.ms;
        EXPECT_EQ(bitmap.m_CurrentTexV1, step.v1) << step.ms;
    }
    frames.Stop();
    // Far more than a frame's time has passed, so an unchanged id shows that Stop holds the
    // animation.
    Step(*items, 20000);
    EXPECT_EQ(frames.m_CurrentFrameID, 3u);
}

TEST_F(PresentationItemsTest, BadSheetsAndFrameListsNeverChangeTheFrame) {
    // Two words are 8 bytes. The second case claims three ids, which would need 12, and so must be
    // refused.
    const LevelWords ids{1, 2};
    const LevelWords one{1};
    const struct {
        const char* what;
        HybridArrayRef ids, durations;
        std::int32_t across, fps;
    } cases[] = {
        {"no durations", ids.Run(2), one.Run(0), 4, 10},
        {"ids past the asset", ids.Run(3), one.Run(1), 4, 10},
        {"no columns", ids.Run(2), one.Run(1), 0, 10},
        {"no frame rate", ids.Run(2), one.Run(1), 4, 0},
    };
    for (const auto& c : cases) {
        cHybridTestPresentationItems* items = MakeSheet(c.ids, c.durations, c.across, c.fps);
        ASSERT_NE(items, nullptr) << c.what;
        items->mFrames.Play();
        for (const std::int32_t ms : {0, 100, 200, 5000}) {
            Step(*items, ms);
        }
        // The far edges are tested because any real frame makes them non-zero: even id 0 would
        // give 1024. The near edges of id 0 are 0 and would prove nothing.
        EXPECT_EQ(items->mBitmap.m_CurrentTexU2, 0) << c.what;
        EXPECT_EQ(items->mBitmap.m_CurrentTexV2, 0) << c.what;
    }
    EXPECT_EQ(ReadLevelWords(ids.Run(2)), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_TRUE(ReadLevelWords({1, nullptr, nullptr, 0}).empty());
    // 0x40000000 words of 4 bytes are 2^32 bytes, which wraps to 0 in 32 bits. A size check done
    // in 32 bits would let this count through.
    EXPECT_TRUE(ReadLevelWords({0x40000000u, ids.bytes.data(), ids.bytes.data(), 8}).empty());
}

TEST_F(PresentationItemsTest, AGlyphBitmapRegistersNoTextureAndItsPlacementGoesThroughItsChannel) {
    // Empty runs keep the animation out of the way, since this test is about the bitmap.
    cHybridTestPresentationItems* items = MakeSheet(HybridArrayRef{0, nullptr}, HybridArrayRef{0, nullptr});
    ASSERT_NE(items, nullptr);
    PluginPresentationBitmap& bitmap = items->mBitmap;
    EXPECT_EQ(bitmap.m_TextureID, EngineTextureManager::INVALID_TEXTURE_HANDLE) << "linked without a texture";
    EXPECT_EQ(bitmap.m_Colour, 0xFF00FFFFu) << "the colour word is kept as placed";
    EXPECT_TRUE(bitmap.m_bStretch);
    EXPECT_FALSE(bitmap.m_Visible);
    ASSERT_NE(bitmap.mpScubiWriter, nullptr);
    ASSERT_NE(bitmap.mpScubiReader, nullptr);
    // The hybrid is moved after creation, so the new position reaches the reader only if SimUpdate
    // writes it to the channel. The target's position is zeroed first, so the 8 cannot have been
    // there already.
    items->mPosition.wa = cVector(7, 8, 9, 1);
    bitmap.SimUpdate(cTime(30));
    cMatrix placed;
    placed.wa = cVector(0, 0, 0, 0);
    SCUBI::ReaderUpdate(bitmap.mpScubiReader, &placed, cTime(30));
    EXPECT_EQ(placed.wa.y, 8.0f);
    const std::uint32_t on = 1;
    bitmap.Tweak(PluginPresentationBitmap::kIsAnimated, &on);
    EXPECT_TRUE(bitmap.m_bIsAnimated);
    gHybridManager.DestroyAll();  // the channel goes with it: the teardown counts the blocks
}

TEST_F(PresentationItemsTest, AnOrderedGroupCollectsItsBoundElementsInOrderOnce) {
    cHybridPresentationTextBasic* first = MakeText();
    ASSERT_NE(first, nullptr);
    // The buffer still holds the first text's seed, so changing the name is enough for a second
    // one. This must come before MakeItems, which builds its own seed in the same place.
    auto* seed = reinterpret_cast<HybridSeed*>(mSeed);
    seed->mpEntityName = "second";
    auto* second = static_cast<cHybridPresentationTextBasic*>(gHybridManager.HybridCreate(seed));
    ASSERT_NE(second, nullptr);
    // Listed against the order of creation and with an unknown name in the middle. The expected
    // list follows the references, second before first, and leaves out the one that finds nobody.
    HybridRef refs[3];
    refs[0].Register("second");
    refs[1].Register("nobody");
    refs[2].Register("caption");
    cHybridTestPresentationItems* items = MakeItems([&](HybridPluginSeed& plugin) {
        if (plugin.mID == PluginPresentationOrderedGroup::kEnum) {
            static_cast<PluginSeedPresentationOrderedGroup&>(plugin).m_HybridRefs = {3, refs};
        } else if (plugin.mID == PluginPresentationBitmap::kEnum) {
            static_cast<PluginSeedPresentationBitmap&>(plugin).m_bUseGlyph = 1;
        }
    });
    ASSERT_NE(items, nullptr);
    PluginPresentationOrderedGroup& group = items->mGroup;
    group.SimUpdate(cTime(0));
    EXPECT_EQ(group.m_presentationInterfaces,
              (std::vector<PresentationBase*>{&second->m_Interface, &first->m_Interface}));
    group.SimUpdate(cTime(3));
    EXPECT_EQ(group.m_presentationInterfaces.size(), 2u) << "collected once";
    group.DeInit();
    EXPECT_TRUE(group.m_presentationInterfaces.empty());
    // The references are locals while the hybrids live on until TearDown, so each Register is
    // paired with its UnRegister before they go out of scope.
    for (HybridRef& ref : refs) {
        ref.UnRegister();
    }
}

}  // namespace
