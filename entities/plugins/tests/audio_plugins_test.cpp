// The audio plug-ins against recording emitters, managers and handlers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "entities/plugins/audio/plugin_audio.h"
#include "entities/plugins/audio/plugin_collision_audio.h"
#include "entities/plugins/audio/plugin_sound_controls.h"
#include "entities/plugins/tests/plugin_fixture.h"

namespace {

// One log shared by the emitters and the audio managers, so a test can check the order of calls
// across them. SetUp and Make empty it, and tests clear it again before the step they want to look
// at.
std::vector<std::string> gCalls;

// Stands in for a sound source. It never ends a sound by itself: a test writes mPlaying directly
// to imitate that, which leaves no entry in the log. IsPlaying is not logged either, so polling
// does not disturb the expected lists.
class RecordingEmitter final : public audio::IEmitter {
public:
    explicit RecordingEmitter(int id) : mId(id) {}
    void SetPos(const cVector& position) override {
        mPosition = position;
        Log("SetPos");
    }
    void PlayEvent(std::uint32_t event) override {
        mPlaying = true;
        Log("Play " + std::to_string(event));
    }
    void Stop() override {
        mPlaying = false;
        Log("Stop");
    }
    bool IsPlaying() const override { return mPlaying; }
    void AttachResource(const audio::ResourceId& resource) override {
        Log("Attach " + std::to_string(resource.mCategory));
    }
    // The prefix tells emitters apart: the second one made logs its stop as "e1 Stop".
    void Log(const std::string& what) const { gCalls.push_back("e" + std::to_string(mId) + " " + what); }
    int mId;
    bool mPlaying = false;
    cVector mPosition{0.0f, 0.0f, 0.0f, 0.0f};
};

// One object fills every audio role the plug-ins reach for, so the handler getters simply return
// this and all calls end up in the same log.
class Audio final : public KRELL::Framework::AudioMain,
                    public audio::MixerHandler,
                    public audio::ReverbHandler,
                    public audio::SFXHandler,
                    public AmbienceManager,
                    public AudioCollisionManager,
                    public MusicConductor {
public:
    // Tests switch mLoaded to hold back or release sounds that wait for their category; the
    // category asked for is ignored.
    bool IsCategoryLoaded(unsigned int) const override { return mLoaded; }
    audio::MixerHandler* GetMixerHandler() override { return this; }
    audio::ReverbHandler* GetReverbHandler() override { return this; }
    audio::SFXHandler* GetSFXHandler() override { return this; }
    void SetFader(std::uint32_t name, float volume, std::uint32_t time) override {
        gCalls.push_back("fader " + std::to_string(name) + " " + std::to_string(volume) + " " + std::to_string(time));
    }
    void Mutefader(std::uint32_t, bool on) override { gCalls.push_back(std::string("mute ") + (on ? "1" : "0")); }
    void SoloFader(int) override { gCalls.push_back("solo"); }
    void SetSnapshot(unsigned int, int time) override { gCalls.push_back("set " + std::to_string(time)); }
    void HoldSnapshot(unsigned int, int time) override { gCalls.push_back("hold " + std::to_string(time)); }
    void ReleaseSnapshot(unsigned int, int time) override { gCalls.push_back("release " + std::to_string(time)); }
    void UseSWReverb(int software, float level) override {
        gCalls.push_back("sw " + std::to_string(software) + " " + std::to_string(level));
    }
    void UseHWReverb(int hardware, float) override { gCalls.push_back("hw " + std::to_string(hardware)); }
    // The id is the emitter's index in mEmitters, counted over both this method and Play, so ids
    // follow the order of creation whichever way an emitter was made.
    audio::IEmitter* CreateSFXEmitter(int& category) override {
        gCalls.push_back("create " + std::to_string(category));
        mEmitters.push_back(std::make_unique<RecordingEmitter>(static_cast<int>(mEmitters.size())));
        return mEmitters.back().get();
    }
    // Only logs. The emitter stays owned by mEmitters, so pointers held by a test remain valid and
    // ids are not used twice.
    void RemoveEmitter(audio::IEmitter* emitter) override {
        gCalls.push_back("remove e" + std::to_string(static_cast<RecordingEmitter*>(emitter)->mId));
    }
    audio::IEmitter* Play(std::uint32_t, std::uint32_t, AudioPriority::EAudioPriority, bool, const cVector&) override {
        gCalls.push_back("ambience");
        mEmitters.push_back(std::make_unique<RecordingEmitter>(static_cast<int>(mEmitters.size())));
        mEmitters.back()->mPlaying = true;  // the ambience manager starts it
        return mEmitters.back().get();
    }
    void Notify(AudioCollisionInfo* info, bool) override {
        gCalls.push_back("collision " + std::to_string(info->mOtherId) + " after " +
                         std::to_string(info->mTimeFromLastCollision));
    }
    void PlayMusicEvent(std::uint32_t mpf, std::uint32_t event) override {
        gCalls.push_back("music " + std::to_string(mpf) + " " + std::to_string(event));
    }
    bool mLoaded = true;
    std::vector<std::unique_ptr<RecordingEmitter>> mEmitters;
};

// A hybrid carrying one of each audio plug-in as a plain member, so a test can reach them directly
// once the hybrid has been created through the registered info below.
class cHybridTestSound final : public Hybrid {
public:
    PluginAudio mAudio;
    PluginCollisionAudio mCollision;
    PluginMixer mMixer;
    PluginMusic mMusic;
    PluginAmbience mAmbience;
    PluginReverb mReverb;
    PluginSfx mSfx;
    static inline std::uint32_t mBaseID = 0;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
HybridPluginOffset gHybridTestSoundOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTestSound, mAudio), PluginAudio::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestSound, mCollision), PluginCollisionAudio::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestSound, mMixer), PluginMixer::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestSound, mMusic), PluginMusic::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestSound, mAmbience), PluginAmbience::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestSound, mReverb), PluginReverb::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestSound, mSfx), PluginSfx::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
HybridAttributeTable gHybridTestSoundAttributes(nullptr);
HybridInfo gHybridTestSoundInfo("HybridTestSound", &ConstructHybrid<cHybridTestSound>, gHybridTestSoundOffsets,
                                &cHybridTestSound::mBaseID, sizeof(cHybridTestSound), sizeof(HybridSeed),
                                &gHybridTestSoundAttributes, nullptr);

