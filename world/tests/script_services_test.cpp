// The script manager's per-tick services over hybrids made by the real manager: timers, the trigger
// cache, sound effects and the streaming sound, fades, zone substitutes and game properties.
#include <gtest/gtest.h>

#include <strings.h>

#include <array>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "assets/zone/nq_zone_manager.h"
#include "assets/zone/zone_manager.h"
#include "assets/zone/zone_visibility.h"
#include "entities/entity_audio.h"
#include "entities/hybrid_reference/script_hybrid_ref.h"
#include "entities/plugins/behaviour/plugin_region.h"
#include "entities/plugins/tests/plugin_fixture.h"
#include "foundation/hash/fnv.h"
#include "world/script_manager/script_manager.h"

namespace script_services_test {

// A hybrid without plug-ins. The address of its static base id is passed to the HybridInfo below.
class cHybridServicesThing final : public Hybrid {
public:
    static inline std::uint32_t mBaseID = 0;
};
HybridPluginOffset gThingOffsets[] = {HybridPluginOffset::End()};
HybridAttributeTable gThingAttributes(nullptr);
// Globals of one file are initialised from top to bottom, so the offset and attribute tables are
// ready when this is constructed. Create finds the type by the name given here.
HybridInfo gThingInfo("HybridScriptServicesThing", &ConstructHybrid<cHybridServicesThing>, gThingOffsets,
                      &cHybridServicesThing::mBaseID, sizeof(cHybridServicesThing), sizeof(HybridSeed),
                      &gThingAttributes, nullptr);

// A trigger volume with a trigger plug-in only, which the cache falls back to.
class cHybridServicesTrigger final : public Hybrid {
public:
    PluginTrigger mTrigger;
    static inline std::uint32_t mBaseID = 0;
};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
HybridPluginOffset gTriggerOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridServicesTrigger, mTrigger), PluginTrigger::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
HybridAttributeTable gTriggerAttributes(nullptr);
HybridInfo gTriggerInfo("HybridScriptServicesTrigger", &ConstructHybrid<cHybridServicesTrigger>, gTriggerOffsets,
                        &cHybridServicesTrigger::mBaseID, sizeof(cHybridServicesTrigger), sizeof(HybridSeed),
                        &gTriggerAttributes, nullptr);

// The timer callback is a plain function pointer with no room for a context, so its record has to
// be global. SetUp empties it for each test.
std::vector<std::string> gFired;
void RecordTimer(Hybrid* hybrid, std::int32_t data) {
    // Reads the hybrid's name, so this callback must only be used for timers that have a hybrid.
    gFired.push_back(std::string(hybrid->mpEntityName) + " " + std::to_string(data));
}

class ScriptServicesTest : public PluginFixture {
protected:
    void SetUp() override {
        PluginFixture::SetUp();
        gFired.clear();
        ASSERT_EQ(mManager.Init(), eCALL_SUCCESS);
        // Gives the manager a current time of 0, from which timers and fades started before the
        // next Tick are measured.
        Tick(0);
    }
    void TearDown() override {
        (void)mManager.Init();  // releases every reference before the hybrids go
        PluginFixture::TearDown();
    }
    // Time is given in ticks, 3000 to the second: a timer of 0.4 seconds is 1200 ticks.
    void Tick(std::int32_t ticks) { (void)mManager.SimUpdate(cTime(ticks)); }
    Hybrid* Thing(const char* name, float x = 0.0f) {
        return Create("HybridScriptServicesThing", name, {}, cVector(x, 0.0f, 0.0f, 1.0f));
    }

    ScriptManager mManager;
};

