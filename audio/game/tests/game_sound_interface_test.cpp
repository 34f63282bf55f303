// The game's sound interface over stand-ins of the emitters, the music, the ambience and the speaker.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/game/game_sound_interface.h"
#include "audio/game/tests/pool_audio_main.h"
#include "audio/game/tests/speech_test_support.h"
#include "audio/game/vorble2_manager.h"
#include "entities/camera_position_services.h"
#include "entities/entity_audio.h"
#include "framework/clocks/clocks.h"

namespace {

using BrimboAudio::AudioEventDefinition;
using BrimboAudio::AudioHash;
using BrimboAudio::GameSoundInterface;

constexpr AudioEventDefinition kLong{"common", "auction_crowd"};
constexpr AudioEventDefinition kOther{"common", "coins_fly"};
// Two definitions with equal names at different addresses, to tell a comparison by address from
// one by hash.
constexpr AudioEventDefinition kSameNamesA{"GUI", "move_left_right"};
constexpr AudioEventDefinition kSameNamesB{"GUI", "move_left_right"};
constexpr AudioEventDefinition kMusicA{"vantor", "main_classic"};
constexpr AudioEventDefinition kMusicB{"vantor", "FE_music"};
constexpr AudioEventDefinition kAmbience{"themed_ambience", "ambience"};
constexpr AudioHash kLine{"Classic-LandOn-Go"};
constexpr AudioHash kSample{"playerprompt_N.dsp"};

// Plays until Stop() or until a test clears mPlaying, which is how a sound "ends" here. The
// category is recorded both at creation and in AttachResource(), so a reused emitter shows its new
// one.
class FakeEmitter final : public audio::IEmitter {
public:
    void SetPos(const cVector&) override {}
    void PlayEvent(std::uint32_t event) override {
        mEvent = event;
        mPlaying = true;
        ++mPlays;
    }
    void Stop() override { mPlaying = false; }
    void Pause() override { mPaused = true; }
    void UnPause() override { mPaused = false; }
    [[nodiscard]] bool IsPlaying() const override { return mPlaying; }
    void AttachResource(const audio::ResourceId& resource) override { mCategory = resource.mCategory; }
    std::uint32_t mCategory = 0;
    std::uint32_t mEvent = 0;
    bool mPlaying = false;
    bool mPaused = false;
    int mPlays = 0;
};

// Keeps every emitter it makes, in order, so an index into mEmitters goes on naming the same
// emitter even after RemoveEmitter().
class FakeEmitters final : public audio::SFXHandler {
public:
    audio::IEmitter* CreateSFXEmitter(int& category) override {
        // Plays the part of a pool with nothing to give, which the interface has to live with.
        if (mFail) {
            return nullptr;
        }
        mEmitters.push_back(std::make_unique<FakeEmitter>());
        mEmitters.back()->mCategory = static_cast<std::uint32_t>(category);
        return mEmitters.back().get();
    }
    void RemoveEmitter(audio::IEmitter*) override {}
    std::vector<std::unique_ptr<FakeEmitter>> mEmitters;
    bool mFail = false;
};

class FakeAmbience final : public AmbienceManager {
public:
    audio::IEmitter* Play(std::uint32_t category, std::uint32_t event, AudioPriority::EAudioPriority priority,
                          bool leave, const cVector& position) override {
        mPlayed.push_back({category, event, priority, leave, position});
        // No emitter is returned, so what the interface knows of the current ambience has to come
        // from the definition it was given.
        return nullptr;
    }
    void StopStream(std::uint32_t category, std::uint32_t event) override { mStopped.push_back({category, event}); }
    void SetFadeTime(std::uint32_t ms) override { mFade = ms; }
    void Pause(bool pause) override { mPaused = pause; }
    struct Request {
        std::uint32_t category, event;
        AudioPriority::EAudioPriority priority;
        bool leave;
        cVector position;
    };
    std::vector<Request> mPlayed;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> mStopped;
    std::uint32_t mFade = 0;
    bool mPaused = false;
};

// Records what the interface asks of music, speaker and cut-scenes, and lets a test set the
// answers. Music, once started, plays on until a test clears mMusicPlaying.
class FakeHost final : public BrimboAudio::GameSoundHost {
public:
    bool HasMusicHandler() override { return mMusicOn; }
    // Any category gets channel 0, so the tests tell one piece of music from another by its event
    // alone.
    std::int32_t MusicChannel(std::uint32_t) override { return 0; }
    void PlayMusicEvent(std::int32_t, std::uint32_t event) override {
        mMusic.push_back(event);
        mMusicPlaying = true;
    }
    void PauseMusicChannel(std::int32_t) override { mLog.push_back("pause"); }
    void UnPauseMusicChannel(std::int32_t) override { mLog.push_back("unpause"); }
    bool MusicPlaying() override { return mMusicPlaying; }
    void PathBranch(std::int32_t branch) override { mBranches.push_back(branch); }
    bool CutscenePlaying() override { return mCutscene; }
    void SpeakerInitForConnections() override { mLog.push_back("speaker init"); }
    void SpeakerUpdateSim() override {}
    void SpeakerPlaySampleUnique(std::uint32_t sample, std::uint32_t controller, float volume) override {
        mSamples.push_back({sample, controller, volume});
    }
    void SpeakerReset(std::uint32_t controller) override { mLog.push_back("reset " + std::to_string(controller)); }

