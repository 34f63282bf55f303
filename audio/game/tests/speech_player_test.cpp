// The speech player: fades, the main emitter's retries and give-up, emote emitters, the line image, and
// conversations and dialogue handles as this game has them (none registered).
#include "audio/game/speech_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "audio/game/conversation_interface.h"
#include "audio/game/sound_tables.h"
#include "audio/game/tests/speech_test_support.h"
#include "entities/hybrid_system/hybrid.h"
#include "foundation/hash/fnv.h"
#include "framework/chapters/environment_manager.h"
#include "framework/services/audio_main.h"
#include "framework/services/flow_neighbour_services.h"
#include "input/input_manager.h"
#include "render/framework/camera_man.h"
#include "tools/sound/speech_bank_source.h"
#include "world/camera_system/camera_manager.h"

namespace {

using SpeechTest::Id;
using SpeechTest::SetTimeMs;

// Stands in for the runtime's emitter and logs what it is asked to do. Playing is a plain flag
// with no sound or clock behind it, so a test ends a line by clearing mPlaying itself.
class LineEmitter final : public audio::IEmitter {
public:
    void SetPos(const cVector&) override {}
    // The runtime's emitters take whole percent.
    void SetVolume(float volume) override { mVolumes.push_back(static_cast<int>(volume)); }
    void PlayEvent(std::uint32_t event) override {
        mEvents.push_back(event);
        // With mSounds false the event is still logged but IsPlaying stays false, which is how a
        // start that makes no sound is imitated and its retries counted.
        mPlaying = mSounds;
    }
    void Stop() override {
        mPlaying = false;
        ++mStops;
    }
    bool IsPlaying() const override { return mPlaying; }
    void AttachResource(const audio::ResourceId& r) override { mCategory = r.mCategory; }

    bool mSounds = true;
    bool mPlaying = false;
    int mStops = 0;
    std::uint32_t mCategory = 0;
    std::vector<std::uint32_t> mEvents;
    std::vector<int> mVolumes;
};

// Stands in for the audio side under the player. It owns the emitters it creates and keeps them
// after RemoveEmitter, so a pointer handed out stays valid until the host itself goes, and logs
// can still be read after a stop.
class LineHost final : public iSpeechAudioHost {
public:
    audio::IEmitter* CreateEmitter(std::uint32_t category) override {
        // Without audio there is no emitter at all, and RegisterImage reports failure as well, so
        // one flag covers both ways the player learns of it.
        if (!mHasAudio) {
            return nullptr;
        }
        mEmitters.push_back(std::make_unique<LineEmitter>());
        mEmitters.back()->mCategory = category;
        return mEmitters.back().get();
    }
    void RemoveEmitter(audio::IEmitter*) override {}
    bool RegisterImage(std::uint32_t hash, void* image, std::uint32_t size) override {
        mRegistered = hash;
        mImageSize = size;
        (void)image;
        return mHasAudio;
    }
    void RemoveResource(std::uint32_t) override { mRegistered = 0; }
    // One position serves all emitters. Minus one means that no stream position is known, while
    // zero is a real position.
    std::int32_t StreamCurrentTime(audio::IEmitter&) override { return mTime; }
    std::int32_t BankExists(const char*) override { return 1; }

    bool mHasAudio = true;
    std::int32_t mTime = -1;
    std::uint32_t mRegistered = 0;
    std::uint32_t mImageSize = 0;
    std::vector<std::unique_ptr<LineEmitter>> mEmitters;
};

// A cTime counts three units to the millisecond, so 1050 ms becomes 3150 units.
cTime AtMs(std::int32_t ms) {
    return cTime(ms * 3);
}

// Runs a real SpeechPlayer over the fake host. The player keeps a reference to the host, so mHost
// is declared first: it is built before the player and destroyed after it.
class SpeechPlayerTest : public SpeechTest::SpeechFixture {
protected:
    void SetUp() override {
        SpeechFixture::SetUp();
        mPlayer.Init();
    }
    void TearDown() override {
        // The player is shut down while the base fixture's services are still up, the reverse of
        // SetUp.
        mPlayer.Deinit();
        SpeechFixture::TearDown();
    }
    // The cast holds because LineHost creates nothing but LineEmitter. It needs a player that was
    // initialised with audio, since otherwise there is no emitter to dereference.
    LineEmitter& Main() { return *static_cast<LineEmitter*>(mPlayer.MainEmitter().GetEmitter()); }

