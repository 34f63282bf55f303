// The cut-scene manager over the sequence runtime: binaries from the asset handler, requests by
// hash with the cut-scene sound, the queue and its zones, stopping and chaining, camera callbacks, hybrids
// turned off, and the pooled actors, cameras and effects.
#include "world/corvel_igc/corvel_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "entities/hybrid_system/hybrid.h"
#include "entities/plugins/tests/plugin_fixture.h"
#include "framework/clocks/dispatcher.h"
#include "framework/movie/movie_player_controller.h"
#include "framework/services/audio_main.h"
#include "framework/services/game_audio_services.h"
#include "frontend/engine/cli/cli_menu_screen.h"
#include "physics/dynamics/physics_helper.h"
#include "render/framework/camera_man.h"
#include "render/framework/models/model_render.h"
#include "render/framework/scubi/scubi.h"
#include "render/framework/tests/scubi_fixture.h"
#include "tools/formats/sequence_writer.h"
#include "world/camera_system/camera_manager.h"
#include "world/camera_system/corvel_game_camera.h"

namespace {

// The cut-scene player as the manager sees it: whether a sound is found, and when it streams.
class CutsceneSound final : public iGameAudioServices {
public:
    void HoldSnapshot(std::uint32_t, float) override {}
    void ReleaseSnapshot(std::uint32_t, float) override {}
    // Every request is recorded, found or not. The manager passes the same hash as category and
    // event.
    bool CutscenePlay(std::uint32_t category, std::uint32_t event) override {
        mPlayed.push_back(category);
        EXPECT_EQ(category, event);
        return mFound;
    }
    bool CutsceneStreamTime(std::int32_t& time) override {
        time = mStreamTime;
        return true;
    }
    // False by default, so sequences start straight away in tests that do not deal with sound.
    bool mFound = false;
    // A negative time means that the sound is not streaming yet; 0 already counts as started.
    std::int32_t mStreamTime = -1;
    std::vector<std::uint32_t> mPlayed;
};

// A camera at (100, 200, 300) for the whole length, then the end.
std::vector<std::uint8_t> CorvelFixtureSequence(const std::string& name, float length = 1.0f) {
    const std::string l = std::to_string(length);
    std::string error;
    // Each position sample is a time followed by x, y and z, and each rotation sample a time
    // followed by a quaternion. Both samples carry the same values, so the camera holds still
    // while the final wait gives the sequence its length.
    std::vector<std::uint8_t> bin =
        Tools::WriteSequenceBin("name " + name +
                                    "\nCameraCreate 3 Shot 0\n"
                                    "CameraTransformSampled 3 [0 100 200 300 " +
                                    l + " 100 200 300] [0 0 0 0 1 " + l + " 0 0 0 1]\nSequenceWait " + l + "\n",
                                error);
    EXPECT_EQ(error, "");
    return bin;
}

// Builds the camera manager, the cut-scene camera and the cut-scene manager in that order, as the
// camera registers with the first and the sequences drive the camera. The mock sound service is a
// member, so it is in place before any of them is made.
class CorvelManagerTest : public PluginFixture {
protected:
    void SetUp() override {
        PluginFixture::SetUp();
        // Static, because the page allocator is handed over by pointer and must outlive a single
        // test's fixture.
        static CountingAllocator pages;
        PyraSmallAlloc::SetPageAllocator(&pages);
        gScubiModule.PreInit(&mScubiHeap);
        mCameras = std::make_unique<CameraManager>();
        mCameras->Initialise();
        mGameCamera = std::make_unique<CorvelGameCamera>();
        mManager = std::make_unique<NQCorvelManager>();
        // This id is static, and a value left by an earlier test could hide the first cut of the
        // next one.
        NQCorvelCamera::m_CurrentCameraId = -1;
    }
    void TearDown() override {
        mManager.reset();
        mGameCamera.reset();
        mCameras.reset();
        CameraMan::Reset();
        gScubiModule.PostDeInit();
        // The allocator's pointer leads to mScubiHeap, a member that dies with this fixture, so it
        // is cleared once the module has shut down.
        SCUBI::mpAllocator = nullptr;
        // The callback table is static and outlives the manager. Entries are taken off the end
        // while their hybrids still exist, before the base teardown; the loop ends only because
        // each call lowers the count.
        while (NQCorvelManager::ms_UsedCallbacks > 0) {
            auto& last = NQCorvelManager::ms_Callbacks[NQCorvelManager::ms_UsedCallbacks - 1];
            NQCorvelManager::DisableScriptCallback(last.m_Script.GetHybrid(), last.m_Name, nullptr);
        }
        PluginFixture::TearDown();
    }
    // Loads a binary through the asset handler; the test keeps its bytes.
    std::vector<std::uint8_t>& Load(const std::string& name, float length = 1.0f) {
        mBinaries.push_back(std::make_unique<std::vector<std::uint8_t>>(CorvelFixtureSequence(name, length)));
        std::vector<std::uint8_t>& bytes = *mBinaries.back();
        // A true result does not mean that the binary was kept: a refused one returns true as
        // well, as the first test below shows. Only a later request tells the two apart.
        EXPECT_TRUE(mManager->m_ResourceHandler.Init(bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr));
        return bytes;
    }
    void Step(float seconds) {
        // Converts seconds at 3000 ticks each, so 0.1 s is 300 ticks. This moves the clock that
        // the sound wait is measured by; the sequence itself advances by the dispatcher's
        // simulation step.
        SetNow(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME].mTicks +
               static_cast<std::int32_t>(seconds * 3000.0f));
        mManager->Process();
    }