TEST_F(ScriptServicesTest, TimersFireOnceStrictlyAfterTheirTimeAndOnlyForAHybridThatStillExists) {
    Hybrid* keeper = Thing("keeper");
    Hybrid* doomed = Thing("doomed");
    ASSERT_NE(keeper, nullptr);
    ASSERT_NE(doomed, nullptr);
    Tick(300);
    EXPECT_EQ(mManager.StartTimer(0.4f, 7, &RecordTimer, keeper), 0);  // expires at 300 + 1200
    // Due at 300 + 300 = 600, but its hybrid is destroyed before that, so it never fires.
    EXPECT_EQ(mManager.StartTimer(0.1f, 8, &RecordTimer, doomed), 1);
    EXPECT_EQ(mManager.m_TimerInfos[0].m_Expiry.mTicks, 1500);
    gHybridManager.HybridDestroy(doomed);
    Tick(1500);
    EXPECT_TRUE(gFired.empty()) << "due at 1500, not yet past it";
    Tick(1501);
    // A second update long after the expiry shows that the timer fired once and was then released.
    Tick(3000);
    EXPECT_EQ(gFired, std::vector<std::string>{"keeper 7"});
    EXPECT_NE(mManager.m_TimerInfos[1].m_fpCallback, nullptr) << "waits for its hybrid";

    // Stopped, removed per hybrid, and removed all at once by the level load.
    const std::int32_t stopped = mManager.StartTimer(0.0f, 1, &RecordTimer, keeper);
    // Started while the previous timer is still held, so the two have different records and
    // stopping one must leave the other alone.
    const std::int32_t removed = mManager.StartTimer(0.0f, 2, &RecordTimer, keeper);
    mManager.StopTimer(stopped);
    // Indices on either side of the table are ignored: -1, which a failed start returns, and the
    // first one past the end.
    mManager.StopTimer(-1);
    mManager.StopTimer(static_cast<std::int32_t>(ScriptManager::kTimerCount));
    EXPECT_EQ(mManager.m_TimerInfos[static_cast<std::size_t>(removed)].m_fpCallback, &RecordTimer);
    mManager.RemoveTimerCallbacks(keeper);
    // As many starts as there are records, so the table is full afterwards however many were in
    // use before.
    for (std::uint32_t i = 0; i < ScriptManager::kTimerCount; ++i) {
        (void)mManager.StartTimer(0.0f, 3, &RecordTimer, keeper);
    }
    EXPECT_EQ(mManager.StartTimer(0.0f, 4, &RecordTimer, keeper), -1) << "all busy";
    mManager.RemoveAllTimerCallbacks();
    // The timers were started at 3000 with no delay and would be overdue by now, so an unchanged
    // list proves that they were removed.
    Tick(6000);
    EXPECT_EQ(gFired, std::vector<std::string>{"keeper 7"});
}

