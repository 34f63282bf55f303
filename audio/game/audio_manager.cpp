/*
 * Owns the audio module and the managers around it and passes the game's audio calls on to them.
 * PreInit allocates the objects, Init starts them, DeInit stops them and PostDeInit frees them, in
 * that order. Between those, each simulation step updates the managers and then the fades, which
 * call back into this class to pause or resume sound. An allocation may fail, so the pointers to
 * the allocated objects are tested before use, and calls that find nothing there do nothing or
 * return a harmless answer.
 */
#include "audio/game/audio_manager.h"

#include <new>

#include "audio/game/ambience_manager.h"
#include "audio/game/audio_debug_sinks.h"
#include "audio/game/audio_snapshots.h"
#include "audio/game/conversation_interface.h"
#include "audio/game/game_speech.h"
#include "audio/game/home_menu_services.h"
#include "audio/game/opening_movie_flag.h"
#include "audio/game/qrt_audio_manager.h"
#include "audio/game/vorble2_manager.h"
#include "audio/runtime/services/audio_module.h"
#include "audio/runtime/services/listener_handler.h"
#include "entities/entity_audio.h"
#include "foundation/memory/global_allocator.h"
#include "framework/clocks/clocks.h"
#include "framework/flow/game_flow_state_controller.h"
#include "framework/flow/game_state.h"
#include "framework/movie/movie_player_controller.h"
#include "input/speaker/wiimote_asset_handler.h"

namespace {

// Constructs the object in memory from the tagged allocator and returns null when the allocation
// fails. The object has to be released with Destroy on the same allocator, since plain delete
// would not match this memory.
template <class T, class... Args>
T* Make(QV::Allocator::ITaggedAllocator* allocator, const char* name, Args&&... args) {
    const QV::TagValuePair tag{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>(name), nullptr};
    void* memory = allocator->Alloc(sizeof(T), &tag);
    return memory != nullptr ? ::new (memory) T(static_cast<Args&&>(args)...) : nullptr;
}

// Takes the pointer by reference and clears it, so a second call on the same pointer does nothing.
template <class T>
void Destroy(QV::Allocator::ITaggedAllocator* allocator, T*& object) {
    if (object != nullptr) {
        object->~T();
        allocator->Free(object, 0);
        object = nullptr;
    }
}

// A level load pauses the game too; a movie paused then would keep the stream buffers it borrowed, and the
// level's streams, queued behind it, would never load.
bool LoadingLevel() {
    const GameFlowStateController* flow = GameFlowStateController::GetInstance();
    return flow != nullptr && flow->GetState() == GAMESTATE_LOAD_LEVEL;
}

std::uint32_t RenderTicks() {
    return static_cast<std::uint32_t>(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_RENDER].mTicks);
}

}  // namespace

AudioManagerModule gAudioManagerModule;

// Fills both service slots as the global module is constructed, long before PreInit, so service
// calls can arrive while there is no audio module yet.
AudioManagerModule::AudioManagerModule() {
    Service<iGameAudioServices>::Install(this);
    Service<iFlowAudioServices>::Install(this);
}

AudioManagerModule::~AudioManagerModule() {
    // A slot is emptied only while it still holds this module, so a service installed later by
    // other code stays in place.
    if (Service<iFlowAudioServices>::Get() == this) {
        Service<iFlowAudioServices>::Install(nullptr);
    }
    if (Service<iGameAudioServices>::Get() == this) {
        Service<iGameAudioServices>::Install(nullptr);
    }
}

// The render clock runs at three ticks to the millisecond: 3000 ticks give 1000.
std::int32_t AudioManagerModule::Now() {
    return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_RENDER].mTicks / 3;
}

eCallResult AudioManagerModule::PreInit(QV::Allocator::ITaggedAllocator* /*allocator*/) {
    if (mpAudioMain != nullptr) {  // a run that ended without its shut-down passes
        (void)DeInit();
        (void)PostDeInit();
    }
    mpAllocator = KRELL::GlobalAllocator::GetSingleton();
    // Without the global allocator nothing is made, yet success is returned; the game then runs
    // with the pointers null and the calls below doing nothing.
    if (mpAllocator == nullptr) {
        return eCALL_SUCCESS;
    }
    mpAudioMain = Make<audio::AudioModule>(mpAllocator, "AudioMain", mpAllocator);
    KRELL::Framework::gAudioMain = mpAudioMain;
    mpMusicConductor = Make<GameMusicConductor>(mpAllocator, "MusicConductor", mConductorHost);
    mpListener = Make<AudioListener>(mpAllocator, "AudioListener");
    mpQRTAudioManager = Make<QRTAudioManagerImpl>(mpAllocator, "QRTAudioManager");
    mpAmbienceManager = Make<StreamAmbienceManager>(mpAllocator, "AmbienceManager");
    if (mpAmbienceManager != nullptr) {
        mpAmbienceManager->SetFadeTime(kAmbienceFadeMs);
        mpAmbienceManager->SetDisabled(false);
    }
    // The record shares these pointers without owning them; PostDeInit has to clear them before
    // the objects are freed.
    gAudioManager.mpMusicConductor = mpMusicConductor;
    gAudioManager.mpAmbienceManager = mpAmbienceManager;
    gAudioManager.mpCollisionManager = &mAudioCollisionManager;
    return eCALL_SUCCESS;
}

