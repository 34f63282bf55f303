// The speech queue: one speaking sequence at a time by priority, interruptions, the skip button, emotes beside
// speech, expiry, the pause and cut-scene audio, and what the callbacks hear.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/game/game_sound_services.h"
#include "audio/game/tests/speech_test_support.h"
#include "input/input_manager.h"
#include "input/pad/pad_manager.h"
#include "platform/wpad/wpad_host.h"

namespace {

using SpeechTest::Id;
using SpeechTest::SetTimeMs;

// Priorities 0, 1, 10, 30, 40, 120, 139 and 150 (patches 0 to 7); patch 8 expires after 5000 ms.
constexpr const char* kQueueSource =
    "bank speech/q\nvorble\nvorble priority=1\nvorble priority=10\nvorble priority=30\nvorble priority=40\n"
    "vorble priority=120\nvorble priority=139\nvorble priority=150\nvorble expire=50\n"
    "brisel 0 0 0 0 0 0 0 0 0\n"
    "group Root play=none\n"
    "  line P0 vorble=0 speaker=1\n  line P1 vorble=1 speaker=1\n  line P10 vorble=2 speaker=1\n"
    "  line P30 vorble=3 speaker=1\n  line P40 vorble=4 speaker=1\n  line P120 vorble=5 speaker=1\n"
    "  line P139 vorble=6 speaker=2\n  line P150 vorble=7 speaker=2\n  line Expiring vorble=8 speaker=3\n"
    "  emote Laugh speaker=1\n"
    "  group Pair play=all\n    line First speaker=4 listener=5\n    silence 300\n    line Second speaker=5 "
    "listener=4\n"
    "  group Nothing play=first\n    line Gone disabled\n";

// Writes each callback down as one line of text, so a test can compare the whole order of events
// at once. A Watch has to outlive the sequence it was given to.
class Watch final : public Vorble2Callback {
public:
    void VorbleQueued(Vorble2Element* e, Vorble2CallState&) override { mLog.push_back("queued " + Name(e)); }
    void VorblePlayStart(Vorble2Element* e, Vorble2CallState&) override { mLog.push_back("start " + Name(e)); }
    void VorblePlayStreaming(Vorble2Element* e, Vorble2CallState&, long time) override {
        mLog.push_back("streaming " + Name(e) + " " + std::to_string(time));
    }
    void VorblePlayEnd(Vorble2Element* e, Vorble2CallState&) override { mLog.push_back("end " + Name(e)); }
    static std::string Name(const Vorble2Element* e) {
        if (e == nullptr) {
            // A sequence that has run to its end reports it with no element, which is logged as a
            // dash.
            return "-";
        }
        for (const char* name : {"First", "Second", "P10", "P30", "Expiring"}) {
            if (e->m_Id == Id(name)) {
                return name;
            }
        }
        return e->GetElementType() == Vorble2Format::kSilence ? "silence" : "?";
    }
    std::vector<std::string> mLog;
};

class SpeechQueueTest : public SpeechTest::SpeechFixture {
protected:
    void SetUp() override {
        SpeechFixture::SetUp();
        // The file name given here matters: the emote test expects its stem, Queue, as the emote's
        // category.
        mSet = Register(kQueueSource, "speech\\Queue.vrl");
    }
    IVorble2Sequence* Say(const char* line, Vorble2Callback* callback = nullptr) {
        return mManager.Play(Id(line), nullptr, callback);
    }
    // Clears the fake's playing flag and nothing more. The queue learns of the end at its next
    // Process.
    void EndLine(const char* line) { mPlayback.Of(Id(line))->mPlaying = false; }

