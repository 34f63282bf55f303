// The animate plug-in inside a real hybrid, over the real animation runtime, value channels, camera
// manager and a real skinned model.
#include "entities/plugins/animate/plugin_animate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "animation/chr_cntl.h"
#include "animation/qrt_audio_mail_message.h"
#include "animation/qrt_runtime.h"
#include "animation/qrt_runtime/anim_view.h"
#include "animation/qrt_runtime/qrt_data_manager.h"
#include "entities/camera_shot.h"
#include "entities/hybrid_reference/hybrid_ref.h"
#include "entities/hybrid_system/hybrid_loader.h"
#include "entities/plugins/behaviour_services.h"
#include "entities/plugins/information/plugin_information.h"
#include "entities/plugins/physics/plugin_physics.h"
#include "entities/plugins/rfw/plugin_render.h"
#include "entities/plugins/tests/loaded_effect_asset.h"
#include "entities/plugins/tests/model_managers.h"
#include "entities/tests/test_arena.h"
#include "framework/clocks/dispatcher.h"
#include "framework/mail/post_office.h"
#include "framework/services/game_audio_services.h"
#include "platform/os/os_report.h"
#include "render/framework/models/model_asset_manager.h"
#include "render/framework/models/model_skin.h"
#include "render/framework/scubi/scubi_io.h"
#include "render/framework/scubi/scubi_node.h"
#include "render/framework/tests/model_render_fixture.h"
#include "tools/formats/byte_put.h"
#include "tools/formats/rcb_writer.h"
#include "world/camera_system/camera_manager.h"

namespace {

// Game audio's mailbox, there before the first event handler looks it up.
cMailbox gAnimationAudioMailbox("qrtaudio");

class cHybridTestAnimated final : public Hybrid {
public:
    PluginRenderSkinned mSkinned;
    PluginAnimate mAnimate;
    static inline std::uint32_t mBaseID = 0;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
HybridPluginOffset gAnimatedOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTestAnimated, mSkinned), PluginRenderSkinned::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestAnimated, mAnimate), PluginAnimate::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
HybridAttributeTable gAnimatedAttributes(nullptr);
HybridInfo gAnimatedInfo("HybridTestAnimated", &ConstructHybrid<cHybridTestAnimated>, gAnimatedOffsets,
                         &cHybridTestAnimated::mBaseID, sizeof(cHybridTestAnimated), sizeof(HybridSeed),
                         &gAnimatedAttributes, nullptr);

// A skin, a subordinate model drawn with its skeleton, and the animation.
class cHybridTestRigged final : public Hybrid {
public:
    PluginRenderSkinned mSkinned;
    PluginRenderSkinnedSubordinate mSubordinate;
    PluginAnimate mAnimate;
    static inline std::uint32_t mBaseID = 0;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
HybridPluginOffset gRiggedOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTestRigged, mSkinned), PluginRenderSkinned::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestRigged, mSubordinate), PluginRenderSkinnedSubordinate::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestRigged, mAnimate), PluginAnimate::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
HybridAttributeTable gRiggedAttributes(nullptr);
HybridInfo gRiggedInfo("HybridTestRigged", &ConstructHybrid<cHybridTestRigged>, gRiggedOffsets,
                       &cHybridTestRigged::mBaseID, sizeof(cHybridTestRigged), sizeof(HybridSeed), &gRiggedAttributes,
                       nullptr);

// An animated character with a body and a name: its footfalls take the ground's suffix, its lines its name.
class cHybridTestFooted final : public Hybrid {
public:
    PluginAnimate mAnimate;
    PluginInformation mInformation;
    PluginPhysics mPhysics;
    static inline std::uint32_t mBaseID = 0;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
HybridPluginOffset gFootedOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTestFooted, mAnimate), PluginAnimate::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestFooted, mInformation), PluginInformation::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestFooted, mPhysics), PluginPhysics::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
HybridAttributeTable gFootedAttributes(nullptr);
HybridInfo gFootedInfo("HybridTestFooted", &ConstructHybrid<cHybridTestFooted>, gFootedOffsets,
                       &cHybridTestFooted::mBaseID, sizeof(cHybridTestFooted), sizeof(HybridSeed), &gFootedAttributes,
                       nullptr);

// Game audio's speech, recorded.
class SpokenLines final : public iGameAudioServices {
public:
    SpokenLines() : mBefore(Service<iGameAudioServices>::Get()) { Service<iGameAudioServices>::Install(this); }
    ~SpokenLines() override { Service<iGameAudioServices>::Install(mBefore); }
    void HoldSnapshot(std::uint32_t, float) override {}
    void ReleaseSnapshot(std::uint32_t, float) override {}
    void PlaySpeechLine(std::uint32_t lineHash) override { lines.push_back(lineHash); }
    std::vector<std::uint32_t> lines;
    iGameAudioServices* mBefore;
};

class AcceptAll final : public cVoskAssetHandler {
public:
    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
};

// One tick is one frame of the animation.
constexpr float kFrame = 1.0f / 59.94f;

class StillShot final : public CameraShotBase {
public:
    explicit StillShot(const char* name) { Init(name, true); }
    CameraShotState& UpdateShotState() override { return m_State; }
};

// Bones Root and Hand_L, and a blend shape.
constexpr std::string_view kCharacter = R"(character hero
skeleton body
bone Root -
bone Hand_L Root
locator 0 Tip Hand_L 0 0 0 1 0 0.5 0
blendshape face.Smile
)";

// "Walk" loops over 4 frames (the hand at height f, the root stepping 0.5 a frame in z, taken out as root
// motion); "Wave" plays 3 frames once with the hand at 10.
constexpr std::string_view kBank = R"(bank hero_moves
character hero
bones Root Hand_L
motion walk_clip frames=4 loop=1 gmbone=0 gmflags=4
key 0 Root 0 0 0 1 0 0 0
key 3 Root 0 0 0 1 0 0 1.5
key 0 Hand_L 0 0 0 1 1 0 0
key 3 Hand_L 0 0 0 1 1 3 0
motion wave_clip frames=3
key 0 Hand_L 0 0 0 1 -1 10 0
state Walk (motion walk_clip)
state Wave (motion wave_clip)
)";

std::vector<std::uint8_t> Asset(bool (*writer)(std::string_view, std::vector<std::uint8_t>&, std::string&),
                                std::string_view source) {
    std::vector<std::uint8_t> asset;
    std::string error;
    EXPECT_TRUE(writer(source, asset, error)) << error;
    return asset;
}

// A skinned model of three bones, named unlike the character's: "hand_l", "Tail", "ROOT".
Tools::RpmModel SkinModel() {
    Tools::RpmModel m = model_test::RichModel();
    m.boneMap.names = {"hand_l", "Tail", "ROOT"};
    return m;
}