    LineHost mHost;
    SpeechPlayer mPlayer{mHost};
};

TEST_F(SpeechPlayerTest, TheLineImageIsRegisteredOnceUnderItsName) {
    EXPECT_EQ(mHost.mRegistered, Id("##DummyBRISELMap"));
    EXPECT_EQ(mHost.mImageSize, 112u);
    ASSERT_EQ(mHost.mEmitters.size(), 1u);  // the emote emitters make theirs when first used
    const DummyBRISELData& image = *mPlayer.MainEmitter().GetImage();
    EXPECT_STREQ(image.m_BankName.data(), "##BankNotLoaded##");
    EXPECT_EQ(image.m_CategoryData.mClass.Get(), 0xFD0C8FF3u);
    EXPECT_NE(image.m_CategoryData.mpEvents.Address(), 0u);  // in console memory, pointing into itself
    // Only the distance between the two pointers is compared, because the image's address can
    // differ from run to run: the samples lie at offset 96 and the events at 20, so 76 bytes
    // apart.
    EXPECT_EQ(image.m_SoundData.mpSamples.Address() - image.m_CategoryData.mpEvents.Address(), 96u - 20u);
}

// A fade of 100 ms is followed across its edges. The volume is what remains of the time: 50 ms in,
// half is left and the volume is 50; at 100 ms it is 0 but the emitter still runs; one millisecond
// later it is stopped.
TEST_F(SpeechPlayerTest, AFadeOutFallsByTheClockAndStopsPastItsEnd) {
    SNDSpeechEmitter& emitter = mPlayer.MainEmitter();
    ASSERT_TRUE(emitter.Play(Id("line"), 1, 0));
    // This asks for the fade without stopping anything yet. The fade's clock is taken from the
    // next update, so the time between this call and that update costs no volume.
    emitter.Stop(100);
    mPlayer.Update(AtMs(1000));  // the fade starts here
    EXPECT_TRUE(Main().mPlaying);
    mPlayer.Update(AtMs(1050));
    EXPECT_EQ(emitter.GetCurrentVolume(), 50);
    mPlayer.Update(AtMs(1100));
    EXPECT_TRUE(Main().mPlaying);
    EXPECT_EQ(emitter.GetCurrentVolume(), 0);
    // The emitter has received three volumes since it was created, one for each update so far, and
    // each as a whole percent.
    EXPECT_EQ(Main().mVolumes, (std::vector<int>{100, 50, 0}));
    // The elapsed time has to exceed the fade's length. At 1100 ms it equals it, so the step with
    // volume 0 is still heard by the emitter before the stop.
    mPlayer.Update(AtMs(1101));
    EXPECT_FALSE(Main().mPlaying);
    EXPECT_EQ(emitter.GetStartState(), SNDSpeechEmitter::NONE);
}

TEST_F(SpeechPlayerTest, ALineThatDoesNotSoundIsRetriedFiveTimesThenGivenUp) {
    // Set before Play, so that the very first start is silent too and counts as the first of the
    // six events.
    Main().mSounds = false;
    ASSERT_TRUE(mPlayer.MainEmitter().Play(Id("line"), 1, 0));
    // Seven updates, 20 ms apart from 1000 to 1120 ms, are more than five retries need. A count of
    // six events therefore shows that the emitter gave up and did not merely run out of updates.
    for (int step = 0; step < 7; ++step) {
        mPlayer.Update(AtMs(1000 + step * 20));
    }
    EXPECT_EQ(Main().mEvents.size(), 6u);  // the start and five retries
    EXPECT_EQ(mPlayer.MainEmitter().GetStartState(), SNDSpeechEmitter::NONE);
}

// Being told to play is not enough for STARTED, since the fake reports IsPlaying from the first
// call on. The emitter stays in STARTING until the host gives a stream position, and the wait is
// measured from the Play at 1000 ms.
TEST_F(SpeechPlayerTest, AStartIsConfirmedByAStreamPositionOrAbandonedAfterFiveSeconds) {
    SNDSpeechEmitter& emitter = mPlayer.MainEmitter();
    ASSERT_TRUE(emitter.Play(Id("line"), 1, 0));
    // The fixture's clock and the time passed to Update are moved together here, so both agree on
    // how long the start has waited.
    SetTimeMs(6000);
    mPlayer.Update(AtMs(6000));
    EXPECT_EQ(emitter.GetStartState(), SNDSpeechEmitter::STARTING);  // exactly 5000 ms
    // The limit must be passed, not just reached: 6001 less 1000 is 5001 ms, which abandons the
    // start and stops the emitter.
    SetTimeMs(6001);
    mPlayer.Update(AtMs(6001));
    EXPECT_EQ(emitter.GetStartState(), SNDSpeechEmitter::NONE);
    EXPECT_FALSE(Main().mPlaying);

    ASSERT_TRUE(emitter.Play(Id("line"), 1, 0));
    // Zero is the smallest position a stream can report, and it already confirms the start. A test
    // for a position greater than zero would miss it.
    mHost.mTime = 0;
    mPlayer.Update(AtMs(6020));
    EXPECT_EQ(emitter.GetStartState(), SNDSpeechEmitter::STARTED);
    EXPECT_EQ(emitter.GetLastPlayedHash(), Id("line"));
}

// The subtitles follow the line's time: unknown until the stream reports, then its position, and the last one
// it gave once the stream has run out while the emitter is still ending.
TEST_F(SpeechPlayerTest, ALinesTimeHoldsItsLastPositionWhenItsStreamRunsOutBeforeTheEmitterEnds) {
    SNDSpeechEmitter& emitter = mPlayer.MainEmitter();
    ASSERT_TRUE(emitter.Play(Id("line"), 1, 0));
    mPlayer.Update(AtMs(1000));
    EXPECT_EQ(emitter.GetLineTime(), -1);
    mHost.mTime = 1200;
    mPlayer.Update(AtMs(2200));
    EXPECT_EQ(emitter.GetLineTime(), 1200);
    // The stream has no position any more, yet mPlaying is left true. In this gap the raw stream
    // time and the line's time differ: the first drops to -1, the second keeps 1200.
    mHost.mTime = -1;
    mPlayer.Update(AtMs(2300));
    EXPECT_EQ(emitter.GetStreamCurrentTime(), -1);
    EXPECT_EQ(emitter.GetLineTime(), 1200);
    // Once the emitter itself has ended the held position is dropped, so a finished line does not
    // go on showing its last subtitle time.
    Main().mPlaying = false;
    mPlayer.Update(AtMs(2400));
    EXPECT_EQ(emitter.GetLineTime(), -1);
    ASSERT_TRUE(emitter.Play(Id("line"), 1, 0));  // a new line starts unknown
    EXPECT_EQ(emitter.GetLineTime(), -1);
}

TEST_F(SpeechPlayerTest, WithoutAudioOrWhileDisabledNothingPlays) {
    // A second player on the same host, because the fixture's player already got its emitter in
    // SetUp. Audio has to be switched off before Init for this one to come up without an emitter.
    SpeechPlayer silent(mHost);
    mHost.mHasAudio = false;
    silent.Init();
    EXPECT_FALSE(silent.MainEmitter().Play(Id("line"), 1, 0));
    // A refused line leaves no trace as the last one played; the hash is still zero.
    EXPECT_EQ(silent.MainEmitter().GetLastPlayedHash(), 0u);
    EXPECT_FALSE(silent.MainEmitter().IsPlaying());
    EXPECT_EQ(silent.MainEmitter().GetStreamCurrentTime(), -1);
    silent.Deinit();

    mPlayer.Disable();
    EXPECT_FALSE(mPlayer.MainEmitter().Play(Id("line"), 1, 0));
    mPlayer.Enable();
    // The host's audio flag is still false here. The line plays all the same because this player's
    // emitter was created while the flag was true, so what is tested is the Disable and Enable
    // pair alone.
    EXPECT_TRUE(mPlayer.MainEmitter().Play(Id("line"), 1, 0));
}

TEST_F(SpeechPlayerTest, EmotesTakeTheEmitterThatStartedLongestAgoAndEmergencyStopSilencesAllFive) {
    const std::uint32_t category = Id("emotes");
    for (std::uint32_t i = 0; i < 4; ++i) {
        // Start times run backwards: emitters 0 to 3 start at 2000, 1900, 1800 and 1700 ms. The
        // oldest is thus the last by index, and a choice that simply took the first emitter would
        // fail.
        SetTimeMs(2000 - i * 100);  // the last emitter started first
        mPlayer.EmoteEmitter(i).Play(category, Id("hum"), 2, 0);
    }
    SetTimeMs(3000);
    // All four are busy, so asking for an emitter has a side effect: the one chosen is stopped
    // before it is returned, and the others go on.
    BRISELSpeechEmitter* next = mPlayer.GetEmoteEmitter();
    EXPECT_EQ(next, &mPlayer.EmoteEmitter(3));
    EXPECT_FALSE(next->IsPlaying());  // stopped for its new emote
    EXPECT_TRUE(mPlayer.EmoteEmitter(0).IsPlaying());

    ASSERT_TRUE(mPlayer.MainEmitter().Play(Id("line"), 1, 0));
    // Reaches the main emitter and the four emote emitters, including number 3, which was already
    // silent.
    mPlayer.EmergencyStop();
    EXPECT_FALSE(mPlayer.MainEmitter().IsPlaying());
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(mPlayer.EmoteEmitter(i).IsPlaying()) << i;
    }
}

