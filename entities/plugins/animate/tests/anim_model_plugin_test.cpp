// The animated-model plug-in inside a real hybrid, over the real animation runtime, value channels and a
// real skinned model.
#include "entities/plugins/animate/plugin_anim_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "animation/chr_cntl.h"
#include "animation/qrt_runtime.h"
#include "animation/qrt_runtime/qrt_data_manager.h"
#include "entities/hybrid_reference/hybrid_ref.h"
#include "entities/hybrid_system/hybrid_loader.h"
#include "entities/plugins/tests/model_managers.h"
#include "entities/tests/test_arena.h"
#include "framework/clocks/dispatcher.h"
#include "platform/os/os_report.h"
#include "render/framework/models/model_asset_manager.h"
#include "render/framework/models/model_skin.h"
#include "render/framework/scubi/scubi.h"
#include "render/framework/scubi/scubi_io.h"
#include "render/framework/scubi/scubi_node.h"
#include "render/framework/tests/model_render_fixture.h"
#include "tools/formats/rcb_writer.h"
#include "tools/formats/rpm7_writer.h"

namespace {

// The smallest hybrid that can carry the plug-in, so the tests create it through the hybrid
// manager as the game does, rather than by hand.
class cHybridTestAnimModel final : public Hybrid {
public:
    cPluginAnimModel mModel;
    static inline std::uint32_t mBaseID = 0;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Tells the hybrid system where the plug-in sits inside the hybrid. The class isn't standard
// layout, hence the silenced offsetof warning.
HybridPluginOffset gAnimModelOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTestAnimModel, mModel), cPluginAnimModel::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
HybridAttributeTable gAnimModelTestAttributes(nullptr);
// Make finds this type by the hash of the name given here, so the two strings must stay the same.
HybridInfo gAnimModelTestInfo("HybridTestAnimModel", &ConstructHybrid<cHybridTestAnimModel>, gAnimModelOffsets,
                              &cHybridTestAnimModel::mBaseID, sizeof(cHybridTestAnimModel), sizeof(HybridSeed),
                              &gAnimModelTestAttributes, nullptr);

// A character of the given bones, every one a root; "Walk" loops over 4 frames, every bone at (b, f, 0)
// on frame f. The character's source, then its bank's.
std::pair<std::string, std::string> Character(const std::vector<std::string>& bones) {
    std::string character = "character lantern\nskeleton body\n";
    std::string bank = "bank lantern_moves\ncharacter lantern\nbones";
    std::string keys;
    // Only frames 0 and 3 are keyed, and the frames between lie on the straight line. Bone 2 gets
    // (2, 0, 0) and (2, 3, 0), so frame 1 puts it at (2, 1, 0). The rotation is the identity
    // throughout.
    for (std::size_t b = 0; b < bones.size(); ++b) {
        character += "bone " + bones[b] + " -\n";
        bank += " " + bones[b];
        const std::string x = std::to_string(b);
        keys += "key 0 " + bones[b] + " 0 0 0 1 " + x + " 0 0\nkey 3 " + bones[b] + " 0 0 0 1 " + x + " 3 0\n";
    }
    // The keys were gathered apart because they belong after the motion line, while the same loop
    // was still writing the bank's list of bones.
    bank += "\nmotion walk_clip frames=4 loop=1\n" + keys + "state Walk (motion walk_clip)\n";
    return {character, bank};
}

Tools::RpmModel Skin(const std::vector<std::string>& bones) {
    Tools::RpmModel m = model_test::RichModel();
    // The names, parents and matrices are replaced together, so that each bone has an entry in all
    // three lists.
    m.boneMap.names = bones;
    m.boneMap.parents.assign(bones.size(), 0);
    m.boneMap.modelToBone.assign(bones.size(), Tools::RpmIdentity());
    return m;
}

// Names of 27 characters: longer than a name slot.
std::vector<std::string> LongNames(std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "a_bone_of_a_long_name_%03zu", i);
        names.emplace_back(name);
    }
    return names;
}