class AnimatePluginTest : public model_test::ModelRenderTest {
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
        mFile.SetFileName(ELFHASH::BuildHash("hero"), "RCB");
        mBankFile.SetFileName(ELFHASH::BuildHash("hero_moves"), "BNK");
        KRELL::Clocks::Dispatcher::SetSimRate(kFrame);
        mRcb = Asset(Tools::WriteCharacterAsset, kCharacter);
        mBnk = Asset(Tools::WriteBankAsset, kBank);
        mSkinFile.SetFileName(cVoskFileIdentifier::NameHashOf("hero.rpm"), "QV3");
        LoadSkin();
    }
    void TearDown() override {
        gHybridManager.DestroyAll();
        gHybridManager.SetArena(nullptr);
        mCamera.reset();
        gVoskAssetManager.AssetUnLoad(mSkin, mSkinSize, mSkinFile);
        mModels.Stop();
        (void)cModelAssetManager::sInstance.DeInit();
        gVoskAssetManager.Assets().Clear();
        mData.reset();
        ModelRenderTest::TearDown();
    }

    cHybridTestAnimated* Make(std::uint32_t enableMotion = 0, std::uint32_t viewCull = 1) {
        auto* seed = reinterpret_cast<HybridSeed*>(mSeed);
        if (CreateHybridSeed(ELFHASH::BuildHash("HybridTestAnimated"), seed, sizeof mSeed) == nullptr) {
            ADD_FAILURE() << "no seed";
            return nullptr;
        }
        seed->mpEntityName = "hero";
        for (HybridSeedHeader* header = seed->Next(); header->mType != kHybridSeedEnd; header = header->Next()) {
            auto& plugin = *static_cast<HybridPluginSeed*>(header);
            if (plugin.mID == PluginRenderSkinned::kEnum) {
                static_cast<PluginSeedRenderSkinned&>(plugin).mMeshName.m_Data[0] =
                    cVoskFileIdentifier::NameHashOf("hero.rpm");
            } else if (plugin.mID == PluginAnimate::kEnum) {
                auto& animate = static_cast<PluginSeedAnimate&>(plugin);
                EXPECT_EQ(animate.mEnableViewCull, 1u);  // the seed's default
                EXPECT_EQ(animate.mScale, 1.0f);
                animate.mRcbFile.m_Data[0] = ELFHASH::BuildHash("hero");
                animate.mEnableMotion = enableMotion;
                animate.mEnableViewCull = viewCull;
            }
        }
        Hybrid* hybrid = gHybridManager.HybridCreate(seed);
        gHybridManager.LinkDeferredHybrids();
        return static_cast<cHybridTestAnimated*>(hybrid);
    }
    // A fresh copy each time: a load relocates the block in place.
    void LoadSkin() {
        const std::vector<std::uint8_t> skin = model_test::Write(SkinModel());
        mSkin = model_test::ConsoleMemory::Copy(skin);
        mSkinSize = static_cast<std::uint32_t>(skin.size());
        ASSERT_TRUE(gVoskAssetManager.AssetLoad(mSkin, mSkinSize, mSkinFile));
    }
    // The bank first: its states are there when the character's view is made.
    void LoadCharacter() {
        ASSERT_TRUE(gVoskAssetManager.AssetLoad(mBnk.data(), static_cast<std::uint32_t>(mBnk.size()), mBankFile));
        ASSERT_TRUE(gVoskAssetManager.AssetLoad(mRcb.data(), static_cast<std::uint32_t>(mRcb.size()), mFile));
    }
    static void Tick(cHybridTestAnimated* hybrid) { hybrid->mAnimate.SimUpdate(cTime(0)); }

    // The bones channel of the hybrid's skin: the newest pose written and the one before it.
    static const cScubiVar* Bones(const cHybridTestAnimated* hybrid) {
        const cScubiWriter* writer = hybrid->mSkinned.mSkinnedMesh.BonesWriter().GetWriter();
        return writer != nullptr ? writer->mpVar : nullptr;
    }
    static const cSkinBones& Newest(const cHybridTestAnimated* hybrid) {
        const cScubiVar* var = Bones(hybrid);
        return *static_cast<const cSkinBones*>(var->mpData[var->mIndex ^ 1]);
    }
    static const cSkinBones& Older(const cHybridTestAnimated* hybrid) {
        const cScubiVar* var = Bones(hybrid);
        return *static_cast<const cSkinBones*>(var->mpData[var->mIndex]);
    }
    static bool PoseWritten(const cHybridTestAnimated* hybrid) {
        return Bones(hybrid) != nullptr && (Bones(hybrid)->mFlags & cScubiVar::kWritten) != 0;
    }

    probe::Heap mHeap;
    probe::Arena mArena{256 * 1024};
    alignas(16) std::uint8_t mSeed[8192];
    ModelManagers mModels;
    std::optional<TOLV::Framework::Animation::QRTDataManager> mData;
    cVoskFileIdentifier mFile;
    cVoskFileIdentifier mBankFile;
    cVoskFileIdentifier mSkinFile;
    std::uint8_t* mSkin = nullptr;
    std::uint32_t mSkinSize = 0;
    std::vector<std::uint8_t> mRcb;
    std::vector<std::uint8_t> mBnk;
    std::unique_ptr<CameraManager> mCamera;
};

TEST_F(AnimatePluginTest, WithoutItsDataEveryOperationAnswersAsWithoutAView) {
    PluginAnimate& animate = Make()->mAnimate;
    EXPECT_FALSE(animate.StartAnimationById(QV::QRT::Character_MakeStateId("Walk"), false, false));
    EXPECT_TRUE(animate.IsAnimationComplete());
    EXPECT_TRUE(animate.DidAnimationEndLastFrame());
    EXPECT_TRUE(animate.IsTransitionComplete());  // nothing is running
    EXPECT_EQ(animate.GetCurrentFrameNumber(), -1.0f);
    EXPECT_EQ(animate.GetAnimationIdFromNameNoAssert("Walk"), -1);
    EXPECT_EQ(animate.GetNumBones(), 0u);

    // Data of another version is refused and leaves it so.
    Host::ReportCapture capture;
    Tools::PatchBe(mRcb, 16 + 4, 27, 4);
    LoadCharacter();
    EXPECT_EQ(animate.GetView(), nullptr);
    EXPECT_NE(capture.Text().find("version 27"), std::string::npos) << capture.Text();
}

