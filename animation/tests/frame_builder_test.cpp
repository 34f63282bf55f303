#include <gtest/gtest.h>

#include <cmath>

#include "animation/qrt_runtime/frame_builder.h"
#include "animation/qrt_runtime/frame_construct.h"
#include "animation/qrt_runtime/game_movement.h"
#include "animation/qrt_runtime/skeleton_filter_cache.h"
#include "animation/tests/frame_fixture.h"

namespace {

using frame_test::MakeMotion;
using frame_test::MakeUncompressedClip;
using frame_test::OwnedFilter;
using frame_test::Translation;

TEST(FrameSlerpTest, RegularBonesLoopFromTheLastDataFrameToTheFirst) {
    struct Case {
        float frame, animFrames, dataFrames, scale;
        std::int32_t left, right;
        float factor;
        bool wrapped;
    };
    const Case cases[] = {
        // 10 data frames stretched over 20: 19.5 is 9.75 data frames, three quarters of the way back to 0.
        {19.5f, 20.0f, 10.0f, 2.0f, 9, 0, 0.75f, true},
        {19.0f, 20.0f, 10.0f, 2.0f, 9, 0, 0.5f, true},
        {18.0f, 20.0f, 10.0f, 2.0f, 9, 0, 0.0f, true},  // exactly on the last frame
        {5.0f, 20.0f, 10.0f, 2.0f, 2, 3, 0.5f, false},
        {-0.5f, 10.0f, 10.0f, 1.0f, 0, 1, -0.5f, false},
        {0.25f, 1.0f, 1.0f, 1.0f, 0, 0, 0.25f, false},
        {9.5f, 9.0f, 10.0f, 1.0f, 9, 0, 0.0f, true},  // no stretch left to the first frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        ChrCntl_FrameSlerp s;
        s.CalcForRegularBones(c.frame, c.animFrames, c.dataFrames, c.scale);
        EXPECT_EQ(s.m_left, c.left);
        EXPECT_EQ(s.m_right, c.right);
        EXPECT_FLOAT_EQ(s.m_factor, c.factor);
        EXPECT_EQ(s.m_wrapped, c.wrapped);
    }
}

TEST(FrameSlerpTest, GameMovementExtrapolatesOutsideTheDataFrames) {
    struct Case {
        float frame, dataFrames;
        std::int32_t left, right;
        float factor;
    };
    const Case cases[] = {
        {3.0f, 1.0f, 0, 0, 0.0f},
        {-1.5f, 10.0f, 0, 1, -1.5f},
        {11.0f, 10.0f, 8, 9, 3.0f},
        {4.25f, 10.0f, 4, 5, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        ChrCntl_FrameSlerp s;
        s.CalcForGameMovement(c.frame, c.dataFrames, 1.0f);
        EXPECT_EQ(s.m_left, c.left);
        EXPECT_EQ(s.m_right, c.right);
        EXPECT_FLOAT_EQ(s.m_factor, c.factor);
    }
}

// A character of three bones; slot 0 carries the root. Data frame f puts bone b at (f, b, 0).
class FrameBuilderTest : public frame_test::FrameRuntime {
protected:
    void SetUp() override {
        FrameRuntime::SetUp();
        mCharacter = frame_test::MakeCharacter(3);
        mView.character = &mCharacter;
        mClip = MakeUncompressedClip(10, 3, [](std::int32_t f, std::int32_t b) {
            return Translation(static_cast<float>(f), static_cast<float>(b), 0.0f);
        });
        mMotion = MakeMotion(mClip, 1, 10, true);
        mMotion.gameMovementBone = 0;
        mMotion.gameMovementFlags = kChrCntlGmTransX;
    }

    ChrCntl_ChrInfo_s mCharacter;
    ChrCntl_AnimViewInfo_s mView;
    std::vector<std::uint8_t> mClip;
    ChrCntl_MotionRef_s mMotion;
    OwnedFilter mFilter{3, {0, 1, 2}};
    QV::QRT::SkeletonFilterRef mFilterRef{1, &mFilter.filter};
};

TEST_F(FrameBuilderTest, NearWholePositionsDecodeOneDataFrame) {
    struct Case {
        float position;
        bool cheap;
        float boneX;  // bone 1's x: the data frame, or the blend of two
        std::uint32_t decodes;
    };
    const Case cases[] = {
        {2.03f, false, 2.0f, 1}, {2.97f, false, 3.0f, 1}, {2.5f, false, 2.5f, 2},
        {2.3f, true, 2.0f, 1},   {2.7f, true, 3.0f, 1},   {2.5f, true, 2.5f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << (c.cheap ? " cheap" : ""));
        mCache->ClearCache();
        ChrCntl_AnimFrame_ResetBlendStack();
        mView.flags = c.cheap ? ChrCntl_AnimViewInfo_s::kFlagCheapSlerp : 0;
        ChrCntl_FrameBuilder builder(&mView, &mMotion, &mFilterRef, nullptr);
        ChrCntl_AnimFrameRef* frame =
            builder.ConstructFullAnimationFrame(c.position, c.position, 10.0f, 10.0f, 1.0f, 0);
        ASSERT_NE(frame, nullptr);
        EXPECT_FLOAT_EQ(frame->frame.transform[1].translation.x, c.boneX);
        EXPECT_EQ(frame->frame.transform[1].translation.y, 1.0f);
        EXPECT_EQ(mCache->NumMisses(), c.decodes);
        EXPECT_EQ(gpAnimFrameBlendStack->m_CurAnimFrameCount, 1);  // the inputs of a blend went back
        // The root's movement went to the game movement; the bone stays at the first frame's place.
        EXPECT_EQ(frame->frame.transform[0].translation.x, 0.0f);
        EXPECT_TRUE(frame->Mask().Has(kChrCntlGameMovementBit));
    }
}

TEST_F(FrameBuilderTest, GameMovementIsTheStepBetweenPositionsExtrapolatedAtTheEnds) {
    struct Case {
        float previous, current, movement;
    };
    const Case cases[] = {{1.0f, 3.5f, 2.5f}, {8.0f, 11.0f, 3.0f}, {-2.0f, -0.5f, 1.5f}, {4.0f, 4.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        ChrCntl_FrameBuilder builder(&mView, &mMotion, &mFilterRef, nullptr);
        ChrCntl_Transform moved = ChrCntl_IdentityTransform();
        ASSERT_EQ(builder.ConstructGameMovement(&moved, c.current, c.previous, 10.0f, 10.0f, 1.0f, 0), &moved);
        EXPECT_FLOAT_EQ(moved.translation.x, c.movement);
    }
    mView.uniformScale = 2.0f;
    ChrCntl_FrameBuilder builder(&mView, &mMotion, &mFilterRef, nullptr);
    ChrCntl_AnimFrameRef* frame = builder.ConstructGameMovementFrame(3.0f, 1.0f, 10.0f, 10.0f, 1.0f, 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_FLOAT_EQ(frame->frame.gameMovement.translation.x, 4.0f);
    EXPECT_TRUE(frame->Mask().Has(kChrCntlGameMovementBit));
}

TEST_F(FrameBuilderTest, AThirdMotionTakesTheHalfNotUsedLast) {
    ChrCntl_MotionRef_s second = mMotion;
    second.id = 2;
    ChrCntl_MotionRef_s third = mMotion;
    third.id = 3;
    ChrCntl_Transform moved;
    const auto play = [&](const ChrCntl_MotionRef_s& motion, float at) {
        ChrCntl_FrameBuilder builder(&mView, &motion, &mFilterRef, nullptr);
        ASSERT_NE(builder.ConstructGameMovement(&moved, at, at - 1.0f, 10.0f, 10.0f, 1.0f, 0), nullptr);
    };
    play(mMotion, 3.0f);  // a fresh view fills the second half first
    EXPECT_EQ(mView.m_MotionRef1, &mMotion);
    play(second, 5.0f);
    EXPECT_EQ(mView.m_MotionRef0, &second);
    play(third, 2.0f);
    EXPECT_EQ(mView.m_MotionRef0, &second);
    EXPECT_EQ(mView.m_MotionRef1, &third);
    const std::uint32_t hits = mView.m_NumGMCacheHits;
    play(second, 5.0f);  // frames 0, 4 and 5 of the second motion are still there
    EXPECT_EQ(mView.m_NumGMCacheHits, hits + 3);
}

TEST_F(FrameBuilderTest, AMotionWithoutARootHasNoGameMovement) {
    mMotion.gameMovementBone = -1;
    ChrCntl_FrameBuilder builder(&mView, &mMotion, &mFilterRef, nullptr);
    ChrCntl_AnimFrameRef* frame = builder.ConstructFullAnimationFrame(4.0f, 2.0f, 10.0f, 10.0f, 1.0f, 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->Mask().Has(kChrCntlGameMovementBit));
    EXPECT_EQ(frame->frame.gameMovement.translation.x, 0.0f);
    EXPECT_EQ(frame->frame.gameMovement.rotation.w, 1.0f);
    EXPECT_EQ(frame->frame.transform[0].translation.x, 4.0f);  // the root keeps its own motion
    EXPECT_EQ(mView.m_NumGMCacheRequests, 0u);
}

TEST_F(FrameBuilderTest, ConstructFrameNormalisesTheFrameByLooping) {
    const std::vector<std::uint8_t> clip = MakeUncompressedClip(30, 3, [](std::int32_t f, std::int32_t b) {
        return Translation(static_cast<float>(f), static_cast<float>(b), 0.0f);
    });
    struct Case {
        std::int32_t frames;
        bool looping;
        float asked;
        float decoded;
    };
    const Case cases[] = {{30, false, 40.0f, 29.0f}, {30, false, 28.5f, 28.0f}, {30, true, 29.0f, 29.0f},
                          {30, true, 30.5f, 1.0f},   {30, true, 58.0f, 0.0f},   {1, true, 3.25f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        const ChrCntl_MotionRef_s motion = MakeMotion(clip, 9, c.frames, c.looping);
        ChrCntl_AnimFrameRef* frame =
            ChrCntl_AnimFrame_ConstructFrame(&mView, &motion, &mFilterRef, &mCharacter.skeletons[0], c.asked, nullptr);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->frame.transform[2].translation.x, c.decoded);
        EXPECT_EQ(frame->frame.flags, 0u);
        ChrCntl_AnimFrame_ReleaseFrame(frame);
    }
}

// Two filters that pick as many bones of the same clip frame, but not the same ones, each get their own
// bones from the frame cache; a repeat of either is a hit.
TEST_F(FrameBuilderTest, TheFrameCacheKeepsFiltersApart) {
    OwnedFilter legs(3, {0, 1});
    OwnedFilter arms(3, {0, 2});
    const QV::QRT::SkeletonFilterRef legsRef{2, &legs.filter};
    const QV::QRT::SkeletonFilterRef armsRef{3, &arms.filter};
    struct Case {
        const QV::QRT::SkeletonFilterRef* filter;
        std::int32_t bone;
        std::uint32_t hits;
    };
    for (const Case c : {Case{&legsRef, 1, 0}, Case{&armsRef, 2, 0}, Case{&legsRef, 1, 1}, Case{&armsRef, 2, 2}}) {
        ChrCntl_AnimFrameRef* frame =
            ChrCntl_AnimFrame_ConstructFrame(&mView, &mMotion, c.filter, &mCharacter.skeletons[0], 4.0f, nullptr);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->frame.transform[c.bone].translation.y, static_cast<float>(c.bone)) << c.filter->m_ID;
        EXPECT_EQ(frame->frame.transform[c.bone].translation.x, 4.0f);
        EXPECT_EQ(mCache->NumHits(), c.hits);
        ChrCntl_AnimFrame_ReleaseFrame(frame);
    }
}

// One bone of an uncompressed clip is read from the record the whole frame reads it from, whichever
// bones the filter picks.
TEST_F(FrameBuilderTest, ASingleBoneOfAnUncompressedClipIsTheWholeFramesBone) {
    OwnedFilter arms(3, {0, 2});
    const QV::QRT::SkeletonFilterRef armsRef{3, &arms.filter};
    const struct {
        const QV::QRT::SkeletonFilterRef* filter;
        std::int32_t bone;
        float frame;
    } cases[] = {{&mFilterRef, 1, 3.0f}, {&mFilterRef, 2, 6.5f}, {&armsRef, 2, 3.0f}, {&armsRef, 2, 9.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "filter " << c.filter->m_ID << " bone " << c.bone << " at " << c.frame);
        ChrCntl_AnimFrameRef* frame =
            ChrCntl_AnimFrame_ConstructFrame(&mView, &mMotion, c.filter, &mCharacter.skeletons[0], c.frame, nullptr);
        ASSERT_NE(frame, nullptr);
        const ChrCntl_Transform whole = frame->frame.transform[c.bone];
        ChrCntl_AnimFrame_ReleaseFrame(frame);
        ChrCntl_Transform bone;
        ASSERT_EQ(ChrCntl_AnimFrame_ConstructBoneTransform(&bone, &mView, &mMotion, c.filter, c.frame, c.bone), &bone);
        EXPECT_FLOAT_EQ(bone.translation.x, whole.translation.x);
        EXPECT_FLOAT_EQ(bone.translation.y, static_cast<float>(c.bone));
        EXPECT_FLOAT_EQ(whole.translation.y, static_cast<float>(c.bone));
    }
}

// The view's model decides which slots a skeleton's animated bones land in, so the skeleton-filter cache
// keeps models apart: bone 2, bound to nothing, sits in slot 2 for model 0 and in slot 1 for model 1.
TEST_F(FrameBuilderTest, TheSkeletonFilterCacheKeepsModelsApart) {
    QV::QRT::SkeletonFilterCache filters(TOLV::Common::DefaultIAllocator::GetSingletonPtr());
    QV::QRT::Skeleton& skeleton = mCharacter.skeletons[0];
    skeleton.bones[2].bindType = 0;
    skeleton.mappingTables.push_back({0, 2, 1, 3});
    const struct {
        std::int32_t model;
        float slotX[3];  // the data frame where a slot is decoded, else the rest pose's 0
        std::uint32_t hits;
    } cases[] = {{0, {4, 4, 0}, 0}, {1, {4, 0, 4}, 0}, {0, {4, 4, 0}, 1}, {1, {4, 0, 4}, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        mView.modelIndex = c.model;
        ChrCntl_AnimFrameRef* frame =
            ChrCntl_AnimFrame_ConstructFrame(&mView, &mMotion, &mFilterRef, &skeleton, 4.0f, nullptr);
        ASSERT_NE(frame, nullptr);
        for (int slot = 0; slot < 3; ++slot) {
            EXPECT_EQ(frame->frame.transform[slot].translation.x, c.slotX[slot]) << "slot " << slot;
        }
        EXPECT_EQ(filters.NumHits(), c.hits);
        ChrCntl_AnimFrame_ReleaseFrame(frame);
    }
    // A skeleton going away takes its entries with it.
    filters.ForgetSkeleton(&skeleton);
    ChrCntl_AnimFrameRef* frame =
        ChrCntl_AnimFrame_ConstructFrame(&mView, &mMotion, &mFilterRef, &skeleton, 4.0f, nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(filters.NumHits(), 2u);
    ChrCntl_AnimFrame_ReleaseFrame(frame);
}

TEST_F(FrameBuilderTest, ClipsShorterThanTheirFramesAreNeverReadPastTheirEnd) {
    mClip.resize(kUncompressedHeaderBytes + kUncompressedRecordBytes * 4);  // frame 0 and one bone of frame 1
    mMotion.motion.dataSize = static_cast<std::uint32_t>(mClip.size());
    mMotion.motion.compressedData = mClip.data();
    ChrCntl_AnimFrameRef* frame =
        ChrCntl_AnimFrame_ConstructFrame(&mView, &mMotion, &mFilterRef, &mCharacter.skeletons[0], 1.0f, nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->frame.transform[0].translation.x, 1.0f);
    EXPECT_EQ(frame->frame.transform[1].translation.x, 0.0f);  // not in the data: rest pose
    mMotion.motion.compressedData = nullptr;                   // a bank not registered
    EXPECT_EQ(ChrCntl_AnimFrame_ConstructFrame(&mView, &mMotion, &mFilterRef, &mCharacter.skeletons[0], 1.0f, nullptr),
              nullptr);
    ChrCntl_Transform bone;
    EXPECT_EQ(ChrCntl_AnimFrame_ConstructBoneTransform(&bone, &mView, &mMotion, &mFilterRef, 1.0f, 0), nullptr);
}

// Root motion: what the flags move from the root to the game movement.
TEST(GameMovementTest, ExtractionFollowsTheFlags) {
    ChrCntl_Transform init = Translation(1.0f, 1.0f, 1.0f);
    ChrCntl_Transform src = Translation(3.0f, 1.0f, 4.0f);
    ChrCntl_Transform trg = Translation(9.0f, 9.0f, 9.0f);
    ChrCntl_GameMovement_Extract(&trg, &src, &init, kChrCntlGmTransX | kChrCntlGmTransZ);
    EXPECT_EQ(trg.translation.x, 2.0f);
    EXPECT_EQ(trg.translation.y, 9.0f);  // not extracted: kept
    EXPECT_EQ(trg.translation.z, 3.0f);
    EXPECT_EQ(src.translation.x, 1.0f);
    EXPECT_EQ(src.translation.y, 1.0f);
    EXPECT_EQ(src.translation.z, 1.0f);

    // No flags: src untouched, identity rotation.
    src = Translation(3.0f, 1.0f, 4.0f);
    src.rotation = cQuat(0.0f, std::sin(0.2f), 0.0f, std::cos(0.2f));
    trg = Translation(9.0f, 9.0f, 9.0f);
    ChrCntl_GameMovement_Extract(&trg, &src, &init, 0);
    EXPECT_EQ(trg.rotation.w, 1.0f);
    EXPECT_EQ(trg.translation.x, 9.0f);
    EXPECT_EQ(src.rotation.y, std::sin(0.2f));

    // All three angles: the whole rotation moves.
    ChrCntl_GameMovement_Extract(&trg, &src, &init, kChrCntlGmPitch | kChrCntlGmYaw | kChrCntlGmRoll);
    EXPECT_EQ(trg.rotation.y, std::sin(0.2f));
    EXPECT_EQ(src.rotation.w, 1.0f);

    // Yaw alone: the turn since the first frame.
    ChrCntl_Transform turned = ChrCntl_IdentityTransform();
    turned.rotation = cQuat(0.0f, std::sin(0.3f), 0.0f, std::cos(0.3f));
    ChrCntl_Transform first = ChrCntl_IdentityTransform();
    first.rotation = cQuat(0.0f, std::sin(0.1f), 0.0f, std::cos(0.1f));
    ChrCntl_GameMovement_Extract(&trg, &turned, &first, kChrCntlGmYaw);
    EXPECT_NEAR(trg.rotation.y, std::sin(0.2f), 1e-5f);
    EXPECT_NEAR(turned.rotation.y, std::sin(0.1f), 1e-5f);

    // An initial offset ignored: x counts from 5.
    init = Translation(5.0f, 0.0f, 0.0f);
    src = Translation(7.0f, 0.0f, 0.0f);
    trg = ChrCntl_IdentityTransform();
    ChrCntl_GameMovement_Extract(&trg, &src, &init, kChrCntlGmIgnoreInitX | kChrCntlGmTransX);
    EXPECT_EQ(trg.translation.x, 2.0f);
    EXPECT_EQ(src.translation.x, 0.0f);

    // A first frame with w exactly 1 ignores no angle, whatever the flags say; one just off 1 does.
    for (const auto& [w, ignored] : {std::pair{1.0f, false}, std::pair{0.99999994f, true}}) {
        init = ChrCntl_IdentityTransform();
        init.rotation = cQuat(0.0f, std::sqrt(1.0f - w * w), 0.0f, w);
        src = ChrCntl_IdentityTransform();
        src.rotation = cQuat(0.0f, std::sin(0.2f), 0.0f, std::cos(0.2f));
        ChrCntl_GameMovement_Extract(&trg, &src, &init, kChrCntlGmIgnoreInitYaw);
        EXPECT_EQ(src.rotation.y != std::sin(0.2f), ignored) << w;
    }
}

TEST(GameMovementTest, ApplyGivesTheStepInTheCurrentFrame) {
    ChrCntl_Transform curr = Translation(1.0f, 2.0f, 3.0f);
    curr.rotation = cQuat(0.0f, std::sin(0.5f), 0.0f, std::cos(0.5f));
    ChrCntl_Transform first = Translation(4.0f, 0.0f, 0.0f);
    ChrCntl_Transform out;
    ChrCntl_GameMovement_Apply(&out, &curr, &curr, &first, false);
    EXPECT_NEAR(out.rotation.w, 1.0f, 1e-6f);
    EXPECT_EQ(out.translation.x, 0.0f);
    ChrCntl_GameMovement_Apply(&out, &curr, &curr, &first, true);
    // first's translation turned back by curr's rotation (1 radian about y).
    EXPECT_NEAR(out.translation.x, 4.0f * std::cos(1.0f), 1e-5f);
    EXPECT_NEAR(out.translation.z, 4.0f * std::sin(1.0f), 1e-5f);
}

}  // namespace
