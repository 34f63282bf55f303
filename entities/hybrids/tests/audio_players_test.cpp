// Audio players through the real post office: ambience restarts after its pause once its sound has ended,
// spline players follow the camera along their curve, one-shot players react to their messages, and
// reverb requests wait for a player.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "entities/camera_position_services.h"
#include "entities/hybrids/audio/audio_mail_message.h"
#include "entities/hybrids/audio/audio_mailboxes.h"
#include "entities/hybrids/audio/audio_players.h"
#include "entities/plugins/tests/plugin_fixture.h"
#include "framework/random/random_number.h"

namespace {

// An emitter that does not end by itself: tests clear the playing flag by hand to mimic a sound
// running out.
class Emitter final : public audio::IEmitter {
public:
    void SetPos(const cVector& p) override { position = p; }
    void PlayEvent(std::uint32_t) override { playing = true; }
    void Stop() override { playing = false; }
    bool IsPlaying() const override { return playing; }
    void AttachResource(const audio::ResourceId&) override {}
    bool playing = false;
    cVector position{0.0f, 0.0f, 0.0f, 0.0f};
};

// One object stands behind all the audio interfaces, so the log shows the order of calls across
// them. Emitters are kept after removal, which makes their number the count of sounds created so
// far.
class Sound final : public KRELL::Framework::AudioMain,
                    public audio::MixerHandler,
                    public audio::ReverbHandler,
                    public audio::SFXHandler,
                    public AmbienceManager,
                    public MusicConductor {
public:
    audio::MixerHandler* GetMixerHandler() override { return this; }
    audio::ReverbHandler* GetReverbHandler() override { return this; }
    audio::SFXHandler* GetSFXHandler() override { return this; }
    void SetSnapshot(unsigned int, int) override { log.push_back("mixer"); }
    // std::to_string prints a float with six decimals, so level 0.5 is logged as "reverb
    // 0.500000"; the expected strings depend on this.
    void UseSWReverb(int, float level) override { log.push_back("reverb " + std::to_string(level)); }
    void Set3DReverbInfo(float a, float b) override {
        log.push_back("3d " + std::to_string(static_cast<int>(a)) + " " + std::to_string(static_cast<int>(b)));
    }
    // Returned silent and not logged; it counts as playing after PlayEvent. Play below differs in
    // both: it logs and returns an emitter that is already playing.
    audio::IEmitter* CreateSFXEmitter(int&) override { return Make(false); }
    void RemoveEmitter(audio::IEmitter*) override {}
    audio::IEmitter* Play(std::uint32_t, std::uint32_t, AudioPriority::EAudioPriority, bool, const cVector&) override {
        log.push_back("ambience");
        return Make(true);
    }
    void PlayMusicEvent(std::uint32_t, std::uint32_t) override { log.push_back("music"); }
    // The emitters are held by pointer, so addresses handed to players stay valid when the vector
    // grows.
    Emitter* Make(bool playing) {
        emitters.push_back(std::make_unique<Emitter>());
        emitters.back()->playing = playing;
        return emitters.back().get();
    }
    std::vector<std::string> log;
    std::vector<std::unique_ptr<Emitter>> emitters;
};

class Camera final : public iCameraPositionServices {
public:
    cVector CameraPosition() const override { return position; }
    cVector position{0.0f, 0.0f, 0.0f, 1.0f};
};

class AudioPlayersTest : public PluginFixture {
protected:
    void SetUp() override {
        PluginFixture::SetUp();
        ASSERT_EQ(mOffice.PreInit(&mHeap), eCALL_SUCCESS);
        ASSERT_EQ(mOffice.Init(), eCALL_SUCCESS);
        KRELL::Framework::gAudioMain = &mSound;
        gAudioManager = AudioManager{&mSound, &mSound, nullptr};
        // A fixed seed makes the random part of the restart pause the same in every run.
        mRandom.m_NonCriticalRand.SetSeed(12345);
        // The reverb requests are static and would otherwise carry over from one test to the next.
        cHybridReverbPlayer::smStartReverb = cHybridReverbPlayer::smStopReverb = 0;
    }
    void TearDown() override {
        PluginFixture::TearDown();
        // Checked after the fixture's own tear-down and before the office closes, so a mailbox
        // reference still held at this point fails the test.
        EXPECT_EQ(mOffice.ReferencesInUse(), 0u);
        KRELL::Framework::gAudioMain = nullptr;
        gAudioManager = AudioManager{};
        mOffice.PostDeInit();
    }
    // Every seed is built in the same buffer, so a new call overwrites the previous seed. Fill in
    // a seed and pass it to Make before asking for another.
    template <class Seed>
    Seed* NewSeed(const char* type) {
        auto* seed = reinterpret_cast<Seed*>(mSeed);
        return CreateHybridSeed(ELFHASH::BuildHash(type), seed, sizeof mSeed) != nullptr ? seed : nullptr;
    }
    // The cast is unchecked: T must be the class registered under the name given to NewSeed.
    template <class T>
    T* Make(HybridSeed* seed) {
        auto* hybrid = static_cast<T*>(gHybridManager.HybridCreate(seed));
        gHybridManager.LinkDeferredHybrids();
        return hybrid;
    }
    static void Post(cMailbox& mailbox, const char* name) {
        cMailboxHandle writer;
        writer.Init(&mailbox, false, true);
        cAudioMailMessage* message = cAudioMailMessage::CreateNewMessage();
        // A failed assertion leaves this helper but not the calling test, which runs on without
        // the message.
        ASSERT_NE(message, nullptr);
        message->m_MessageId = audio::helper::MakeHash(name);
        writer.SendMail(message);
    }
    // Three ticks make a millisecond, so Ms(100) is 300 ticks.
    static cTime Ms(std::int32_t ms) { return cTime(ms * 3); }