TEST_F(AnimatePluginTest, TheDataBindsTheSkeletonAndThePoseReachesTheMeshATickBehind) {
    auto* hybrid = Make();
    PluginAnimate& animate = hybrid->mAnimate;
    const std::int32_t walk = QV::QRT::Character_MakeStateId("Walk");
    ASSERT_TRUE(hybrid->mSkinned.mSkinnedMesh.IsLoaded()) << "the skin builds before any animation binds it";
    LoadCharacter();
    ASSERT_NE(animate.GetView(), nullptr);
    // The model's bones by the character's names, extras after them.
    ASSERT_NE(Bones(hybrid), nullptr);
    const cScubiArray* names = hybrid->mSkinned.mSkinnedMesh.BonesWriter().GetWriter()->mpArrays;
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->mCount, 2u);  // the skeleton's bones; the model's Tail is none of them
    const std::vector<std::string> bound(names->mppElementNames, names->mppElementNames + 2);
    EXPECT_EQ(bound, (std::vector<std::string>{"ROOT", "hand_l"}));
    EXPECT_EQ(animate.GetNumBones(), 2u);

    Tick(hybrid);
    EXPECT_FALSE(PoseWritten(hybrid));  // loaded but not started: nothing to show
    ASSERT_TRUE(animate.StartAnimationById(walk, false, true));
    EXPECT_NE(animate.GetView()->flags & ChrCntl_AnimViewInfo_s::kFlagRestart, 0u);
    EXPECT_EQ(animate.GetCurrentAnimation(), walk);
    Tick(hybrid);  // a restart's first advance calculates frame 0 without moving
    ASSERT_TRUE(PoseWritten(hybrid));
    EXPECT_FLOAT_EQ(Newest(hybrid).mBones[1].wa.y, 0.0f);
    EXPECT_FLOAT_EQ(Newest(hybrid).mBones[1].wa.x, 0.0f);  // the set-up's pose, before any advance
    Tick(hybrid);
    EXPECT_FLOAT_EQ(Newest(hybrid).mBones[1].wa.x, 1.0f);  // frame 0
    Tick(hybrid);
    EXPECT_NEAR(Newest(hybrid).mBones[1].wa.y, 1.0f, 1e-4f);  // frame 2 is built, not yet shown
    EXPECT_FLOAT_EQ(Older(hybrid).mBones[1].wa.y, 0.0f);
    EXPECT_NEAR(animate.GetCurrentFrameNumber(), 2.0f, 1e-4f);
    EXPECT_EQ(Newest(hybrid).mCount, 2u);

    {
        PluginAnimate::BoneIdentifier hand;
        ASSERT_TRUE(animate.GetBoneIdFromName("HAND_L", hand));
        cMatrix m;
        animate.GetRootToBoneMatrixById(hand, m);
        EXPECT_NEAR(m.wa.y, 2.0f, 1e-4f);
        hand.m_Index = 2;  // equal to the bone count
        animate.GetRootToBoneMatrixById(hand, m);
        EXPECT_FLOAT_EQ(m.wa.x, 0.0f);
        EXPECT_FLOAT_EQ(m.xa.x, 1.0f);
        EXPECT_FALSE(animate.GetBoneIdFromName("Nose", hand));
        // A locator is found by name before the bones and placed on its bone: half a unit above the hand.
        PluginAnimate::BoneIdentifier tip;
        ASSERT_TRUE(animate.GetBoneIdFromName("tip", tip));
        EXPECT_TRUE(tip.m_IsLocator);
        EXPECT_EQ(tip.m_Index, 0);
        animate.GetRootToBoneMatrixById(tip, m);
        EXPECT_NEAR(m.wa.y, 2.5f, 1e-4f);
        EXPECT_FLOAT_EQ(m.wa.w, 1.0f);
    }

    // A teleport of the physics plug-in writes the pose at once, into both buffers: no in-between.
    hybrid->mPosition.wa = cVector(7.0f, 0.0f, 0.0f, 1.0f);
    PluginPhysics::TeleportAnimationAndRenderWithCut(*hybrid);
    for (const cSkinBones* pose : {&Newest(hybrid), &Older(hybrid)}) {
        EXPECT_FLOAT_EQ(pose->mOrigin.wa.x, 7.0f);
        EXPECT_FLOAT_EQ(pose->mBones[1].wa.x, 8.0f);  // the hand at x 1 from the hybrid
        EXPECT_NEAR(pose->mBones[1].wa.y, 2.0f, 1e-4f);
    }

    // The skinned plug-in's clip node reaches the plug-in through the one behaviour service.
    Service<iBehaviourPluginServices>::Get()->SetClipNode(&animate, ChrCntl_HashName("Hand_L"));
    EXPECT_EQ(animate.m_ClipNodeBoneIdx, 1);
}

float gRigHandSeen = -1.0f;
bool RigRaiseTheHand(Hybrid*, WandBlendshapeValues& values) {
    gRigHandSeen = values.m_HandShapes[0];
    values.m_HandShapes[0] = 0.9f;
    return true;
}

// The rig stage runs only over the blocks its owner gives: blend shapes bound by name, the named bones, the
// camera bone, the foot-IK reset while foot IK is off, and animation starts switching the wand arm off.
TEST_F(AnimatePluginTest, TheRigStageRunsOverTheBlocksItIsGiven) {
    mRcb = Asset(Tools::WriteCharacterAsset, R"(character hero
skeleton body
bone Root -
bone camera_look_at Root
blendshape hand_rt_blendShape.bs_cast_rt
blendshape wand_blendShape.bs_wand_cast
)");
    std::string bank(kBank);
    for (std::size_t at = bank.find("Hand_L"); at != std::string::npos; at = bank.find("Hand_L")) {
        bank.replace(at, 6, "camera_look_at");
    }
    mBnk = Asset(Tools::WriteBankAsset, bank);
    auto* hybrid = Make();
    PluginAnimate& animate = hybrid->mAnimate;
    CharacterAnimVars vars;
    CharacterIkVars ik;
    vars.m_ShouldCacheCameraBonePos = true;
    vars.m_WandBlendshapeCallback = &RigRaiseTheHand;
    animate.SetRigBlocks(&vars, &ik);
    LoadCharacter();
    ASSERT_NE(animate.GetView(), nullptr);
    EXPECT_EQ(vars.m_BoneIxCache[AnimateRig::CAMERA_LOOK_AT], 1);
    EXPECT_EQ(vars.m_BoneIxCache[AnimateRig::LT_ANKLE], -1);
    EXPECT_EQ(vars.m_InvalidBlendshapeIx, 3);
    EXPECT_EQ(vars.m_RightHandIx[0], 0);
    EXPECT_EQ(vars.m_RightHandIx[1], 3);
    EXPECT_EQ(vars.m_WandIx[0], 1);
    EXPECT_EQ(vars.m_EyeIx[0], 3);
    EXPECT_EQ(vars.m_JawBoneBoneIndex, -1) << "too few bones for a jaw";
    // The skin's bones the character does not name follow its own two.
    ASSERT_EQ(vars.m_NumExtraBones, 2);
    EXPECT_EQ(vars.m_ExtraBoneInfo[0].m_ModelIndex, 0);
    EXPECT_EQ(vars.m_ExtraBoneInfo[0].m_Index, 2);
    EXPECT_EQ(vars.m_ExtraBoneInfo[0].m_BoneNameHash, AnimateRig::ExtraBoneNameHash("hand_l"));
    EXPECT_EQ(vars.m_ExtraBoneInfo[1].m_Index, 3);
    EXPECT_EQ(vars.m_ExtraBoneInfo[1].m_BoneNameHash, AnimateRig::ExtraBoneNameHash("TAIL"));
    EXPECT_EQ(vars.m_ExtraBoneMatricesLS.size(), 2u);
    EXPECT_FALSE(animate.m_UseFootIk);

    ASSERT_TRUE(animate.StartAnimationById(QV::QRT::Character_MakeStateId("Walk"), false, true));
    hybrid->mPosition.wa = cVector(5.0f, 0.0f, 0.0f, 1.0f);
    animate.GetView()->aMorphTargetCtrl[0] = 0.4f;
    ik.m_StoppedState = 0;
    gRigHandSeen = -1.0f;
    Tick(hybrid);
    EXPECT_FLOAT_EQ(gRigHandSeen, 0.0f);  // the weights of the frame just built
    EXPECT_FLOAT_EQ(animate.GetView()->aMorphTargetCtrl[0], 0.9f);
    ASSERT_TRUE(vars.m_CameraBonePosValid);
    EXPECT_FLOAT_EQ(vars.m_CameraBonePosWS.x, 6.0f);  // the bone at x 1 from the hybrid
    EXPECT_EQ(ik.m_StoppedState, 3) << "foot IK is off: reset every tick";

    ik.m_WandArmIkOn = true;
    ASSERT_TRUE(animate.StartAnimationById(QV::QRT::Character_MakeStateId("Wave"), false, false));
    EXPECT_TRUE(ik.m_BlendRightArmIkOut);
}