TEST_F(ScriptServicesTest, TheTriggerCacheAnswersFalseFirstThenReportsEachCrossingOncePerTick) {
    auto* trigger =
        static_cast<cHybridServicesTrigger*>(Create("HybridScriptServicesTrigger", "gate", [](HybridPluginSeed& seed) {
            static_cast<PluginSeedRegion&>(seed).mRegionType = PluginRegion::Box;
        }));
    Hybrid* walker = Thing("walker", 10.0f);
    Hybrid* plain = Thing("plain");
    ASSERT_NE(trigger, nullptr);
    ASSERT_NE(walker, nullptr);
    trigger->mPosition.BuildIdentity();
    // The axes are scaled by 4 and the box is centred on the origin. In the steps below x = 1 and
    // x = 1.5 are inside, while 10 and 30 are outside.
    trigger->mPosition.xa = cVector(4.0f, 0.0f, 0.0f, 0.0f);
    trigger->mPosition.ya = cVector(0.0f, 4.0f, 0.0f, 0.0f);
    trigger->mPosition.za = cVector(0.0f, 0.0f, 4.0f, 0.0f);
    trigger->mPosition.wa = cVector(0.0f, 0.0f, 0.0f, 1.0f);
    // The matrix was written by hand after creation, so the region part is updated once before the
    // first question is asked.
    trigger->mTrigger.PluginRegion::SimUpdate(cTime(0));
    HybridRef gate;
    HybridRef entity;
    HybridRef notATrigger;
    gate.Register(trigger);
    entity.Register(walker);
    notATrigger.Register(plain);

    // Each tick: where the walker stands, and what entered and exited answer.
    const struct {
        std::int32_t ticks;
        float x;
        bool entered;
        bool exited;
    } steps[] = {
        {30, 10.0f, false, false},  // outside; the first question only fills the cache
        {60, 1.0f, true, false},    // walked in
        {90, 1.5f, false, false},   // still inside
        {120, 10.0f, false, true},  // walked out
        {150, 1.0f, true, false},
    };
    // The walker is moved after the tick and before the question. Crossings are therefore worked
    // out when the script asks, not during the manager's update.
    for (const auto& step : steps) {
        Tick(step.ticks);
        walker->mPosition.wa.x = step.x;
        EXPECT_EQ(mManager.HasEnteredTrigger(gate, entity), step.entered) << step.ticks;
        // Answered from the evaluation made by the question above, since both fall in the same
        // tick.
        EXPECT_EQ(mManager.HasExitedTrigger(gate, entity), step.exited) << step.ticks;
        walker->mPosition.wa.x = 30.0f;  // asked again in the same tick: the same answer, not re-evaluated
        EXPECT_EQ(mManager.HasEnteredTrigger(gate, entity), step.entered) << step.ticks;
    }

    // Not asked for more than 100 ms: the pair starts over and the first answer is false again.
    Tick(150 + 303);
    // The pair was last asked about at 150, and 303 ticks are 101 ms, just over the limit.
    EXPECT_TRUE(mManager.m_TriggerInfos[0].IsFree());
    // The first question after the restart records the walker as outside, so the move to x = 1 at
    // tick 500 counts as an entry.
    walker->mPosition.wa.x = 10.0f;
    EXPECT_FALSE(mManager.HasEnteredTrigger(gate, entity));
    Tick(500);
    walker->mPosition.wa.x = 1.0f;
    EXPECT_TRUE(mManager.HasEnteredTrigger(gate, entity));

    EXPECT_FALSE(mManager.HasEnteredTrigger(notATrigger, entity)) << "no region";
    EXPECT_FALSE(mManager.HasEnteredTrigger(gate, HybridRef()));
    // Neither refused question took a record: the second one still has no trigger name.
    EXPECT_EQ(mManager.m_TriggerInfos[1].m_HashedTriggerName, 0u);
}

// Emitters that log what they are told.
class LoggingEmitter final : public audio::IEmitter {
public:
    explicit LoggingEmitter(std::vector<std::string>& log) : mLog(log) {}
    void SetPos(const cVector& p) override {
        // Coordinates are cut to whole numbers to keep the expected strings exact, and z is not
        // logged.
        mLog.push_back("pos " + std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)));
    }
    void SetVolume(float volume) override { mLog.push_back("volume " + std::to_string(static_cast<int>(volume))); }
    void SetPitch(float pitch) override { mLog.push_back("pitch " + std::to_string(static_cast<int>(pitch))); }
    void PlayEvent(std::uint32_t event) override {
        mPlaying = true;
        // Events arrive as hashes of the case-folded name, so the emitter can only compare them
        // with the hash of a name it knows.
        mLog.push_back(event == Hash::Fnv1Folded("bell") ? "play bell" : "play other");
    }
    void Stop() override {
        mPlaying = false;
        mLog.push_back("stop");
    }
    [[nodiscard]] bool IsPlaying() const override { return mPlaying; }
    void AttachResource(const audio::ResourceId& resource) override {
        mLog.push_back(resource.mCategory == Hash::Fnv1Folded("sfx") ? "attach sfx" : "attach other");
    }

    // Tests clear this directly to imitate a sound that has ended by itself, which logs no "stop".
    bool mPlaying = false;

private:
    std::vector<std::string>& mLog;
};