    CountingAllocator mScubiHeap;
    CutsceneSound mSound;
    ScopedService<iGameAudioServices> mSoundService{&mSound};
    std::unique_ptr<CameraManager> mCameras;
    std::unique_ptr<CorvelGameCamera> mGameCamera;
    std::unique_ptr<NQCorvelManager> mManager;
    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> mBinaries;
};

TEST_F(CorvelManagerTest, TheHandlerKeepsTwentyCheckedBinariesAndRequestsFindThemByNameHash) {
    EXPECT_FALSE(mManager->RequestCutsceneByName("Intro", false, false)) << "nothing loaded";
    EXPECT_FALSE(mManager->IsIGCRunning());
    std::vector<std::uint8_t> bad = CorvelFixtureSequence("Bad");
    bad[4] = 9;  // version
    EXPECT_TRUE(mManager->m_ResourceHandler.Init(bad.data(), static_cast<std::uint32_t>(bad.size()), nullptr));
    EXPECT_FALSE(mManager->RequestCutsceneByName("Bad", false, false)) << "a refused binary is not kept";

    // The table holds 20, so Scene0 to Scene19 fill it and Scene20 finds no room. Loading still
    // reports success for it.
    for (int i = 0; i < 21; ++i) {
        Load("Scene" + std::to_string(i));
    }
    EXPECT_FALSE(mManager->RequestCutsceneByName("Scene20", false, false)) << "the 21st is dropped";
    EXPECT_TRUE(mManager->RequestCutsceneByName("SCENE3", false, false)) << "names hash without case";
    EXPECT_TRUE(mManager->IsIGCRunning());
    EXPECT_EQ(mManager->m_CutsceneState, NQCorvelManager::CORVEL_PLAYING);
    EXPECT_EQ(mManager->m_MainAudioCategory, audio::SoundNameHash("Scene3"));
    // A single entry shows that the failed requests before this one never reached the sound
    // service.
    EXPECT_EQ(mSound.mPlayed, std::vector<std::uint32_t>{audio::SoundNameHash("Scene3")});

    // Unloading the playing binary stops its sequence first.
    std::vector<std::uint8_t>& scene3 = *mBinaries[3];
    mManager->m_ResourceHandler.DeInit(scene3.data(), static_cast<std::uint32_t>(scene3.size()), nullptr);
    EXPECT_FALSE(mManager->IsIGCRunning());
    EXPECT_EQ(mManager->m_CutsceneState, NQCorvelManager::IDLE);
    EXPECT_FALSE(mManager->RequestCutsceneByName("Scene3", false, false));
    Load("Late");
    EXPECT_TRUE(mManager->RequestCutsceneByName("Late", false, false)) << "the freed entry is used again";
}

TEST_F(CorvelManagerTest, AFoundSoundIsAwaitedAtMostFiveSeconds) {
    Load("Talk");
    mSound.mFound = true;
    EXPECT_TRUE(mManager->RequestCutsceneByName("Talk", false, false));
    EXPECT_FALSE(mManager->IsIGCRunning()) << "a direct request does not start before its sound";
    EXPECT_EQ(mManager->m_CutsceneState, NQCorvelManager::IDLE);

    // Set by hand, since the direct request left the state at IDLE; Process only watches the sound
    // in this state.
    mManager->m_CutsceneState = NQCorvelManager::CORVEL_AUDIO_LOADING;
    // 4.9 s is 14,700 ticks, just short of the limit. The 300 ticks of the next step bring the
    // wait to 15,000 ticks, or 5,000 ms. The stream time stays at -1, so only the limit can start
    // the sequence.
    Step(4.9f);
    EXPECT_FALSE(mManager->IsIGCRunning());
    Step(0.1f);
    EXPECT_TRUE(mManager->IsIGCRunning()) << "started when the 5,000 ms wait ran out";
    EXPECT_EQ(mManager->m_CutsceneState, NQCorvelManager::CORVEL_PLAYING);
}

TEST_F(CorvelManagerTest, ASoundThatStreamsStartsTheSequenceAtOnce) {
    Load("Talk");
    mSound.mFound = true;
    mManager->m_CutsceneState = NQCorvelManager::CORVEL_AUDIO_LOADING;
    EXPECT_TRUE(mManager->RequestCutsceneByName("Talk", false, false));
    Step(0.1f);
    EXPECT_FALSE(mManager->IsIGCRunning());
    // With 0.1 s waited the limit is far off, so the change from -1 to 0 is what starts the
    // sequence in the next step.
    mSound.mStreamTime = 0;
    Step(0.1f);
    EXPECT_TRUE(mManager->IsIGCRunning());
    mSound.mStreamTime = 40;
    // The position asked about makes no difference: 0 and -7 both return the sound's own stream
    // time.
    EXPECT_EQ(mManager->m_AudioManager.GetMillisecondPostionForSequence(0), 40);
    EXPECT_EQ(mManager->m_AudioManager.GetMillisecondPostionForSequence(-7), 40);
}