eCallResult AudioManagerModule::Init() {
    if (mpAudioMain != nullptr) {
        // The module is initialised before it goes into the service slot, so users of the slot do
        // not meet it half ready. It also comes before the listener, which needs its listener
        // handler.
        mpAudioMain->Init(&pav_gamesystems::gAudioDebug);
        Service<iAudioRuntimeServices>::Install(mpAudioMain);
    }
    if (mpListener != nullptr) {
        mpListener->Init(mpAudioMain != nullptr ? mpAudioMain->GetListenerHandler() : nullptr);
    }
    if (mpQRTAudioManager != nullptr) {
        mpQRTAudioManager->Init();
    }
    mAudioCollisionManager.Init();
    if (mpAmbienceManager != nullptr) {
        mpAmbienceManager->Init();
    }
    // The flag keeps the handler from being added twice if Init runs again without a DeInit
    // between, and tells DeInit whether there is anything to remove.
    if (iVoskAssetHandlerRegistry* assets = Service<iVoskAssetHandlerRegistry>::Get();
        assets != nullptr && !mCollisionHandlerAdded) {
        assets->AssetHandlerAdd(&mAudioCollisionResourceHandler, "CAD");
        mCollisionHandlerAdded = true;
    }
    WiimoteAssetHandler_Init();
    if (mpMusicConductor != nullptr) {
        mpMusicConductor->Init();
    }
    mbPlaySpeech2d = false;
    // The module object outlives a run, so the fade state is set afresh; a run that ended while
    // paused would otherwise leave the next one starting paused.
    mFades.SetState(eAudioUnPaused);
    (void)Service<FE::HomeMenuServices>::Install(&mHomeMenu);
    return eCALL_SUCCESS;
}

// Stops everything but frees none of the allocated objects; that waits for PostDeInit. The users
// of the audio module go first and the module itself after them.
eCallResult AudioManagerModule::DeInit() {
    (void)Service<FE::HomeMenuServices>::Install(nullptr);
    if (mpMusicConductor != nullptr) {
        mpMusicConductor->DeInit();
    }
    if (mpAmbienceManager != nullptr) {
        mpAmbienceManager->DeInit();
    }
    mAudioCollisionManager.DeInit();
    if (mpQRTAudioManager != nullptr) {
        mpQRTAudioManager->DeInit();
    }
    // The soundtrack's emitter goes back while its handler is still there.
    mCutscenePlayer.Stop();
    mCutscenePlayer.ReleaseEmitter();
    GameSpeech::Deinit();  // so are the speech player's; the next game's sound interface starts it again
    if (mpAudioMain != nullptr) {
        // The slot is emptied before the module shuts down, so that nothing reaches it through the
        // service while it is closing.
        if (Service<iAudioRuntimeServices>::Get() == mpAudioMain) {
            Service<iAudioRuntimeServices>::Install(nullptr);
        }
        mpAudioMain->DeInit();
    }
    if (mCollisionHandlerAdded) {
        if (iVoskAssetHandlerRegistry* assets = Service<iVoskAssetHandlerRegistry>::Get()) {
            assets->AssetHandlerRemove(&mAudioCollisionResourceHandler);
        }
        mCollisionHandlerAdded = false;
    }
    return eCALL_SUCCESS;
}

// Each record pointer is cleared only if it is still this module's own. The objects are then
// destroyed in the reverse of the order PreInit made them, with the audio module last because the
// others were built on top of it. Calling this again is harmless, as the pointers are null by
// then.
eCallResult AudioManagerModule::PostDeInit() {
    if (gAudioManager.mpMusicConductor == mpMusicConductor) {
        gAudioManager.mpMusicConductor = nullptr;
    }
    if (gAudioManager.mpAmbienceManager == mpAmbienceManager) {
        gAudioManager.mpAmbienceManager = nullptr;
    }
    if (gAudioManager.mpCollisionManager == &mAudioCollisionManager) {
        gAudioManager.mpCollisionManager = nullptr;
    }
    if (mpAllocator != nullptr) {
        Destroy(mpAllocator, mpAmbienceManager);
        Destroy(mpAllocator, mpQRTAudioManager);
        Destroy(mpAllocator, mpListener);
        Destroy(mpAllocator, mpMusicConductor);
        if (KRELL::Framework::gAudioMain == mpAudioMain) {
            KRELL::Framework::gAudioMain = nullptr;
        }
        Destroy(mpAllocator, mpAudioMain);
    }
    mpAllocator = nullptr;
    return eCALL_SUCCESS;
}