// Fills one image three times in a row without a new Init, so it shows both what each call writes
// and what it leaves from the call before.
TEST(DummyBRISELDataTest, ALineTakesItsPatchBankAndPlacement) {
    Vorble2Element element;
    element.m_BriselPatchIndex = 1;
    Vorble2Format::BriselPatch patches[2] = {};
    // Only patch 1 has values, and the element names patch 1. Had patch 0 been read, the
    // distances, volume and pitch below would all be zero.
    patches[1] = {3, 30, 10, 90, 40, -2, 4, 0, 0, {}};
    DummyBRISELData image{};
    image.Init(DummyBRISELData::kBankNotLoaded, false);

    image.PrepareForPlaying(Id("line"), &element, patches, "Speech/en_S.sdt", 2, false);
    // The line's hash is written in two places, as the event's ID and as the sample's name, and
    // the two have to agree.
    EXPECT_EQ(image.m_EventData.mEventID.Get(), Id("line"));
    EXPECT_EQ(image.m_SampleData.mNameHash.Get(), Id("line"));
    EXPECT_STREQ(image.m_BankName.data(), "Speech/en_S.sdt");
    EXPECT_EQ(image.m_SampleData.mBankIndex.Get(), 2);
    EXPECT_EQ(image.m_EventData.mMinDistance, 3);
    EXPECT_EQ(image.m_EventData.mMaxDistance, 30);
    EXPECT_EQ(image.m_SoundDataData.mMaxVolume, 90);
    EXPECT_EQ(image.m_SoundDataData.mMinPitch, -2);
    // Without the keep-duck flag the off-screen volume is the patch's full volume, 90, and not its
    // duck value, 40, so going off screen changes nothing.
    EXPECT_EQ(image.m_EventData.mOffScreenDuckingVol, 90);  // no off-screen duck
    EXPECT_EQ(image.m_EventData.mFlags.Get(), 0x0824);

    // With the flag set the patch's own duck value, 40, is used in place of 90.
    element.SetFlag(Vorble2Format::kKeepDuckVolume, true);
    image.PrepareForPlaying(Id("line"), &element, patches, nullptr, -1, true);
    EXPECT_EQ(image.m_EventData.mOffScreenDuckingVol, 40);
    EXPECT_EQ(image.m_SampleData.mBankIndex.Get(), 2);  // -1 keeps the slot
    EXPECT_EQ(image.m_EventData.mMinReverb, 40);        // a small room

    // The element still names patch 1, but with no table there is nothing to look up, and the call
    // has to manage without reading one.
    image.PrepareForPlaying(Id("line"), &element, nullptr, nullptr, -1, false);  // no table: 2-D
    // Compared with 0x0824 for the line that had a patch, the one bit added is 0x0200.
    EXPECT_EQ(image.m_EventData.mFlags.Get(), 0x0A24);
    EXPECT_EQ(image.m_EventData.mMaxReverb, image.m_EventData.mMinReverb);
}