TEST_F(CorvelManagerTest, TheQueueShiftsForwardAndDropsAFifthEntry) {
    mManager->AddCutsceneToQueue("One", true, false, true);
    EXPECT_FALSE(mManager->IsCutsceneQueued()) << "one entry is the current cut-scene";
    mManager->AddCutsceneToQueue("Two", false, true, false);
    EXPECT_TRUE(mManager->IsCutsceneQueued());
    mManager->AddCutsceneToQueue("Three", false, true, false);
    const std::string longName(100, 'x');
    // Fills the fourth and last place, so "Five" after it is dropped and the 100-character name
    // stays at index 3.
    mManager->AddCutsceneToQueue(longName.c_str(), false, true, false);
    mManager->AddCutsceneToQueue("Five", false, true, false);
    auto& queue = mManager->m_QueuedCutscenes;
    EXPECT_EQ(std::string(queue[3].m_CutsceneName), std::string(63, 'x')) << "cut to 63 characters and ended";
    // The hash is taken from the whole name before the cut, so the entry can still be matched by
    // its full name although the stored text is shorter.
    EXPECT_EQ(queue[3].m_CutsceneNameHash, ELFHASH::BuildHash(longName.c_str()));

    mManager->RemoveCutsceneFromQueue();
    EXPECT_STREQ(queue[0].m_CutsceneName, "Two");
    EXPECT_STREQ(queue[1].m_CutsceneName, "Three");
    EXPECT_EQ(queue[2].m_CutsceneNameHash, ELFHASH::BuildHash(longName.c_str()));
    // The place freed at the end goes back to its defaults: hash 0, all zones loaded, and not
    // marked as narrative.
    EXPECT_EQ(queue[3].m_CutsceneNameHash, 0u);
    EXPECT_TRUE(queue[3].m_LoadAllCutsceneZones);
    EXPECT_FALSE(queue[3].m_IsNarritiveCutscene);
    // Three entries are left, so the fourth removal runs on an empty queue and must leave the
    // defaults standing.
    for (int i = 0; i < 4; ++i) {
        mManager->RemoveCutsceneFromQueue();
    }
    EXPECT_EQ(queue[0].m_CutsceneNameHash, 0u);
    EXPECT_TRUE(queue[0].m_LoadAllCutsceneZones);
}

TEST_F(CorvelManagerTest, LoadZonesAreGatheredFromTheFirstEntriesUntilTwoAreKnown) {
    // Each row starts with a hash of 0, which InitCameraCutsceneInfo fills in from the name. The
    // row named kEndOfCutscenes ends the table and is not counted, which gives 3.
    NQCorvelManager::CutsceneInfo camera[] = {
        {0, "OneZone", "Z1", nullptr, nullptr, nullptr},
        {0, "FourZones", "A", "B", "C", "D"},
        {0, "TwoZones", "P", "Q", nullptr, nullptr},
        {0, NQCorvelManager::kEndOfCutscenes, nullptr, nullptr, nullptr, nullptr},
    };
    mManager->InitCameraCutsceneInfo(camera);
    EXPECT_EQ(mManager->m_NumCameraCutscenes, 3);
    EXPECT_EQ(mManager->GetCameraCutsceneLoadInfo(0), nullptr);
    // The result points into the caller's own array, so that table has to stay alive as long as
    // the manager may look things up in it. The name matches without regard to case.
    EXPECT_EQ(mManager->GetCameraCutsceneLoadInfo(ELFHASH::BuildHash("fourzones")), &camera[1]);

    // One zone is known after the first entry, so the second is read too. It offers four, but only
    // A, B and C fit beside Z1, and D is left out.
    mManager->AddCutsceneToQueue("OneZone", false, true, false);
    mManager->AddCutsceneToQueue("FourZones", false, true, false);
    const auto& zones = mManager->m_pLoadZones;
    EXPECT_STREQ(zones[0], "Z1");
    EXPECT_STREQ(zones[1], "A");
    EXPECT_STREQ(zones[2], "B");
    EXPECT_STREQ(zones[3], "C") << "1 + 3: at most four names";

    NQCorvelManager other;
    other.InitCameraCutsceneInfo(camera);
    other.AddCutsceneToQueue("TwoZones", false, true, false);
    // Wipes the list so that the next call must gather it again from the front of the queue. P and
    // Q come back from "TwoZones", and since that makes two, "OneZone" adds nothing.
    other.m_pLoadZones.fill(nullptr);
    other.AddCutsceneToQueue("OneZone", false, true, false);
    EXPECT_STREQ(other.m_pLoadZones[1], "Q");
    EXPECT_EQ(other.m_pLoadZones[2], nullptr) << "two names known: the second entry is not looked at";
}

TEST_F(CorvelManagerTest, AnEndedSequenceResetsTheManagerAndChainsToTheNext) {
    Load("First", 1.0f);
    Load("Second", 1.0f);
    mManager->AddCutsceneToQueue("First", false, true, false);
    // The request needs no Process call to take effect: the sequence runs at once and its camera
    // is already active a few lines below.
    ASSERT_TRUE(mManager->RequestCutsceneByName("First", false, false));
    mManager->SetCurrentSequenceEndBehaviour(false, "Second");
    EXPECT_EQ(mManager->m_pSequencePlaying->mChainSequenceHash, audio::SoundNameHash("Second"));
    EXPECT_EQ(mGameCamera->mIsActivated, true) << "the sequence's camera took the cut-scene shot";
    // The simulation rate is global, so it is put back once the steps are done; a changed step
    // would carry over into later tests.
    const float previousRate = KRELL::Clocks::Dispatcher::GetSimRate();
    KRELL::Clocks::Dispatcher::SetSimRate(0.1f);
    // Fifteen steps of 0.1 s make 1.5 s. "First" ends at about 1 s, and the chained "Second", also
    // 1 s long, is then about halfway through.
    for (int i = 0; i < 15; ++i) {
        mManager->Process();  // the runtime advances one simulation step each time
    }
    KRELL::Clocks::Dispatcher::SetSimRate(previousRate);
    ASSERT_TRUE(mManager->IsIGCRunning()) << "the chained sequence runs";
    EXPECT_EQ(mManager->m_pSequencePlaying->mpSeqBin->Name(), "Second");

    // A second call replaces both settings on the running sequence, the chain made earlier as well
    // as the wait at the end.
    mManager->SetCurrentSequenceEndBehaviour(true, "");
    EXPECT_EQ(mManager->m_pSequencePlaying->mChainSequenceHash, 0u);
    EXPECT_TRUE(mManager->m_pSequencePlaying->mWaitAtEnd);
    // Stopping goes through the same cleanup as a natural end: state, current binary, sound
    // category, queue entry, camera slot and camera activation are each checked below.
    mManager->StopRunningSequenceByHash(audio::SoundNameHash("Second"));
    EXPECT_FALSE(mManager->IsIGCRunning());
    EXPECT_EQ(mManager->m_CutsceneState, NQCorvelManager::IDLE);
    EXPECT_EQ(mManager->m_pCurrSeqBinary, nullptr);
    // All bits set stands for no category.
    EXPECT_EQ(mManager->m_MainAudioCategory, 0xFFFFFFFFu);
    EXPECT_EQ(mManager->m_QueuedCutscenes[0].m_CutsceneNameHash, 0u) << "the finished entry left the queue";
    EXPECT_NE(mManager->m_CreationInterface.mCamerasListElements[0], QV::Corvel::CorvelCreationInterface::kSlotInUse);
    EXPECT_FALSE(mGameCamera->mIsActivated);
}

