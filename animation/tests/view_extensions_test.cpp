// The game-facing view calls over characters and banks written from text: set-up, state changes, the
// advance and the bone matrices it builds.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "animation/chr_cntl.h"
#include "animation/qrt_event_handler.h"
#include "animation/qrt_runtime.h"
#include "animation/qrt_runtime/anim_view.h"
#include "animation/qrt_runtime/qrt_data_manager.h"
#include "animation/tests/frame_fixture.h"
#include "tools/formats/rcb_writer.h"

namespace {

using TOLV::Framework::Animation::QRTDataManager;

// The root turned a quarter about y at (1, 0, 0); the arm 0.4 along the root's z, the leg 0.5 along its
// y; "held" is bound to nothing, so its key never counts.
constexpr std::string_view kTurnedCharacter = R"(character hero
skeleton body
bone root -
bone arm root
bone held root bind=none
bone leg root
rest arm 0 0.70710678 0 0.70710678 1.4 0 0
filter 0 all
filter 5 arm
)";

constexpr std::string_view kTurnedBank = R"(bank hero_moves
character hero
bones root arm held leg
motion long frames=100
key 0 root 0 0.70710678 0 0.70710678 1 0 0
key 0 arm 0 0 0 1 0 0 0.4
key 0 held 0 0 0 1 0 0.5 0
key 0 leg 0 0 0 1 0 0.5 0
motion short frames=25
motion mid frames=41
motion lift frames=30 loop=1 filter=5
key 0 arm 0 0 0 1 0 1 0
motion pace frames=40 gmbone=0 gmflags=4
key 0 root 0 0 0 1 0 0 0
key 39 root 0 0 0 1 0 0 3.9
event 0 particle_trigger string:step
state Long (motion long)
state Pace (primary pace start=0 end=39)
state Short (motion short)
state Half (motion mid)
state Back (motion mid)
state Lift (motion lift)
rule * Short start=0 end=1000 duration=40
rule * Half start=0 end=1000 toframe=0.5 flags=1
rule * Back start=0 end=1000 toframe=-0.25 flags=1
)";

class ViewExtensionsTest : public frame_test::FrameRuntime {
protected:
    void SetUp() override {
        FrameRuntime::SetUp();
        Load(Tools::WriteBankAsset, kTurnedBank, "hero.bnk", false);
        mCharacter = mManager.CharacterOf(Load(Tools::WriteCharacterAsset, kTurnedCharacter, "hero.rcb", true));
        ASSERT_NE(mCharacter, nullptr) << mManager.LastRefusal();
        QRTUtils::SetupAnimViewInfo(&mView, mCharacter, nullptr, nullptr, 0, 0, "");
    }
    void TearDown() override {
        QRTUtils::DeinitAnimViewInfo(&mView);
        FrameRuntime::TearDown();
    }

    const std::uint8_t* Load(bool (*writer)(std::string_view, std::vector<std::uint8_t>&, std::string&),
                             std::string_view source, const char* name, bool character) {
        std::vector<std::uint8_t>& asset = mAssets.emplace_back();
        std::string error;
        EXPECT_TRUE(writer(source, asset, error)) << error;
        const auto size = static_cast<std::uint32_t>(asset.size());
        character ? mManager.CharacterBankLoad(asset.data(), size, name)
                  : mManager.MotionBankLoad(asset.data(), size, name);
        return asset.data();
    }
    static std::int32_t Id(const char* name) { return QV::QRT::Character_MakeStateId(name); }
    bool Advance(float dt, const cVector* overrides = nullptr, const RootBoneScaleCalc* leg = nullptr) {
        return ChrCntl_Extensions_AdvanceAnimAndBuildMatrices(&mView, dt, overrides, -1, leg);
    }
    static void ExpectAt(const cMatrix& m, float x, float y, float z) {
        EXPECT_NEAR(m.wa.x, x, 1e-5f);
        EXPECT_NEAR(m.wa.y, y, 1e-5f);
        EXPECT_NEAR(m.wa.z, z, 1e-5f);
    }

    std::list<std::vector<std::uint8_t>> mAssets;
    QRTDataManager mManager;
    ChrCntl_ChrInfo_s* mCharacter = nullptr;
    ChrCntl_AnimViewInfo_s mView;
};