    cPostOffice mOffice;
    Sound mSound;
    RandomNumberManager mRandom;
};

// Steps one minute in 100 ms steps and notes when a new emitter appears. The first sound ends
// inside its pause, so the pause decides the second start; the second sound outlasts its pause, so
// its end decides the third.
TEST_F(AudioPlayersTest, AnAmbienceWithAStopMessageRestartsTenToThirteenSecondsAfterItsStartOnceItHasEnded) {
    auto* seed = NewSeed<HybridSeedAmbiencePlayer>("HybridAmbiencePlayer");
    ASSERT_NE(seed, nullptr);
    EXPECT_EQ(seed->mTimeOfDay, 15u);
    seed->mPlayMsg = "wind";
    seed->mStopMsg = "calm";
    seed->mRetriggerTime = 10;
    auto* player = Make<cHybridAmbiencePlayer>(seed);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->HasState(HybridState::kDontSleep));
    std::vector<std::int32_t> starts;
    for (std::int32_t ms = 100; ms <= 60000; ms += 100) {
        if (ms == 200) {
            Post(gAmbienceMailbox, "wind");
        }
        if (ms == 2000) {
            mSound.emitters[0]->playing = false;  // the first sound is short
        }
        if (ms == 40000) {
            // Cleared before this pass's SimUpdate, so the restart falls in the same step and the
            // third start is exactly 40000.
            mSound.emitters[1]->playing = false;  // the second outlasts its pause
        }
        if (ms == 45000) {
            Post(gAmbienceMailbox, "calm");
        }
        const std::size_t before = mSound.emitters.size();
        player->SimUpdate(Ms(ms));
        if (mSound.emitters.size() != before) {
            starts.push_back(ms);
        }
    }
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0], 200);
    EXPECT_GE(starts[1] - starts[0], 10000);
    // Ten seconds plus up to three more, and 100 ms because a restart can only be noticed on a
    // step.
    EXPECT_LE(starts[1] - starts[0], 13100);
    EXPECT_EQ(starts[2], 40000);
    EXPECT_FALSE(player->mAmbiencePlayerAttributes.mbActive);
}

TEST_F(AudioPlayersTest, AnAmbienceWithoutAStopMessagePlaysOncePerPlayMessageOutsideItsPause) {
    auto* seed = NewSeed<HybridSeedAmbiencePlayer>("HybridAmbiencePlayer");
    ASSERT_NE(seed, nullptr);
    seed->mPlayMsg = "birds";
    seed->mRetriggerTime = 5;
    // A time of day of 0 is turned into 15 when the player is created, the same value a fresh seed
    // carries.
    seed->mTimeOfDay = 0;
    auto* player = Make<cHybridAmbiencePlayer>(seed);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->mAmbiencePlayerAttributes.mTimeOfDay, 15u);
    Post(gAmbienceMailbox, "birds");
    player->SimUpdate(Ms(1000));
    mSound.emitters[0]->playing = false;
    Post(gAmbienceMailbox, "birds");  // within the pause: ignored
    player->SimUpdate(Ms(2000));
    player->SimUpdate(Ms(9000));  // no restart without a stop message
    EXPECT_EQ(mSound.emitters.size(), 1u);
    Post(gAmbienceMailbox, "birds");
    // 8.1 s after the first start, which is past the 5 s pause even with the three extra seconds
    // that the test above allows. The message dropped at 2000 ms was not kept, or a second sound
    // would have started by 9000 ms.
    player->SimUpdate(Ms(9100));
    EXPECT_EQ(mSound.emitters.size(), 2u);
}

