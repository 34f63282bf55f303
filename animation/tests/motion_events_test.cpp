/*
 * Checks which motion events reach a view's handler for a stretch of playback, how a suppression
 * time holds repeats back, and how registered variables and the random sequence read. Events fills
 * the fixture's one motion, and Fire plays a single window over it and returns the names the
 * handler recorded. The view lives through a whole test, so flags, current time and event history
 * carry from one Fire to the next until changed by hand. The variable table and the random
 * position outlive a test, so the last test resets both.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/qrt_event_handler.h"
#include "animation/qrt_runtime/anim_tree.h"
#include "animation/qrt_runtime/anim_view.h"
#include "animation/qrt_runtime/frame_builder.h"
#include "animation/qrt_runtime/motion_events.h"

namespace {

class RecordingHandler final : public IQRTEventHandler {
public:
    void HandleEvent(const char* eventName, const ChrCntl_EventParamBlock*) override { mNames.emplace_back(eventName); }
    std::vector<std::string> mNames;
};

class MotionEventsTest : public ::testing::Test {
protected:
    void SetUp() override { mView.pQRTEventHandler = &mHandler; }
    // Events named by their frames.
    void Events(std::initializer_list<float> frames) {
        mEvents.clear();
        mNames.clear();
        mNames.reserve(frames.size());
        for (const float f : frames) {
            // Keeps four characters of the six-decimal text: 9.5 becomes "9.50" and 10.5 becomes
            // "10.5". Frames that differ only further on would share a name.
            mNames.push_back(std::to_string(f).substr(0, 4));
        }
        // Pointers are taken only once all names are stored, since a growing vector may move its
        // strings and leave earlier c_str pointers dangling.
        std::size_t i = 0;
        for (const float f : frames) {
            ChrCntl_EventInfo_s& e = mEvents.emplace_back();
            e.frameNum = f;
            e.eventName = mNames[i++].c_str();
        }
        // Set after the loop, because mEvents may move its storage while it grows.
        mMotion.numEvents = static_cast<std::int32_t>(mEvents.size());
        mMotion.events = mEvents.data();
    }
    std::vector<std::string> Fire(float from, float to, float numFrames, std::uint32_t flags = 0) {
        mHandler.mNames.clear();
        // The runtime takes the window's end before its start, the reverse of Fire's own order.
        ChrCntl_Motion_ProcessEvents(&mMotion, &mView, to, from, numFrames, flags);
        return mHandler.mNames;
    }

    RecordingHandler mHandler;
    ChrCntl_AnimViewInfo_s mView;
    ChrCntl_MotionRef_s mMotion;
    std::vector<ChrCntl_EventInfo_s> mEvents;
    std::vector<std::string> mNames;
};

using Names = std::vector<std::string>;

TEST_F(MotionEventsTest, EventsFireInTheWindowJustPlayed) {
    Events({1.0f, 9.5f, 10.0f, 10.5f, 11.0f, 15.0f, 30.0f});
    // The window leaves out its start and takes in its end: 9.5 stays quiet here, and 10.0 does in
    // the next call, so windows that meet at a frame fire it once.
    EXPECT_EQ(Fire(9.5f, 10.5f, 40.0f), (Names{"10.0", "10.5"}));
    EXPECT_EQ(Fire(10.0f, 11.0f, 40.0f), (Names{"10.5", "11.0"}));
    // Names follow the motion's event order, not the order of play, which passes 30.0 before 1.0.
    EXPECT_EQ(Fire(29.5f, 1.5f, 31.0f), (Names{"1.00", "30.0"}));  // wrapped past the end
    EXPECT_EQ(Fire(10.5f, 9.5f, 40.0f, kChrCntlTreeReversed), (Names{"9.50", "10.0"}));
    mView.flags = kChrCntlViewPlaysBackwards;
    EXPECT_EQ(Fire(10.5f, 9.5f, 40.0f), (Names{"9.50", "10.0"}));
    mView.flags = 0;
    EXPECT_TRUE(Fire(10.0f, 10.0005f, 40.0f).empty());  // no step
    EXPECT_TRUE(Fire(9.5f, 10.5f, 40.0f, kChrCntlTreeNoEvents).empty());
    mView.flags = kChrCntlViewNoEvents;
    EXPECT_TRUE(Fire(9.5f, 10.5f, 40.0f).empty());
    mView.flags = 0;
    mView.secBlendDirection = -1;
    EXPECT_TRUE(Fire(9.5f, 10.5f, 40.0f).empty());
}

TEST_F(MotionEventsTest, AnEventAtTheFirstFrameFiresWhenTheStateIsEntered) {
    Events({0.0f});
    EXPECT_EQ(Fire(-0.001f, 0.5f, 30.0f, kChrCntlTreeGmFromStart), (Names{"0.00"}));
    EXPECT_EQ(Fire(-0.5f, 0.0f, 1.0f), (Names{"0.00"}));  // a one-frame clip: the previous frame folds into it
}

TEST_F(MotionEventsTest, ASuppressionTimeKeepsAnEventQuietForItsSpan) {
    Events({2.0f});
    const ChrCntl_EventParam frames[] = {{CHRCNTL_EVENT_PARAM_FLOAT, 0, 59.94f, nullptr}};
    // One parameter, the span at index 0, history slot 2, then the parameters.
    mEvents[0].paramBlock = {1, 0, 2, frames};
    // Firing at 0.0 starts a span that covers 0.99 but not 1.0; firing at 1.0 starts the next,
    // which covers 1.5.
    const std::pair<float, bool> ticks[] = {{0.0f, true}, {0.5f, false}, {0.99f, false}, {1.0f, true}, {1.5f, false}};
    for (const auto& [time, fires] : ticks) {
        mView.curTime = time;
        EXPECT_EQ(Fire(1.5f, 2.5f, 30.0f).size(), fires ? 1u : 0u) << time;
    }
    // The time is still 1.5, inside the running span, so only the cleared history lets the event
    // fire.
    ChrCntl_EventsOut_ClearEventHistory(&mView);
    EXPECT_EQ(Fire(1.5f, 2.5f, 30.0f).size(), 1u);

    // A suppression parameter beyond the block is not read.
    mEvents[0].paramBlock = {1, 5, 1, frames};
    mView.curTime = 10.0f;
    EXPECT_EQ(Fire(1.5f, 2.5f, 30.0f).size(), 1u);
    EXPECT_EQ(Fire(1.5f, 2.5f, 30.0f).size(), 1u);

    // History slots past the view's four are ignored: the event fires every time, nothing is written.
    ChrCntl_EventsOut_ClearEventHistory(&mView);
    for (const std::int8_t slot : {std::int8_t{4}, std::int8_t{127}}) {
        mEvents[0].paramBlock = {1, 0, slot, frames};
        EXPECT_EQ(Fire(1.5f, 2.5f, 30.0f).size(), 1u) << int{slot};
        EXPECT_EQ(Fire(1.5f, 2.5f, 30.0f).size(), 1u) << int{slot};
    }
    for (const float until : mView.eventHistory) {
        EXPECT_EQ(until, 0.0f);
    }
}

float Doubled(ChrCntl_AnimViewInfo_s*, std::int32_t index) {
    return 2.0f * static_cast<float>(index);
}

TEST(AnimVariablesTest, VariablesOutsideTheTableReadZeroAndTheRandomCycleRepeats) {
    const ChrCntl_VariableFnTableEntry table[] = {{"none", nullptr}, {"doubled", Doubled}};
    ChrCntl_RegisterVariableFnTable(table, 2);
    ChrCntl_AnimViewInfo_s view;
    EXPECT_EQ(ChrCntl_Variable_EvalValue(1, &view), 2.0f);
    // Index 0 lies inside the table but has no function; -1 and 2 lie just outside it.
    for (const std::int32_t index : {-1, 0, 2}) {
        EXPECT_EQ(ChrCntl_Variable_EvalValue(index, &view), 0.0f) << index;
    }
    ChrCntl_RegisterVariableFnTable(static_cast<const ChrCntl_VariableFnTableEntry*>(nullptr), 0);

    ChrCntl_RandReset();
    const float head[] = {0.941957f, 0.94622f, 0.379023f, 0.99384f, 0.097407f, 0.926601f};
    for (const float expected : head) {
        EXPECT_EQ(ChrCntl_RandFloatZeroToOne(), expected);
    }
    // Six draws are done, so this loop completes the 1024 of one cycle.
    for (int i = 6; i < 1024; ++i) {
        const float r = ChrCntl_RandFloatZeroToOne();
        ASSERT_TRUE(r >= 0.0f && r <= 1.0f) << i;
    }
    EXPECT_EQ(ChrCntl_RandFloatZeroToOne(), head[0]) << "the 1025th draw is the first again";
    ChrCntl_RandReset();
}

}  // namespace
