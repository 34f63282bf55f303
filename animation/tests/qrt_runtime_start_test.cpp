// The runtime's start, in a program of its own: it lasts until the program ends.
#include <gtest/gtest.h>

#include <cstring>

#include "animation/anim_view_info.h"
#include "animation/qrt_runtime.h"
#include "animation/qrt_runtime/anim_frame.h"
#include "animation/qrt_runtime/character_states.h"
#include "animation/qrt_runtime/chr_data.h"
#include "animation/qrt_runtime/frame_cache.h"
#include "animation/qrt_runtime/motion_events.h"
#include "animation/qrt_runtime/skeleton_filter_cache.h"
#include "foundation/memory/local_heap.h"

namespace {

// Shared by the whole program, so a test that counts sets it to zero first.
int gEvents = 0;
void CountEvent(ChrCntl_AnimViewInfo_s*, const ChrCntl_EventInfo_s*) {
    ++gEvents;
}

// The first start happens before any test, so that shuffled runs see it whatever the order.
bool gStartedBefore = true;
// Both flags begin at the values the first test rejects, so a SetUp that never ran shows up as a
// failure.
bool gFirstStart = false;

class FirstStart : public ::testing::Environment {
public:
    void SetUp() override {
        // Asked before Initialise, since afterwards the answer could not tell an earlier start
        // from this one.
        gStartedBefore = QV::QRT::IsInitialised();
        gFirstStart = QV::QRT::Initialise(CountEvent);
    }
};
// The variable exists only so that the registration runs during static initialisation, ahead of
// the tests. GoogleTest owns the environment and deletes it.
[[maybe_unused]] ::testing::Environment* const gFirstStartEnvironment =
    ::testing::AddGlobalTestEnvironment(new FirstStart);

TEST(QrtRuntimeStart, ItsSubHeapFeedsTheCachesAndBecomesTheCharacterAllocator) {
    EXPECT_FALSE(gStartedBefore);
    EXPECT_TRUE(gFirstStart);
    KRELL::LocalAllocator* heap = QV::QRT::QRTAllocator();
    ASSERT_NE(heap, nullptr);
    EXPECT_STREQ(heap->GetName(), "QRTAllocator");
    EXPECT_EQ(Character_GetAllocator(), heap);
    EXPECT_EQ(GetInstVarsAllocator(), heap);

    // Kept for the end of the test, where equal pointers show that a second start rebuilt neither
    // cache.
    auto* filters = QV::QRT::SkeletonFilterCache::GetSingleton();
    auto* frames = QV::QRT::AnimFrameCache::GetSingleton();
    ASSERT_NE(filters, nullptr);
    ASSERT_NE(frames, nullptr);
    EXPECT_TRUE(filters->IsValid());
    EXPECT_TRUE(frames->IsValid()) << "the frame ring fits in the sub-heap";
    ASSERT_NE(gpAnimFrameBlendStack, nullptr);
    EXPECT_EQ(gpAnimFrameBlendStack->m_maxBlendFrames, 12);
    EXPECT_EQ(gpAnimFrameBlendStack->m_pAllocator, heap);
    EXPECT_TRUE(heap->IsPartOfCore(frames->RingStart()));

    // A second start keeps everything and only takes the new callback.
    EXPECT_TRUE(QV::QRT::Initialise(nullptr));
    EXPECT_EQ(QV::QRT::QRTAllocator(), heap);
    EXPECT_EQ(QV::QRT::SkeletonFilterCache::GetSingleton(), filters);
    EXPECT_EQ(QV::QRT::AnimFrameCache::GetSingleton(), frames);
}

TEST(QrtRuntimeStart, TheCallbackReceivesEveryEventPlayed) {
    // Sets the callback itself, because the other start test leaves it null and the order may be
    // shuffled.
    ASSERT_TRUE(QV::QRT::Initialise(CountEvent));
    ChrCntl_EventInfo_s event{};
    event.frameNum = 2.0f;
    ChrCntl_MotionRef_s motion{};
    motion.numEvents = 1;
    motion.events = &event;
    ChrCntl_AnimViewInfo_s view;
    gEvents = 0;
    // The end comes before the start: the window runs from 1.0 to 3.0 and takes in the event at
    // frame 2.0.
    ChrCntl_Motion_ProcessEvents(&motion, &view, 3.0f, 1.0f, 10.0f, 0);
    EXPECT_EQ(gEvents, 1);
    ASSERT_TRUE(QV::QRT::Initialise(nullptr));
    ChrCntl_Motion_ProcessEvents(&motion, &view, 3.0f, 1.0f, 10.0f, 0);
    EXPECT_EQ(gEvents, 1) << "no callback, no call";
}

// Every character's rule blocks come from one pool, 32 to a block of memory, given back as banks leave.
TEST(QrtRuntimeStart, RuleBlocksComeFromThePool) {
    // The pool is global and may already hold blocks, so the counts below are relative to this
    // one.
    const std::uint32_t before = g_TransitionBlockPool.AllocedEntries();
    ChrCntl_StateTransition_s rule;
    const ChrCntl_StateTransition_s* rules[] = {&rule};
    {
        ChrCntl_TransitionRulesList list;
        ASSERT_TRUE(list.AddTransitionBlock(rules, 1));
        // The same rules added again take a second block; they are not merged with the first.
        ASSERT_TRUE(list.AddTransitionBlock(rules + 0, 1));
        EXPECT_EQ(g_TransitionBlockPool.AllocedEntries(), before + 2);
        EXPECT_EQ(g_TransitionBlockPool.Entries() % 32, 0u);
        // Blocks are found by the address of their rules. Both match here, yet one call removes
        // only one, leaving before + 1.
        list.RemoveTransitionBlock(rules);
        EXPECT_EQ(g_TransitionBlockPool.AllocedEntries(), before + 1);
        EXPECT_EQ(list.NumBlocks(), 1u);
    }
    // The list's scope has ended, so its destructor has returned the block that was left.
    EXPECT_EQ(g_TransitionBlockPool.AllocedEntries(), before) << "a list let go gives its blocks back";
    EXPECT_STREQ(g_TransitionBlockPool.ItemName(), "ChrCntl_RegTransitionBlock");
}

}  // namespace