    struct Sample {
        std::uint32_t hash, controller;
        float volume;
    };
    bool mMusicOn = true;
    bool mMusicPlaying = false;
    bool mCutscene = false;
    std::vector<std::uint32_t> mMusic;
    std::vector<std::int32_t> mBranches;
    std::vector<std::string> mLog;
    std::vector<Sample> mSamples;
};

// Three different coordinates, so an exchanged axis would show.
class FixedCamera final : public iCameraPositionServices {
public:
    cVector CameraPosition() const override { return cVector(1.0f, 2.0f, 3.0f, 1.0f); }
};

class GameSoundInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSavedClock = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
        SetSimMs(0);
        mSound.Initialise();  // before the pool: the speech player makes no emitter, so a line ends at once
        KRELL::Framework::gAudioMain = &mModule;
        gAudioManager.mpAmbienceManager = &mAmbience;
        gVorble2Manager.Clear();
        gVorble2Manager.Pause(false);
        // One group with two lines; the first is the one kLine names, so a request for it finds
        // something to speak.
        const std::vector<std::uint8_t> set = SpeechTest::Written(
            "bank speech/t\nvorble\nbrisel 0 0 0 0 0 0 0 0 0\ngroup Root play=none\n  line Classic-LandOn-Go\n"
            "  line Classic-LandOn-PassGo\n");
        gVorble2Manager.AddDataSet("t.vrl", SpeechTest::Loaded(set, 0), static_cast<std::uint32_t>(set.size()));
    }
    void TearDown() override {
        KRELL::Framework::gAudioMain = nullptr;
        gAudioManager.mpAmbienceManager = nullptr;
        gVorble2Manager.Clear();
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = mSavedClock;
    }
    // Three clock units to a millisecond: 5000 ms is stored as 15000.
    static void SetSimMs(std::int32_t ms) { KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(ms * 3); }
    // Moves the global clock and passes the same time, in clock units, to the update; the two must
    // agree, as the interface is driven by both. SetSimMs() alone moves the time without a step.
    void SimAt(std::int32_t ms) {
        SetSimMs(ms);
        mSound.SimUpdate(ms * 3);
    }
    // Uses at(), so a sound that never got its emitter fails the test with an exception instead of
    // reading past the end.
    [[nodiscard]] FakeEmitter& Emitter(std::size_t i) { return *mEmitters.mEmitters.at(i); }

    FakeEmitters mEmitters;
    audio_game_test::PoolAudioMain mModule{&mEmitters};
    FakeAmbience mAmbience;
    FakeHost mHost;
    // Declared before mSound, which is built from it and must not outlive it.
    GameSoundInterface mSound{mHost};
    cTime mSavedClock{0};
};

