// The presentation text plug-in and the basic text hybrid, and the debug-text plug-in with its hybrid.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "entities/hybrid_system/hybrid_loader.h"
#include "entities/hybrids/debug/debug_text.h"
#include "entities/hybrids/presentation_text.h"
#include "entities/tests/test_arena.h"
#include "foundation/hash/elf_hash.h"
#include "render/framework/render_scene.h"
#include "world/presentation_services.h"
#include "world/string_manager_services.h"

namespace {

class Strings final : public iStringManagerServices {
public:
    const char16_t* GetStringFromDatabase(const char* key) override { return GetString(key); }
    const char16_t* GetString(const char* key) override {
        const auto found = mTexts.find(key);
        return found != mTexts.end() ? found->second.c_str() : nullptr;
    }
    std::map<std::string, std::u16string> mTexts;
};

class Presentation final : public iPresentationServices {
public:
    void AddEntity(PresentationBase* entity) override { mEntities.push_back(entity); }
    void RemoveEntity(PresentationBase* entity) override { std::erase(mEntities, entity); }
    PresentationBase* FindNamedEntity(const char*) override { return nullptr; }
    void AddString(PluginPresentationString* string) override { mStrings.push_back(string); }
    void RemoveString(PluginPresentationString* string) override { std::erase(mStrings, string); }
    void AddBitmap(PluginPresentationBitmap*) override {}
    void RemoveBitmap(PluginPresentationBitmap*) override {}
    const char* GetListItem(const char* list, unsigned long index) override {
        const auto found = mLists.find(list);
        return found != mLists.end() && index < found->second.size() ? found->second[index] : nullptr;
    }
    std::vector<PresentationBase*> mEntities;
    std::vector<PluginPresentationString*> mStrings;
    std::map<std::string, std::vector<const char*>> mLists;
};

class PresentationTextTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(gHybridManager.PreInit(&mHeap), eCALL_SUCCESS);
        gHybridManager.SetArena(&mArena);
        Service<iStringManagerServices>::Install(&mStrings);
        Service<iPresentationServices>::Install(&mPresentation);
    }
    void TearDown() override {
        gHybridManager.DestroyAll();
        gHybridManager.SetArena(nullptr);
        Service<iStringManagerServices>::Install(nullptr);
        Service<iPresentationServices>::Install(nullptr);
    }
    // edit receives the string plug-in's seed; the hybrid is scaled 4 along x and 2 along y.
    cHybridPresentationTextBasic* MakeText(const std::function<void(PluginSeedPresentationString&)>& edit = {}) {
        auto* seed = reinterpret_cast<HybridSeed*>(mSeed);
        if (CreateHybridSeed(ELFHASH::BuildHash("HybridPresentationTextBasic"), seed, sizeof mSeed) == nullptr) {
            return nullptr;
        }
        seed->mpEntityName = "caption";
        seed->mPosition.xa = cVector(4, 0, 0, 0);
        seed->mPosition.ya = cVector(0, 0, 2, 0);
        seed->mPosition.wa = cVector(1, 2, 3, 1);
        if (edit) {
            edit(*static_cast<PluginSeedPresentationString*>(static_cast<HybridPluginSeed*>(seed->Next())));
        }
        Hybrid* hybrid = gHybridManager.HybridCreate(seed);
        gHybridManager.LinkDeferredHybrids();
        return static_cast<cHybridPresentationTextBasic*>(hybrid);
    }

    Strings mStrings;
    Presentation mPresentation;
    probe::Heap mHeap;
    probe::Arena mArena;
    alignas(16) std::uint8_t mSeed[2048];
};

