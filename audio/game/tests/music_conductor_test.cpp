// The music conductor: scripted events, its return to wander, the end time, wander events bound to chapters, the
// combat machine and the fade-out that only one category has.
#include "audio/game/music_conductor.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "assets/zone/audio_runtime_services.h"
#include "audio/game/music_wander_script.h"
#include "framework/clocks/clocks.h"
#include "framework/services/game_audio_services.h"

namespace {

using audio::SoundNameHash;

// Is the music handler and the conductor's host in one, so a test sets the music's answers and
// reads what was played in the same object. Playing an event does not set mPlaying; a test does
// that itself to say that the music really started.
class ConductedMusic final : public audio::MusicHandler, public iMusicConductorHost {
public:
    // Only the category named in mCategory has a channel. Events for any other get -1 and are not
    // recorded, which is how a test takes a category away.
    int GetChannel(unsigned int category) const override {
        return category == SoundNameHash(mCategory.c_str()) ? 0 : -1;
    }
    void PlayEvent(int channel, int event) override {
        if (channel >= 0) {
            mPlayed.push_back(static_cast<std::uint32_t>(event));
        }
    }
    int GetCurrentEvent(int) const override { return -1; }

    bool HasAudioModule() override { return mAudio; }
    audio::MusicHandler* GetMusicHandler() override { return mMusicOn ? this : nullptr; }
    bool IsMusicPlaying() override { return mPlaying; }
    std::int32_t CurrentChapter() override { return mChapter; }

    std::string mCategory = "TevMusic";
    std::vector<std::uint32_t> mPlayed;
    bool mAudio = true;
    bool mMusicOn = true;
    bool mPlaying = false;
    std::int32_t mChapter = 10;
};

// A criterion that never holds an event back, so that place, chapter and repetition alone decide.
bool Always() {
    return true;
}

class MusicConductorTest : public testing::Test {
protected:
    void SetUp() override {
        mSavedClock = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
        At(1000);
        mConductor.Init();
    }
    void TearDown() override { KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = mSavedClock; }
    // Three clock units to a millisecond, as the game clock counts.
    static void At(std::int32_t ms) { KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(ms * 3); }