// Writes each fade request down as direction/seconds/colour and drops the bool argument. Seconds
// go through std::to_string and so have six decimals: half a second reads 0.500000. Direction 1
// goes out to black and 0 comes back in.
class ConversationFadeRecorder final : public iFlowRenderServices {
public:
    void FadeRequest(std::int32_t direction, float seconds, bool, std::uint32_t colour) override {
        mFades.push_back(std::to_string(direction) + "/" + std::to_string(seconds) + "/" + std::to_string(colour));
    }
    bool IsFadeActive() const override { return false; }
    bool IsFadeTransitioning() const override { return false; }
    bool HasVisibilityLevel() const override { return false; }
    std::int32_t VisibilityZoneCount() const override { return 0; }
    void DefragFirstHeap() override {}
    std::vector<std::string> mFades;
};

// A shot with a fixed view. Constructing it makes it known under its name to the current camera
// manager, so one has to exist first, and its update returns m_State as it stands, so the values a
// test writes are the ones other shots copy.
class OtherShot final : public CameraShotBase {
public:
    explicit OtherShot(const char* name) { Init(name, true); }
    CameraShotState& UpdateShotState() override { return m_State; }
};

// A camera manager, the screen fades recorded and player 0 on controller 0.
class ConversationTest : public SpeechTest::SpeechFixture {
protected:
    void SetUp() override {
        SpeechFixture::SetUp();
        // The service found here is kept and put back in TearDown. Otherwise the service slot
        // would point at mFades after this fixture is gone.
        mPreviousRender = Service<iFlowRenderServices>::Install(&mFades);
        mCameras = std::make_unique<CameraManager>();
        mCameras->Initialise();
        InputManager::SetActiveControllerIndex(0);
        InputManager::GetControllerGameInput(0) = sLocalGameInput{};
        (void)mConversations.Init();
    }
    void TearDown() override {
        InputManager::GetControllerGameInput(0) = sLocalGameInput{};
        // Both shots live inside mConversations but are known to the camera manager, so they are
        // taken down while the manager still exists, and the manager is destroyed afterwards.
        mConversations.ConversationCamera().DeInit();
        mConversations.InterimCamera().DeInit();
        mCameras.reset();
        CameraMan::Reset();
        Service<iFlowRenderServices>::Install(mPreviousRender);
        SpeechFixture::TearDown();
    }
    // Puts a conversation straight into the first slot as playing and makes it the current one,
    // without starting any dialogue. The handle can be a bare number such as 0x100, or a real one
    // from the mapper when the test needs a line to skip.
    GameVorbleConversation& Playing(std::uintptr_t handle, GameVorbleConversation::EConversationType type) {
        GameVorbleConversation& conversation = mConversations.Conversations()[0];
        conversation.m_DialogueHandle = handle;
        conversation.m_State = GameVorbleConversation::eCS_PLAYING;
        conversation.m_Type = type;
        mConversations.SetCurrentConversation(handle);
        return conversation;
    }
    // Each step passes the same time, 100 ms, so the changes these tests see come from the state
    // they set and not from time passing.
    void Step() { (void)mConversations.SimUpdate(AtMs(100)); }