TEST_F(CorvelManagerTest, AMovieEntryLeavesTheQueueWhenNoMoviePlays) {
    ASSERT_EQ(KRELL::FMV::CMoviePlayerController::GetSingletonPtr(), nullptr);
    mManager->AddCutsceneToQueue("Movie", false, true, true);
    mManager->m_FMVRequested = true;
    // The states are set by hand. While loading, the absence of a movie means that it has not
    // begun; once in FMV_PLAYING the same absence means that it is over, and the entry is removed.
    mManager->m_CutsceneState = NQCorvelManager::FMV_LOADING;
    mManager->Process();
    EXPECT_EQ(mManager->m_CutsceneState, NQCorvelManager::FMV_LOADING) << "waits for the movie to start";
    mManager->m_CutsceneState = NQCorvelManager::FMV_PLAYING;
    mManager->Process();
    EXPECT_EQ(mManager->m_CutsceneState, NQCorvelManager::IDLE);
    EXPECT_FALSE(mManager->m_FMVRequested);
    EXPECT_EQ(mManager->m_QueuedCutscenes[0].m_CutsceneNameHash, 0u);
}

TEST_F(CorvelManagerTest, StoppingAnUnknownHashStillCleansUp) {
    mManager->AddCutsceneToQueue("Queued", false, true, false);
    mManager->m_CutsceneState = NQCorvelManager::CORVEL_PLAYING;
    // No sequence is running and nothing matches this hash, yet the state and the front queue
    // entry are cleared just as they are after a real stop.
    mManager->StopRunningSequenceByHash(12345);
    EXPECT_EQ(mManager->m_CutsceneState, NQCorvelManager::IDLE);
    EXPECT_EQ(mManager->m_QueuedCutscenes[0].m_CutsceneNameHash, 0u);
}

// Global, because the callbacks are plain functions and have nowhere else to put their results.
std::vector<std::string> gCorvelCalls;
void CorvelRecordCall(Hybrid* hybrid, const char* name) {
    gCorvelCalls.push_back(std::string(hybrid->mpEntityName) + ":" + name);
}
// Removes its own entry while the manager is still walking the table, which is the case the test
// below is after.
void CorvelRemoveSelf(Hybrid* hybrid, const char* name) {
    CorvelRecordCall(hybrid, name);
    NQCorvelManager::DisableScriptCallback(hybrid, name, &CorvelRemoveSelf);
}

TEST_F(CorvelManagerTest, ScriptCallbacksFireForTheCurrentCutsceneWhenItsCameraStarts) {
    Hybrid* a = Create("HybridCorvelObject", "ScriptA");
    Hybrid* b = Create("HybridCorvelObject", "ScriptB");
    // Two separate arrays with the same text, hence two different addresses. Registration compares
    // the pointers, whereas firing compares the names themselves, here even without regard to
    // case: "intro" in the queue matches "Intro".
    static const char kIntro[] = "Intro";
    static const char kIntroCopy[] = "Intro";
    static const char kOther[] = "Other";
    NQCorvelManager::EnableScriptCallback(a, kIntro, &CorvelRemoveSelf);
    NQCorvelManager::EnableScriptCallback(a, kIntro, &CorvelRemoveSelf);
    EXPECT_EQ(NQCorvelManager::ms_UsedCallbacks, 1u) << "the same name pointer and hybrid once";
    NQCorvelManager::EnableScriptCallback(b, kIntroCopy, &CorvelRecordCall);
    NQCorvelManager::EnableScriptCallback(b, kOther, &CorvelRecordCall);
    NQCorvelManager::EnableScriptCallback(a, kOther, &CorvelRecordCall);
    // The table already holds a with kIntro, b with kIntroCopy, b with kOther and a with kOther,
    // which is its limit of four.
    NQCorvelManager::EnableScriptCallback(b, "Fifth", &CorvelRecordCall);
    EXPECT_EQ(NQCorvelManager::ms_UsedCallbacks, 4u) << "a fifth is dropped";

    gCorvelCalls.clear();
    mManager->AddCutsceneToQueue("intro", false, true, false);
    // Entry 0 fires and removes itself, and the last entry, a with kOther, moves into its place.
    // Entry 1 still fires, so removal during the walk skips no matching callback here. The two
    // entries for "Other" stay silent.
    mManager->CorvelCameraActivated(true);
    EXPECT_EQ(gCorvelCalls, (std::vector<std::string>{"ScriptA:Intro", "ScriptB:Intro"}));
    EXPECT_EQ(NQCorvelManager::ms_UsedCallbacks, 3u) << "the first removed itself";
    EXPECT_EQ(NQCorvelManager::ms_Callbacks[0].m_Name, kOther) << "the last entry moved into its place";
    EXPECT_EQ(NQCorvelManager::ms_Callbacks[0].m_Script.GetHybrid(), a);
}