// Plays both audio roles the manager talks to, sound effects and ambience streams, so that one log
// shows the order of all calls.
class LoggingAudio final : public audio::SFXHandler, public AmbienceManager {
public:
    audio::IEmitter* CreateSFXEmitter(int&) override {
        mLog.push_back("create");
        // Each emitter is a separate allocation, so the pointers handed to the manager stay valid
        // when the vector grows.
        mEmitters.push_back(std::make_unique<LoggingEmitter>(mLog));
        return mEmitters.back().get();
    }
    // Only logs the call. The emitter stays alive until this object goes, so a test may still look
    // at it.
    void RemoveEmitter(audio::IEmitter*) override { mLog.push_back("remove"); }
    audio::IEmitter* Play(std::uint32_t category, std::uint32_t event, AudioPriority::EAudioPriority priority,
                          bool flag, const cVector& position) override {
        // The entry reads "stream", 1 if both hashes match, the priority, the flag and the x
        // position. The folded hash makes "Amb" and "amb" equal.
        mLog.push_back(
            "stream " + std::to_string(category == Hash::Fnv1Folded("Amb") && event == Hash::Fnv1Folded("wind")) + " " +
            std::to_string(priority) + " " + std::to_string(flag) + " " + std::to_string(static_cast<int>(position.x)));
        return mStreamStarts ? &mStream : nullptr;
    }
    bool SetEmitterPosition(std::uint32_t, std::uint32_t, const cVector& position) override {
        mLog.push_back("stream at " + std::to_string(static_cast<int>(position.x)));
        // A false answer tells the manager that the stream no longer exists, and it then frees its
        // record.
        return mStreamPlays;
    }
    void StopStream(std::uint32_t category, std::uint32_t event) override {
        // Compared in a different letter case from the one used in Play, so a match also shows
        // that case does not matter.
        mLog.push_back("stop stream " +
                       std::to_string(category == Hash::Fnv1Folded("amb") && event == Hash::Fnv1Folded("WIND")));
    }

    std::vector<std::string> mLog;
    std::vector<std::unique_ptr<LoggingEmitter>> mEmitters;
    // Declared after the log because it keeps a reference to it.
    LoggingEmitter mStream{mLog};
    bool mStreamStarts = true;
    bool mStreamPlays = true;
};

// An audio module whose sound-effect handler the test switches on.
class SoundAudioMain final : public KRELL::Framework::AudioMain {
public:
    // Null until a test sets the pointer, which is how the case without a sound-effect handler is
    // tried.
    audio::SFXHandler* GetSFXHandler() override { return mpSfx; }
    audio::SFXHandler* mpSfx = nullptr;
};

class ScriptSoundsTest : public ScriptServicesTest {
protected:
    void SetUp() override {
        ScriptServicesTest::SetUp();
        // Installed after the base SetUp, so the manager's first Init runs without these audio
        // objects.
        KRELL::Framework::gAudioMain = &mAudioMain;
        gAudioManager.mpAmbienceManager = &mAudio;
    }
    void TearDown() override {
        ScriptServicesTest::TearDown();  // hands the emitters back while the pool is still there
        mAudioMain.mpSfx = nullptr;
        gAudioManager.mpAmbienceManager = nullptr;
        KRELL::Framework::gAudioMain = nullptr;
    }
    std::vector<std::string> TakeLog() {
        std::vector<std::string> log;
        // The swap leaves the shared log empty, so each check sees only the calls made since the
        // previous one.
        log.swap(mAudio.mLog);
        return log;
    }

    SoundAudioMain mAudioMain;
    LoggingAudio mAudio;
};