    ConversationFadeRecorder mFades;
    iFlowRenderServices* mPreviousRender = nullptr;
    EnvironmentManager mEnvironment;
    std::unique_ptr<CameraManager> mCameras;
    // The mapper refers to the base fixture's manager and the interface refers to the mapper, so
    // these two have to stay declared in this order.
    SpeechMapper mMapper{mManager};
    GameVorbleInterface mConversations{mMapper};
};

TEST_F(ConversationTest, WithNoConversationNobodySpeaksAndTheCameraIsFree) {
    // Covers each value a participant id can have. The counter is an int because an 8-bit one
    // would wrap from 255 to 0 and the loop would not end.
    for (int id = 0; id < 256; ++id) {
        EXPECT_EQ(mConversations.GetParticipant(static_cast<std::uint8_t>(id)), nullptr);
    }
    EXPECT_FALSE(mConversations.IsUsingConversationCamera());
    EXPECT_EQ(mConversations.GetConversation(0), nullptr);
    EXPECT_EQ(mConversations.GetpModuleName(), std::string("GameVorbleInterface"));
    Step();
    EXPECT_EQ(mConversations.GetLastSpeaker(), nullptr);
    EXPECT_TRUE(mFades.mFades.empty());
}

TEST_F(ConversationTest, BothShotsAreRegisteredOnceByNameAndAgainAfterTheManagerIsCleaned) {
    Step();
    ASSERT_EQ(mCameras->GetNumActiveShots(), 2);
    EXPECT_EQ(mCameras->GetShotByName("cam_game_vorble"), &mConversations.ConversationCamera());
    EXPECT_EQ(mCameras->GetShotByName("cam_game_vorble_interim"), &mConversations.InterimCamera());
    // The interim shot gets ID 1 because it is registered second, after the conversation's own
    // shot.
    EXPECT_EQ(mConversations.InterimCamera().m_ID, 1);
    Step();
    EXPECT_EQ(mCameras->GetNumActiveShots(), 2);

    // Cleaning the manager empties its list, so the next step has to find by name that its shots
    // are gone and register them again.
    mCameras->Clean();
    OtherShot taken("cam_game_vorble");  // a shot of that name is already there: it is left alone
    Step();
    // The two shots are now the foreign one and the interim one. The conversation's shot is not
    // added beside a shot that already holds its name.
    EXPECT_EQ(mCameras->GetNumActiveShots(), 2);
    EXPECT_EQ(mCameras->GetShotByName("cam_game_vorble"), &taken);
    EXPECT_EQ(mCameras->GetShotByName("cam_game_vorble_interim"), &mConversations.InterimCamera());
}