// Puts the recording Audio object behind the global audio pointers for the length of one test.
class AudioPluginsTest : public PluginFixture {
protected:
    void SetUp() override {
        PluginFixture::SetUp();
        gCalls.clear();
        KRELL::Framework::gAudioMain = &mAudio;
        // The same object serves as all three managers; a test may null one of them to see how a
        // plug-in copes without it.
        gAudioManager = AudioManager{&mAudio, &mAudio, &mAudio};
    }
    // The base teardown runs while the globals still point at mAudio. They are reset afterwards
    // because mAudio dies with the fixture and would otherwise leave them dangling for the next
    // test.
    void TearDown() override {
        PluginFixture::TearDown();
        KRELL::Framework::gAudioMain = nullptr;
        gAudioManager = AudioManager{};
    }
    // Creates a hybrid at (1, 2, 3) and fills in the seeds by plug-in id; seeds without a branch
    // keep their defaults. startOn goes to the audio plug-in and mixerType to the mixer.
    cHybridTestSound& Make(std::uint32_t startOn = 0, std::uint32_t mixerType = 0) {
        Hybrid* hybrid = Create(
            "HybridTestSound", "sound",
            [&](HybridPluginSeed& seed) {
                if (seed.mID == PluginAudio::kEnum) {
                    auto& audio = static_cast<PluginSeedAudio&>(seed);
                    audio.mCategory = "Doors";
                    audio.mEvent = "creak";
                    audio.mStartOn = startOn;
                } else if (seed.mID == PluginMixer::kEnum) {
                    auto& mixer = static_cast<PluginSeedMixer&>(seed);
                    EXPECT_EQ(mixer.mEnable, 1u);  // the default
                    mixer.mName = "Pause";
                    mixer.mEventType = mixerType;
                    mixer.mTime = 250;
                    mixer.mVolume = 0.5f;
                } else if (seed.mID == PluginMusic::kEnum) {
                    static_cast<PluginSeedMusic&>(seed).mMpfName = "Theme";
                } else if (seed.mID == PluginReverb::kEnum) {
                    static_cast<PluginSeedReverb&>(seed).mHardware = 3;
                }
            },
            cVector(1.0f, 2.0f, 3.0f, 1.0f));
        // Drops whatever creation logged, so the lists in the tests start with the test's own
        // first call.
        gCalls.clear();
        return *static_cast<cHybridTestSound*>(hybrid);
    }
    // The hash ignores case, which is why the category seeded as "Doors" is expected as
    // H("doors").
    static std::uint32_t H(const char* name) { return Hash::Fnv1Folded(name); }
    Audio mAudio;
};