TEST_F(AudioPlayersTest, SplinePlayersPlaceTheirSoundOnTheCurveNearestTheCamera) {
    // A straight curve along x with anchors at 0, 10 and 20, in the level data's byte order.
    std::vector<std::uint8_t> asset(16, 0);
    // Seven points make two cubic segments that share the point at 10. Indices 0, 3 and 6 are the
    // anchors, the others are handles.
    const float xs[] = {0, 3, 7, 10, 13, 17, 20};
    for (const float x : xs) {
        for (const float v : {x, 1.0f, 0.0f, 0.0f}) {
            std::uint32_t word = 0;
            std::memcpy(&word, &v, 4);
            // Writes the highest byte first whatever the host's byte order: 1.0f, 0x3F800000,
            // becomes 3F 80 00 00.
            for (int shift = 24; shift >= 0; shift -= 8) {
                asset.push_back(static_cast<std::uint8_t>(word >> shift));
            }
        }
    }
    Camera camera;
    ScopedService<iCameraPositionServices> install(&camera);
    camera.position = cVector(12.0f, 5.0f, 0.0f, 1.0f);
    const struct {
        std::uint32_t snap;
        // With the camera at x = 12, snapping picks the anchor at 10, which is 2 away against 8
        // for the one at 20. Without snapping the nearest point of the curve is at 12 itself.
        float x;
    } cases[] = {{1, 10.0f}, {0, 12.0f}};
    for (const auto& c : cases) {
        auto* seed = NewSeed<HybridSeedAmbienceSplinePlayer>("HybridAmbienceSplinePlayer");
        ASSERT_NE(seed, nullptr);
        EXPECT_EQ(seed->mbStreamed, 1u);
        EXPECT_EQ(seed->mRetriggerTime, 30u);
        seed->mPlayMsg = "river";
        seed->mbSnapToControlPoints = c.snap;
        // Seven points of 16 bytes follow the 16 leading bytes, 128 bytes in all; the second
        // member points at the first point, the third at the start of the block.
        seed->mBezier = {7, asset.data() + 16, asset.data(), static_cast<std::uint32_t>(asset.size())};
        auto* player = Make<cHybridAmbienceSplinePlayer>(seed);
        ASSERT_NE(player, nullptr);
        Post(gAmbienceMailbox, "river");
        player->SimUpdate(Ms(100));
        ASSERT_TRUE(player->mAudio.IsPlaying()) << c.snap;
        EXPECT_NEAR(player->mPosition.wa.x, c.x, 1e-3f) << c.snap;
        EXPECT_NEAR(player->mPosition.wa.y, 1.0f, 1e-5f);
        // The control points carry w = 0, so the 1 shows that the player sets w itself and does
        // not copy it from the curve.
        EXPECT_EQ(player->mPosition.wa.w, 1.0f);
        // The sound refers to the player's own position, so moving the player moves the sound
        // without another call.
        EXPECT_EQ(player->mAudio.mpPosition, &player->mPosition.wa);
        gHybridManager.HybridDestroy(player);
    }
}