// A skip needs three things at once: the button down, changed in this very step, and a
// conversation that is not incidental. Each case that must not skip breaks one of them.
TEST_F(ConversationTest, TheCombatButtonJustPressedSkipsTheLineOfASkippableConversation) {
    struct Case {
        const char* what;
        GameVorbleConversation::EConversationType type;
        bool state, changed;
        bool skipped;
    };
    const Case cases[] = {
        {"a normal conversation", GameVorbleConversation::NORMAL, true, true, true},
        {"an important one, skipping always allowed", GameVorbleConversation::IMPORTANT, true, true, true},
        {"talking to someone", GameVorbleConversation::TALK_TO, true, true, true},
        {"incidental chatter", GameVorbleConversation::INCIDENTAL, true, true, false},
        {"the button held, not just pressed", GameVorbleConversation::NORMAL, true, false, false},
        {"the button just released", GameVorbleConversation::NORMAL, false, true, false},
    };
    for (const Case& c : cases) {
        // Each case speaks a fresh line, because the one before it has been cancelled and its
        // manager cleared.
        Register("bank speech/d\nvorble\nbrisel 0 0 0 0 0 0 0 0 0\ngroup Root play=none\n  line Hello speaker=1\n");
        const std::uintptr_t handle = mMapper.RequestDialogue("Hello", nullptr, nullptr);
        ASSERT_TRUE(mMapper.StartDialogue(handle)) << c.what;
        // The line has to be really playing before the step, otherwise a false answer below could
        // mean that it had not started rather than that it was skipped.
        mManager.Process();
        Playing(handle, c.type);
        sLocalGameInput& input = InputManager::GetControllerGameInput(0);
        input.CombatState = c.state;
        input.CombatChanged = c.changed;
        Step();
        EXPECT_EQ(mMapper.IsCurrentlyPlaying(handle), !c.skipped) << c.what;
        // The dialogue is cancelled before Clear, while its sequence is still there. The slot and
        // the current conversation are then set back to 0 so that the next case does not meet a
        // handle from this one.
        mMapper.CancelDialogue(handle, true);
        mManager.Clear();
        mConversations.Conversations()[0].m_DialogueHandle = 0;
        mConversations.SetCurrentConversation(0);
    }
}

TEST_F(ConversationTest, AHeldConversationWithoutItsCameraIsBlackUntilTheCameraIsValid) {
    GameVorbleConversation& held = Playing(0x100, GameVorbleConversation::NORMAL);
    held.m_State = GameVorbleConversation::eCS_HOLDING_CAMERA;
    // Names the conversation for which the screen is held black. It is needed besides the holding
    // state, and has to match the handle in the slot.
    mConversations.SetHoldingFadeHandle(0x100);
    Step();
    // The request for black is repeated on each step while the hold lasts, which is why it appears
    // twice in the record.
    Step();
    EXPECT_TRUE(mConversations.IsBlackedOut());
    held.m_CameraValid = true;
    Step();
    EXPECT_FALSE(mConversations.IsBlackedOut());
    Step();  // nothing held, nothing to undo
    // Out to black at once, then in from black over half a second.
    EXPECT_EQ(mFades.mFades, (std::vector<std::string>{"1/0.000000/0", "1/0.000000/0", "0/0.500000/0"}));

    // A fade held for a conversation that is not framed by a camera is let go at once.
    mFades.mFades.clear();
    held.m_Type = GameVorbleConversation::TALK_TO;
    held.m_CameraValid = false;
    // Letting go of the first fade also ended the hold, so it has to be set again for the second
    // half.
    mConversations.SetHoldingFadeHandle(0x100);
    Step();
    EXPECT_FALSE(mConversations.IsBlackedOut());
    EXPECT_EQ(mFades.mFades, (std::vector<std::string>{"0/0.500000/0"}));
}