// Before its skin has arrived the plug-in asks for no character; it does once the skin is in.
TEST_F(AnimatePluginTest, TheCharacterWaitsForTheSkin) {
    gVoskAssetManager.AssetUnLoad(mSkin, mSkinSize, mSkinFile);
    LoadCharacter();
    auto* hybrid = Make();
    Tick(hybrid);
    EXPECT_EQ(hybrid->mAnimate.GetView(), nullptr);
    LoadSkin();
    Tick(hybrid);
    ASSERT_NE(hybrid->mAnimate.GetView(), nullptr);
    EXPECT_EQ(hybrid->mAnimate.GetNumBones(), 2u);
}

TEST_F(AnimatePluginTest, StartsCutsBlendsAndReportsTheEnd) {
    auto* hybrid = Make();
    PluginAnimate& animate = hybrid->mAnimate;
    LoadCharacter();
    const std::int32_t walk = animate.GetAnimationIdFromName("walk");
    const std::int32_t wave = animate.GetAnimationIdFromName("WAVE");
    ASSERT_NE(walk, -1);
    EXPECT_FALSE(animate.StartAnimationById(12345, false, false));
    EXPECT_EQ(animate.m_CurrentAnimation, -1);
    EXPECT_FALSE(animate.m_Running);

    ASSERT_TRUE(animate.StartAnimationById(walk, true, false));  // not running yet: a cut
    EXPECT_TRUE(animate.IsTransitionComplete());
    Tick(hybrid);
    ASSERT_TRUE(animate.StartAnimationById(walk, true, false));  // the same id again blends
    EXPECT_FALSE(animate.IsTransitionComplete());

    PluginAnimate::TransitionData data;
    data.m_Id = wave;
    data.m_Duration = 0.1f;
    PluginAnimate::ms_EnableTransitions = false;
    ASSERT_TRUE(animate.StartAnimationById(data));
    PluginAnimate::ms_EnableTransitions = true;
    // Transitions off: always a blend of one frame.
    EXPECT_FLOAT_EQ(ChrCntl_AnimView_NewestPrevState(*animate.GetView()).transitionInfo.duration, 1.0f);
    EXPECT_EQ(animate.GetNumFramesInAnimationById(wave), 3);

    ASSERT_TRUE(animate.StartAnimationById(wave, false, false));
    ASSERT_TRUE(animate.StartAnimationById(wave, false, false));  // running: a cut that keeps the frame
    EXPECT_FLOAT_EQ(animate.GetCurrentFrameNumber(), 0.0f);
    EXPECT_FALSE(animate.IsAnimationComplete());
    Tick(hybrid);  // frame 0 -> 1
    Tick(hybrid);  // -> 2, the last
    EXPECT_FALSE(animate.IsAnimationComplete());
    Tick(hybrid);  // past the last: held there, ended
    EXPECT_TRUE(animate.IsAnimationComplete());
    EXPECT_FLOAT_EQ(animate.GetCurrentFrameNumber(), 2.0f);
    EXPECT_FALSE(animate.DidAnimationEndLastFrame());
    Tick(hybrid);  // the end seen before this advance...
    EXPECT_FALSE(animate.DidAnimationEndLastFrame());
    Tick(hybrid);  // ...is reported a tick later
    EXPECT_TRUE(animate.DidAnimationEndLastFrame());
}

TEST_F(AnimatePluginTest, HybridsBelowMakeItThroughTheSlotAndStartItFromAFrame) {
    alignas(16) std::byte storage[kAnimatePluginStorage];
    PluginAnimateBase* made = ConstructAnimatePlugin(storage);
    EXPECT_NE(dynamic_cast<PluginAnimate*>(made), nullptr);
    made->~PluginAnimateBase();

    auto* hybrid = Make();
    PluginAnimateBase& animate = hybrid->mAnimate;
    LoadCharacter();
    const std::int32_t wave = animate.GetAnimationIdFromNameNoAssert("WAVE");
    ASSERT_NE(wave, -1);
    ASSERT_TRUE(animate.StartAnimationFromFrame(wave, 1.0f));
    EXPECT_EQ(hybrid->mAnimate.GetCurrentFrameNumber(), 1.0f);
}

TEST_F(AnimatePluginTest, RootMotionMovesTheHybridByTheAnimationsSteps) {
    auto* hybrid = Make(1);
    PluginAnimate& animate = hybrid->mAnimate;
    LoadCharacter();
    ASSERT_TRUE(animate.StartAnimationById(animate.GetAnimationIdFromName("Walk"), false, false));
    hybrid->mPosition.BuildRotateY(3.14159265f / 2.0f);
    hybrid->mPosition.wa = cVector(0.0f, 0.0f, 0.0f, 1.0f);
    Tick(hybrid);  // frame 0: no movement yet
    EXPECT_NEAR(hybrid->mPosition.wa.x, 0.0f, 1e-5f);
    Tick(hybrid);
    Tick(hybrid);
    cVector expected;
    hybrid->mPosition.ApplyAxes(cVector(0.0f, 0.0f, 1.0f), expected);  // two steps of 0.5 along the hybrid's z
    EXPECT_NEAR(hybrid->mPosition.wa.x, expected.x, 1e-4f);
    EXPECT_NEAR(hybrid->mPosition.wa.z, expected.z, 1e-4f);
    EXPECT_FLOAT_EQ(animate.m_TranslationDelta.z, 0.0f);  // consumed
}