TEST_F(CorvelManagerTest, HybridsTurnedOffForACutsceneComeBackWhenItEnds) {
    Hybrid* a = Create("HybridCorvelObject", "ActorA");
    Hybrid* b = Create("HybridCorvelObject", "ActorB");
    HybridRef refA;
    refA.Register(a);
    HybridRef refB;
    refB.Register(b);
    mManager->TurnOffSpecificHybrid(refA);
    // Turning the same hybrid off twice keeps one record. A second record would leave the count
    // wrong after a single turn-on.
    mManager->TurnOffSpecificHybrid(refA);
    mManager->TurnOffSpecificHybrid(refB);
    EXPECT_EQ(mManager->m_DeactivatedHybridCount, 2u);
    EXPECT_TRUE(a->IsOff());
    mManager->TurnOnSpecificHybrid(refB);
    EXPECT_FALSE(b->IsOff());
    EXPECT_EQ(mManager->m_DeactivatedHybridCount, 1u);

    // Only ActorA is still recorded, as ActorB was turned on by hand. Stopping turns the rest back
    // on and empties the list.
    mManager->StopIGC();
    EXPECT_FALSE(a->IsOff());
    EXPECT_EQ(a->GetDeactivatedForCutscene(), 0u);
    EXPECT_EQ(mManager->m_DeactivatedHybridCount, 0u);
}

class CorvelTestSfx final : public audio::SFXHandler {};
class CorvelTestAudioMain final : public KRELL::Framework::AudioMain {
public:
    audio::SFXHandler* GetSFXHandler() override { return mpSfx; }
    audio::SFXHandler* mpSfx = nullptr;
};

TEST_F(CorvelManagerTest, TheSoundEffectHandlerIsTheAudioMainModules) {
    CorvelTestSfx sfx;
    CorvelTestAudioMain withHandler;
    withHandler.mpSfx = &sfx;
    CorvelTestAudioMain withoutHandler;
    // Covers no audio module at all, a module without a handler, and a module with one. The first
    // two both have to give null.
    const struct {
        KRELL::Framework::AudioMain* audioMain;
        audio::SFXHandler* expected;
    } cases[] = {{nullptr, nullptr}, {&withoutHandler, nullptr}, {&withHandler, &sfx}};
    for (const auto& c : cases) {
        KRELL::Framework::gAudioMain = c.audioMain;
        EXPECT_EQ(NQCorvelManager::GetSfxHandler(), c.expected);
    }
    // The global still points at an object on this function's stack, so it is cleared before that
    // object goes away.
    KRELL::Framework::gAudioMain = nullptr;
}

TEST_F(CorvelManagerTest, AQueuedCutsceneClosesTheDebugConsoleMenu) {
    // The menu is a global object; the second Process call below closes it again, which leaves it
    // inactive for later tests.
    FE::gCLIMenuScreenImp.Activate();
    mManager->Process();
    EXPECT_TRUE(FE::gCLIMenuScreenImp.m_bActive) << "nothing queued: the menu stays";
    mManager->AddCutsceneToQueue("Intro", false, true, false);
    mManager->Process();
    EXPECT_FALSE(FE::gCLIMenuScreenImp.m_bActive);
}

TEST_F(CorvelManagerTest, LoadedZonesWaitForModelPreparationBeforeTheRequest) {
    Load("Zoned");
    static const char kName[] = "Zoned";
    // The manager keeps this pointer rather than a copy of the text, so the name is given static
    // storage.
    mManager->m_pCutsceneName = kName;
    mManager->m_CutscenePreloadStarted = true;
    mManager->m_CutscenePreloadFinished = true;
    // Puts the manager where it stands once the zones are in, with the preload both started and
    // finished. The only thing left to hold back the request is a model in preparation.
    mManager->m_CutsceneState = NQCorvelManager::CORVEL_DATA_LOADING;
    cModelRender preparing;
    cModelRender::first_preparing_model = &preparing;
    mManager->Process();
    EXPECT_EQ(mManager->m_CutsceneState, NQCorvelManager::CORVEL_DATA_LOADING) << "a model is still preparing";
    EXPECT_FALSE(mManager->IsIGCRunning());
    // Clears the list of preparing models, which lets the next Process go on. It also drops the
    // pointer to a local object before that object is destroyed.
    cModelRender::first_preparing_model = nullptr;
    mManager->Process();
    EXPECT_EQ(mManager->m_CutsceneState, NQCorvelManager::CORVEL_PLAYING);
    EXPECT_TRUE(mManager->IsIGCRunning());
}

// Actors and cameras have 32 places each and effects 64, so 31 and 63 are the last valid indices.
// One step past the end and negative values both give null.
TEST_F(CorvelManagerTest, PoolsAnswerOnlyIndicesInsideThem) {
    NQCorvelCreationInterface& pools = mManager->GetCorvelCreationInterface();
    EXPECT_EQ(pools.CreateCorvelActor(31), &mManager->m_CorvelActorEntities[31]);
    EXPECT_EQ(pools.CreateCorvelCamera(31), &mManager->m_CorvelCameraEntities[31]);
    EXPECT_EQ(pools.CreateCorvelVfx(63), &mManager->m_CorvelVfxEntities[63]);
    for (const std::int32_t index : {-1, 32, 1000}) {
        EXPECT_EQ(pools.CreateCorvelActor(index), nullptr) << index;
        EXPECT_EQ(pools.CreateCorvelCamera(index), nullptr) << index;
    }
    EXPECT_EQ(pools.CreateCorvelVfx(64), nullptr);
    EXPECT_EQ(pools.CreateCorvelVfx(-1), nullptr);
}