// Follows the whole overlap: the earlier shot is remembered, the interim shot takes over with its
// view, and the view goes back once the conversation's camera is valid.
TEST_F(ConversationTest, TheInterimShotCoversTheOverlapAndTheEarlierShotIsRememberedThenLetGo) {
    Step();  // the shots registered
    OtherShot board("board");
    board.m_State.m_Position = cVector(1.0f, 2.0f, 3.0f, 1.0f);
    board.m_State.m_Fov = 40.0f;
    CameraDirector& director = *mCameras->GetDirector();
    // The director finds the shot by name, so the shot has to exist before this call.
    director.ActivateShot("board", 0.0f, 0, 0);
    GameVorbleConversation& talk = Playing(0x200, GameVorbleConversation::NORMAL);
    talk.mDisableRadius = 5.0f;
    Step();
    EXPECT_EQ(mConversations.GetLastActiveCamera(), &board);

    // The overlap is set by hand, with the shot whose view is to be held. The next step then
    // carries out the change to the interim shot.
    mConversations.SetCameraOverlap(GameVorbleInterface::eCOS_IN_CONVERSATION, &board);
    Step();
    EXPECT_EQ(mConversations.GetCameraOverlapState(), GameVorbleInterface::eCOS_INTERIM_CAMERA);
    EXPECT_EQ(director.GetCurrentShot(), &mConversations.InterimCamera());
    // The interim shot takes over the position and field of view of the shot it replaces, so the
    // picture does not jump when it becomes current.
    EXPECT_EQ(mConversations.InterimCamera().m_State.m_Position.y, 2.0f);
    EXPECT_EQ(mConversations.InterimCamera().m_State.m_Fov, 40.0f);
    Step();  // still no valid conversation camera
    EXPECT_EQ(mConversations.GetCameraOverlapState(), GameVorbleInterface::eCOS_INTERIM_CAMERA);
    talk.m_CameraValid = true;
    Step();
    EXPECT_EQ(mConversations.GetCameraOverlapState(), GameVorbleInterface::eCOS_INACTIVE);
    // The board is current again because the interim shot has given way and this test activates no
    // other shot.
    EXPECT_EQ(director.GetCurrentShot(), &board);

    // The conversation over: the record of the earlier shot goes and the generic characters come back.
    talk.m_State = GameVorbleConversation::eCS_EMPTY;
    Step();
    EXPECT_EQ(mConversations.GetLastActiveCamera(), nullptr);
    // The radius of 5 set above goes back to 0 when the conversation is over, so it does not keep
    // characters away afterwards.
    EXPECT_EQ(talk.mDisableRadius, 0.0f);
}

// First shows that handle 0 is refused by each call without harm, then follows one real handle
// from its request to its fade and compares the mapper's answers with the sequence's status at
// each stage.
TEST_F(ConversationTest, DialogueHandlesFollowTheirSequence) {
    Register("bank speech/d\nvorble\nbrisel 0 0 0 0 0 0 0 0 0\ngroup Root play=none\n  line Hello speaker=1\n");
    SpeechMapper mapper(mManager);
    EXPECT_EQ(mapper.RequestDialogue(static_cast<const char*>(nullptr), nullptr, nullptr), 0u);
    EXPECT_FALSE(mapper.StartDialogue(0));
    EXPECT_FALSE(mapper.CancelDialogue(0, true));
    EXPECT_FALSE(mapper.SkipDialogueLine(0));
    EXPECT_TRUE(mapper.IsEmpty(0));
    EXPECT_EQ(mapper.GetParticipants(0, nullptr, 0), -1);
    // An unknown name gives the same zero handle as a null one, and neither leaves anything in the
    // queue.
    EXPECT_EQ(mapper.RequestDialogue("Unknown", nullptr, nullptr), 0u);
    EXPECT_FALSE(mManager.AnyQueued());

    const std::uintptr_t handle = mapper.RequestDialogue("Hello", nullptr, nullptr);
    ASSERT_NE(handle, 0u);
    // A handle is the address of its sequence, which lets the test read the status directly beside
    // what the mapper says.
    const auto& sequence = *reinterpret_cast<IVorble2Sequence*>(handle);
    const auto expect = [&](IVorble2Sequence::Status status, bool queued, bool playing) {
        EXPECT_EQ(sequence.GetStatus(), status);
        EXPECT_EQ(mapper.IsCurrentlyPlayingOrQueued(handle), queued) << status;
        EXPECT_EQ(mapper.IsCurrentlyPlaying(handle), playing) << status;
    };
    expect(IVorble2Sequence::PREPARED, false, false);  // requested, not started
    EXPECT_FALSE(mapper.IsEmpty(handle));
    std::uint8_t ids[4] = {};
    EXPECT_EQ(mapper.GetParticipants(handle, ids, 4), 1);
    EXPECT_TRUE(mapper.StartDialogue(handle));
    expect(IVorble2Sequence::UNPLAYED, true, false);
    mManager.Process();
    expect(IVorble2Sequence::PLAYING, true, true);
    // Cancelling only marks the sequence. Until the next Process it counts as neither queued nor
    // playing, and once the fade has begun it counts as both again, because the line can still be
    // heard.
    EXPECT_TRUE(mapper.CancelDialogue(handle, true));
    expect(IVorble2Sequence::ABORTING, false, false);
    mManager.Process();
    expect(IVorble2Sequence::WAITINGFORABORT, true, true);  // fading out
}