    Vorble2DataSet* mSet = nullptr;
};

TEST_F(SpeechQueueTest, TheHighestPriorityStartsAndOnlyAFarHigherOneInterrupts) {
    IVorble2Sequence* low = Say("P10");
    // Queued second but started first, so it is priority and not order of arrival that decides.
    IVorble2Sequence* high = Say("P30");
    mManager.Process();
    EXPECT_EQ(mPlayback.Started(), std::vector<std::uint32_t>{Id("P30")});
    EXPECT_EQ(high->GetStatus(), IVorble2Sequence::PLAYING);
    EXPECT_EQ(low->GetStatus(), IVorble2Sequence::UNPLAYED);
    EXPECT_EQ(mPlayback.mBanks, std::vector<std::string>{"speech/q/EN-GB_S.sdt:1"});
    EndLine("P30");
    // Handing over takes three steps: one sees that the line has ended, one clears its sequence
    // and one starts the next. Checking for P10 any earlier would fail.
    mManager.Process();  // ends
    mManager.Process();  // cleared
    mManager.Process();
    EXPECT_EQ(mPlayback.Started().back(), Id("P10"));
    EXPECT_EQ(high->GetStatus(), IVorble2Sequence::CLEAR);

    // 150 over 40 interrupts (by more than 99); 139 over 40 and 10 over 120 do not.
    const struct {
        const char* playing;
        const char* arriving;
        bool interrupts;
    } cases[] = {{"P40", "P150", true}, {"P40", "P139", false}, {"P120", "P10", false}};
    // The differences are 110, 99 and -110. The second sits exactly on the limit and does not
    // interrupt; the third would if the difference were taken without its sign.
    for (const auto& c : cases) {
        mManager.GetQueue().Reset();
        IVorble2Sequence* playing = Say(c.playing);
        mManager.Process();
        ASSERT_EQ(playing->GetStatus(), IVorble2Sequence::PLAYING) << c.playing;
        (void)Say(c.arriving);
        mManager.Process();
        const bool fading = !mPlayback.Of(Id(c.playing))->mStops.empty();
        EXPECT_EQ(fading, c.interrupts) << c.arriving << " over " << c.playing;
        if (c.interrupts) {
            EXPECT_EQ(mPlayback.Of(Id(c.playing))->mStops, std::vector<int>{100});
            // The interrupted line keeps its place while it fades, so the arriving one can start
            // only after the emitter has ended and the three steps have passed.
            EXPECT_EQ(playing->GetStatus(), IVorble2Sequence::WAITINGFORABORT);
            EndLine(c.playing);
            mManager.Process();
            mManager.Process();
            mManager.Process();
            EXPECT_EQ(mPlayback.Started().back(), Id(c.arriving));
        }
    }
}

TEST_F(SpeechQueueTest, TheSkipButtonEndsOnlyAPriorityZeroLine) {
    // One remote connected, so the queue reads its skip.
    InputManager::Deinit();
    // The host and the pad manager are put back to nothing connected before InputManager starts,
    // so that the remote connected below is the one it finds.
    Host::Wpad::Reset();
    PlatformPadManager::ResetForTests();
    InputManager::Init();
    Host::Wpad::Connect(0, WPAD_DEV_CORE);
    // Connecting only queues callbacks. They are run until none is left, and the Update after that
    // lets the input manager count the controller.
    while (Host::Wpad::RunCallbacks() > 0) {
    }
    InputManager::Update();
    ASSERT_GE(InputManager::ControllerCount(), 1);
    for (const char* line : {"P0", "P1"}) {
        mManager.GetQueue().Reset();
        (void)Say(line);
        mManager.Process();
        InputManager::GetControllerGameInput(0).Skip = true;
        // Skip is held for one step and released for the next. The second step gives the sequence
        // time to act on the skip and record its fade.
        mManager.Process();
        InputManager::GetControllerGameInput(0).Skip = false;
        mManager.Process();
        const std::vector<int> expected = std::string(line) == "P0" ? std::vector<int>{100} : std::vector<int>{};
        EXPECT_EQ(mPlayback.Of(Id(line))->mStops, expected) << line;
    }
    InputManager::Deinit();
    Host::Wpad::Reset();
}

TEST_F(SpeechQueueTest, ASequencePlaysItsLinesInOrderAndTellsItsCallback) {
    Watch watch;
    IVorble2Sequence* pair = Say("Pair", &watch);
    ASSERT_NE(pair, nullptr);
    EXPECT_TRUE(pair->HasSpeech());
    std::uint8_t ids[4] = {};
    // Speakers 4 and 5 each appear twice, once speaking and once listening, and are counted once.
    EXPECT_EQ(pair->GetParticipants(ids, 4), 2);
    EXPECT_EQ(ids[0], 4);
    EXPECT_EQ(ids[1], 5);
    // With room for one id and two to report, the answer is -1 and not a shortened list.
    EXPECT_EQ(pair->GetParticipants(ids, 1), -1);

    mManager.Process();  // First starts
    mPlayback.Of(Id("First"))->mTime = 120;
    mManager.Process();  // streams
    EndLine("First");
    mManager.Process();  // ends: MIDPLAY
    mManager.Process();  // the silence starts at 1000 ms
    // The silence lasts 300 ms from 1000, so 1299 is its last millisecond and 1300 ends it.
    SetTimeMs(1299);
    mManager.Process();  // still silent
    SetTimeMs(1300);
    mManager.Process();  // the silence ends
    mManager.Process();  // Second starts
    EndLine("Second");
    mManager.Process();  // PLAYED
    EXPECT_EQ(pair->GetStatus(), IVorble2Sequence::PLAYED);
    mManager.Process();
    EXPECT_EQ(pair->GetStatus(), IVorble2Sequence::CLEAR);
    // The callbacks for queueing come first, for all three elements. The end comes once, for the
    // whole sequence and without an element, so neither First nor the silence has an end of its
    // own. Second is not seen streaming because it ends before another step.
    EXPECT_EQ(watch.mLog, (std::vector<std::string>{"queued First", "queued silence", "queued Second", "start First",
                                                    "streaming First 120", "start silence", "streaming silence 0",
                                                    "start Second", "end -"}));
}

TEST_F(SpeechQueueTest, ALineWithNothingPlayableIsAnEmptySequenceAndAFullQueueRefuses) {
    IVorble2Sequence* nothing = Say("Nothing");
    ASSERT_NE(nothing, nullptr);
    // This step clears the empty sequence and gives its place back, so that the loop below can
    // fill all the places.
    mManager.Process();
    EXPECT_EQ(nothing->GetStatus(), IVorble2Sequence::CLEAR);
    EXPECT_TRUE(mPlayback.Started().empty());

    for (int i = 0; i < Vorble2Queue::kSequences; ++i) {
        EXPECT_NE(Say("P10"), nullptr);
    }
    // A full queue answers with null, so a caller has to check before using the sequence.
    EXPECT_EQ(Say("P10"), nullptr);
    EXPECT_TRUE(mManager.AnyQueued());
}

TEST_F(SpeechQueueTest, AnEmoteRunsBesideSpeechAndCutsItsSpeakerShort) {
    IVorble2Sequence* line = Say("P10");
    mManager.Process();
    ASSERT_EQ(line->GetStatus(), IVorble2Sequence::PLAYING);
    IVorble2Sequence* laugh = Say("Laugh");  // speaker 1, who is speaking
    mManager.Process();
    // The emote does not wait its turn although a line is playing. That line is cut off because
    // the same speaker, 1, owns both.
    EXPECT_EQ(laugh->GetStatus(), IVorble2Sequence::PLAYING);
    EXPECT_EQ(mPlayback.mCategory, Id("Queue"));
    EXPECT_EQ(line->GetStatus(), IVorble2Sequence::WAITINGFORABORT);  // aborted, then faded by its own step
    EXPECT_EQ(mPlayback.Of(Id("P10"))->mStops, std::vector<int>{100});

    // A line of the emoting speaker waits for the emote.
    mManager.GetQueue().Reset();
    laugh = Say("Laugh");
    mManager.Process();
    IVorble2Sequence* waiting = Say("P30");
    // Nothing is being spoken now, yet the line waits, because its speaker is busy with the emote.
    mManager.Process();
    EXPECT_EQ(waiting->GetStatus(), IVorble2Sequence::UNPLAYED);
    EndLine("Laugh");
    mManager.Process();  // the emote ends, and the line starts in the same step
    EXPECT_EQ(waiting->GetStatus(), IVorble2Sequence::PLAYING);
}

TEST_F(SpeechQueueTest, AWaitingLineExpiresAndNothingMovesWhilePausedOrInACutscene) {
    (void)Say("P120");
    mManager.Process();
    IVorble2Sequence* expiring = Say("Expiring");  // queued at 1000 ms, expires after 5000 ms
    SetTimeMs(6000);
    EndLine("P120");
    mManager.Process();
    mManager.Process();
    mManager.Process();
    EXPECT_EQ(expiring->GetStatus(), IVorble2Sequence::PLAYING);  // exactly 5000 ms: still in time

    mManager.GetQueue().Reset();
    (void)Say("P120");
    mManager.Process();
    expiring = Say("Expiring");
    // Queued at 6000 ms this time, so at 11001 ms it has waited 5001 ms, one too many. It goes to
    // PLAYED without having been started.
    SetTimeMs(11001);
    EndLine("P120");
    mManager.Process();
    mManager.Process();
    mManager.Process();
    EXPECT_EQ(expiring->GetStatus(), IVorble2Sequence::PLAYED);
    mManager.Process();
    EXPECT_EQ(expiring->GetStatus(), IVorble2Sequence::CLEAR);
    const std::vector<std::uint32_t> started = mPlayback.Started();
    // The list of starts spans the whole test and is not emptied by Reset, so one entry is
    // expected and not zero.
    EXPECT_EQ(std::count(started.begin(), started.end(), Id("Expiring")), 1);  // the first part's

    // The same line is held back in three ways in turn: the game's pause, a cut-scene's audio and
    // the manager's own pause. Each is lifted before the next is set, so each is shown to be
    // enough alone.
    IVorble2Sequence* held = Say("P10");
    GameState::SetPausedONLYCallFromGameFlowStateController(true);
    mManager.Process();
    EXPECT_EQ(held->GetStatus(), IVorble2Sequence::UNPLAYED);
    GameState::ResetPauseFlags();
    mPlayback.mCutscene = true;
    mManager.Process();
    EXPECT_EQ(held->GetStatus(), IVorble2Sequence::UNPLAYED);
    mPlayback.mCutscene = false;
    mManager.Pause(true);
    mManager.Process();
    EXPECT_EQ(held->GetStatus(), IVorble2Sequence::UNPLAYED);
    mManager.Pause(false);
    mManager.Process();
    EXPECT_EQ(held->GetStatus(), IVorble2Sequence::PLAYING);
}

// A caller that waits for its line's end (a hint holds its button back until then) hears it also when the line is
// dropped before it was heard: expired behind a long line, or aborted while it waited.
TEST_F(SpeechQueueTest, ALineDroppedBeforeItIsHeardStillEndsForItsCallback) {
    (void)Say("P120");
    mManager.Process();
    Watch expired;
    ASSERT_NE(Say("Expiring", &expired), nullptr);  // queued at 1000 ms, expires after 5000 ms
    SetTimeMs(11001);
    EndLine("P120");
    mManager.Process();
    mManager.Process();
    mManager.Process();
    EXPECT_EQ(expired.mLog, (std::vector<std::string>{"queued Expiring", "end Expiring"}));

    Watch aborted;
    IVorble2Sequence* waiting = Say("P10", &aborted);
    ASSERT_NE(waiting, nullptr);
    // The end is reported from within Abort itself; no Process is needed. Unlike the end of a
    // sequence that was heard, it names the element.
    waiting->Abort(false);
    EXPECT_EQ(aborted.mLog, (std::vector<std::string>{"queued P10", "end P10"}));
}

TEST_F(SpeechQueueTest, AbortAndSkipFromEachState) {
    IVorble2Sequence* s = Say("Pair");
    s->Abort(false);  // not yet playing: ends without playing
    EXPECT_EQ(s->GetStatus(), IVorble2Sequence::PLAYED);
    mManager.Process();
    EXPECT_TRUE(mPlayback.Started().empty());

    s = Say("Pair");
    mManager.Process();
    s->SkipLine();
    // A skipped line is stopped with a fade of 0, at once, where an interruption takes 100.
    EXPECT_EQ(mPlayback.Of(Id("First"))->mStops, std::vector<int>{0});
    EXPECT_EQ(s->GetStatus(), IVorble2Sequence::MIDPLAY);
    // Between two lines an abort does not finish immediately as it did for the waiting sequence:
    // it is marked here and completed by the next step.
    s->Abort(true);
    EXPECT_EQ(s->GetStatus(), IVorble2Sequence::ABORTING);
    mManager.Process();  // the silence has no emitter: played
    EXPECT_EQ(s->GetStatus(), IVorble2Sequence::PLAYED);
}

}  // namespace