TEST_F(ViewExtensionsTest, SetUpLeavesAPendingViewWithoutAStateThatYieldsTheBindPose) {
    EXPECT_EQ(mView.flags, 0x208u);
    EXPECT_EQ(mView.maxBones, 4);
    EXPECT_EQ(mView.stateId, -1);
    EXPECT_EQ(mView.prevStateHeadIndex, 0);
    EXPECT_EQ(mView.prevState[2].transitionInfo.outType, CHRCNTL_LOOP);
    mView.bones[1].BuildTranslation(cVector(5.0f, 5.0f, 5.0f, 1.0f));
    mView.bones[0].BuildTranslation(cVector(5.0f, 5.0f, 5.0f, 1.0f));
    EXPECT_FALSE(Advance(0.1f)) << "no state: no frame";
    // The bind pose: the arm where its rest pose puts it, the root, which has none, at the origin.
    ExpectAt(mView.boneMatrices[0], 0.0f, 0.0f, 0.0f);
    ExpectAt(mView.boneMatrices[1], 1.4f, 0.0f, 0.0f);
    EXPECT_NEAR(mView.boneMatrices[1].za.x, 1.0f, 1e-5f);
    EXPECT_TRUE(Advance(0.0f)) << "a zero step without a tree is no failure";

    mCharacter->baseScale = 2.0f;
    mCharacter->skeletons.push_back(mCharacter->skeletons[0]);
    mCharacter->skeletons.back().numBones = 35;
    ASSERT_TRUE(Character_InitAnimViewInfo(&mView, nullptr, mCharacter));
    EXPECT_EQ(mView.uniformScale, 2.0f);
    EXPECT_EQ(mView.invUniformScale, 0.5f);
    EXPECT_EQ(mView.maxBones, 35);
    mCharacter->skeletons.pop_back();
    mCharacter->baseScale = 1.0f;
}

// Parents before children, local x parent; a bone bound to nothing follows its parent rigidly.
// Serves the heap until its budget of blocks is spent, then refuses; counts what is still out.
class BudgetAllocator final : public QV::Allocator::IAllocator {
public:
    explicit BudgetAllocator(int blocks) : mBudget(blocks) {}
    void* Alloc(std::size_t size, const QV::TagValuePair*) override {
        if (mBudget-- <= 0) {
            return nullptr;
        }
        ++mOut;
        return ::operator new(size);
    }
    void Free(void* block, std::size_t) override {
        --mOut;
        ::operator delete(block);
    }
    int AddRef() override { return ++mRefs; }
    int Release() override { return --mRefs; }

    int mBudget;
    int mOut = 0;
    int mRefs = 0;
};

// The view's four instance-variable records come from the instance-variable allocator: a refusal at any
// of them fails the set-up, and the tear-down gives back those it had.
TEST_F(ViewExtensionsTest, AFailedInstanceVariableAllocationFailsTheSetUpAndTearsDownCleanly) {
    QRTUtils::DeinitAnimViewInfo(&mView);
    QV::Allocator::IAllocator* const before = Character_GetAllocator();
    for (int budget = 0; budget <= 4; ++budget) {
        SCOPED_TRACE(budget);
        BudgetAllocator allocator(budget);
        Character_SetAllocator(&allocator);
        ChrCntl_AnimViewInfo_s view;
        EXPECT_EQ(Character_InitAnimViewInfo(&view, nullptr, mCharacter), budget == 4);
        EXPECT_EQ(allocator.mOut, budget);
        // A view short of records, even one whose caller picks its skeleton regardless, changes state but
        // builds no frame (its snapshots' records are read while it blends); a whole one plays, reusing
        // its records.
        view.skeletonIndex = view.modelIndex = 0;
        ASSERT_TRUE(ChrCntl_Extensions_SetToStateById(&view, Id("Long"), 0.0f));
        ASSERT_TRUE(ChrCntl_Extensions_TransitionToStateById(&view, Id("Short"), true, false));
        ChrCntl_AnimFrameRef* frame = ChrCntl_AnimView_CalcFrame(&view, nullptr);
        EXPECT_EQ(frame != nullptr, budget == 4);
        ChrCntl_AnimFrame_ReleaseFrame(frame);
        EXPECT_EQ(allocator.mOut, budget);
        Character_DeInitAnimViewInfo(&view);
        EXPECT_EQ(allocator.mOut, 0);
        EXPECT_EQ(view.instVars, nullptr);
        for (const ChrCntl_PrevStateInfo& slot : view.prevState) {
            EXPECT_EQ(slot.instVars, nullptr);
        }
        Character_SetAllocator(before);
        EXPECT_EQ(allocator.mRefs, 0);
    }
    QRTUtils::SetupAnimViewInfo(&mView, mCharacter, nullptr, nullptr, 0, 0, "");
}