// The name "door" goes to three mailboxes. The sound effect and music players wait for it in
// theirs; the mixer player waits for "quiet" and must ignore it.
TEST_F(AudioPlayersTest, OneShotPlayersReactToTheirOwnMessagesInOrderAndIgnoreOthers) {
    auto* sfxSeed = NewSeed<HybridSeedSoundFXPlayer>("HybridSoundFXPlayer");
    ASSERT_NE(sfxSeed, nullptr);
    sfxSeed->mPlayMsg = "door";
    sfxSeed->mStopMsg = "shut";
    auto* sfx = Make<cHybridSoundFXPlayer>(sfxSeed);
    auto* musicSeed = NewSeed<HybridSeedMusicPlayer>("HybridMusicPlayer");
    musicSeed->mPlayMsg = "door";
    auto* music = Make<cHybridMusicPlayer>(musicSeed);
    auto* mixerSeed = NewSeed<HybridSeedMixerPlayer>("HybridMixerPlayer");
    mixerSeed->mApplyMsg = "quiet";
    auto* mixer = Make<cHybridMixerPlayer>(mixerSeed);
    ASSERT_NE(sfx, nullptr);
    ASSERT_NE(music, nullptr);
    ASSERT_NE(mixer, nullptr);
    mixer->mMixer.mTypeId = 3;
    Post(gSoundFXMailbox, "door");
    Post(gSoundFXMailbox, "shut");
    Post(gMusicMailbox, "door");
    Post(gMixerMailbox, "door");
    {
        cMailboxHandle writer;  // a message of another class is read and dropped
        writer.Init(&gSoundFXMailbox, false, true);
        auto* other = static_cast<cMailMessage*>(mOffice.AllocateMessageData(12));
        other->muID = 0xFFFF;
        other->muSize = 12;
        writer.SendMail(other);
    }
    // The casts give the list one element type, which a braced list in a range-for needs.
    for (Hybrid* player : {static_cast<Hybrid*>(sfx), static_cast<Hybrid*>(music), static_cast<Hybrid*>(mixer)}) {
        player->SimUpdate(Ms(100));
    }
    // Both messages are handled in one step and in posting order; the other way round the emitter
    // would still be playing.
    EXPECT_EQ(mSound.emitters.size(), 1u);  // played, then stopped
    EXPECT_FALSE(sfx->mAudio.IsPlaying());
    // Sound effects write nothing to the log, so the single entry also proves that the mixer
    // ignored "door".
    EXPECT_EQ(mSound.log, std::vector<std::string>{"music"});
    Post(gMixerMailbox, "quiet");
    mixer->SimUpdate(Ms(200));
    EXPECT_EQ(mSound.log, (std::vector<std::string>{"music", "mixer"}));
}

// Follows the two static requests and g_pCurrentReverb through three players: two with a message
// name, which apply their reverb on their first step, and one without, which waits for a request.
TEST_F(AudioPlayersTest, ReverbPlayersApplyOnTheirFirstStepAndTakeRequestsWhenThereAreSome) {
    cHybridReverbPlayer::smStartReverb = 1;  // set before any player exists: waits
    auto* seed = NewSeed<HybridSeedReverbPlayer>("HybridReverbPlayer");
    ASSERT_NE(seed, nullptr);
    seed->mSetReverbMsg = "hall";
    seed->mLevel = 0.5f;
    auto* first = Make<cHybridReverbPlayer>(seed);
    seed = NewSeed<HybridSeedReverbPlayer>("HybridReverbPlayer");
    seed->mSetReverbMsg = "cave";
    seed->mLevel = 0.25f;
    seed->mType = SMALL;
    auto* second = Make<cHybridReverbPlayer>(seed);
    seed = NewSeed<HybridSeedReverbPlayer>("HybridReverbPlayer");
    seed->mLevel = 0.75f;
    auto* unnamed = Make<cHybridReverbPlayer>(seed);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(cHybridReverbPlayer::smStartReverb, 1u);
    Post(gReverbMailbox, "hall");  // reverb mail is read and dropped each step
    first->SimUpdate(Ms(100));
    second->SimUpdate(Ms(100));
    // Both applied on their first step, so the one stepped last is current.
    EXPECT_EQ(g_pCurrentReverb, second);
    EXPECT_EQ(mSound.log, (std::vector<std::string>{"reverb 0.500000", "3d 5 40", "reverb 0.250000", "3d 5 20"}));
    EXPECT_EQ(cHybridReverbPlayer::smStartReverb, 0u);  // the first player took it
    mSound.log.clear();
    unnamed->SimUpdate(Ms(100));
    // The start request was already used up by the first player, so a player without a message
    // name has nothing to react to.
    EXPECT_TRUE(mSound.log.empty());
    cHybridReverbPlayer::smStartReverb = 1;
    unnamed->SimUpdate(Ms(200));
    EXPECT_EQ(g_pCurrentReverb, unnamed);
    cHybridReverbPlayer::smStopReverb = 1;
    mSound.log.clear();
    KRELL::Framework::gAudioMain = nullptr;  // without audio a stop is consumed and touches nothing
    // The stop is taken by whichever player steps next, here one that is not the current reverb.
    first->SimUpdate(Ms(300));
    EXPECT_EQ(cHybridReverbPlayer::smStopReverb, 0u);
    EXPECT_TRUE(mSound.log.empty());
    KRELL::Framework::gAudioMain = &mSound;
    gHybridManager.HybridDestroy(unnamed);
    // Destroying the current player must clear the global pointer, or the next player's step would
    // meet a dangling one.
    EXPECT_EQ(g_pCurrentReverb, nullptr);
    second->SimUpdate(Ms(400));
    unnamed = nullptr;
}

}  // namespace