// Five plays take a fresh emitter each; the sixth finds the slots full and reuses slot 0, so the
// emitter count stays at five.
TEST_F(AudioPluginsTest, SixPlaysFillTheFiveSlotsAndRestartTheFirst) {
    PluginAudio& audio = Make().mAudio;
    for (int i = 0; i < 6; ++i) {
        audio.Play();
    }
    ASSERT_EQ(mAudio.mEmitters.size(), 5u);
    for (std::uint32_t slot = 0; slot < 5; ++slot) {
        EXPECT_EQ(audio.mpEmitter[slot], mAudio.mEmitters[slot].get());
    }
    const std::string creak = std::to_string(H("creak"));
    // The sixth play is the last thing logged, and its four entries show the order: attach the
    // resource, stop the old sound, set the position, then play.
    const std::vector<std::string> sixth(gCalls.end() - 4, gCalls.end());
    EXPECT_EQ(sixth, (std::vector<std::string>{"e0 Attach " + std::to_string(H("doors")), "e0 Stop", "e0 SetPos",
                                               "e0 Play " + creak}));
    // The y of the position given in Make, so the emitter was placed at the hybrid.
    EXPECT_EQ(mAudio.mEmitters[0]->mPosition.y, 2.0f);
    EXPECT_TRUE(audio.IsPlaying());

    mAudio.mEmitters[3]->mPlaying = false;  // one sound ends: its slot is freed at the next tick
    gCalls.clear();
    audio.SimUpdate(cTime(1));
    EXPECT_EQ(audio.mpEmitter[3], nullptr);
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "remove e3"), 1);
    audio.Stop();
    EXPECT_FALSE(audio.IsPlaying());
}

// A streamed play goes through the ambience manager; before one is made there is no stream and no emitter.
TEST_F(AudioPluginsTest, AStreamedPlayNeedsTheAmbienceManager) {
    PluginAudio& audio = Make().mAudio;
    gAudioManager.mpAmbienceManager = nullptr;
    audio.PlayStreamed(AudioPriority::ePriorityHigh);
    EXPECT_EQ(audio.mpEmitter[0], nullptr);
    EXPECT_FALSE(audio.IsPlaying());
    EXPECT_TRUE(gCalls.empty());
    EXPECT_TRUE(mAudio.mEmitters.empty()) << "no sound-effect emitter in its place";

    gAudioManager.mpAmbienceManager = &mAudio;
    audio.PlayStreamed(AudioPriority::ePriorityHigh);
    // No "Play" entry appears, since the manager hands back an emitter that is already running and
    // the plug-in only has to place it.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"ambience", "e0 SetPos"}));
    EXPECT_TRUE(audio.IsPlaying());
}

TEST_F(AudioPluginsTest, AStartOnSoundWaitsUntilItsCategoryHasLoaded) {
    mAudio.mLoaded = false;
    PluginAudio& audio = Make(1).mAudio;
    // Three ticks pass with the category unloaded and must not create an emitter. The two ticks
    // after loading check both that the sound starts and that the second tick does not start it
    // again.
    for (int tick = 0; tick < 3; ++tick) {
        (void)gHybridManager.SimUpdate(cTime(tick));
    }
    EXPECT_TRUE(mAudio.mEmitters.empty());
    mAudio.mLoaded = true;
    (void)gHybridManager.SimUpdate(cTime(3));
    (void)gHybridManager.SimUpdate(cTime(4));
    EXPECT_EQ(mAudio.mEmitters.size(), 1u);  // played once
    EXPECT_TRUE(audio.IsPlaying());

    KRELL::Framework::gAudioMain = nullptr;  // without audio: hashes are 0xFFFFFFFF and nothing is ready
    // The pointer has to be null before this hybrid is made, because the hashes are taken during
    // creation.
    PluginAudio& silent = Make(1).mAudio;
    EXPECT_EQ(silent.mCategory, 0xFFFFFFFFu);
    EXPECT_FALSE(silent.IsReady());
}