// Records 1 to 5 belong to owner, other, owner, owner, other. Filling each gap from the end, 5
// replaces 1, then 2 stays, then 4 replaces 3 and, being the owner's too, goes as well, which
// leaves 5 and 2. A record moved into a gap therefore has to be checked itself.
TEST(ScriptCallbackTest, RemovingAScriptsCallbacksMovesTheOthersToTheFront) {
    Hybrid owner;
    Hybrid other;
    // Scripts are told apart by this hash, and a vacated record reads as 0, so both owners need a
    // hash that is not zero.
    owner.mEntityNameHash = Id("owner");
    other.mEntityNameHash = Id("other");
    Hybrid* const scripts[] = {&owner, &other, &owner, &owner, &other};
    for (std::uint32_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(GameVorbleInterface::AddScriptCallback(scripts[i], i + 1, nullptr));
    }
    GameVorbleInterface::RemoveAllScriptCallbacks(&owner);
    ASSERT_EQ(GameVorbleInterface::GetUsedCallbacks(), 2);
    EXPECT_EQ(GameVorbleInterface::GetCallback(0).m_HashedName, 5u);  // the last moved into the first place
    EXPECT_EQ(GameVorbleInterface::GetCallback(1).m_HashedName, 2u);
    EXPECT_EQ(GameVorbleInterface::GetCallback(0).m_Script.GetNameHash(), Id("other"));
    EXPECT_EQ(GameVorbleInterface::GetCallback(2).m_Script.GetNameHash(), 0u);  // vacated records released
    // The callback list is static and outlives the test, so it is emptied here for whatever runs
    // next.
    GameVorbleInterface::RemoveAllScriptCallbacks(&other);
    EXPECT_EQ(GameVorbleInterface::GetUsedCallbacks(), 0);
}

class DiscSpeechTest : public SpeechTest::SpeechFixture {};

// Builds the data set from the disc's own source and looks up each line in the game's table by
// hash. The type is checked too, since a group or an emote could be found under the same name.
TEST_F(DiscSpeechTest, TheDiscsDataSetHoldsEveryLineTheGameAsksFor) {
    std::ifstream in(VANTOR_DEMO_DIR_PATH "/sounds/speech_vantor.txt");
    ASSERT_TRUE(in) << "no speech source on the disc";
    std::stringstream text;
    text << in.rdbuf();
    const Vorble2DataSet* set = Register(text.str(), "Game\\Speech\\speech_vantor.vrl");
    ASSERT_NE(set->GetRootElement(), nullptr);
    for (const Sounds::Line* line : Sounds::kAllSpeechLines) {
        const Vorble2Element* element = set->GetIndex().Find(line->mHash);
        ASSERT_NE(element, nullptr) << line->mName;
        EXPECT_EQ(element->GetElementType(), Vorble2Format::kLine) << line->mName;
    }
}

TEST_F(DiscSpeechTest, EveryLineTheGameAsksForIsSpokenInEachLanguageOfTheDisc) {
    std::ifstream in(VANTOR_DEMO_DIR_PATH "/sounds/speech_lines.txt");
    ASSERT_TRUE(in) << "no spoken text on the disc";
    std::stringstream text;
    text << in.rdbuf();
    // Each column holds one language's text. The lines are parsed anew for each, so a line present
    // in one language cannot hide that it is absent in the other.
    for (const int column : {1, 2}) {
        std::vector<Tools::SpokenLine> lines;
        std::string error;
        ASSERT_TRUE(Tools::ParseSpokenLines(text.str(), "speech_lines.txt", column, lines, error)) << error;
        for (const Sounds::Line* line : Sounds::kAllSpeechLines) {
            const auto spoken = std::find_if(lines.begin(), lines.end(), [line](const Tools::SpokenLine& l) {
                // The game's table is matched by hash, so the id from the text file is hashed in
                // the same folded way before the two are compared.
                return Hash::Fnv1Folded(l.id.c_str()) == line->mHash;
            });
            EXPECT_NE(spoken, lines.end()) << line->mName << " in column " << column;
        }
    }
}

}  // namespace