// Starts the managers the plug-in depends on and leaves the loading to each test, because the
// order in which skin, character and hybrid arrive is part of what is tested.
class AnimModelPluginTest : public model_test::ModelRenderTest {
protected:
    void SetUp() override {
        ModelRenderTest::SetUp();
        ASSERT_EQ(gHybridManager.PreInit(&mHeap), eCALL_SUCCESS);
        gHybridManager.SetArena(&mArena);
        HybridRef::ClearPending();
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(0);
        gVoskAssetManager.Assets().Clear();
        ASSERT_EQ(cModelAssetManager::sInstance.Init(), eCALL_SUCCESS);
        mModels.Start();
        mData.emplace();
        QV::QRT::Initialise(nullptr);
        // These ids have to agree with the names Make writes into the seed and with the character
        // and bank names in the sources. The skin's name is hashed by NameHashOf, the other two by
        // the ELF hash.
        mRcbFile.SetFileName(ELFHASH::BuildHash("lantern"), "RCB");
        mBnkFile.SetFileName(ELFHASH::BuildHash("lantern_moves"), "BNK");
        mSkinFile.SetFileName(cVoskFileIdentifier::NameHashOf("lantern.rpm"), "QV3");
        KRELL::Clocks::Dispatcher::SetSimRate(1.0f / 30.0f);
    }
    void TearDown() override {
        // The hybrids go first, while the arena, the skin and the managers their plug-ins use are
        // still there.
        gHybridManager.DestroyAll();
        gHybridManager.SetArena(nullptr);
        // Not every test loads a skin. It is unloaded before the model manager shuts down.
        if (mSkin != nullptr) {
            gVoskAssetManager.AssetUnLoad(mSkin, mSkinSize, mSkinFile);
        }
        mModels.Stop();
        (void)cModelAssetManager::sInstance.DeInit();
        gVoskAssetManager.Assets().Clear();
        mData.reset();
        ModelRenderTest::TearDown();
    }