TEST_F(AnimatePluginTest, CharactersOutOfTheViewConeAnimateOffScreen) {
    mCamera = std::make_unique<CameraManager>();
    mCamera->Initialise();
    StillShot shot("Look");
    shot.m_State.m_UseViewMatrix = true;
    shot.m_State.m_ViewMatrix.BuildIdentity();  // at the origin, looking down +z
    mCamera->GetDirector()->ActivateShot("Look", 0.0f, 0);
    mCamera->Process(false);

    auto* hybrid = Make();
    PluginAnimate& animate = hybrid->mAnimate;
    LoadCharacter();
    ASSERT_TRUE(animate.StartAnimationById(animate.GetAnimationIdFromName("Walk"), false, false));
    hybrid->mPosition.wa = cVector(0.0f, 0.0f, -5.0f, 1.0f);  // behind the camera
    Tick(hybrid);                                             // before the first tick everything is in view
    EXPECT_EQ(animate.GetView()->optFlags, 0u);
    EXPECT_TRUE(animate.m_FirstQRTTickDone);
    Tick(hybrid);
    EXPECT_EQ(animate.GetView()->optFlags, PluginAnimate::kOffScreenOptFlags);
    EXPECT_FALSE(animate.m_QRTTickedLastFrame);
    EXPECT_NEAR(animate.GetCurrentFrameNumber(), 1.0f, 1e-4f);  // still animating

    hybrid->mPosition.wa = cVector(0.0f, 0.0f, 5.0f, 1.0f);
    Tick(hybrid);
    EXPECT_EQ(animate.GetView()->optFlags, 0u);
    hybrid->SetState(HybridState::kAsleep, true);
    Tick(hybrid);
    EXPECT_EQ(animate.GetView()->optFlags, PluginAnimate::kOffScreenOptFlags);
    hybrid->SetState(HybridState::kAsleep, false);

    animate.m_EnableViewConeCulling = false;
    hybrid->mPosition.wa = cVector(0.0f, 0.0f, -5.0f, 1.0f);
    Tick(hybrid);
    EXPECT_EQ(animate.GetView()->optFlags, 0u);
}

TEST_F(AnimatePluginTest, ASecondLoadReplacesTheViewAfterFreeingTheFirst) {
    auto* hybrid = Make();
    PluginAnimate& animate = hybrid->mAnimate;
    LoadCharacter();
    ASSERT_TRUE(animate.StartAnimationById(animate.GetAnimationIdFromName("Walk"), false, false));
    Tick(hybrid);
    const ChrCntl_ChrInfo_s* first = animate.GetView()->character;
    animate.mRCBClient.OnRelocate(mRcb.data(), static_cast<std::uint32_t>(mRcb.size()), &mFile);
    ASSERT_NE(animate.GetView(), nullptr);
    EXPECT_EQ(animate.GetView()->character, first);  // the data manager's, in a new view
    EXPECT_FALSE(animate.m_Running);                 // the new view waits for a start
    EXPECT_TRUE(animate.IsAnimationComplete());
    EXPECT_FALSE(animate.m_FirstQRTTickDone);
    EXPECT_TRUE(animate.StartAnimationById(animate.GetAnimationIdFromName("Wave"), false, false));

    gVoskAssetManager.AssetUnLoad(mRcb.data(), static_cast<std::uint32_t>(mRcb.size()), mFile);
    EXPECT_EQ(animate.GetView(), nullptr);
    EXPECT_FALSE(animate.m_Running);
}

TEST_F(AnimatePluginTest, AnimationVariablesAnswerForTheirPlugin) {
    auto* hybrid = Make();
    PluginAnimate& animate = hybrid->mAnimate;
    LoadCharacter();
    ChrCntl_AnimViewInfo_s* view = animate.GetView();
    animate.SetVariableRunSpeed(1.5f);
    EXPECT_FLOAT_EQ(ChrCntl_Variable_EvalValue(7, view), 1.0f);
    animate.SetVariableRunSpeed(-0.5f);
    EXPECT_FLOAT_EQ(ChrCntl_Variable_EvalValue(7, view), 0.0f);
    animate.SetLeftStickAngle(0.25f);
    EXPECT_FLOAT_EQ(ChrCntl_Variable_EvalValue(33, view), 0.25f);
    EXPECT_FLOAT_EQ(ChrCntl_Variable_EvalValue(4, view), 0.0f);   // player_motion
    EXPECT_FLOAT_EQ(ChrCntl_Variable_EvalValue(40, view), 1.0f);  // jog_frame_rate starts at 1
    EXPECT_FLOAT_EQ(ChrCntl_Variable_EvalValue(0, view), 1.0f);   // "nada"

    ChrCntl_AnimViewInfo_s orphan;  // a view without a parent plug-in
    for (const std::int32_t index : {4, 7, 33, 41}) {
        EXPECT_FLOAT_EQ(ChrCntl_Variable_EvalValue(index, &orphan), 1.0f) << index;
    }
    EXPECT_FLOAT_EQ(ChrCntl_Variable_EvalValue(16, &orphan), 0.0f);  // threat
}

TEST_F(AnimatePluginTest, EffectSlotsHoldFourAndFreeAsTheyFinishOrStop) {
    auto* hybrid = Make();
    PluginAnimatePyraModule& pyra = hybrid->mAnimate.GetPyraModule();
    using M = PluginAnimatePyraModule;
    // Four slots, the fifth refused; the calls that follow a refused create ignore it.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pyra.CreatePyraEffect(hybrid, "spark", "Hand_L", true, i != 3, 1.0f), i);
    }
    EXPECT_EQ(pyra.CreatePyraEffect(hybrid, "spark", "Hand_L", true, true, 1.0f), -1);
    pyra.TurnPyraEffectOn(-1);
    pyra.InitialPlacement(-1, hybrid, "Hand_L");
    EXPECT_EQ(pyra.GetStatus(3), M::EFFECT_IN_USE_DONT_CLEAN);

    // A soft stop makes the first match die; a second soft stop finds the next; an immediate one frees a
    // dying slot.
    pyra.TurnPyraEffectOff(hybrid, "spark", "Hand_L", false);
    EXPECT_EQ(pyra.GetStatus(0), M::EFFECT_DYING);
    pyra.TurnPyraEffectOff(hybrid, "spark", "Hand_L", false);
    EXPECT_EQ(pyra.GetStatus(1), M::EFFECT_DYING);
    pyra.TurnPyraEffectOff(hybrid, "spark", "Hand_L", true);
    EXPECT_EQ(pyra.GetStatus(0), M::EFFECT_UNUSED);
    pyra.TurnPyraEffectOff(hybrid, "spark", "Nose", true);  // no match
    EXPECT_EQ(pyra.GetStatus(1), M::EFFECT_DYING);

    // No effect is running (their files never came): the update frees all but the one kept.
    pyra.Update();
    EXPECT_EQ(pyra.GetStatus(1), M::EFFECT_UNUSED);
    EXPECT_EQ(pyra.GetStatus(2), M::EFFECT_UNUSED);
    EXPECT_EQ(pyra.GetStatus(3), M::EFFECT_IN_USE_DONT_CLEAN);
    pyra.ReceivePyraEvent(hybrid, "spark", 7, "Hand_L", true, 1.0f);  // unknown kind: ignored
    EXPECT_EQ(pyra.GetStatus(0), M::EFFECT_UNUSED);
    hybrid->mAnimate.DeInit();
    EXPECT_EQ(pyra.GetStatus(3), M::EFFECT_UNUSED);
}