eCallResult AudioManagerModule::SimUpdate(const cTime& /*time*/) {
    const bool paused = GameState::IsPaused();
    // While the game is paused the managers still run as long as gUpdateTimes is not zero. With
    // m_aviFlag above 0 each such step takes one off: from 2, the first paused step leaves 1, the
    // second leaves 0 and may pause the movie, and both update the managers; the third skips them.
    if (!paused || FE::gUpdateTimes != 0) {
        if (m_aviFlag > 0 && paused) {
            --FE::gUpdateTimes;
            auto* movies = KRELL::FMV::CMoviePlayerController::GetSingletonPtr();
            if (FE::gUpdateTimes == 0 && movies != nullptr && movies->IsStarted() && !LoadingLevel()) {
                movies->Pause();
            }
        }
        UpdateManagers(RenderTicks());
    }
    // Stepped even when the game is paused, since the fade into the pause has to go on after the
    // pause begins.
    mFades.Step(Now());
    return eCALL_SUCCESS;
}

// The speech sequencer and player are stepped by the game's sound interface.
void AudioManagerModule::UpdateManagers(const std::uint32_t renderTicks) {
    // The listener takes the camera's place first, so the audio module's step further down works
    // with this step's position.
    if (mpListener != nullptr && mpAudioMain != nullptr) {
        mpListener->Update(mpAudioMain->GetListenerHandler());
    }
    if (mpQRTAudioManager != nullptr) {
        mpQRTAudioManager->SimUpdate();
    }
    // The cut-scene player takes milliseconds, while the ambience and collision managers are given
    // raw ticks: at 3000 ticks it receives 1000 and they receive 3000.
    mCutscenePlayer.Update(static_cast<std::int32_t>(renderTicks / 3));
    if (mpAmbienceManager != nullptr) {
        mpAmbienceManager->SimUpdate(static_cast<std::int32_t>(renderTicks));
    }
    if (mpAudioMain != nullptr) {
        mpAudioMain->SimUpdate();
    }
    mAudioCollisionManager.SimUpdate(renderTicks);
    if (mpMusicConductor != nullptr) {
        mpMusicConductor->SimUpdate();
    }
}

eCallResult AudioManagerModule::LoadUpdate(const cTime& time) {
    GameFlowStateController* flow = GameFlowStateController::GetInstance();
    // Without a flow controller the step counts as 0, which is outside the skipped range, so the
    // simulation step runs.
    const std::int32_t step = flow != nullptr ? flow->GetLoadLevelState().m_LoadLevelState : 0;
    if (step >= 12 && step <= 15 && !GameState::IsPaused()) {
        return eCALL_SUCCESS;
    }
    return SimUpdate(time);
}

// Start times come from the same millisecond clock that SimUpdate passes to the fades' Step;
// mixing in raw ticks would make the two impossible to compare.
void AudioManagerModule::PauseGame(const std::int32_t fade) {
    mFades.PauseGame(fade, Now());
}

void AudioManagerModule::UnPauseGame() {
    mFades.UnPauseGame(Now());
}

void AudioManagerModule::StartChapterEndFade(const std::int32_t milliseconds) {
    mFades.StartChapterEndFade(milliseconds, Now());
}

void AudioManagerModule::StartChapterBeginFade(const std::int32_t milliseconds) {
    mFades.StartChapterBeginFade(milliseconds, Now());
}

void AudioManagerModule::ChapterEnd() {
    if (mpMusicConductor != nullptr) {
        mpMusicConductor->DeActivateWander();
        mpMusicConductor->StopMusic();
    }
    // Taking the collision manager down and up again clears it for the next chapter while keeping
    // the same object, so the pointer in gAudioManager stays valid.
    mAudioCollisionManager.DeInit();
    mAudioCollisionManager.Init();
}

void AudioManagerModule::Reset() {
    mFades.Reset(Now());
}

void AudioManagerModule::TrimStaticAllocators() {
    if (mpAudioMain != nullptr) {
        mpAudioMain->TrimStaticAllocators();
    }
}

// Goes straight to the audio module's own Update, apart from SimUpdate, and does not look at the
// pause state.
void AudioManagerModule::Update() {
    if (mpAudioMain != nullptr) {
        mpAudioMain->Update();
    }
}