TEST_F(ScriptSoundsTest, SoundEffectsFollowTheirHybridAndAreFreedWhenTheyEnd) {
    // No emitter could be made: nothing started, so the answer must not be an index a later stop would
    // use on another caller's sound.
    const std::int32_t unmade = mManager.PlaySoundEffect("sfx", "bell", nullptr, cVector(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(unmade, -1);
    mAudioMain.mpSfx = &mAudio;

    Hybrid* cart = Thing("cart", 10.0f);
    ASSERT_NE(cart, nullptr);
    // The position is an offset from the hybrid: 10 + 1 gives the x of 11 in the log. The emitter
    // is stopped before it is placed and played.
    EXPECT_EQ(mManager.PlaySoundEffect("sfx", "bell", cart, cVector(1.0f, 2.0f, 3.0f)), 0);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"create", "stop", "pos 11,2", "play bell"}));
    // The answer of the failed call is -1, and stopping that must not touch the sound in record 0.
    mManager.StopSoundEffect(unmade);
    EXPECT_TRUE(mManager.IsSoundEffectPlaying(0));
    // Without a hybrid the position is used as it stands, and the sound does not move.
    EXPECT_EQ(mManager.PlaySoundEffect("sfx", "horn", nullptr, cVector(5.0f, 0.0f, 0.0f)), 1);
    TakeLog();

    // The next update should place the sound at 20 + 1 = 21, while the other one is found to have
    // ended.
    cart->mPosition.wa.x = 20.0f;
    mAudio.mEmitters[1]->mPlaying = false;
    Tick(30);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"pos 21,2"}) << "the ended sound is freed, not moved";
    EXPECT_EQ(mManager.m_AudioEmitterInfos[1].m_State, ScriptRecords::eAES_NONE);
    // Its record and emitter serve the next sound.
    EXPECT_EQ(mManager.PlaySoundEffect("sfx", "bell", nullptr, cVector(0.0f, 7.0f, 0.0f)), 1);
    // "attach sfx" in place of "create" shows that the old emitter is kept and given the new
    // category's resource.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"attach sfx", "stop", "pos 0,7", "play bell"}));

    // Volume as whole percent, pitch as given; a negative volume and a pitch of -999 change nothing.
    const struct {
        float volume;
        std::int32_t pitch;
        std::vector<std::string> told;
    } settings[] = {
        {0.505f, -999, {"volume 50"}},
        {-0.1f, -998, {"pitch -998"}},
        {1.0f, 12, {"volume 100", "pitch 12"}},
    };
    for (const auto& setting : settings) {
        mManager.SetSoundEffectVolumeAndPitch(0, setting.volume, setting.pitch);
        EXPECT_EQ(TakeLog(), setting.told) << setting.volume;
    }
    mManager.StopSoundEffect(0);
    // The second stop and the change of volume find no playing sound and reach no emitter, so the
    // log holds a single "stop".
    mManager.StopSoundEffect(0);
    mManager.SetSoundEffectVolumeAndPitch(0, 1.0f, 1);  // no longer playing
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"stop"});
    EXPECT_FALSE(mManager.IsSoundEffectPlaying(0));
    // An index past the records answers false instead of reading beyond them.
    EXPECT_FALSE(mManager.IsSoundEffectPlaying(32));

    (void)mManager.Init();
    // Init gives back both emitters, including the one whose sound was stopped earlier, since
    // emitters are kept for reuse after a sound ends.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"stop", "remove", "stop", "remove"}));
}

TEST_F(ScriptSoundsTest, OneStreamingSoundPlaysAtATimeUntilStoppedOrGone) {
    Hybrid* cart = Thing("cart", 10.0f);
    ASSERT_NE(cart, nullptr);
    EXPECT_TRUE(mManager.PlayStreamingSound("Amb", "wind", cart, cVector(1.0f, 0.0f, 0.0f)));
    // Refused before the audio is asked, as one stream is already playing. The log below has a
    // single start.
    EXPECT_FALSE(mManager.PlayStreamingSound("Amb", "wind", nullptr, cVector(0.0f, 0.0f, 0.0f)));
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"stream 1 0 1 11"});
    cart->mPosition.wa.x = 30.0f;
    Tick(30);
    // The manager learns that a stream is gone only from the answer to its next position update,
    // hence the second "stream at 31" before the record is freed.
    mAudio.mStreamPlays = false;
    Tick(60);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"stream at 31", "stream at 31"}));
    EXPECT_EQ(mManager.m_StreamingEmitterInfo.m_State, ScriptRecords::eAES_NONE) << "the stream has gone";

    EXPECT_TRUE(mManager.PlayStreamingSound("Amb", "wind", nullptr, cVector(2.0f, 0.0f, 0.0f)));
    mManager.StopStreamingSound("amb", "WIND");
    mManager.StopStreamingSound("amb", "WIND");  // no longer playing
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"stream 1 0 1 2", "stop stream 1"}));

    // A stream that could not start and a missing ambience manager both answer false.
    mAudio.mStreamStarts = false;
    EXPECT_FALSE(mManager.PlayStreamingSound("Amb", "wind", nullptr, cVector(0.0f, 0.0f, 0.0f)));
    gAudioManager.mpAmbienceManager = nullptr;
    EXPECT_FALSE(mManager.PlayStreamingSound("Amb", "wind", nullptr, cVector(0.0f, 0.0f, 0.0f)));
}