TEST_F(AnimatePluginTest, AnEventStartsAnEffectAtTheBone) {
    auto* hybrid = Make();
    PluginAnimate& animate = hybrid->mAnimate;
    LoadCharacter();
    ASSERT_TRUE(animate.StartAnimationById(animate.GetAnimationIdFromName("Wave"), false, false));
    Tick(hybrid);
    Tick(hybrid);
    hybrid->mPosition.wa = cVector(100.0f, 0.0f, 0.0f, 1.0f);
    AcceptAll effects;
    gVoskAssetManager.AssetHandlerAdd(&effects, cPyraInstance::kEffectFileType);
    cVoskFileIdentifier spark;
    spark.SetFileName(ELFHASH::BuildHash("spark"), cPyraInstance::kEffectFileType);
    LoadedEffectAsset definition;
    ASSERT_TRUE(gVoskAssetManager.AssetLoad(definition.mData, LoadedEffectAsset::kSize, spark));

    PluginAnimatePyraModule& pyra = animate.GetPyraModule();
    // An event of the animation's reaches the effects through the handler; one with a parameter of the
    // wrong type, or too few, is ignored.
    const ChrCntl_EventParam start[] = {{CHRCNTL_EVENT_PARAM_STRING, 0, 0.0f, "spark"},
                                        {CHRCNTL_EVENT_PARAM_INT, 0, 0.0f, nullptr},
                                        {CHRCNTL_EVENT_PARAM_STRING, 0, 0.0f, "Hand_L"},
                                        {CHRCNTL_EVENT_PARAM_INT, 0, 0.0f, nullptr}};
    ChrCntl_EventParam mistyped[4] = {start[0], start[1], start[2], start[3]};
    mistyped[1] = {CHRCNTL_EVENT_PARAM_STRING, 0, 0.0f, "0"};
    const ChrCntl_EventParamBlock wrongType{4, -1, -1, mistyped};
    const ChrCntl_EventParamBlock tooFew{3, -1, -1, start};
    const ChrCntl_EventParamBlock event{4, -1, -1, start};
    QRTEventHandler& handler = animate.m_QRTEventHandler;
    handler.HandleEvent("particle_trigger", &wrongType);
    handler.HandleEvent("particle_trigger", &tooFew);
    EXPECT_EQ(pyra.GetStatus(0), PluginAnimatePyraModule::EFFECT_UNUSED);
    handler.HandleEvent("Particle_TRIGGER", &event);
    cPyraInstance& effect = pyra.GetEffect(0);
    ASSERT_NE(effect.mpLocator, nullptr);
    EXPECT_TRUE(effect.GetIsOn());
    EXPECT_NE(effect.GetFlags() & cPyraInstance::kFlagLocatorPlaced, 0u);
    EXPECT_FLOAT_EQ(effect.mpLocator->NewestPos().x, 99.0f);  // the hand at (-1, 10) from the hybrid
    EXPECT_FLOAT_EQ(effect.mpLocator->NewestPos().y, 10.0f);
    pyra.ReceivePyraEvent(hybrid, "spark", 2, "Hand_L", true, 1.0f);
    EXPECT_EQ(pyra.GetStatus(0), PluginAnimatePyraModule::EFFECT_DYING);
    EXPECT_FALSE(effect.GetIsOn());
    pyra.ReceivePyraEvent(hybrid, "spark", 1, "Hand_L", true, 1.0f);
    EXPECT_EQ(pyra.GetStatus(0), PluginAnimatePyraModule::EFFECT_UNUSED);
    gVoskAssetManager.AssetUnLoad(definition.mData, LoadedEffectAsset::kSize, spark);
    gVoskAssetManager.AssetHandlerRemove(&effects);
}

// Audio events post a request for game audio at the hybrid; without the audio module, a hybrid, or two text
// parameters nothing is posted.
TEST_F(AnimatePluginTest, AudioEventsPostARequestToGameAudio) {
    cPostOffice office;
    ASSERT_EQ(office.PreInit(&mHeap), eCALL_SUCCESS);
    ASSERT_EQ(office.Init(), eCALL_SUCCESS);
    auto* hybrid = Make();
    hybrid->mPosition.wa = cVector(3.0f, 4.0f, 5.0f, 1.0f);
    cMailboxHandle reader;
    ASSERT_TRUE(reader.Init(&gAnimationAudioMailbox, true, false));
    QRTEventHandler& handler = hybrid->mAnimate.m_QRTEventHandler;
    const ChrCntl_EventParam sound[] = {{CHRCNTL_EVENT_PARAM_STRING, 0, 0.0f, "footsteps"},
                                        {CHRCNTL_EVENT_PARAM_STRING, 0, 0.0f, "heel"}};
    const ChrCntl_EventParam numbered[] = {sound[0], {CHRCNTL_EVENT_PARAM_INT, 7, 0.0f, nullptr}};
    const ChrCntl_EventParamBlock block{2, -1, -1, sound};

    handler.HandleEvent("brisel:audio", &block);  // no audio module yet
    KRELL::Framework::AudioMain audio;
    KRELL::Framework::gAudioMain = &audio;
    handler.HandleEvent("brisel:audio", nullptr);
    const ChrCntl_EventParamBlock tooFew{1, -1, -1, sound};
    const ChrCntl_EventParamBlock wrongType{2, -1, -1, numbered};
    handler.HandleEvent("brisel:audio", &tooFew);
    handler.HandleEvent("brisel:audio", &wrongType);
    handler.HandleEvent("anim:interrupt", &block);
    EXPECT_EQ(reader.GetMail(), nullptr);

    handler.HandleEvent("BRISEL:Audio", &block);
    const auto* message = static_cast<const cQRTAudioMailMessage*>(reader.GetMail());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->muID, cQRTAudioMailMessage::suMailMessageClassID);
    EXPECT_NE(message->muID, 0u);
    EXPECT_EQ(message->muSize, 112u);
    EXPECT_EQ(message->m_CategoryId, audio::SoundNameHash("FOOTSTEPS"));
    EXPECT_EQ(message->m_EventId, audio::SoundNameHash("heel"));
    EXPECT_EQ(message->m_Position.wa.y, 4.0f);
    EXPECT_EQ(message->m_CharacterId, 0u);  // no information plug-in
    EXPECT_FALSE(message->m_PlayerCharacter);
    EXPECT_EQ(message->m_SurfaceId, 0u);
    reader.SetMailAsReadAndDelete();

    QRTEventHandler unbound;
    unbound.HandleEvent("brisel:audio", &block);
    EXPECT_EQ(reader.GetMail(), nullptr);
    KRELL::Framework::gAudioMain = nullptr;
    EXPECT_TRUE(reader.Deinit());
    gHybridManager.DestroyAll();
    EXPECT_EQ(office.ReferencesInUse(), 0u);
    office.PostDeInit();
}