    cTime mSavedClock{0};
    ConductedMusic mMusic;
    // Built on mMusic, which is declared before it and therefore outlives it.
    GameMusicConductor mConductor{mMusic};
};

TEST_F(MusicConductorTest, ScriptedMusicTakesOverAndHandsBackToWanderWhenItStops) {
    const std::uint32_t tev = SoundNameHash("TevMusic");
    // This update, at 1000, also sets the time that GetTimeSinceMusicEnded() counts from.
    mConductor.SimUpdate();  // idle to wander
    EXPECT_EQ(mConductor.GetState(), GameMusicConductor::eWander);
    EXPECT_EQ(mConductor.Wander().GetState(), MusicWanderHandler::eWanderState_Ready);

    // An event that never starts: back to wander at the next update, no end time recorded.
    At(2000);
    mConductor.PlayMusicEvent(tev, SoundNameHash("Theme"));
    EXPECT_EQ(mConductor.GetState(), GameMusicConductor::eScripted);
    EXPECT_EQ(mConductor.Wander().GetState(), MusicWanderHandler::eWanderState_DeActive);
    At(2500);
    // The host reports no music, so the conductor takes the event as over. It was never heard to
    // play, so the old end time stays: 2500 - 1000 = 1500.
    mConductor.SimUpdate();
    EXPECT_EQ(mConductor.GetState(), GameMusicConductor::eWander);
    EXPECT_EQ(mConductor.GetTimeSinceMusicEnded(), 1500u);  // still from the idle update at 1000

    // One that plays and ends records its end.
    mConductor.PlayMusicEvent(tev, SoundNameHash("Win"));
    mMusic.mPlaying = true;
    At(3000);
    // The conductor has to see the music playing in an update before its end counts; without this
    // step the event would look like one that never started.
    mConductor.SimUpdate();
    EXPECT_EQ(mConductor.GetState(), GameMusicConductor::eScripted);
    mMusic.mPlaying = false;
    At(4000);
    // Heard at 3000 and silent now, so 4000 becomes the end time and 4250 gives 250.
    mConductor.SimUpdate();
    At(4250);
    EXPECT_EQ(mConductor.GetTimeSinceMusicEnded(), 250u);
    EXPECT_EQ(mMusic.mPlayed, (std::vector<std::uint32_t>{SoundNameHash("Theme"), SoundNameHash("Win")}));

    // The end of a chapter: idle, wander deactivated even when already idle.
    mConductor.DeActivateWander();
    EXPECT_EQ(mConductor.GetState(), GameMusicConductor::eIdle);
    mConductor.DeActivateWander();
    EXPECT_EQ(mConductor.Wander().GetState(), MusicWanderHandler::eWanderState_DeActive);
}

TEST_F(MusicConductorTest, RequestsAreDroppedInCombatOrWithoutMusic) {
    const std::uint32_t tev = SoundNameHash("TevMusic");
    // Starting combat through the handler also moves the conductor to its combat state, which then
    // blocks scripted requests; only the combat's own start is played.
    mConductor.Combat().Start();  // the default type's start, in combat
    EXPECT_EQ(mConductor.GetState(), GameMusicConductor::eCombat);
    mConductor.PlayMusicEvent(tev, SoundNameHash("Theme"));
    EXPECT_EQ(mMusic.mPlayed, std::vector<std::uint32_t>{SoundNameHash("Combat_Light_Start")});

    // A second conductor, still idle, since the first is in combat and would refuse the requests
    // for that reason already.
    GameMusicConductor quiet(mMusic);
    quiet.Init();
    mMusic.mMusicOn = false;
    quiet.PlayMusicEvent(tev, SoundNameHash("Theme"));
    EXPECT_EQ(quiet.GetState(), GameMusicConductor::eIdle);  // no handler: the state stays too
    mMusic.mMusicOn = true;
    mMusic.mAudio = false;
    quiet.PlayMusicEvent(tev, SoundNameHash("Theme"));
    EXPECT_EQ(quiet.GetState(), GameMusicConductor::eIdle);
    EXPECT_EQ(mMusic.mPlayed.size(), 1u);
}

TEST_F(MusicConductorTest, TheFadeOutPlaysOnlyForItsOwnCategory) {
    mConductor.StopMusic();
    EXPECT_EQ(mMusic.mPlayed, std::vector<std::uint32_t>{SoundNameHash("Fadeout3s")});
    mMusic.mCategory = "BoardMusic";
    mConductor.SimUpdate();
    mConductor.StopMusic();
    EXPECT_EQ(mMusic.mPlayed.size(), 1u);
    EXPECT_EQ(mConductor.GetState(), GameMusicConductor::eWander);
}

TEST_F(MusicConductorTest, WanderEventsPlayOnlyInTheirChaptersAndNeverTwiceInARow) {
    MusicWanderHandler& wander = mConductor.Wander();
    // "NULL" as the previous place means from anywhere; the event below plays only when the last
    // place remembered is the harbour.
    wander.AddWanderEvent(0x406, MusicEvent("WanderMusic", "Harbour_Walk"), "Harbour", "NULL", 600000, &Always);
    wander.AddWanderEvent(0x406, MusicEvent("WanderMusic", "Market_Walk"), "Market", "Harbour", 900000, &Always);
    mConductor.SimUpdate();

    // This game's chapters (9, the front end; 10, the game) have no bit: nothing plays, nothing is remembered.
    for (const std::int32_t chapter : {9, 10}) {
        // The bit of a chapter is not simply its number: bit 10 is set in 0x406, yet chapter 10
        // matches nothing, while chapter 2 does below.
        mMusic.mChapter = chapter;
        mConductor.ExitedTrigger(SoundNameHash("Harbour"));
        EXPECT_TRUE(mMusic.mPlayed.empty());
        EXPECT_EQ(wander.GetPreviousTriggerId(), 0u);
    }

    mMusic.mChapter = 2;
    mMusic.mCategory = "WanderMusic";
    mMusic.mPlaying = true;  // music playing: matched, remembered, not played
    // The place is remembered even though the event cannot play, so a later event that depends on
    // the way taken still finds it.
    mConductor.ExitedTrigger(SoundNameHash("Harbour"));
    EXPECT_TRUE(mMusic.mPlayed.empty());
    EXPECT_EQ(wander.GetPreviousTriggerId(), SoundNameHash("Harbour"));
    mMusic.mPlaying = false;
    mConductor.ExitedTrigger(SoundNameHash("Harbour"));
    EXPECT_EQ(mMusic.mPlayed, std::vector<std::uint32_t>{SoundNameHash("Harbour_Walk")});
    EXPECT_EQ(wander.GetState(), MusicWanderHandler::eWanderState_Playing);
    mConductor.ExitedTrigger(SoundNameHash("Harbour"));  // the event played last is skipped
    EXPECT_EQ(mMusic.mPlayed.size(), 1u);

    // The wander music ends: waiting, the conductor idles and at once makes it ready again.
    mConductor.SimUpdate();
    // One update notices that the music is over and leaves the conductor idle; it takes the second
    // to return to wander and make the handler ready, and only then can an event play again.
    EXPECT_EQ(mConductor.GetState(), GameMusicConductor::eIdle);
    mConductor.SimUpdate();
    EXPECT_EQ(wander.GetState(), MusicWanderHandler::eWanderState_Ready);
    mConductor.ExitedTrigger(SoundNameHash("Market"));  // from the harbour
    EXPECT_EQ(mMusic.mPlayed.back(), SoundNameHash("Market_Walk"));
}

// Each step runs on the state the one before left behind: 0 is out of combat, 1 in combat, 2 left
// for the moment. Start therefore has two meanings: from 0 it plays the opening, from 2 the
// return. Return while already in combat changes nothing and is silent.
TEST_F(MusicConductorTest, TheCombatMachineAndItsTypes) {
    const struct {
        void (MusicCombatHandler::*op)();
        std::uint32_t state;
        const char* played;
    } steps[] = {
        {&MusicCombatHandler::Win, 0, nullptr},  // not in combat: nothing
        {&MusicCombatHandler::Start, 1, "Combat_Light_Start"},
        {&MusicCombatHandler::Exit, 2, "NONE_Combat1_Leave"},
        {&MusicCombatHandler::Start, 1, "NONE_Combat1_Return"},
        {&MusicCombatHandler::Lose, 0, "Combat_Light_Lose"},
        {&MusicCombatHandler::Start, 1, "Combat_Light_Start"},
        {&MusicCombatHandler::Return, 1, nullptr},
        {&MusicCombatHandler::Win, 0, "Combat_Light_Win"},
    };
    MusicCombatHandler& combat = mConductor.Combat();
    for (const auto& s : steps) {
        // The count before the call shows that a step without an event really played none; looking
        // at the last event alone would miss a repeat.
        const std::size_t before = mMusic.mPlayed.size();
        (combat.*s.op)();
        EXPECT_EQ(combat.GetState(), s.state);
        if (s.played == nullptr) {
            EXPECT_EQ(mMusic.mPlayed.size(), before);
        } else {
            ASSERT_EQ(mMusic.mPlayed.size(), before + 1);
            EXPECT_EQ(mMusic.mPlayed.back(), SoundNameHash(s.played)) << s.played;
        }
    }
    combat.SetCombatType("Standoff");
    combat.Start();
    EXPECT_EQ(mMusic.mPlayed.back(), SoundNameHash("Combat_Standoff_Start"));
    // The type exists already, so this entry is ignored and the events of the first one remain.
    combat.AddCombatEvent("TevMusic", "Other_Start", "a", "b", "c", "d", "e", "f", "Standoff");  // kept first
    EXPECT_EQ(combat.GetEventInfo()->mStartEvent, SoundNameHash("Combat_Standoff_Start"));
    combat.SetCombatType("Unknown");
    // Combat is still on from the Standoff start, so the win brings the state back to 0 even
    // though the unknown type has no event to play.
    combat.Win();  // no item: the state still changes
    EXPECT_EQ(combat.GetState(), 0u);
    EXPECT_EQ(mMusic.mPlayed.back(), SoundNameHash("Combat_Standoff_Start"));
}

}  // namespace