TEST_F(ViewExtensionsTest, MatricesAreBuiltDownTheSkeletonAndAZeroStepMovesNothing) {
    ASSERT_TRUE(ChrCntl_Extensions_SetToStateById(&mView, Id("LONG"), 12.0f));
    ASSERT_TRUE(Advance(0.0f));
    EXPECT_EQ(mView.flags & kChrCntlViewFirstAdvance, 0u);
    EXPECT_FLOAT_EQ(mView.frameNum, 12.0f);
    EXPECT_EQ(mView.gameMovement.translation.x, 0.0f);
    ExpectAt(mView.boneMatrices[0], 1.0f, 0.0f, 0.0f);
    ExpectAt(mView.boneMatrices[1], 1.4f, 0.0f, 0.0f);  // the root's quarter turn takes its z to x
    ExpectAt(mView.boneMatrices[2], 1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(mView.boneMatrices[2].za.x, 1.0f, 1e-5f);
}

// Counts the events the view sends.
class EventCounter final : public IQRTEventHandler {
public:
    void HandleEvent(const char*, const ChrCntl_EventParamBlock*) override { ++mEvents; }
    int mEvents = 0;
};

// A zero step rebuilds the pose where the view stands: it takes back the root motion of the step before
// and fires nothing, leaving an event at the frame the view was just put on to the first real step.
TEST_F(ViewExtensionsTest, AZeroStepFiresNoEventAndMovesNoRoot) {
    EventCounter handler;
    QRTUtils::DeinitAnimViewInfo(&mView);
    QRTUtils::SetupAnimViewInfo(&mView, mCharacter, nullptr, &handler, 0, 0, "");
    constexpr float kFrame = 1.0f / 59.94f;
    ASSERT_TRUE(ChrCntl_Extensions_SetToStateById(&mView, Id("Pace"), 5.0f));
    ASSERT_TRUE(Advance(0.0f));  // the pending step
    ASSERT_TRUE(Advance(2.0f * kFrame));
    EXPECT_NEAR(mView.gameMovement.translation.z, 0.2f, 1e-4f);
    ASSERT_TRUE(Advance(0.0f));
    EXPECT_FLOAT_EQ(mView.frameNum, 7.0f);
    EXPECT_EQ(mView.gameMovement.translation.z, 0.0f);
    EXPECT_EQ(mView.gameMovement.rotation.w, 1.0f);

    // Put on the event's frame, the first real step fires it, zero steps before it or not.
    for (const int zeroSteps : {0, 2}) {
        handler.mEvents = 0;
        ASSERT_TRUE(ChrCntl_AnimView_EnterState(&mView, Id("Pace"), 0.0f));
        for (int i = 0; i < zeroSteps; ++i) {
            ASSERT_TRUE(Advance(0.0f));
        }
        EXPECT_EQ(handler.mEvents, 0) << zeroSteps;
        ASSERT_TRUE(Advance(0.5f * kFrame));
        EXPECT_EQ(handler.mEvents, 1) << zeroSteps;
    }
}

TEST_F(ViewExtensionsTest, FramesAdvanceAt5994ASecondTimesTheSpeed) {
    const struct {
        float speed;
        float moved;
    } cases[] = {{1.0f, 29.97f}, {2.0f, 59.94f}, {0.0f, 29.97f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        ASSERT_TRUE(ChrCntl_Extensions_SetToStateById(&mView, Id("Long"), 1.0f));
        ASSERT_TRUE(Advance(0.0f));  // the pending step
        mView.m_AnimSpeed = c.speed;
        ASSERT_TRUE(Advance(0.5f));
        EXPECT_NEAR(mView.frameNum, 1.0f + c.moved, 1e-4f);
    }
}

// Overrides replace every translation but the root's, which is scaled to the leg asked for (arm 0.4 and
// leg 0.5 long).
TEST_F(ViewExtensionsTest, OverridesReplaceTranslationsAndScaleTheRootToTheLeg) {
    const cVector overrides[4] = {cVector(9, 9, 9, 1), cVector(0, 0, 3, 1), cVector(0, 7, 0, 1), cVector(0, 1, 0, 1)};
    for (const auto& [desired, rootX] : {std::pair{0.9f, 1.0f}, std::pair{1.8f, 2.0f}}) {
        SCOPED_TRACE(desired);
        ASSERT_TRUE(ChrCntl_Extensions_SetToStateById(&mView, Id("Long"), 1.0f));
        const RootBoneScaleCalc leg{1, 3, desired};
        ASSERT_TRUE(Advance(0.01f, overrides, &leg));
        ExpectAt(mView.boneMatrices[0], rootX, 0.0f, 0.0f);
        ExpectAt(mView.boneMatrices[1], rootX + 3.0f, 0.0f, 0.0f);
        ExpectAt(mView.boneMatrices[3], rootX, 1.0f, 0.0f);
    }
}

TEST_F(ViewExtensionsTest, StateChangesCutBlendAndStartWhereTheirRulesSay) {
    EXPECT_FALSE(ChrCntl_Extensions_TransitionToStateById(&mView, Id("Nowhere"), true, false));
    EXPECT_TRUE(ChrCntl_Extensions_SetToStateById(&mView, Id("Nowhere"), 3.0f)) << "any id but -1";
    EXPECT_EQ(mView.stateId, -1);
    EXPECT_FALSE(ChrCntl_Extensions_SetToStateById(&mView, -1, 3.0f));

    // A cut with a start frame of 0 keeps the frame number; a cut ends no blend.
    ASSERT_TRUE(ChrCntl_Extensions_SetToStateById(&mView, Id("Long"), 12.0f));
    ASSERT_TRUE(ChrCntl_Extensions_SetToStateById(&mView, Id("Long"), 0.0f));
    EXPECT_FLOAT_EQ(mView.frameNum, 12.0f);
    EXPECT_FALSE(ChrCntl_Transition_CurrentlyTransitioning(&mView, mView.prevStateHeadIndex));

    // Without a rule towards it: the default blend of 10 frames from frame 0.
    ASSERT_TRUE(ChrCntl_Extensions_TransitionToStateById(&mView, Id("Long"), true, true));
    EXPECT_NE(mView.flags & 0x800u, 0u);
    EXPECT_FLOAT_EQ(mView.frameNum, 0.0f);
    EXPECT_FLOAT_EQ(ChrCntl_AnimView_NewestPrevState(mView).transitionInfo.duration, 10.0f);
    EXPECT_TRUE(ChrCntl_Transition_CurrentlyTransitioning(&mView, mView.prevStateHeadIndex));

    const struct {
        const char* state;
        float start;
        float duration;
    } rules[] = {{"Short", 0.0f, 24.0f}, {"Half", 20.5f, 0.0f}, {"Back", 30.75f, 0.0f}};
    for (const auto& r : rules) {
        SCOPED_TRACE(r.state);
        ASSERT_TRUE(ChrCntl_Extensions_TransitionToStateById(&mView, Id(r.state), true, false));
        EXPECT_EQ(mView.stateId, Id(r.state));
        EXPECT_FLOAT_EQ(mView.frameNum, r.start);
        EXPECT_FLOAT_EQ(ChrCntl_AnimView_NewestPrevState(mView).transitionInfo.duration, r.duration);
    }
    EXPECT_EQ(ChrCntl_LengthOfFirstMotionInState(&mView, Id("Half")), 41);
    EXPECT_EQ(ChrCntl_LengthOfFirstMotionInState(&mView, Id("Nowhere")), 0);
}

TEST_F(ViewExtensionsTest, BonesAreFoundByTheirNamesHashes) {
    EXPECT_EQ(ChrCntl_Extensions_BoneIndexFromName(&mView, "ARM"), 1);
    EXPECT_EQ(ChrCntl_Extensions_BoneIndexFromHashedName(&mView, ChrCntl_HashName("held")), 2);
    EXPECT_EQ(ChrCntl_Extensions_BoneIndexFromName(&mView, "tail"), -1);
    const auto& table = mCharacter->skeletons[0].boneIndexLookupTable;
    EXPECT_EQ(ChrCntl_IndexLookup_IndexFromName("Root", table.data(), static_cast<std::int32_t>(table.size())), 0);
    EXPECT_EQ(ChrCntl_IndexLookup_IndexFromName("Root", table.data(), 0), -1);
    std::int32_t id = 0;
    EXPECT_TRUE(Character_StateIdFromName("half", &mView, &id));
    EXPECT_EQ(id, Id("Half"));
    EXPECT_FALSE(Character_StateIdFromName("Walk", &mView, &id));
}

}  // namespace

namespace {

// A quarter turn about y, which takes z to x.
constexpr float kHalfSqrt2 = 0.70710678f;

class BoneMatricesTest : public ViewExtensionsTest {
protected:
    void SetUp() override {
        ViewExtensionsTest::SetUp();
        ASSERT_TRUE(ChrCntl_Extensions_SetToStateById(&mView, Id("Long"), 12.0f));
    }
    ChrCntl_Transform Turn(float x, float y, float z) const {
        ChrCntl_Transform t;
        t.rotation = cQuat(0.0f, kHalfSqrt2, 0.0f, kHalfSqrt2);
        t.translation = cVector(x, y, z, 1.0f);
        return t;
    }
};

TEST_F(BoneMatricesTest, TheRootIsScaledAndBindingsChooseEachKey) {
    mView.uniformScale = 2.0f;
    ASSERT_TRUE(Advance(0.0f));
    // The root's own quarter turn, scaled by 2: its x axis becomes -2 z, its position (2, 0, 0).
    EXPECT_NEAR(mView.boneMatrices[0].xa.z, -2.0f, 1e-5f);
    ExpectAt(mView.boneMatrices[0], 2.0f, 0.0f, 0.0f);
    // The held bone ignores its key and follows its parent rigidly.
    ExpectAt(mView.boneMatrices[2], 2.0f, 0.0f, 0.0f);
    EXPECT_NEAR(mView.boneMatrices[2].xa.z, -2.0f, 1e-5f);
}

TEST_F(BoneMatricesTest, ModifiersActBeforeOrAfterTheirBonesParent) {
    // Post, rotation only: the arm turns about its own origin (1.4, 0, 0); its x axis, -z after the root's
    // turn, turns a further quarter to -x.
    const ChrCntl_Transform turn = Turn(5.0f, 5.0f, 5.0f);
    cMatrix before;
    ChrCntl_BoneMod_Register(&mView, &turn, &before, 1, ChrCntl_BoneMod_s::kPost | ChrCntl_BoneMod_s::kRotation);
    // Pre, translation only: the leg stands 2 along the root's z, from the root's origin, not its position.
    const ChrCntl_Transform lift = Turn(0.0f, 0.0f, 2.0f);
    ChrCntl_BoneMod_Register(&mView, &lift, nullptr, 3, ChrCntl_BoneMod_s::kTranslation);
    ASSERT_TRUE(Advance(0.0f));
    ExpectAt(mView.boneMatrices[1], 1.4f, 0.0f, 0.0f);
    EXPECT_NEAR(mView.boneMatrices[1].xa.x, -1.0f, 1e-5f);
    EXPECT_NEAR(before.xa.z, -1.0f, 1e-5f) << "the matrix before the modifier";
    ExpectAt(mView.boneMatrices[3], 2.0f, 0.0f, 0.0f);

    // Disabled, the arm is plain again; unregistered, so is the leg.
    ChrCntl_BoneMod_SetEnable(&mView, 1, false);
    ChrCntl_BoneMod_Unregister(&mView, &lift);
    ASSERT_TRUE(Advance(0.0f));
    EXPECT_NEAR(mView.boneMatrices[1].xa.z, -1.0f, 1e-5f);
    ExpectAt(mView.boneMatrices[3], 1.0f, 0.5f, 0.0f);
    EXPECT_EQ(mView.numBoneMods, 1);
}

TEST_F(BoneMatricesTest, ModifiersStaySortedAndSixteenAtMost) {
    const ChrCntl_Transform t;
    for (const std::int32_t bone : {7, 3, 5}) {
        ChrCntl_BoneMod_Register(&mView, &t, nullptr, bone, 0);
    }
    EXPECT_EQ(mView.boneMods[0].boneIndex, 3);
    EXPECT_EQ(mView.boneMods[1].boneIndex, 5);
    EXPECT_EQ(mView.boneMods[2].boneIndex, 7);
    EXPECT_EQ(mView.boneMods[0].flags, ChrCntl_BoneMod_s::kEnabled);
    for (std::int32_t i = 0; i < 20; ++i) {
        ChrCntl_BoneMod_Register(&mView, &t, nullptr, 1, 0);
    }
    EXPECT_EQ(mView.numBoneMods, 16);
    EXPECT_EQ(mView.boneMods[15].boneIndex, 7);
}

TEST_F(BoneMatricesTest, TheWorldBoneAndItsAncestorsLeaveTheSkeleton) {
    mView.m_WorldBone = 1;
    ASSERT_TRUE(Advance(0.0f));
    ExpectAt(mView.m_WorldTransform, 1.4f, 0.0f, 0.0f);
    EXPECT_NEAR(mView.m_WorldTransform.xa.z, -1.0f, 1e-5f);
    for (const std::int32_t bone : {0, 1}) {
        ExpectAt(mView.boneMatrices[bone], 0.0f, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(mView.boneMatrices[bone].xa.x, 1.0f);
    }
    ExpectAt(mView.boneMatrices[3], 0.0f, 0.5f, 0.0f);  // bones after it hang from the emptied root
}

TEST_F(BoneMatricesTest, LocatorsHangFromTheirBonesOrTheRootWhilePending) {
    ChrCntl_Locator_s tip;
    tip.id = ChrCntl_HashName("tip");
    tip.translation = cVector(0.0f, 0.0f, 1.0f, 1.0f);
    tip.boneIndex = 1;
    mCharacter->locatorTable.resize(1);
    mCharacter->locatorTable[0].locators = {tip};
    EXPECT_EQ(ChrCntl_Locator_IndexFromName(&mView, "TIP"), 0);
    EXPECT_EQ(ChrCntl_Locator_IndexFromName(&mView, "toe"), -1);
    cMatrix m;
    ASSERT_TRUE(ChrCntl_Locator_GetMatrix(&mView, 0, &m));
    ExpectAt(m, 0.0f, 0.0f, 1.0f);
    ASSERT_TRUE(Advance(0.0f));
    ASSERT_TRUE(ChrCntl_Locator_GetMatrix(&mView, 0, &m));
    ExpectAt(m, 2.4f, 0.0f, 0.0f);  // 1 along the arm's z, which the root turned to x
    EXPECT_FALSE(ChrCntl_Locator_GetMatrix(&mView, 1, &m));
    EXPECT_FALSE(ChrCntl_Locator_GetMatrix(&mView, -1, &m));
    mCharacter->locatorTable.clear();
}

TEST(SecondaryBlendTest, WeightsEaseInAndOut) {
    struct Case {
        std::int32_t direction;
        float duration, elapsed;
        float weight;
        std::int32_t directionAfter;
        bool idle;
    };
    const Case cases[] = {
        {1, 0.5f, 0.25f, 0.7071068f, 1, false},  {1, 0.5f, 0.5f, 1.0f, 0, false}, {1, 0.0f, 0.0f, 1.0f, 0, false},
        {-1, 0.5f, 0.1f, 0.8660254f, -1, false}, {-1, 0.5f, 0.3f, 0.0f, 0, true}, {0, 0.5f, 0.3f, 0.0f, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction << " after " << c.elapsed);
        ChrCntl_AnimViewInfo_s view;
        view.stateId = 4;
        view.secBlendDirection = c.direction;
        view.secBlendDuration = c.duration;
        view.secBlendTimeElapsed = c.elapsed;
        EXPECT_NEAR(ChrCntl_Secondary_CalcBlendInfo(&view, 0.3f), c.weight, 1e-6f);
        EXPECT_EQ(view.secBlendDirection, c.directionAfter);
        EXPECT_EQ(view.stateId == -1, c.idle);
    }
}

// A secondary rides the primary's advance: it steps, blends in, and once it ends blends out and idles.
TEST_F(ViewExtensionsTest, ASecondaryStepsWithThePrimaryAndBlendsOutWhenItEnds) {
    ChrCntl_AnimViewInfo_s secondary;
    QRTUtils::SetupSecondaryAnimViewInfo(&secondary, &mView, nullptr, "");
    ASSERT_EQ(mView.next, &secondary);
    EXPECT_EQ(secondary.stateId, -1);
    EXPECT_EQ(secondary.character, mCharacter);
    ASSERT_TRUE(ChrCntl_Extensions_SetToStateById(&mView, Id("Long"), 1.0f));
    ASSERT_TRUE(ChrCntl_Extensions_SetToStateById(&secondary, Id("Short"), 1.0f));
    secondary.flags |= 0x10000000u;
    secondary.secBlendDirection = 1;
    secondary.secBlendDuration = 0.5f;
    ASSERT_TRUE(Advance(0.25f));
    EXPECT_FLOAT_EQ(secondary.frameNum, 1.0f) << "its own pending step";
    EXPECT_FLOAT_EQ(secondary.secBlendTimeElapsed, 0.25f);
    ASSERT_TRUE(Advance(0.25f));
    EXPECT_NEAR(secondary.frameNum, 1.0f + 0.25f * 59.94f, 1e-3f);
    EXPECT_EQ(secondary.secBlendDirection, 0) << "fully in";
    ASSERT_TRUE(Advance(0.2f));  // past its 25 frames: ended, held at its last frame
    EXPECT_NE(secondary.flags & kChrCntlViewEnded, 0u);
    ASSERT_TRUE(Advance(0.1f));  // the end seen: the blend out starts
    EXPECT_EQ(secondary.secBlendDirection, -1);
    ASSERT_TRUE(Advance(0.35f));
    EXPECT_EQ(secondary.stateId, -1) << "blended out and idle";
    QRTUtils::DeinitAnimViewInfo(&secondary);
    mView.next = nullptr;
}

// A secondary layer shows in the bone matrices: the arm the layer carries moves from the primary's place
// towards the layer's by its weight while it blends in, then takes the layer's; the root stays the
// primary's. The arm hangs from the root's quarter turn, so its local z shows as x.
TEST_F(ViewExtensionsTest, ASecondaryLayerOverlaysTheBonesItCarriesByItsWeight) {
    ChrCntl_AnimViewInfo_s secondary;
    QRTUtils::SetupSecondaryAnimViewInfo(&secondary, &mView, nullptr, "");
    ASSERT_TRUE(ChrCntl_Extensions_SetToStateById(&mView, Id("Long"), 1.0f));
    ASSERT_TRUE(Advance(0.0f));
    ExpectAt(mView.boneMatrices[1], 1.4f, 0.0f, 0.0f);
    ASSERT_TRUE(ChrCntl_Extensions_SetToStateById(&secondary, Id("Lift"), 1.0f));
    secondary.secBlendDirection = 1;
    secondary.secBlendDuration = 0.5f;
    const float w = 0.70710678f;  // a quarter of a second into half a second's blend
    ASSERT_TRUE(Advance(0.25f));
    ExpectAt(mView.boneMatrices[0], 1.0f, 0.0f, 0.0f);
    ExpectAt(mView.boneMatrices[1], 1.0f + 0.4f * (1.0f - w), w, 0.0f);
    ASSERT_TRUE(Advance(0.25f));
    EXPECT_EQ(secondary.secBlendDirection, 0);
    ExpectAt(mView.boneMatrices[0], 1.0f, 0.0f, 0.0f);
    ExpectAt(mView.boneMatrices[1], 1.0f, 1.0f, 0.0f);
    QRTUtils::DeinitAnimViewInfo(&secondary);
    mView.next = nullptr;
}

}  // namespace