    // Builds a default seed in mSeed, fills in the plug-in's asset names and state, and creates
    // the hybrid from it. The hybrid belongs to the manager and lives until TearDown, so the
    // returned plug-in must not be deleted. Null means the seed or the hybrid could not be made,
    // and tests assert on that.
    cPluginAnimModel* Make(const char* state) {
        auto* seed = reinterpret_cast<HybridSeed*>(mSeed);
        if (CreateHybridSeed(ELFHASH::BuildHash("HybridTestAnimModel"), seed, sizeof mSeed) == nullptr) {
            ADD_FAILURE() << "no seed";
            return nullptr;
        }
        seed->mpEntityName = "lantern";
        // The seed is a run of headers closed by an end marker. Only the one with the animated
        // model's id is changed, since the cast to its seed type is valid for no other.
        for (HybridSeedHeader* header = seed->Next(); header->mType != kHybridSeedEnd; header = header->Next()) {
            auto& plugin = *static_cast<HybridPluginSeed*>(header);
            if (plugin.mID == cPluginAnimModel::kEnum) {
                auto& model = static_cast<cPluginSeedAnimModel&>(plugin);
                model.mMeshName.m_Data[0] = cVoskFileIdentifier::NameHashOf("lantern.rpm");
                model.mRcbName.m_Data[0] = ELFHASH::BuildHash("lantern");
                model.mpAnimStateName = state;
            }
        }
        Hybrid* hybrid = gHybridManager.HybridCreate(seed);
        gHybridManager.LinkDeferredHybrids();
        return hybrid != nullptr ? &static_cast<cHybridTestAnimModel*>(hybrid)->mModel : nullptr;
    }
    void LoadSkin(const std::vector<std::string>& bones) {
        const std::vector<std::uint8_t> skin = model_test::Write(Skin(bones));
        // The manager is given this copy, not the local vector, which is gone when the function
        // returns. TearDown unloads only the skin held in mSkin, so a test should load just one.
        mSkin = model_test::ConsoleMemory::Copy(skin);
        mSkinSize = static_cast<std::uint32_t>(skin.size());
        ASSERT_TRUE(gVoskAssetManager.AssetLoad(mSkin, mSkinSize, mSkinFile));
    }
    void LoadSkin(const Tools::RpmModel& model) {
        const std::vector<std::uint8_t> skin = model_test::Write(model);
        mSkin = model_test::ConsoleMemory::Copy(skin);
        mSkinSize = static_cast<std::uint32_t>(skin.size());
        ASSERT_TRUE(gVoskAssetManager.AssetLoad(mSkin, mSkinSize, mSkinFile));
    }
    void LoadCharacter(const std::vector<std::string>& bones) {
        const auto [character, bank] = Character(bones);
        LoadCharacter(character, bank);
    }
    void LoadCharacter(const std::string& character, const std::string& bank) {
        std::string error;
        // A failed assertion leaves only this helper, not the test that called it, which is why
        // the tests check View() afterwards.
        ASSERT_TRUE(Tools::WriteCharacterAsset(character, mRcb, error)) << error;
        ASSERT_TRUE(Tools::WriteBankAsset(bank, mBnk, error)) << error;
        // The bytes are in members of the fixture, so they outlive this call and stay valid while
        // the plug-in plays from them.
        ASSERT_TRUE(gVoskAssetManager.AssetLoad(mBnk.data(), static_cast<std::uint32_t>(mBnk.size()), mBnkFile));
        ASSERT_TRUE(gVoskAssetManager.AssetLoad(mRcb.data(), static_cast<std::uint32_t>(mRcb.size()), mRcbFile));
    }
    // The pose written last on the model's bone channel.
    static const cSkinBones* Newest(const cPluginAnimModel& model) {
        const cScubiWriter* writer = model.Bones().GetWriter();
        const cScubiVar* var = writer != nullptr ? writer->mpVar : nullptr;
        // Before the first write there is no pose to speak of, and null lets a test tell that
        // apart from a pose of zeros.
        if (var == nullptr || (var->mFlags & cScubiVar::kWritten) == 0) {
            return nullptr;
        }
        // The variable has two buffers and mIndex names the one to be written next, so the other
        // holds the newest pose: with mIndex 1 it is mpData[0].
        return static_cast<const cSkinBones*>(var->mpData[var->mIndex ^ 1]);
    }
    // The element names of the "BONES" array the model defined on its bone channel.
    static std::vector<std::string> BoneArray(const cPluginAnimModel& model) {
        std::vector<std::string> names;
        const cScubiWriter* writer = model.Bones().GetWriter();
        for (const cScubiArray* a = writer != nullptr ? writer->mpArrays : nullptr; a != nullptr; a = a->mpNext) {
            for (std::uint32_t i = 0; i < a->mCount; ++i) {
                // A missing name becomes an empty string rather than being skipped, so a position
                // in the result is still the element's index.
                names.emplace_back(a->mppElementNames[i] != nullptr ? a->mppElementNames[i] : "");
            }
        }
        return names;
    }
    static void Tick(cPluginAnimModel& model, int ticks = 1) {
        for (int i = 0; i < ticks; ++i) {
            // The time passed is the same on each call, so the tests steer playback by the number
            // of ticks alone.
            model.SimUpdate(cTime(0));
        }
    }

    probe::Heap mHeap;
    probe::Arena mArena{256 * 1024};
    alignas(16) std::uint8_t mSeed[8192];
    ModelManagers mModels;
    std::optional<TOLV::Framework::Animation::QRTDataManager> mData;
    cVoskFileIdentifier mRcbFile;
    cVoskFileIdentifier mBnkFile;
    cVoskFileIdentifier mSkinFile;
    std::uint8_t* mSkin = nullptr;
    std::uint32_t mSkinSize = 0;
    std::vector<std::uint8_t> mRcb;
    std::vector<std::uint8_t> mBnk;
};