TEST_F(ScriptServicesTest, AFadeReversedHalfWayContinuesFromItsLevelAndEndsOnTime) {
    Hybrid* lamp = Thing("lamp");
    ASSERT_NE(lamp, nullptr);
    HybridRef entity;
    entity.Register(lamp);
    // A second reference to the same hybrid, used to see that the end of a fade reaches references
    // other than the one passed to Fade.
    ScriptHybridRef watcher;
    watcher.Register(lamp);

    EXPECT_TRUE(mManager.Fade(entity, 2.0f, true));
    // A request in the direction already under way is refused and does not change the running
    // fade, so its length stays at 2 seconds.
    EXPECT_FALSE(mManager.Fade(entity, 3.0f, true)) << "already fading out";
    EXPECT_EQ(mManager.m_FadeInfos[0].m_Seconds, 2.0f);
    Tick(1500);
    float level = 0.0f;
    // Two seconds are 6000 ticks, so after 1500 the level is 1500 / 6000 = 0.25. The level says
    // how far the hybrid is faded out.
    ASSERT_TRUE(ScriptRecords::FadeLevelAt(mManager.m_FadeInfos[0], cTime(1500), level));
    EXPECT_FLOAT_EQ(level, 0.25f);
    // Into a fade in of one second: from the same level, done a quarter of a second later.
    EXPECT_FALSE(mManager.Fade(entity, 1.0f, false));
    // Fading in over 3000 ticks, the level is 0.25 once 2250 ticks have passed, so the start is
    // set back to 1500 - 2250 = -750. The end is then -750 + 3000 = 2250.
    EXPECT_EQ(mManager.m_FadeInfos[0].m_StartTime.mTicks, -750);
    ASSERT_TRUE(ScriptRecords::FadeLevelAt(mManager.m_FadeInfos[0], cTime(1500), level));
    EXPECT_FLOAT_EQ(level, 0.25f);
    Tick(2249);
    EXPECT_EQ(mManager.m_FadeInfos[0].m_Entity.GetHybrid(), lamp);
    // A fade ends on its last tick, unlike a timer, which fires only after it. The record lets go
    // of its hybrid then.
    Tick(2250);
    EXPECT_EQ(mManager.m_FadeInfos[0].m_Entity.GetHybrid(), nullptr);
    EXPECT_FALSE(lamp->IsOff());

    // A finished fade out switches the hybrid and every reference to it off; a fade in switches them on.
    EXPECT_TRUE(mManager.Fade(entity, 0.5f, true));
    // Half a second is 1500 ticks, so the fade is over at 3750, one tick before this update.
    Tick(2250 + 1501);
    EXPECT_TRUE(lamp->IsOff());
    EXPECT_FALSE(watcher.GetFlag(HybridRef::ePF_On));
    EXPECT_TRUE(watcher.GetFlagChanged(HybridRef::ePF_On));
    EXPECT_TRUE(mManager.Fade(entity, 0.5f, false));
    // No update has run since the call, so a fade in switches the hybrid on as it starts, while a
    // fade out switches it off only at its end.
    EXPECT_FALSE(lamp->IsOff());
    EXPECT_TRUE(watcher.GetFlag(HybridRef::ePF_On));
}