// Times are in ticks of 3000 a second, so three ticks make one millisecond. The send at 300 is
// refused; at 303 one millisecond has passed and the report reads 303 / 3 = 101, counted from
// zero; at 306 it reads 102 - 101 = 1.
TEST_F(AudioPluginsTest, CollisionsWaitOneMillisecondThenReportTheTimeSinceTheLast) {
    cHybridTestSound& sound = Make();
    PluginCollisionAudio& collision = sound.mCollision;
    // The seed names no material, so this is the hash of the default name.
    EXPECT_EQ(collision.mCollisionInfo.mObjectMaterial, H("NoValue"));
    Hybrid* wall = Create("HybridTestSound", "wall");
    HybridRef other;
    other.Register(wall);
    gCalls.clear();
    collision.SimUpdate(cTime(300));
    collision.Send(other, cVector(0.0f, 1.0f, 0.0f, 0.0f), 2.0f, false);
    EXPECT_TRUE(gCalls.empty());  // the first tick: not yet
    collision.SimUpdate(cTime(303));
    collision.Send(other, cVector(0.0f, 1.0f, 0.0f, 0.0f), 2.0f, false);
    collision.SimUpdate(cTime(306));
    // An empty reference stands for the world and is reported under the hash of "HasHitWorld"
    // instead of an entity name.
    collision.Send(HybridRef(), cVector(0.0f, 1.0f, 0.0f, 0.0f), 2.0f, false);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"collision " + std::to_string(wall->mEntityNameHash) + " after 101",
                                                "collision " + std::to_string(H("HasHitWorld")) + " after 1"}));
    // The world hit leaves the earlier partner's reference in place, so mOtherId, not the
    // reference, tells what was hit last.
    EXPECT_EQ(collision.mCollisionInfo.mOtherHybridRef.GetHybrid(), wall);
}

// Each event type leads to exactly one mixer call, and 6, past the last known type, to none. The
// volume shows as 0.500000 because std::to_string prints floats with six decimals.
TEST_F(AudioPluginsTest, MixerActionsByEventType) {
    const std::string pause = std::to_string(H("Pause"));
    const struct {
        std::uint32_t type;
        std::vector<std::string> calls;
    } cases[] = {
        {0, {"fader " + pause + " 0.500000 250"}},
        {1, {"mute 1"}},
        {2, {"solo"}},
        {3, {"set 250"}},
        {4, {"hold 250"}},
        {5, {"release 250"}},
        {6, {}},
    };
    // Make empties the log on each pass, so every case is compared against its own calls alone.
    for (const auto& c : cases) {
        PluginMixer& mixer = Make(0, c.type).mMixer;
        mixer.Apply();
        EXPECT_EQ(gCalls, c.calls) << c.type;
    }
}

TEST_F(AudioPluginsTest, MusicReverbAmbienceAndSfxReachTheirManagers) {
    cHybridTestSound& sound = Make();
    sound.mMusic.Play();
    sound.mReverb.SetLevel(0.25f);
    sound.mAmbience.Play(false, AudioPriority::ePriorityNormal);
    // Names left out hash to 0.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"music " + std::to_string(H("Theme")) + " 0", "sw 0 0.250000", "hw 3",
                                                "ambience", "e0 SetPos"}));
    EXPECT_TRUE(sound.mAmbience.IsPlaying());
    // Imitates the stream ending; the plug-in notices at its next SimUpdate and lets go of the
    // pointer.
    mAudio.mEmitters[0]->mPlaying = false;
    sound.mAmbience.SimUpdate(cTime(0));
    EXPECT_EQ(sound.mAmbience.mpEmitter, nullptr);  // forgotten once it stops

    gCalls.clear();
    sound.mSfx.Play();
    sound.mSfx.Stop();
    // Only the ends of the log are checked. The category is 0 because none was seeded, and the
    // emitter is e1 because the ambience took e0.
    EXPECT_EQ(gCalls.front(), "create 0");
    EXPECT_EQ(gCalls.back(), "e1 Stop");
}

}  // namespace