TEST_F(AnimModelPluginTest, PlaysItsStateIntoTheSkinsChannelAndRestartsItAtTheEnd) {
    // The skin is in before the hybrid is made and the character comes last, so the view must be
    // missing until LoadCharacter and present right after it.
    LoadSkin({"hand_l", "Tail", "ROOT"});
    cPluginAnimModel* model = Make("Walk");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->View(), nullptr);
    LoadCharacter({"Root", "Hand_L"});
    ASSERT_NE(model->View(), nullptr);
    EXPECT_FALSE(model->IsRunning());

    // Each skin bone's name at the character's index of it; "Tail" is not in the character.
    std::vector<std::string> expected(cPluginAnimModel::kMaxBones);
    // The character lists Root and then Hand_L, which makes their indices 0 and 1 whatever their
    // order in the skin. The names match without regard to case and keep the skin's spelling; the
    // other entries stay empty.
    expected[0] = "ROOT";
    expected[1] = "hand_l";
    EXPECT_EQ(BoneArray(*model), expected);

    Tick(*model);  // starts the state
    EXPECT_TRUE(model->IsRunning());
    EXPECT_EQ(model->View()->stateId, QV::QRT::Character_MakeStateId("Walk"));
    EXPECT_EQ(Newest(*model), nullptr) << "the first tick only starts it";
    Tick(*model);
    const cSkinBones* pose = Newest(*model);
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(pose->mCount, 2u);  // the character's bones
    for (std::uint32_t b = 0; b < pose->mCount; ++b) {
        EXPECT_EQ(pose->mBones[b].wa.x, model->View()->boneMatrices[b].wa.x) << b;
        EXPECT_EQ(pose->mBones[b].wa.y, model->View()->boneMatrices[b].wa.y) << b;
    }
    // The skin keeps its own three bones although the pose has two: "Tail" is the one with no
    // matrix from the character.
    EXPECT_EQ(cModelSkinManager::GetNumBones(model->Skin()), 3u);

    Tick(*model, 12);  // well past the fourth frame: the loop goes on
    EXPECT_EQ(model->View()->stateId, QV::QRT::Character_MakeStateId("Walk"));
    EXPECT_NE(Newest(*model), nullptr);
}

// The skin reads its blend-shape weights from the variable the model writes them to.
TEST_F(AnimModelPluginTest, TheSkinsBlendShapeReaderFindsTheModelsWeights) {
    LoadSkin({"hand_l", "Tail", "ROOT"});
    cPluginAnimModel* model = Make("Walk");
    ASSERT_NE(model, nullptr);
    LoadCharacter({"Root", "Hand_L"});
    ASSERT_NE(model->View(), nullptr);
    ASSERT_NE(model->BlendShapes().GetWriter(), nullptr);
    // Opens the weights by node, variable and type name, the way a reader outside the plug-in has
    // to.
    cScubiReader* reader =
        SCUBI::ReaderCreate(nullptr, model->NodeName(), "BLENDSHAPES", "cSkinBlendShapes", cTime(0), 0);
    ASSERT_NE(reader, nullptr);
    // Checked by itself, because the comparison below would also pass if both pointers were null.
    EXPECT_NE(reader->mpVar, nullptr);
    EXPECT_EQ(reader->mpVar, model->BlendShapes().GetWriter()->mpVar);
    SCUBI::ReaderDestroy(reader, cTime(0));
}

// A keyed weight reaches the skin's morph target of its name: the model names its weights as the skin
// looks them up (a prefix up to the dot is not part of the name). Unnamed, the target reads the skin's
// always-zero slot.
TEST_F(AnimModelPluginTest, AKeyedWeightReachesTheSkinsMorphTargetOfItsName) {
    Tools::RpmModel skin;
    std::string error;
    ASSERT_TRUE(
        Tools::ParseRpmSource("model 3 1\nmaterial none\nbox 0 0 0 0 1 1 1 ffffffff\nbone Root - 0 0 0\n"
                              "morph grow 0 +y 0 2 0\n",
                              skin, error))
        << error;
    LoadSkin(skin);
    cPluginAnimModel* model = Make("Grow");
    ASSERT_NE(model, nullptr);
    LoadCharacter("character lantern\nskeleton body\nbone Root -\nfilter 9 all\nblendshape face.grow\n",
                  "bank lantern_moves\ncharacter lantern\nbones Root\nmotion m frames=11 filter=9 encoding=ska\n"
                  "key 0 Root 0 0 0 1 0 0 0\nshapekey 0 face.grow 0.5\nstate Grow (motion m)\n");
    ASSERT_NE(model->View(), nullptr);
    // The first tick only starts the state, so the weight needs at least one more to be evaluated.
    Tick(*model, 3);
    const float weight = model->View()->aMorphTargetCtrl[0];
    // Allows one step of 1/127 either way, so about 0.492 to 0.508 passes.
    EXPECT_NEAR(weight, 0.5f, 1.0f / 127.0f);

    cModelSkin* const drawn = model->Skin();
    // The weights passed in are all zero, so a weight that shows up in mCurrBlends can only have
    // come through the channel.
    cSkinBlendShapes in{};
    ASSERT_TRUE(drawn->Update(drawn->mCurrBlends, in, true, false, cTime(0)));
    // Compared exactly: the skin must hold the very value the view has, with no further rounding
    // on the way.
    EXPECT_EQ(drawn->mCurrBlends.mWeights[0], weight);
}