namespace {

// The level's wander script, created as a level creates it, hands the audio manager's conductor its events.
TEST_F(MusicConductorTest, TheWanderScriptGivesTheConductorSixteenEventsThatPlayInTheirChapters) {
    // The script finds the conductor through this global, so the test's own is put there for its
    // duration and the former one restored at the end, before the fixture's conductor is
    // destroyed.
    MusicConductor* const saved = gAudioManager.mpMusicConductor;
    gAudioManager.mpMusicConductor = &mConductor;
    cHybridScriptWanderMusicActions script;
    HybridSeed seed{};
    EXPECT_TRUE(script.Init(&seed));
    EXPECT_EQ(script.GetScriptId(), 109);

    const MusicWanderHandler& wander = mConductor.Wander();
    // Fatal, because the loop below reads the events by index and relies on all of them being
    // there.
    ASSERT_EQ(wander.GetEventCount(), 16u);
    std::set<bool (*)()> criteria;
    int fromAnywhere = 0;
    // Events are registered in the order of the script's table, so entry i of the one is compared
    // with entry i of the other.
    for (std::size_t i = 0; i < cHybridScriptWanderMusicActions::kEventCount; ++i) {
        const auto& source = cHybridScriptWanderMusicActions::kEvents[i];
        const MusicWanderEventInfo& event = wander.GetEvent(i);
        EXPECT_EQ(event.mEvent.mEvent, SoundNameHash(source.mEvent)) << source.mEvent;
        EXPECT_EQ(event.mNextLocation, SoundNameHash(source.mLocation)) << source.mEvent;
        EXPECT_EQ(event.mChapter, 0x406) << source.mEvent;
        EXPECT_TRUE(event.mReplayDelay == 600000 || event.mReplayDelay == 900000 || event.mReplayDelay == 1200000)
            << source.mEvent;
        ASSERT_NE(event.mpCriteriaFunction, nullptr) << source.mEvent;
        EXPECT_TRUE(event.mpCriteriaFunction()) << source.mEvent;
        criteria.insert(event.mpCriteriaFunction);
        fromAnywhere += event.mPreviousLocation == 0 ? 1 : 0;
    }
    // The set holds each function once: 16 events with 14 different criteria, so some events share
    // one.
    EXPECT_EQ(criteria.size(), 14u);
    EXPECT_GT(fromAnywhere, 1);

    // In a chapter of their bits, entering the quay plays its event; in this game's chapters nothing does.
    mConductor.SimUpdate();
    mMusic.mCategory = "WanderMusic";
    mMusic.mChapter = 10;
    // The chapter alone prevents it here, as the same trigger plays its event in chapter 4 just
    // below.
    mConductor.ExitedTrigger(SoundNameHash("Quay"));
    EXPECT_TRUE(mMusic.mPlayed.empty());
    mMusic.mChapter = 4;
    mConductor.ExitedTrigger(SoundNameHash("Quay"));
    EXPECT_EQ(mMusic.mPlayed, std::vector<std::uint32_t>{SoundNameHash("Wander_QuayDawn")});

    (void)script.DeInit();

    // Without a conductor the script starts all the same and registers nothing.
    gAudioManager.mpMusicConductor = nullptr;
    cHybridScriptWanderMusicActions silent;
    EXPECT_TRUE(silent.Init(&seed));
    // The count is that of the first conductor, which wander still refers to: the second script
    // added nothing to it.
    EXPECT_EQ(wander.GetEventCount(), 16u);
    (void)silent.DeInit();
    gAudioManager.mpMusicConductor = saved;
}

}  // namespace