TEST_F(ScriptServicesTest, FadesNeedAHybridAndAFreeRecord) {
    HybridRef nobody;
    EXPECT_FALSE(mManager.Fade(nobody, 1.0f, true));
    // One lamp more than there are fade records, which the assertion below keeps true if the count
    // changes.
    static constexpr const char* kLamps[] = {"l0", "l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8"};
    static_assert(std::size(kLamps) == ScriptManager::kFadeCount + 1);
    // Held by pointer so that the registered references do not move when the vector grows.
    std::vector<std::unique_ptr<HybridRef>> refs;
    for (std::uint32_t i = 0; i <= ScriptManager::kFadeCount; ++i) {
        refs.push_back(std::make_unique<HybridRef>());
        refs.back()->Register(Thing(kLamps[i]));
        ASSERT_NE(refs.back()->GetHybrid(), nullptr);
        // The first eight fades each take a record and the ninth is refused.
        EXPECT_EQ(mManager.Fade(*refs.back(), 1.0f, true), i < ScriptManager::kFadeCount) << i;
    }
    // A fade of no time ends at the next update, and a zero-length fade is never reversed.
    ScriptManager other;
    ASSERT_EQ(other.Init(), eCALL_SUCCESS);
    EXPECT_TRUE(other.Fade(*refs[0], 0.0f, true));
    // There is no length to work out a level from, so the fade keeps its direction and the call
    // answers false.
    EXPECT_FALSE(other.Fade(*refs[0], 1.0f, false));
    EXPECT_TRUE(other.m_FadeInfos[0].m_FadeOut);
    (void)other.SimUpdate(cTime(0));
    EXPECT_TRUE(refs[0]->GetHybrid()->IsOff());
    (void)mManager.Init();
}

// Two named zones for the zone manager to find.
class TwoZoneVisibility final : public SOV::iZoneVisibility {
public:
    [[nodiscard]] const Visibility::Level* GetCurrentLevel() const override {
        // Levels and zones are only handles here. The address of a token stands for each, and the
        // tokens are never read as the type they are cast to.
        return reinterpret_cast<const Visibility::Level*>(&mTokens[2]);
    }
    void SetCurrentLevel(const Visibility::Level*) override {}
    [[nodiscard]] const Visibility::Level* LoadLevel(void*, std::uint32_t) override { return nullptr; }
    [[nodiscard]] int ZoneFromPoint(const cVector&) const override { return -1; }
    [[nodiscard]] const Visibility::Zone* FindZone(const char* name) const override {
        for (int i = 0; i < 2; ++i) {
            // The comparison ignores case, so "HALL" finds "hall".
            if (strcasecmp(kNames[i], name) == 0) {
                return ZoneAt(i);
            }
        }
        return nullptr;
    }
    [[nodiscard]] const Visibility::Zone* ZoneAt(int index) const override {
        return index >= 0 && index < 2 ? reinterpret_cast<const Visibility::Zone*>(&mTokens[index]) : nullptr;
    }
    [[nodiscard]] int ZoneIndex(const Visibility::Zone* zone) const override {
        // The reverse of ZoneAt: a handle that is not one of the two zones, null included, gives
        // -1, which ZoneName turns into an empty name.
        return zone == ZoneAt(0) ? 0 : zone == ZoneAt(1) ? 1 : -1;
    }
    [[nodiscard]] const char* ZoneName(const Visibility::Zone* zone) const override {
        const int index = ZoneIndex(zone);
        return index >= 0 ? kNames[index] : "";
    }
    [[nodiscard]] int NeighbourCount(const Visibility::Zone*) const override { return 0; }
    [[nodiscard]] const Visibility::Zone* Neighbour(const Visibility::Zone*, int) const override { return nullptr; }
    [[nodiscard]] SOV::CellMask Cells(const Visibility::Zone*) const override { return {}; }
    [[nodiscard]] int Override(const Visibility::Zone*, int) const override { return SOV::kNoZoneOverride; }
    [[nodiscard]] bool CullEnabled() const override { return false; }
    [[nodiscard]] SOV::CellMask VisibleCells() const override { return {}; }

