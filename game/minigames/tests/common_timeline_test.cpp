/*
 * Plays event tables through the timeline component and checks which events fire, when and in what
 * order. Start takes its time from the shared clock, PreUpdate fires what has come due since, and
 * the callback writes to one of two global lists that the tests compare. The last test plays the
 * countdown's voice tables the same way, to check their lines and times.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/minigames/common/countdown_voices.h"
#include "game/minigames/common/timeline.h"
#include "game/minigames/tests/fe_test_objects.h"

namespace {

std::vector<std::int32_t> gFired;
std::vector<std::pair<std::int32_t, std::string>> gSpoken;  // game time, line

void Record(const cTimelineEvent* event) {
    gFired.push_back(event->mnEventID);
}

// Notes the clock at the moment of firing, not the time in the event, so a late event would show.
// The cast holds for tables whose mpData points to an AudioHash, as the voice tables' does.
void Speak(const cTimelineEvent* event) {
    gSpoken.emplace_back(FETestObjects::sNow.mTicks, static_cast<const BrimboAudio::AudioHash*>(event->mpData)->mName);
}

class TimelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list is global and would otherwise still hold the events of the test before.
        gFired.clear();
        mTimeline.Create();
        mTimeline.Init(kEvents, 4, &Record);
    }
    void At(const std::int32_t ticks) {
        FETestObjects::SetNow(ticks);
        mTimeline.PreUpdate(&FETestObjects::sNow);
    }

    // Times count from Start, not from the clock's zero, and stand in ascending order. Two events
    // share 3000 to show that one update can fire more than one.
    static constexpr cTimelineEvent kEvents[4] = {
        {10, cTime(0), nullptr}, {11, cTime(3000), nullptr}, {12, cTime(3000), nullptr}, {13, cTime(6000), nullptr}};
    FETestObjects mObjects;
    cMGComponentTimeline mTimeline;
};

TEST_F(TimelineTest, FiresDueEventsInOrderFromItsStart) {
    At(500);
    EXPECT_TRUE(gFired.empty());  // not started
    mTimeline.Start();
    EXPECT_EQ(mTimeline.mStartTime.mTicks, 500);
    At(500);
    EXPECT_EQ(gFired, (std::vector<std::int32_t>{10}));  // time 0 fires in the first update
    At(3499);
    EXPECT_EQ(gFired.size(), 1u);
    // Started at 500, the pair is due at 500 + 3000 = 3500. The update at 3499, one tick earlier,
    // must not fire it.
    At(3500);
    EXPECT_EQ(gFired, (std::vector<std::int32_t>{10, 11, 12}));  // due together, fired together
    // The last event was due at 6500 and fires late but once. The update at 20000 adds nothing,
    // and the timeline stays active although its table is used up.
    At(9000);
    At(20000);
    EXPECT_EQ(gFired, (std::vector<std::int32_t>{10, 11, 12, 13}));
    EXPECT_TRUE(mTimeline.IsActive());

    gFired.clear();
    // The clock stands at 20000, so the last event is due at exactly 26000, and a single update
    // catches up on all four in table order.
    mTimeline.Start();  // replays from the first event
    At(26000);
    EXPECT_EQ(gFired, (std::vector<std::int32_t>{10, 11, 12, 13}));
}

TEST_F(TimelineTest, StoppedClockHoldsTheEvents) {
    FETestObjects::SetNow(1000);
    mTimeline.Start();
    for (int frame = 0; frame < 5; ++frame) {
        // At 2000 the timeline is 1000 ticks in, short of the events at 3000. Repeating the same
        // time must neither bring them closer nor fire the first one again.
        At(2000);  // a paused game clock does not move
    }
    EXPECT_EQ(gFired, (std::vector<std::int32_t>{10}));
}

TEST(CountdownVoices, LinesComeOnTheCountsBeats) {
    using Spoken = std::vector<std::pair<std::int32_t, std::string>>;
    // The times are ticks from the start, 3000 to a second. Four lines come one second apart and
    // three lines one and a half, so each set ends at 9000. The bare number 9 as a type gets the
    // on-your-marks lines.
    const struct {
        eCountdownType type;
        Spoken lines;
    } cases[] = {
        {eCountdownType_321Go,
         {{0, "MiniGame-Start-Countdown-321Go-3"},
          {3000, "MiniGame-Start-Countdown-321Go-2"},
          {6000, "MiniGame-Start-Countdown-321Go-1"},
          {9000, "MiniGame-Start-Countdown-321Go-0"}}},
        {eCountdownType_ReadySteadyGo,
         {{0, "MiniGame-Start-Countdown-ReadySteadyGo-2"},
          {4500, "MiniGame-Start-Countdown-ReadySteadyGo-1"},
          {9000, "MiniGame-Start-Countdown-ReadySteadyGo-0"}}},
        {static_cast<eCountdownType>(9),
         {{0, "MiniGame-Start-Countdown-OnYourMarksGetSetGo-2"},
          {4500, "MiniGame-Start-Countdown-OnYourMarksGetSetGo-1"},
          {9000, "MiniGame-Start-Countdown-OnYourMarksGetSetGo-0"}}},
    };
    FETestObjects objects;
    for (const auto& c : cases) {
        gSpoken.clear();
        const MGCountDownComponent::cVoiceTimeline voices = MGCountDownComponent::GetVoiceTimeline(c.type);
        cMGComponentTimeline timeline;
        timeline.Create();
        timeline.Init(voices.mpEvents, voices.muCount, &Speak);
        FETestObjects::SetNow(0);
        timeline.Start();
        // Runs 3000 ticks beyond the last line, so that a repeated or extra line would be caught.
        for (std::int32_t ticks = 0; ticks <= 12000; ticks += 50) {  // 4 s at 60 steps a second
            FETestObjects::SetNow(ticks);
            timeline.PreUpdate(&FETestObjects::sNow);
        }
        EXPECT_EQ(gSpoken, c.lines) << c.type;
    }
}

}  // namespace