TEST_F(GameSoundInterfaceTest, SlotsFillInOrderAndASeventeenthLongSoundIsRefused) {
    for (std::int32_t i = 0; i < GameSoundInterface::kNumSfxSlots; ++i) {
        // The result is the number of the slot taken, lowest free one first; -1 means that nothing
        // was played.
        EXPECT_EQ(mSound.PlaySFX(&kLong, false), i);
    }
    EXPECT_EQ(mSound.PlaySFX(&kLong, false), -1);
    ASSERT_EQ(mEmitters.mEmitters.size(), 16u);  // nothing playing was cut for it
    EXPECT_EQ(Emitter(3).mCategory, kLong.mCategory.mHash);
    EXPECT_EQ(Emitter(3).mEvent, kLong.mEvent.mHash);

    // A slot whose sound ended is taken again with its own emitter, given the new category.
    Emitter(5).mPlaying = false;
    EXPECT_EQ(mSound.PlaySFX(&kOther, false), 5);
    // Still 16: the finished sound's emitter was used again and none was created.
    EXPECT_EQ(mEmitters.mEmitters.size(), 16u);
    EXPECT_EQ(Emitter(5).mCategory, kOther.mCategory.mHash);
    EXPECT_EQ(mSound.SlotSound(5), &kOther);
}

// A unique sound is refused while a slot still holds its definition, whether or not the emitter is
// sounding. Only SimUpdate() clears the slots of sounds that ended, so the refusal lasts up to one
// step longer than the sound.
TEST_F(GameSoundInterfaceTest, AUniqueSoundPlaysOncePerDefinitionUntilASimulationStepSeesItEnd) {
    EXPECT_EQ(mSound.PlaySFX(&kSameNamesA, true), 0);
    EXPECT_EQ(mSound.PlaySFX(&kSameNamesA, true), -1);
    EXPECT_EQ(mSound.PlaySFX(&kSameNamesB, true), 1);  // equal names, another sound

    Emitter(0).mPlaying = false;
    EXPECT_EQ(mSound.PlaySFX(&kSameNamesA, true), -1);  // still counted until the step
    // The step finds the emitter of slot 0 silent and empties the slot, which the next request
    // then gets.
    SimAt(16);
    EXPECT_EQ(mSound.SlotSound(0), nullptr);
    EXPECT_EQ(mSound.PlaySFX(&kSameNamesA, true), 0);

    mSound.StopSFX(&kSameNamesB);  // by definition: the other stays
    EXPECT_FALSE(Emitter(1).mPlaying);
    EXPECT_TRUE(Emitter(0).mPlaying);
    mSound.StopSFX(nullptr);
}

TEST_F(GameSoundInterfaceTest, WithoutAnEmitterTheSlotIsGivenAndNothingPlays) {
    mEmitters.mFail = true;
    // The caller gets a slot number as if the sound had started; only SlotSound() tells that the
    // slot stayed empty.
    EXPECT_EQ(mSound.PlaySFX(&kLong, false), 0);
    EXPECT_EQ(mSound.SlotSound(0), nullptr);
    // With the slot empty, the unique rule has nothing to find, so a second request gets slot 0
    // again and not -1.
    EXPECT_EQ(mSound.PlaySFX(&kLong, true), 0);
    mSound.PlaySFXOnSlot(99, &kLong);  // out of range: ignored
    mSound.StopSFXOnSlot(-1);
}

TEST_F(GameSoundInterfaceTest, MusicIsNeverRestartedByAskingForTheCurrentOne) {
    mSound.PlayMusic(&kMusicA);
    mHost.mMusicPlaying = false;  // it ended
    // Compared with the current definition and not with what is heard, so even music that has
    // ended is not started again. Asking for another piece first makes it possible, as the next
    // lines show.
    mSound.PlayMusic(&kMusicA);
    EXPECT_EQ(mHost.mMusic, std::vector<std::uint32_t>{kMusicA.mEvent.mHash});
    mSound.PlayMusic(&kMusicB);
    mSound.PlayMusic(&kMusicA);
    EXPECT_EQ(mHost.mMusic,
              (std::vector<std::uint32_t>{kMusicA.mEvent.mHash, kMusicB.mEvent.mHash, kMusicA.mEvent.mHash}));

    mHost.mMusicOn = false;  // music off: nothing changes
    mSound.PlayMusic(&kMusicB);
    EXPECT_EQ(mSound.CurrentMusic(), &kMusicA);
    // The host still says that music plays, from the last start; without a music handler the
    // interface answers false all the same.
    EXPECT_FALSE(mSound.IsMusicPlaying());
}