    static constexpr const char* kNames[2] = {"start", "hall"};
    // The first two tokens stand for the zones and the third for the level, so no two handles are
    // equal.
    std::array<std::uint64_t, 3> mTokens{};
};

TEST(ScriptZoneSubstitutes, AZoneTheZoneManagerFindsStreamsItsSubstitute) {
    TwoZoneVisibility visibility;
    ScopedService<SOV::iZoneVisibility> installed{&visibility};
    SOV::NqZoneManager slots;
    SOV::ZoneManager& zones = SOV::ZoneManager::It();
    // The zone manager is a singleton shared with other tests, so its slot manager is remembered
    // and put back before the local one goes out of scope.
    SOV::NqZoneManager* const previous = zones.mSlotManager;
    zones.mSlotManager = &slots;
    ScriptManager manager;
    ASSERT_EQ(manager.Init(), eCALL_SUCCESS);

    EXPECT_TRUE(manager.SetZoneSubstitute("HALL", "hall_night"));
    EXPECT_STREQ(zones.GetZoneFileSubstitute("hall"), "hall_night");
    // Asking for the substitute's name leads back to the zone it replaces, hall at index 1.
    EXPECT_EQ(zones.FindZone("hall_night"), visibility.ZoneAt(1));
    // An unknown zone and a null name are both refused.
    EXPECT_FALSE(manager.SetZoneSubstitute("cellar", "x"));
    EXPECT_FALSE(manager.SetZoneSubstitute(nullptr, "x"));
    // The substitutes are stored in the shared zone manager, not in the script manager, and would
    // otherwise carry over into later tests.
    zones.ResetZoneFileSubstitutes();
    zones.mSlotManager = previous;
}

TEST(ScriptGameProperties, PropertiesAreKeptByTheirFoldedNameHashInTenEntries) {
    // FNV-1 multiplies the starting value by the prime, giving 0x050C5D1F, and then combines it
    // with the byte by exclusive or: 0x1F with the 0x61 of "a" gives 0x7E. A fold to upper case
    // would give another result.
    EXPECT_EQ(ScriptManager::MakePropertyHash("a"), 0x050C5D7Eu);
    EXPECT_EQ(ScriptManager::MakePropertyHash("Coins"), ScriptManager::MakePropertyHash("COINS"));
    EXPECT_EQ(ScriptManager::MakePropertyHash(nullptr), 0u);

    ScriptManager manager;
    ASSERT_EQ(manager.Init(), eCALL_SUCCESS);
    const std::uint32_t coins = ScriptManager::MakePropertyHash("coins");
    manager.SetGameProperty(coins, 5, false);
    // Setting a property again replaces its value in the same entry: the answer is 9, not 5 + 9.
    manager.SetGameProperty(coins, 9, true);
    EXPECT_EQ(manager.GetGameProperty(coins), 9u);
    EXPECT_EQ(manager.GetGameProperty(ScriptManager::MakePropertyHash("gems")), 0u);
    // 0 is the hash of a null name, so it is not accepted as a key.
    manager.SetGameProperty(0, 4, false);
    EXPECT_EQ(manager.GetGameProperty(0), 0u) << "no name, no property";
    // "coins" already holds one of the ten entries, so the keys from +1 to +9 fill the rest and
    // +10 finds none free.
    for (std::uint32_t i = 1; i <= ScriptManager::kGamePropertyCount; ++i) {
        manager.SetGameProperty(coins + i, i, false);
    }
    EXPECT_EQ(manager.GetGameProperty(coins + 9), 9u);
    EXPECT_EQ(manager.GetGameProperty(coins + 10), 0u) << "the eleventh is dropped";
    // A full table leaves the entries already stored unchanged.
    EXPECT_EQ(manager.GetGameProperty(coins), 9u);
}

}  // namespace script_services_test