TEST_F(CorvelManagerTest, ActorsBindTheirHybridAndMoveItByTheCutsceneOffset) {
    Hybrid* hybrid = Create("HybridCorvelObject", "Actor", {}, cVector(1.0f, 2.0f, 3.0f, 1.0f));
    // Off before the cut-scene touches it. InitActor has to note this in the actor's flags before
    // it turns the hybrid on, as the earlier state could not be read back afterwards.
    hybrid->SetOff(1);
    NQCorvelCreationInterface& pools = mManager->GetCorvelCreationInterface();
    // The first free index of a fresh pool is 0, which the check on the actor's address confirms.
    const long slot = pools.GetNewActorIndex();
    auto* actor = static_cast<NQCorvelActor*>(pools.GetActorByIndex(slot));
    ASSERT_EQ(actor, &mManager->m_CorvelActorEntities[0]);
    const float spawn[3] = {};
    actor->InitActor(ELFHASH::BuildHash("Actor"), "Actor", nullptr, 1.0f, false, false, spawn);
    EXPECT_TRUE(actor->IsHybridActorRefSet());
    EXPECT_EQ(actor->GetActorHybrid(), hybrid);
    EXPECT_NE(actor->mFlags & NQCorvelActor::kOriginallyOff, 0);
    EXPECT_FALSE(hybrid->IsOff()) << "the cut-scene turns its actor on";
    EXPECT_TRUE(pools.IsActorInScene(hybrid));

    mManager->m_CurrentCutsceneOffset = cVector(10.0f, 0.0f, 0.0f, 0.0f);
    const float to[4] = {5.0f, 6.0f, 7.0f, 0.0f};
    // The offset is added on the way in, so x becomes 5 + 10 = 15. GetActorPos returns the moved
    // position and does not take the offset off again. The w passed in is 0 and comes back as 1.
    actor->SetActorPos(to);
    float pos[4] = {};
    actor->GetActorPos(pos);
    EXPECT_FLOAT_EQ(pos[0], 15.0f);
    EXPECT_FLOAT_EQ(pos[3], 1.0f);

    // Freeing the index does not clear the actor's link to its hybrid, so IsActorInScene has to go
    // by which slots are in use.
    pools.FreeThisActorIndex(slot);
    EXPECT_FALSE(pools.IsActorInScene(hybrid)) << "only actors in use count";

    NQCorvelActor byName;
    // The hash of 0 finds no hybrid here, so the name decides.
    byName.InitActor(0, "Actor", nullptr, 1.0f, false, false, spawn);
    EXPECT_EQ(byName.GetActorHybrid(), hybrid) << "bound by name when the hash binds nothing";
    NQCorvelActor nobody;
    nobody.InitActor(0, "Nobody", nullptr, 1.0f, false, false, spawn);
    EXPECT_FALSE(nobody.IsHybridActorRefSet());
    // With no hybrid bound, GetActorPos writes nothing, so a caller keeps whatever was in its
    // buffer. Such an actor also reports its animation as done.
    float untouched[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    nobody.GetActorPos(untouched);
    EXPECT_FLOAT_EQ(untouched[0], 9.0f);
    EXPECT_TRUE(nobody.IsAnimDone());
}

// The static world as the actor's terrain cast sees it: a hit at a fixed fraction, or none.
class CorvelTerrain final : public iZTPhysicsWorld {
public:
    bool AddEntity(ZTEntity&) override { return false; }
    void RemoveEntity(ZTEntity&) override {}
    // Writes the normal on a miss too, and reports a hit for any fraction below 1.
    bool CastRayOnWorldOnly(const cVector&, const cVector&, float& fraction, cVector& normal) override {
        fraction = mFraction;
        normal = cVector(0.0f, 1.0f, 0.0f, 0.0f);
        return mFraction < 1.0f;
    }
    [[nodiscard]] float GetTimeStep() const override { return 1.0f / 60.0f; }
    [[nodiscard]] float GetGravityY() const override { return -9.8f; }
    float mFraction = 1.0f;
};

TEST_F(CorvelManagerTest, TerrainCastsWriteTheNormalAlwaysAndTheContactOnAHit) {
    CorvelTerrain terrain;
    ScopedService<iZTPhysicsWorld> world(&terrain);
    NQCorvelActor actor;
    const float from[4] = {0.0f, 10.0f, 0.0f, 1.0f};
    const float to[4] = {0.0f, -10.0f, 0.0f, 1.0f};
    // Filled with 7 so that a miss which wrote to the contact would show.
    float contact[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    float normal[4] = {};
    EXPECT_FALSE(actor.CastRayWorldTerrain(from, to, contact, normal));
    EXPECT_FLOAT_EQ(normal[1], 1.0f);
    EXPECT_FLOAT_EQ(contact[0], 7.0f) << "no hit leaves the contact";
    terrain.mFraction = 0.25f;
    EXPECT_TRUE(actor.CastRayWorldTerrain(from, to, contact, normal));
    // The ray runs from y = 10 down to y = -10, so a quarter of the way is 10 - 20 * 0.25 = 5. The
    // contact's w is set to 0, although both ends of the ray have 1.
    EXPECT_FLOAT_EQ(contact[1], 5.0f);
    EXPECT_FLOAT_EQ(contact[3], 0.0f);
}

TEST_F(CorvelManagerTest, CamerasDriveTheGameCameraAndCutWhenTheirIdChanges) {
    NQCorvelCamera& camera = mManager->m_CorvelCameraEntities[0];
    camera.mCameraId = 4;
    // With its transform marked as done, BeginUpdate returns before it activates the game camera.
    camera.mTransDone = true;
    camera.BeginUpdate();
    EXPECT_FALSE(mGameCamera->mIsActivated) << "a finished camera leaves the game camera alone";

    camera.mTransDone = false;
    // Divided by 100 on its way to the shot, so 300 arrives as 3.
    camera.mvCamPos[0] = 300.0f;
    SetNow(600);
    SCUBI::mCutTime = cTime{0};
    // The id 4 differs from the reset value of -1, so this is a cut. It is stamped with the
    // current time of 600 and ends at 900, 300 ticks or 0.1 s later.
    camera.BeginUpdate();
    EXPECT_TRUE(mGameCamera->mIsActivated);
    EXPECT_FLOAT_EQ(mGameCamera->m_State.m_ViewMatrix.wa.x, 3.0f);
    EXPECT_EQ(SCUBI::mCutTime.mTicks, 600);
    EXPECT_EQ(SCUBI::mCutTimeEnd.mTicks, 900);
    EXPECT_TRUE(SCUBI::mCutDontInterpolate);
    SetNow(1200);
    camera.BeginUpdate();
    EXPECT_EQ(SCUBI::mCutTime.mTicks, 600) << "the same camera id cuts once";
    // A new id on the same camera object is enough for another cut; what counts is the id and not
    // the object.
    camera.mCameraId = 5;
    camera.BeginUpdate();
    EXPECT_EQ(SCUBI::mCutTime.mTicks, 1200);

    // Puts the static id back to -1, so the next camera to start will cut even if it has the same
    // id as this one.
    camera.StopCamera();
    EXPECT_EQ(NQCorvelCamera::m_CurrentCameraId, -1);
    EXPECT_FALSE(mGameCamera->mIsActivated);
    camera.StopInterpolation(true);
    EXPECT_TRUE(mGameCamera->m_SkipRenderInterpolation);
}

TEST_F(CorvelManagerTest, EffectsRunAsEffectInstances) {
    NQCorvelVFX& vfx = mManager->m_CorvelVfxEntities[0];
    vfx.InitVfx(nullptr, 2, "Sparks", nullptr);
    EXPECT_EQ(vfx.mEffectSlotId, -1);
    // Binds the instance to the effect by the hash of its name and switches it on in the same
    // call.
    EXPECT_TRUE(vfx.CreateVfx("Sparks"));
    EXPECT_EQ(vfx.mPyraInstance.GetPefId(), cVoskFileIdentifier::NameHashOf("Sparks"));
    EXPECT_NE(vfx.mPyraInstance.GetFlags() & cPyraInstance::kFlagSwitchOn, 0u);
    mManager->m_CurrentCutsceneOffset = cVector(0.0f, 1.0f, 0.0f, 0.0f);
    // The last row is the position. Its y of 5 becomes 6 with the cut-scene offset, and its w,
    // given as 0, is stored as 1.
    const float mat[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {4, 5, 6, 0}};
    vfx.UpdateMatrix(mat);
    EXPECT_FLOAT_EQ(vfx.mWorldMat.wa.y, 6.0f);
    EXPECT_FLOAT_EQ(vfx.mWorldMat.wa.w, 1.0f);
    // Stop only clears the switch-on flag. Neither it nor Kill unbinds the instance from its
    // effect.
    vfx.Stop();
    EXPECT_EQ(vfx.mPyraInstance.GetFlags() & cPyraInstance::kFlagSwitchOn, 0u);
    vfx.Kill();
    EXPECT_EQ(vfx.mPyraInstance.GetPefId(), cVoskFileIdentifier::NameHashOf("Sparks")) << "the binding stays";
}

TEST_F(CorvelManagerTest, ASequencesEffectOperationsDriveThePooledEffectInstances) {
    // The sequence text names the actor by its hash written as a decimal number, used both to
    // create it and to attach the effect.
    const std::string banker = std::to_string(ELFHASH::BuildHash("Banker"));
    std::string error;
    mBinaries.push_back(std::make_unique<std::vector<std::uint8_t>>(
        Tools::WriteSequenceBin("name Fireworks\n"
                                "ActorCreate " +
                                    banker +
                                    " Banker 1 0 0 0 0 0\n"
                                    "VfxCreate 3 Sparks 1 2 3\n"
                                    "VfxTransformSampled 3 [0 1 2 3  1 5 2 3] [0 0 0 0 1  1 0 0 0 1]\n"
                                    "VfxOnOff 3 0\n"
                                    "VfxAttachToActor 3 " +
                                    banker +
                                    " Hand 0 0 0\n"
                                    "SequenceWait 1\n"
                                    "VfxOnOff 3 1\n"
                                    "SequenceWait 1\n",
                                error)));
    ASSERT_EQ(error, "");
    std::vector<std::uint8_t>& bytes = *mBinaries.back();
    ASSERT_TRUE(mManager->m_ResourceHandler.Init(bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr));
    // Raises everything in this cut-scene by 10, so the effect's starting y of 2 becomes 12. The
    // table ends with the kEndOfCutscenes row and must be set before the request for its offset to
    // apply.
    NQCorvelManager::CutsceneOffsetInfo offsets[] = {{0, "Fireworks", 0.0f, 10.0f, 0.0f},
                                                     {0, NQCorvelManager::kEndOfCutscenes, 0.0f, 0.0f, 0.0f}};
    mManager->InitCutsceneOffsets(offsets);
    ASSERT_TRUE(mManager->RequestCutsceneByName("Fireworks", false, false));

    NQCorvelVFX& vfx = mManager->m_CorvelVfxEntities[0];
    EXPECT_EQ(mManager->m_CreationInterface.mVfxListElements[0], QV::Corvel::CorvelCreationInterface::kSlotInUse);
    EXPECT_EQ(vfx.mPyraInstance.GetPefId(), cVoskFileIdentifier::NameHashOf("Sparks"));
    EXPECT_NE(vfx.mPyraInstance.GetFlags() & cPyraInstance::kFlagSwitchOn, 0u);
    EXPECT_FLOAT_EQ(vfx.mWorldMat.wa.x, 1.0f) << "placed at its start before it was made";
    EXPECT_FLOAT_EQ(vfx.mWorldMat.wa.y, 12.0f) << "shifted by the cut-scene offset";
    EXPECT_FALSE(vfx.IsVfxAttachedToActor());
    EXPECT_FALSE(vfx.mAttachedToBone) << "this game attaches no effect to a bone";
    EXPECT_STREQ(mManager->m_CorvelActorEntities[0].mActorName, "Banker");

    const float previousRate = KRELL::Clocks::Dispatcher::GetSimRate();
    // With half a second for each step, the first Process puts x at 1 + 4 * 0.5 = 3 and the second
    // at 5, the moment the first wait ends.
    KRELL::Clocks::Dispatcher::SetSimRate(0.5f);
    mManager->Process();
    EXPECT_FLOAT_EQ(vfx.mWorldMat.wa.x, 3.0f) << "half way after 0.5 s";
    mManager->Process();
    EXPECT_FLOAT_EQ(vfx.mWorldMat.wa.x, 5.0f);
    EXPECT_EQ(vfx.mPyraInstance.GetFlags() & cPyraInstance::kFlagSwitchOn, 0u) << "stopped at 1 s";
    // Three more steps reach 2.5 s, past the end at 2 s, so the sequence has finished and given
    // its effect slot back.
    mManager->Process();
    mManager->Process();
    mManager->Process();
    KRELL::Clocks::Dispatcher::SetSimRate(previousRate);
    EXPECT_FALSE(mManager->IsIGCRunning());
    EXPECT_NE(mManager->m_CreationInterface.mVfxListElements[0], QV::Corvel::CorvelCreationInterface::kSlotInUse);
}

TEST_F(CorvelManagerTest, CommandReferencesSplitInPlaceAndNeverReadPast) {
    Hybrid* hybrid = Create("HybridCorvelObject", "Door", {}, cVector(1.0f, 2.0f, 3.0f, 1.0f));
    (void)hybrid;
    cMatrix m;
    // Missing numbers are left at zero and surplus ones are ignored. Door stands at x = 1, so an
    // offset of 10 gives 11, and an unknown word after the slash gives Door's own place. "WORLDX"
    // fails but still resets the matrix to x = 0, unlike the unknown entity, which leaves it
    // alone.
    const struct {
        const char* command;
        bool result;
        float x;  // the position row's x afterwards (-99 when unchanged)
    } cases[] = {
        {"WORLD=WORLD", true, 0.0f},
        {"WORLD=1,0,0,0,1,0,0,0,1,7,8,9", true, 7.0f},
        {"world=1,0,0,0,1,0,0,0,1,7", true, 7.0f},
        {"WORLDX=1,2,3", false, 0.0f},
        {"Door", true, 1.0f},
        {"Door/OFFSET=1,0,0,0,1,0,0,0,1,10,0,0", true, 11.0f},
        {"Door/offset=1,0,0,0,1,0,0,0,1,10,0,0,99,99,99", true, 11.0f},
        {"Door/OFFSET=", true, 1.0f},
        {"Door/OTHER=1,2,3", true, 1.0f},
        {"Nobody/OFFSET=1,2,3", false, -99.0f},
        {"", false, -99.0f},
        {"/OFFSET=1", false, -99.0f},
    };
    for (const auto& c : cases) {
        // Splitting writes into the text, so each case gets its own copy. The copy is exactly as
        // long as the string and its terminator, so a read past the end would leave the buffer.
        std::vector<char> text(c.command, c.command + std::strlen(c.command) + 1);
        m.BuildIdentity();
        // The -99 marks an untouched matrix, a value that none of the commands produces.
        m.wa = cVector(-99.0f, 0.0f, 0.0f, 1.0f);
        EXPECT_EQ(NQCorvelActor::GetCmdReferenceAndOffset(text.data(), m), c.result) << c.command;
        EXPECT_FLOAT_EQ(m.wa.x, c.x) << c.command;
    }
    char world[] = "WORLD=WORLD";
    // Starting from zeros shows that the whole identity is written, and not just the position row.
    m.BuildZero();
    EXPECT_TRUE(NQCorvelActor::GetCmdReferenceAndOffset(world, m));
    EXPECT_FLOAT_EQ(m.xa.x, 1.0f) << "the identity";
    EXPECT_FLOAT_EQ(m.ya.y, 1.0f);
    EXPECT_FLOAT_EQ(m.za.z, 1.0f);
    // Nine numbers give a rotation without a position. Applied first, it leaves Door's x at 1;
    // applied after Door's transform it would turn the position (1, 2, 3) into (3, 2, -1) and x
    // would be 3.
    char rotated[] = "Door/OFFSET=0,0,-1,0,1,0,1,0,0";
    EXPECT_TRUE(NQCorvelActor::GetCmdReferenceAndOffset(rotated, m));
    EXPECT_FLOAT_EQ(m.xa.z, -1.0f) << "the offset is applied before the entity's transform";
    EXPECT_FLOAT_EQ(m.wa.x, 1.0f);
}

}  // namespace