TEST_F(GameSoundInterfaceTest, ATimedBranchIgnoresOthersAndReturnsToBranchZeroOnce) {
    // Asked for at time 0, so the branch runs out at 5000.
    mSound.BranchMusic(3, 5000);
    SetSimMs(1000);
    // Dropped, not put off: 4 is not played when the time of branch 3 is up either.
    mSound.BranchMusic(4, 0);
    EXPECT_EQ(mHost.mBranches, std::vector<std::int32_t>{3});
    SimAt(4999);
    EXPECT_EQ(mHost.mBranches, std::vector<std::int32_t>{3});
    SimAt(5000);
    // A second step after the time-out must not send branch 0 again.
    SimAt(9000);
    EXPECT_EQ(mHost.mBranches, (std::vector<std::int32_t>{3, 0}));
    mSound.BranchMusic(2, 0);  // no time-out: left in place, nothing pending
    mSound.BranchMusic(1, 0);
    EXPECT_EQ(mHost.mBranches, (std::vector<std::int32_t>{3, 0, 2, 1}));
}

// Hold and release only note a request; Update() compares it with the snapshot in force and passes
// the difference to the mixer. Without an Update() in between, the mixer sees nothing of either.
TEST_F(GameSoundInterfaceTest, SnapshotRequestsApplyAtTheNextFrame) {
    const std::uint32_t pause = audio::SoundNameHash("pause-menu");
    mSound.HoldSnapshot(pause, 0);
    mSound.ReleaseSnapshot(pause, 0);
    mSound.Update(0);
    EXPECT_EQ(mModule.mMixer.Holds(pause), 0);  // the two cancel

    mSound.HoldSnapshot(pause, 100);
    mSound.Update(0);
    // A second hold of the current snapshot must not add to the mixer's count, or the single
    // release below would leave it held.
    mSound.HoldSnapshot(pause, 100);  // already current
    mSound.Update(0);
    EXPECT_EQ(mModule.mMixer.Holds(pause), 1);
    EXPECT_EQ(mSound.CurrentSnapshot(), pause);
    mSound.ReleaseSnapshot(pause, 100);
    mSound.Update(0);
    EXPECT_EQ(mModule.mMixer.Holds(pause), 0);
    EXPECT_EQ(mSound.CurrentSnapshot(), 0u);

    // Muting everything is a snapshot as well and goes the same way, so it too waits for the next
    // Update().
    const std::uint32_t mute = audio::SoundNameHash("environment-mute");
    mSound.MuteAll();
    mSound.Update(0);
    EXPECT_EQ(mModule.mMixer.Holds(mute), 1);
    mSound.UnMuteAll();
    mSound.Update(0);
    EXPECT_EQ(mModule.mMixer.Holds(mute), 0);
}

// The duck may change only when more than 200 ms have passed since its last change, in either
// direction. It is taken at 201, counted from 0, and given back at 402, counted from 201; at 401
// exactly 200 ms have passed, which is not yet enough.
TEST_F(GameSoundInterfaceTest, ASpeechLineDucksTheMixForAtLeastTheDuckTime) {
    const std::uint32_t duck = audio::SoundNameHash("speech-duck");
    SimAt(150);
    mSound.PlaySpeech(&kLine);
    SimAt(190);  // the line starts, but the last change was less than 200 ms ago
    EXPECT_FALSE(mSound.SpeechDuckHeld());
    SimAt(201);
    EXPECT_TRUE(mSound.SpeechDuckHeld());
    EXPECT_EQ(mModule.mMixer.Holds(duck), 1);
    SimAt(220);
    SimAt(240);
    EXPECT_FALSE(mSound.SpeechQueued());  // the line has ended, but the duck stays its time
    EXPECT_TRUE(mSound.SpeechDuckHeld());
    SimAt(401);
    EXPECT_TRUE(mSound.SpeechDuckHeld());
    SimAt(402);
    EXPECT_FALSE(mSound.SpeechDuckHeld());
    EXPECT_EQ(mModule.mMixer.Holds(duck), 0);

    // The same line asked for with these arguments does not duck. At 1000 the last change is 598
    // ms back, so it is not the duck time that prevents it.
    mSound.Speak(&kLine, -1, -1, nullptr, false);
    SimAt(1000);
    EXPECT_FALSE(mSound.SpeechDuckHeld());
}

// The interface remembers that it paused the music itself. Two updates within the cut-scene give
// one pause, and the resume comes only after such a pause.
TEST_F(GameSoundInterfaceTest, MusicIsHeldThroughACutsceneOnlyWhenTheInterfaceHeldIt) {
    mSound.PlayMusic(&kMusicA);
    mHost.mCutscene = true;
    mSound.Update(0);
    mSound.Update(0);
    mHost.mCutscene = false;
    mSound.Update(0);
    // The first entry comes from Initialise() in SetUp(), before this test did anything.
    EXPECT_EQ(mHost.mLog, (std::vector<std::string>{"speaker init", "pause", "unpause"}));

    mHost.mLog.clear();
    mSound.Update(0);  // paused by someone else: not the interface's to resume
    EXPECT_TRUE(mHost.mLog.empty());
}