// A character's speech event plays "<name>-<line>" through game audio; footfalls of a character with a body
// are named after the surface it stands on, and dropped on a surface without footfalls.
TEST_F(AnimatePluginTest, SpeechLinesAndFootfallsFollowTheCharacterAndTheGround) {
    auto* seed = reinterpret_cast<HybridSeed*>(mSeed);
    ASSERT_NE(CreateHybridSeed(ELFHASH::BuildHash("HybridTestFooted"), seed, sizeof mSeed), nullptr);
    seed->mpEntityName = "walker";
    for (HybridSeedHeader* header = seed->Next(); header->mType != kHybridSeedEnd; header = header->Next()) {
        auto& plugin = *static_cast<HybridPluginSeed*>(header);
        if (plugin.mID == PluginPhysics::kEnum) {
            static_cast<PluginSeedPhysics&>(plugin).mPrimitiveType = PrimitiveType::OFF;  // no body in a world
        } else if (plugin.mID == PluginInformation::kEnum) {
            static_cast<PluginSeedInformation&>(plugin).m_CharId = 1;
        }
    }
    auto* hybrid = static_cast<cHybridTestFooted*>(gHybridManager.HybridCreate(seed));
    ASSERT_NE(hybrid, nullptr);
    gHybridManager.LinkDeferredHybrids();
    QRTEventHandler& handler = hybrid->mAnimate.m_QRTEventHandler;

    SpokenLines speech;
    const ChrCntl_EventParam hello[] = {{CHRCNTL_EVENT_PARAM_STRING, 0, 0.0f, "Hello"}};
    const ChrCntl_EventParam numbered[] = {{CHRCNTL_EVENT_PARAM_INT, 3, 0.0f, nullptr}};
    const ChrCntl_EventParamBlock line{1, -1, -1, hello};
    handler.HandleEvent("vorble", &line);  // no audio module yet
    KRELL::Framework::AudioMain audio;
    KRELL::Framework::gAudioMain = &audio;
    const ChrCntl_EventParamBlock empty{0, -1, -1, hello};
    const ChrCntl_EventParamBlock wrongType{1, -1, -1, numbered};
    handler.HandleEvent("vorble", &empty);
    handler.HandleEvent("vorble", &wrongType);
    EXPECT_TRUE(speech.lines.empty());
    handler.HandleEvent("VORBLE", &line);
    EXPECT_EQ(speech.lines, std::vector<std::uint32_t>{audio::SoundNameHash("Banker-Hello")});
    const std::string longLine(127 - std::string_view("Banker-").size() + 1, 'x');
    const ChrCntl_EventParam tooLong[] = {{CHRCNTL_EVENT_PARAM_STRING, 0, 0.0f, longLine.c_str()}};
    const ChrCntl_EventParamBlock overLong{1, -1, -1, tooLong};
    handler.HandleEvent("vorble", &overLong);
    hybrid->mInformation.m_CharId = 99;  // a character without a name
    handler.HandleEvent("vorble", &line);
    EXPECT_EQ(speech.lines.size(), 1u);
    KRELL::Framework::gAudioMain = nullptr;

    // A footfall on grass, none on surface 10.
    PluginAnimatePyraModule& pyra = hybrid->mAnimate.GetPyraModule();
    const ChrCntl_EventParam step[] = {{CHRCNTL_EVENT_PARAM_STRING, 0, 0.0f, "EL_FF_step"},
                                       {CHRCNTL_EVENT_PARAM_INT, 0, 0.0f, nullptr},
                                       {CHRCNTL_EVENT_PARAM_STRING, 0, 0.0f, "Root"},
                                       {CHRCNTL_EVENT_PARAM_INT, 0, 0.0f, nullptr}};
    const ChrCntl_EventParamBlock footfall{4, -1, -1, step};
    hybrid->mPhysics.m_SurfaceNumber = 10;
    handler.HandleEvent("particle_trigger", &footfall);
    EXPECT_EQ(pyra.GetStatus(0), PluginAnimatePyraModule::EFFECT_UNUSED);
    hybrid->mPhysics.m_SurfaceNumber = 5;
    handler.HandleEvent("particle_trigger", &footfall);
    ASSERT_NE(pyra.GetStatus(0), PluginAnimatePyraModule::EFFECT_UNUSED);
    EXPECT_EQ(pyra.GetEffect(0).GetPefId(), ELFHASH::BuildHash("EL_FF_step_GRASS"));
}

// Footfall names take their surface's suffix (numbers outside the table as surface 0); surface 10 and
// over-long names are dropped. Successive footfalls draw different fractions.
TEST(QRTEventHandlerTest, FootfallNamesAndDraws) {
    const struct {
        std::int32_t surface;
        const char* name;
    } cases[] = {{0, "EL_FF_step_OLD_SYSTEM"},  {5, "EL_FF_step_GRASS"},
                 {7, "EL_FF_step_SWAMP"},       {10, nullptr},
                 {12, "EL_FF_step_DUSTHEAVY"},  {21, "EL_FF_step_SYSTEM"},
                 {22, "EL_FF_step_OLD_SYSTEM"}, {30, "EL_FF_step_OLD_SYSTEM"},
                 {-1, "EL_FF_step_OLD_SYSTEM"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.surface);
        std::string name;
        EXPECT_EQ(QRTEventHandler::FootfallEffectName("EL_FF_step", c.surface, name), c.name != nullptr);
        if (c.name != nullptr) {
            EXPECT_EQ(name, c.name);
        }
    }
    std::string name;
    EXPECT_TRUE(QRTEventHandler::FootfallEffectName(std::string(152, 'a').c_str(), 21, name));
    EXPECT_FALSE(QRTEventHandler::FootfallEffectName(std::string(153, 'a').c_str(), 21, name));
    const float first = QRTEventHandler::DrawFootfallFraction();
    const float second = QRTEventHandler::DrawFootfallFraction();
    EXPECT_NE(first, second);
    for (const float t : {first, second}) {
        EXPECT_GE(t, 0.0f);
        EXPECT_LT(t, 1.0f);
    }
}

// A full rig of 26 bones: the root, the left shin and ankle, the camera bone and 22 more. The character
// names them in that order; the subordinate model in the reverse one, each bound at (model index, 1, 0).
constexpr int kRigBones = 26;
std::vector<std::string> RigBoneNames() {
    std::vector<std::string> names = {"Root", "lt_shin", "lt_ankle", "camera_look_at"};
    for (int i = 4; i < kRigBones; ++i) {
        names.push_back("b" + std::to_string(i));
    }
    return names;
}