TEST_F(PresentationTextTest, TheStringTakesItsDefaultsAndFitsItsBoxToTheHybridsScale) {
    cHybridPresentationTextBasic* text = MakeText([](PluginSeedPresentationString& seed) {
        EXPECT_STREQ(seed.m_StringID, "<no ID>");
        EXPECT_STREQ(seed.m_FontName, "<no name>");
        EXPECT_EQ(seed.m_Colour, 0xFF00FFFFu);
    });
    ASSERT_NE(text, nullptr);
    const PluginPresentationString& string = text->mString;
    EXPECT_EQ(string.m_Colour, 0xFFFFFF00u) << "the low three bytes reversed";
    EXPECT_EQ(string.m_cliprect.x1, -2.0f);
    EXPECT_EQ(string.m_cliprect.x2, 2.0f);
    EXPECT_EQ(string.m_cliprect.y1, -1.0f);
    EXPECT_EQ(string.m_cliprect.y2, 1.0f);
    const cMatrix& m = text->mPosition;
    EXPECT_EQ(m.xa.x, 1.0f);
    EXPECT_EQ(m.ya.z, 1.0f);
    EXPECT_EQ(m.za.y, -1.0f) << "z is x cross y";
    EXPECT_EQ(m.wa.y, 2.0f);
    EXPECT_EQ(mPresentation.mStrings, (std::vector<PluginPresentationString*>{&text->mString}));
    EXPECT_EQ(mPresentation.mEntities, (std::vector<PresentationBase*>{&text->m_Interface}));
    EXPECT_STREQ(text->m_Interface.GetName(), "caption");
    EXPECT_EQ(text->m_Interface.GetPlugin(PluginPresentationString::kEnum), &text->mString);
    EXPECT_EQ(text->m_Interface.GetPlugin(3), nullptr);

    gHybridManager.DestroyAll();
    EXPECT_TRUE(mPresentation.mStrings.empty());
    EXPECT_TRUE(mPresentation.mEntities.empty());
}

TEST_F(PresentationTextTest, TheTextComesFromItsIdOrFromAListItem) {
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
    string.Tweak(PluginPresentationString::kAcquireStringFrom, &fromList);
    string.Tweak(PluginPresentationString::kListID, static_cast<const void*>(&list));
    string.Tweak(PluginPresentationString::kListItemNumber, &item);
    EXPECT_EQ(std::u16string(string.LookUpText()), u"Second");
    const std::uint32_t past = 2;
    string.Tweak(PluginPresentationString::kListItemNumber, &past);
    EXPECT_EQ(string.LookUpText(), nullptr);

    // Nothing to draw: a missing or empty text returns before the renderer is reached.
    sRenderView view;
    string.m_LookupType = PluginPresentationString::FROM_STRING_ID_ONLY;
    for (const char* id : {"MISSING", "BLANK"}) {
        string.m_StringID = id;
        string.Render(view, cTime(0));
    }

    const std::uint32_t flagInFirstByte = 0xFFFFFF00u;
    string.Tweak(PluginPresentationString::kRenderClipRegion, &flagInFirstByte);
    EXPECT_FALSE(string.m_bRenderClipRegion) << "flag tweaks read one byte";
}

TEST_F(PresentationTextTest, TheTextShowsFromActivationUntilItsDeactivationCompletes) {
    cHybridPresentationTextBasic* text = MakeText();
    ASSERT_NE(text, nullptr);
    PresentationBase& entity = text->m_Interface;
    PluginPresentationString& string = text->mString;
    cHybridPresentationTextBasic::PresentationInterface owner;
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
        auto* seed = reinterpret_cast<HybridSeed*>(mSeed);
        ASSERT_NE(CreateHybridSeed(ELFHASH::BuildHash("HybridRenderDebugText_OnlyUseInSandbox"), seed, sizeof mSeed),
                  nullptr);
        static_cast<PluginSeedDebugText*>(static_cast<HybridPluginSeed*>(seed->Next()))->mTextMessage = c.given;
        auto* hybrid = static_cast<cHybridRenderDebugText_OnlyUseInSandbox*>(gHybridManager.HybridCreate(seed));
        ASSERT_NE(hybrid, nullptr);
        EXPECT_EQ(std::string(hybrid->mDebugText.mTextMessage), c.kept);
        EXPECT_EQ(hybrid->mDebugText.mpPosition, nullptr);
    }
    auto* hybrid = static_cast<cHybridRenderDebugText_OnlyUseInSandbox*>(
        gHybridManager.HybridCreate(reinterpret_cast<HybridSeed*>(mSeed)));
    PluginSeedDebugText record{};
    record.mTextMessage = "moved";
    hybrid->mDebugText.Tweak(PluginDebugText::kTextMessage, &record);
    EXPECT_STREQ(hybrid->mDebugText.mTextMessage, "moved");
}

}  // namespace