TEST_F(GameSoundInterfaceTest, PauseAllHoldsAmbienceSpeechAndPlayingSounds) {
    mSound.PlaySFX(&kLong, false);
    mSound.PlaySFX(&kOther, false);
    // Its sound has ended but its slot has not been cleared by a step yet, so PauseAll() meets a
    // slot with a silent emitter and must leave that emitter alone.
    Emitter(1).mPlaying = false;
    mSound.PauseAll();
    EXPECT_TRUE(mAmbience.mPaused);
    EXPECT_TRUE(gVorble2Manager.IsPaused());
    EXPECT_TRUE(Emitter(0).mPaused);
    EXPECT_FALSE(Emitter(1).mPaused);

    mSound.PlaySpeech(&kLine);
    SimAt(16);
    EXPECT_TRUE(mSound.SpeechQueued());  // a paused line waits
    mSound.UnPauseAll();
    EXPECT_FALSE(mAmbience.mPaused);
    EXPECT_FALSE(Emitter(0).mPaused);
    SimAt(32);  // it starts, sounds for a step and ends
    SimAt(48);
    // Still queued at 48 although the fake world has no speech emitter: the end is noticed one
    // step later, at 64.
    EXPECT_TRUE(mSound.SpeechQueued());
    SimAt(64);
    EXPECT_FALSE(mSound.SpeechQueued());
}

TEST_F(GameSoundInterfaceTest, AmbiencePlaysHighWhereTheListenerIsAndStopsByItsFade) {
    mSound.StopAmbience(500);  // none yet
    EXPECT_TRUE(mAmbience.mStopped.empty());

    FixedCamera camera;
    // Declared after the camera, so it is destroyed first and the service does not point at a
    // camera that is gone.
    ScopedService<iCameraPositionServices> slot(&camera);
    mSound.PlayAmbience(&kAmbience);
    ASSERT_EQ(mAmbience.mPlayed.size(), 1u);
    const FakeAmbience::Request& r = mAmbience.mPlayed[0];
    EXPECT_EQ(r.category, kAmbience.mCategory.mHash);
    EXPECT_EQ(r.event, kAmbience.mEvent.mHash);
    EXPECT_EQ(r.priority, AudioPriority::ePriorityHigh);
    EXPECT_FALSE(r.leave);
    // The position comes from the camera service at the moment of the call.
    EXPECT_EQ(r.position.x, 1.0f);
    EXPECT_EQ(r.position.z, 3.0f);
    EXPECT_EQ(mSound.CurrentAmbience(), &kAmbience);

    mSound.StopAmbience(500);
    // The fade time is set on the ambience manager, and the stop then names the category and event
    // of the ambience.
    EXPECT_EQ(mAmbience.mFade, 500u);
    ASSERT_EQ(mAmbience.mStopped.size(), 1u);
    EXPECT_EQ(mAmbience.mStopped[0].second, kAmbience.mEvent.mHash);
    EXPECT_EQ(mSound.CurrentAmbience(), &kAmbience);  // kept
}

TEST_F(GameSoundInterfaceTest, SpeakerSamplesGoByHashToTheRemoteAtTheirVolume) {
    // The volume is given in 32768ths: 16384 / 32768 = 0.5.
    mSound.PlayWiimoteSFXUnique(&kSample, 2, 16384);
    mSound.PlayWiimoteSFXUnique(nullptr, 2, 16384);
    mSound.ResetWiimoteSpeaker(3);
    ASSERT_EQ(mHost.mSamples.size(), 1u);
    // kSample spells it with a capital N: the hash takes no notice of case.
    EXPECT_EQ(mHost.mSamples[0].hash, audio::SoundNameHash("playerprompt_n.dsp"));
    EXPECT_EQ(mHost.mSamples[0].controller, 2u);
    EXPECT_EQ(mHost.mSamples[0].volume, 0.5f);
    EXPECT_EQ(mHost.mLog.back(), "reset 3");
}

}  // namespace