// The character's arrival is the one moment the view gets built, and it needs the skin's bones by
// then. A skin that comes later doesn't bring about a second try, so the five ticks find nothing
// to start and no bone channel was ever opened.
TEST_F(AnimModelPluginTest, CharacterDataBeforeTheSkinLeavesTheModelStillForGood) {
    cPluginAnimModel* model = Make("Walk");
    ASSERT_NE(model, nullptr);
    LoadCharacter({"Root", "Hand_L"});
    EXPECT_EQ(model->View(), nullptr);
    LoadSkin({"hand_l", "Tail", "ROOT"});
    Tick(*model, 5);
    EXPECT_EQ(model->View(), nullptr);
    EXPECT_FALSE(model->IsRunning());
    EXPECT_EQ(model->Bones().GetWriter(), nullptr);
}

// Both assets are in before the hybrid here, the reverse of the first test, so the view is built
// while the plug-in is being created.
TEST_F(AnimModelPluginTest, AnUnknownStateBuildsTheViewButNeverStartsIt) {
    LoadSkin({"hand_l", "Tail", "ROOT"});
    LoadCharacter({"Root", "Hand_L"});
    cPluginAnimModel* model = Make("Dance");
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->View(), nullptr) << "data already in arrives with the client";
    Tick(*model, 3);
    // IsRunning() becomes true once a start has been tried, even for a state the bank doesn't
    // have. The state id of -1 is what shows that nothing plays.
    EXPECT_TRUE(model->IsRunning());
    EXPECT_EQ(model->View()->stateId, -1);
}

// A skin of 128 bones whose names are longer than a slot: only the first 127 are named, each cut to
// fit its slot, and the pose holds at most 128 matrices.
TEST_F(AnimModelPluginTest, NamesAreCutAndBoundedAndThePoseHoldsAtMost128Bones) {
    // Skin and character share one list in one order, so a bone's index is the same in both and
    // names[i] can be compared with bones[i] directly.
    const std::vector<std::string> bones = LongNames(cPluginAnimModel::kMaxBones);
    LoadSkin(bones);
    LoadCharacter(bones);
    cPluginAnimModel* model = Make("Walk");
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->View(), nullptr);

    const std::vector<std::string> names = BoneArray(*model);
    ASSERT_EQ(names.size(), cPluginAnimModel::kMaxBones);
    for (std::uint32_t i = 0; i < cPluginAnimModel::kMaxNamedBones; ++i) {
        // One character less than the slot, which leaves room for the terminator.
        EXPECT_EQ(names[i], bones[i].substr(0, cPluginAnimModel::kBoneNameSize - 1)) << i;
    }
    EXPECT_EQ(names[127], "") << "the 128th bone is never named";

    const cScubiVar* var = model->Bones().GetWriter()->mpVar;
    // The variable is sized for the full 128 matrices after the header, not for the number of
    // bones that got a name.
    EXPECT_EQ(var->mSize, cPluginAnimModel::kBonesHeader + cPluginAnimModel::kBoneSize * 128);
    Tick(*model, 2);
    const cSkinBones* pose = Newest(*model);
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(pose->mCount, 128u);
    // Character puts bone b at x = b, so 127 here shows that the last bone is posed even though it
    // has no name in the array.
    EXPECT_EQ(pose->mBones[127].wa.x, 127.0f);
}

}  // namespace