// With the animation's translations switched off, once the subordinate model has bound its bones the
// advance puts every bone at the model's bind position but the camera bone, and scales the root to the
// IK block's leg (0.4 + 0.5 of the animation's ankle and shin, asked to be 1.8).
TEST_F(AnimatePluginTest, TheModelsBoneOffsetsReplaceTheAnimationsTranslations) {
    // Every bone a root, so that the frame's translations are the model-space places.
    std::string character = "character hero\nskeleton body\n";
    std::string bank = "bank hero_moves\ncharacter hero\nbones";
    for (const std::string& name : RigBoneNames()) {
        character += "bone " + name + " -\n";
        bank += " " + name;
    }
    bank +=
        "\nmotion stand_clip frames=2 loop=1\n"
        "key 0 Root 0 0 0 1 0 2 0\nkey 0 lt_shin 0 0 0 1 0.3 0.4 0\nkey 0 lt_ankle 0 0 0 1 0 0.4 0\n"
        "key 0 camera_look_at 0 0 0 1 7 7 7\n";
    for (int i = 4; i < kRigBones; ++i) {
        bank += "key 0 b" + std::to_string(i) + " 0 0 0 1 9 9 9\n";
    }
    bank += "state Stand (motion stand_clip)\n";
    mRcb = Asset(Tools::WriteCharacterAsset, character);
    mBnk = Asset(Tools::WriteBankAsset, bank);

    Tools::RpmModel rig = model_test::RichModel();
    std::vector<std::string> names = RigBoneNames();
    std::reverse(names.begin(), names.end());
    rig.boneMap.names = names;
    rig.boneMap.parents.assign(kRigBones, 0);
    rig.boneMap.modelToBone.assign(kRigBones, Tools::RpmIdentity());
    for (int q = 0; q < kRigBones; ++q) {
        rig.boneMap.modelToBone[q][12] = -static_cast<float>(q);  // the inverse of a bind at (q, 1, 0)
        rig.boneMap.modelToBone[q][13] = -1.0f;
    }
    const std::vector<std::uint8_t> rigBytes = model_test::Write(rig);
    cVoskFileIdentifier rigFile;
    rigFile.SetFileName(cVoskFileIdentifier::NameHashOf("rig.rpm"), "QV3");
    std::uint8_t* rigBlock = model_test::ConsoleMemory::Copy(rigBytes);
    const auto rigSize = static_cast<std::uint32_t>(rigBytes.size());
    ASSERT_TRUE(gVoskAssetManager.AssetLoad(rigBlock, rigSize, rigFile));

    auto* seed = reinterpret_cast<HybridSeed*>(mSeed);
    ASSERT_NE(CreateHybridSeed(ELFHASH::BuildHash("HybridTestRigged"), seed, sizeof mSeed), nullptr);
    seed->mpEntityName = "rigged";
    for (HybridSeedHeader* header = seed->Next(); header->mType != kHybridSeedEnd; header = header->Next()) {
        auto& plugin = *static_cast<HybridPluginSeed*>(header);
        if (plugin.mID == PluginRenderSkinned::kEnum) {
            static_cast<PluginSeedRenderSkinned&>(plugin).mMeshName.m_Data[0] =
                cVoskFileIdentifier::NameHashOf("hero.rpm");
        } else if (plugin.mID == PluginRenderSkinnedSubordinate::kEnum) {
            static_cast<PluginSeedRenderSkinnedSubordinate&>(plugin).mMeshName.m_Data[0] =
                cVoskFileIdentifier::NameHashOf("rig.rpm");
        } else if (plugin.mID == PluginAnimate::kEnum) {
            auto& animate = static_cast<PluginSeedAnimate&>(plugin);
            animate.mRcbFile.m_Data[0] = ELFHASH::BuildHash("hero");
            animate.mEnableViewCull = 0;
            animate.mDisableAnimTranslations = 1;
        }
    }
    auto* hybrid = static_cast<cHybridTestRigged*>(gHybridManager.HybridCreate(seed));
    ASSERT_NE(hybrid, nullptr);
    CharacterAnimVars vars;
    CharacterIkVars ik;
    ik.m_LeftLeglength = 1.8f;
    PluginAnimate& animate = hybrid->mAnimate;
    animate.SetRigBlocks(&vars, &ik);
    gHybridManager.LinkDeferredHybrids();
    LoadCharacter();
    animate.SimUpdate(cTime(0));
    ASSERT_NE(animate.GetView(), nullptr);
    ASSERT_EQ(animate.GetNumBones(), static_cast<std::uint32_t>(kRigBones));
    ASSERT_TRUE(animate.StartAnimationById(QV::QRT::Character_MakeStateId("Stand"), false, true));

    // Until the subordinate model has bound its bones the animation's translations stand.
    animate.SimUpdate(cTime(0));
    EXPECT_FALSE(animate.m_BoneOffsetsValid);
    const cMatrix* bones = animate.GetView()->boneMatrices;
    EXPECT_EQ(bones[4].wa.x, 9.0f);

    cModelSkinSubordinate* subordinate = hybrid->mSubordinate.GetMesh().Skin();
    ASSERT_NE(subordinate, nullptr);
    while (!cModelRender::IsPrepareComplete()) {
        cModelRender::Update();  // the models drawable
    }
    cSkinBones pose{};
    cSkinBlendShapes weights{};
    ASSERT_TRUE(subordinate->Update(pose, weights, cTime(0)));
    animate.SimUpdate(cTime(0));
    EXPECT_TRUE(animate.m_BoneOffsetsValid);
    EXPECT_TRUE(animate.m_BoneMappingValid);
    EXPECT_TRUE(animate.m_SubordinateMeshLoaded);
    bones = animate.GetView()->boneMatrices;
    EXPECT_FLOAT_EQ(bones[0].wa.y, 4.0f) << "the root doubled with the leg";
    EXPECT_FLOAT_EQ(bones[0].wa.x, 0.0f);
    EXPECT_FLOAT_EQ(bones[1].wa.x, 24.0f);  // lt_shin is model bone 24
    EXPECT_FLOAT_EQ(bones[1].wa.y, 1.0f);
    EXPECT_FLOAT_EQ(bones[2].wa.x, 23.0f);
    EXPECT_FLOAT_EQ(bones[3].wa.x, 7.0f) << "the camera bone keeps the animation's place";
    EXPECT_FLOAT_EQ(bones[kRigBones - 1].wa.x, 0.0f);
    EXPECT_FLOAT_EQ(bones[kRigBones - 1].wa.y, 1.0f);

    gHybridManager.DestroyAll();
    gVoskAssetManager.AssetUnLoad(rigBlock, rigSize, rigFile);
}

}  // namespace