bool AudioManagerModule::ProcessBankLoading() {
    return mpAudioMain != nullptr && mpAudioMain->ProcessBankLoading();
}

// With no audio module there is nothing left to stop, so the answer is true and a caller waiting
// for it is not held up.
bool AudioManagerModule::AllStopsComplete() const {
    return mpAudioMain == nullptr || mpAudioMain->AllStopsComplete();
}

void AudioManagerModule::HoldSnapshot(const std::uint32_t snapshot, const float fade) {
    audio::helper::HoldSnapshot(snapshot, fade);
}

void AudioManagerModule::ReleaseSnapshot(const std::uint32_t snapshot, const float fade) {
    audio::helper::ReleaseSnapshot(snapshot, fade);
}

void AudioManagerModule::PlaySpeechLine(const std::uint32_t lineHash) {
    static_cast<void>(gVorble2Manager.Play(lineHash, nullptr, nullptr));
}

// The fades were given this module as their target and reach this override, and the other private
// ones below, through audio::IAudioFadeTargets. They carry out what the fades ask and leave the
// fade state alone.
void AudioManagerModule::SetSnapshot(const std::uint32_t snapshot, const std::int32_t fade) {
    audio::helper::SetSnapshot(snapshot, fade);
}

void AudioManagerModule::PauseAmbience(const bool pause) {
    // Goes through the shared record, not the member, so the call reaches whichever ambience
    // manager is registered there. PlayMusicEvent does the same with the conductor.
    if (gAudioManager.mpAmbienceManager != nullptr) {
        gAudioManager.mpAmbienceManager->Pause(pause);
    }
}

void AudioManagerModule::PauseAllSFX() {
    if (mpAudioMain != nullptr) {
        mpAudioMain->PauseAllSFX();
    }
}

void AudioManagerModule::UnPauseAllSFX() {
    if (mpAudioMain != nullptr) {
        mpAudioMain->UnPauseAllSFX();
    }
}

void AudioManagerModule::PlayMusicEvent(const std::uint32_t category, const std::uint32_t event) {
    if (gAudioManager.mpMusicConductor != nullptr) {
        gAudioManager.mpMusicConductor->PlayMusicEvent(category, event);
    }
}

void AudioManagerModule::ResetMusic(const std::uint32_t category) {
    audio::MusicHandler* music = mpAudioMain != nullptr ? mpAudioMain->GetMusicHandler() : nullptr;
    if (music != nullptr) {
        // Holds are lifted on the whole handler, but only the channel belonging to this category
        // is stopped.
        music->UnHoldAll();
        music->StopChannel(music->GetChannel(category));
    }
}

void AudioManagerModule::ResetLowPass() {
    if (mpAudioMain != nullptr) {
        mpAudioMain->SetLowPassFilter(44000, 1.0f);
    }
}

void AudioManagerModule::PauseSpeech() {
    GameSpeech::Pause(true);
}

void AudioManagerModule::ResumeSpeech() {
    GameSpeech::Pause(false);
}

// The sequences end as they see their lines stop; the data sets stay, since the disc registers the game's
// speech once for the whole run.
void AudioManagerModule::StopSpeech() {
    GameSpeech::EmergencyStop();
}

void AudioManagerModule::PauseCutscene() {
    mCutscenePlayer.Pause();
}

void AudioManagerModule::ResumeCutscene() {
    mCutscenePlayer.UnPause();
}

bool AudioManagerModule::CutscenePlayByMovieName(const char* movieName) {
    // A null name is refused here and never reaches the player.
    return movieName != nullptr && mCutscenePlayer.PlayByMovieName(movieName);
}

void AudioManagerModule::CutsceneStop() {
    mCutscenePlayer.Stop();
}

bool AudioManagerModule::CutscenePlay(const std::uint32_t categoryHash, const std::uint32_t eventHash) {
    return mCutscenePlayer.Play(categoryHash, eventHash);
}

// Writes the time only when it returns true; otherwise the caller's value is left as it was, so
// the result must be checked first.
bool AudioManagerModule::CutsceneStreamTime(std::int32_t& time) {
    if (!mCutscenePlayer.IsPlaying()) {
        return false;
    }
    time = mCutscenePlayer.GetStreamCurrentTime();
    return true;
}

bool AudioManagerModule::SpeechStreamTime(std::int32_t& time) {
    // Only the main emitter is asked, so a line playing on another emitter gives false here. As
    // with the cut-scene time, the output is untouched in that case.
    SNDSpeechEmitter& line = GameSpeech::Player().MainEmitter();
    if (!line.IsPlaying()) {
        return false;
    }
    time = line.GetLineTime();
    return true;
}

void AudioManagerModule::KillAllConversations() {
    gGameVorbleInterface.KillAllConversations();
}
