/*
 * Carries a level load through a sequence of steps: unload the old level, rebuild physics and
 * heaps, start the new level, wait for the movie and return to GAMESTATE_GAME_RUNNING. The current
 * step lives in the controller's LoadLevelStateInfo, because GameFlowStateController::Process
 * reads it to choose between load updates and ticks. The stream and movie services report back
 * through static callbacks, some of which set flags in that same structure for the steps to poll.
 * Where a service is null, the step goes on without it.
 */
#include "framework/flow/load_level_state.h"

#include "framework/chapters/chapter_manager.h"
#include "framework/chapters/environment_manager.h"
#include "framework/commandline/command_line.h"
#include "framework/events/event_manager.h"
#include "framework/flow/game_states.h"
#include "framework/services/flow_entity_services.h"
#include "framework/services/flow_neighbour_services.h"
#include "framework/services/game_services.h"
#include "framework/services/input_services.h"
#include "framework/services/level_stream_services.h"
#include "framework/services/physics_services.h"
#include "framework/services/rules_engine_services.h"
#include "framework/services/service_hooks.h"

namespace GameState {

namespace {

// A missing stream service counts as quiet, so the unload steps pass instead of waiting forever.
bool LoadStreamsQuiet() {
    const iLevelStreamServices* streams = Service<iLevelStreamServices>::Get();
    return streams == nullptr || streams->StreamsQuiet();
}

void LoadUnloadLevel() {
    if (iLevelStreamServices* streams = Service<iLevelStreamServices>::Get()) {
        streams->UnloadLevel(false);
    }
}

bool LoadMoviePlaying() {
    const iFlowMovieServices* movies = Service<iFlowMovieServices>::Get();
    return movies != nullptr && movies->HasPlayer();
}

void LoadBeginFade(std::int32_t milliseconds) {
    if (iFlowAudioServices* audio = Service<iFlowAudioServices>::Get()) {
        audio->StartChapterBeginFade(milliseconds);
    }
}

void LoadFadeToBlack(float seconds) {
    if (EnvironmentManager* environment = EnvironmentManager::GetInstance()) {
        environment->FadeToBlack(seconds);
    }
}

void LoadFadeFromBlack(float seconds) {
    if (EnvironmentManager* environment = EnvironmentManager::GetInstance()) {
        environment->FadeFromBlack(seconds);
    }
}

void LoadStopAllRumble() {
    if (iInputServices* input = Service<iInputServices>::Get()) {
        input->StopAllRumble();
    }
}

void LoadSetFastBatchUnloading(bool enable) {
    if (iFlowWorldServices* world = Service<iFlowWorldServices>::Get()) {
        world->SetFastBatchUnloading(enable);
    }
}

}  // namespace

LoadLevelState::LoadLevelState(GameFlowStateController* owner) : m_pOwner(owner) {
    m_pThis = this;
    m_pOwner->GetLoadLevelState().m_LoadLevelState = LOAD_STEP_NONE;
    // The callbacks are static functions that find the state through m_pThis, so it is set before
    // they are installed. A service that is not registered at this point is skipped and not tried
    // again here.
    LevelStreamCallbacks callbacks;
    callbacks.mLevelStreamCallback = &LevelStreamCallback;
    callbacks.mUnLoadLevelCallback = &UnLoadLevelCallback;
    callbacks.mStreamUnloadPreStartCallback = &StreamUnloadPreStartCallback;
    callbacks.mStreamUnloadStartCallback = &StreamUnloadStartCallback;
    callbacks.mStreamUnloadCallback = &StreamUnloadCallback;
    callbacks.mStreamLoadedNotificationCallback = &StreamLoadedNotificationCallback;
    callbacks.mStreamFailedNotificationCallback = &StreamFailedNotificationCallback;
    callbacks.mEnteredNewZoneCallback = &EnteredNewZoneCallback;
    callbacks.mEnteredNewVolatileZoneCallback = &EnteredNewVolatileZoneCallback;
    callbacks.mAudioBankLoadProcessCallback = &AudioBankLoadProcessCallback;
    callbacks.mIsSafeToFreeCallback = &IsSafeToFreeCallback;
    if (iLevelStreamServices* streams = Service<iLevelStreamServices>::Get()) {
        streams->InstallCallbacks(callbacks);
    }
    if (iFlowMovieServices* movies = Service<iFlowMovieServices>::Get()) {
        movies->SetPlaybackAttemptedCallback(&FMVAttemptedCallback);
    }
}

// LevelStreamCallback and FMVAttemptedCallback test m_pThis for null, so a call that comes later
// only skips the flag updates.
LoadLevelState::~LoadLevelState() {
    if (m_pThis == this) {
        m_pThis = nullptr;
    }
}

// Does not set the step: EnterLoadingState resets it beforehand, and LOAD_STEP_RUN puts it back to
// LOAD_STEP_NONE before leaving.
void LoadLevelState::Enter() {
    m_StateTimeOut = kStateTimeOut;
    LoadSetFastBatchUnloading(true);
    LoadStopAllRumble();
    LoadFadeToBlack(0.0f);
}

void LoadLevelState::Exit() {
    LoadSetFastBatchUnloading(false);
}

void LoadLevelState::SetStep(std::int32_t step) {
    m_pOwner->GetLoadLevelState().m_LoadLevelState = step;
    m_StateTimeOut = kStateTimeOut;
}

// A true result from RunStep means go on within the same call. Only LOAD_STEP_NONE gives it, so
// the first call runs NONE and BEGIN, and later calls run one step each.
std::int32_t LoadLevelState::Process() {
    while (RunStep()) {
    }
    return 0;
}

bool LoadLevelState::RunStep() {
    GameFlowStateController::LoadLevelStateInfo& load = m_pOwner->GetLoadLevelState();
    switch (load.m_LoadLevelState) {
        case LOAD_STEP_NONE:
            SetStep(LOAD_STEP_BEGIN);
            return true;
        case LOAD_STEP_BEGIN: {
            LoadFadeToBlack(0.0f);
            m_LevelForcedToUnload = false;
            if (iFlowWorldServices* world = Service<iFlowWorldServices>::Get()) {
                world->ClearAllZoneSubstitutes();
                world->RemoveAllTimerCallbacks();
            }
            if (iFlowAudioServices* audio = Service<iFlowAudioServices>::Get()) {
                audio->KillAllConversations();
            }
            const LoadType type = m_pOwner->GetStateData().m_LoadLevelData.m_LoadType;
            SetStep(type == LT_LOADING_ZTS_DESIGN_STREAM ? LOAD_STEP_DESIGN_STREAM : LOAD_STEP_UNLOAD);
            return false;
        }
        case LOAD_STEP_UNLOAD:
            // The unload is requested only while the streams are quiet. If they are busy,
            // LOAD_STEP_WAIT_UNLOAD repeats the test on each call and then makes the same request.
            if (LoadStreamsQuiet()) {
                LoadUnloadLevel();
                SetStep(LOAD_STEP_DESTROY);
            } else {
                SetStep(LOAD_STEP_WAIT_UNLOAD);
            }
            return false;
        case LOAD_STEP_WAIT_UNLOAD:
            if (LoadStreamsQuiet()) {
                LoadUnloadLevel();
                SetStep(LOAD_STEP_DESTROY);
            }
            return false;
        case LOAD_STEP_DESTROY:
            // Tested afresh because UnloadLevel was called in between; the deferred destruction
            // has to wait until the streams are quiet again.
            if (LoadStreamsQuiet()) {
                if (iLevelStreamServices* streams = Service<iLevelStreamServices>::Get()) {
                    streams->DeferredDestruction();
                }
                SetStep(LOAD_STEP_WAIT_MOVIE);
            }
            return false;
        case LOAD_STEP_WAIT_MOVIE: {
            // Once a movie has begun preparing, only its start counts; before that, a playback
            // attempt is enough. Status 1 therefore gives false until status 2 arrives, while
            // status 0 alone gives true. A load from the menu, or no movie player, ends the wait
            // regardless.
            const bool far =
                load.m_HasFMVBegunPreparing ? load.m_HasFMVStartedPlaying : load.m_HasFMVPlaybackBeenAttempted;
            const iFlowMovieServices* movies = Service<iFlowMovieServices>::Get();
            if (load.m_IsLoadingFromMenu || far || movies == nullptr || !movies->HasPlayer()) {
                SetStep(LOAD_STEP_REBUILD);
            }
            return false;
        }
        case LOAD_STEP_REBUILD: {
            const iLevelStreamServices* streams = Service<iLevelStreamServices>::Get();
            // An unload still in progress holds this step, because the heap work below must not
            // run underneath it.
            if (streams != nullptr && streams->GetUnloadLevelState()) {
                return false;
            }
            // The work is nested: level services close, the physics helper shuts down, memory is
            // trimmed and defragmented, then physics and the services come back in reverse order.
            // Moving the first-heap defragmentation outside these pairs would run it while they
            // are open. It all happens in one call, so no later step finds them closed.
            PAVLevelServicesClose();
            iPhysicsServices* physics = Service<iPhysicsServices>::Get();
            if (physics != nullptr) {
                physics->PhysicsHelperDeInitialise();
            }
            if (iFlowAudioServices* audio = Service<iFlowAudioServices>::Get()) {
                audio->TrimStaticAllocators();
            }
            if (iFlowRenderServices* render = Service<iFlowRenderServices>::Get()) {
                render->DefragFirstHeap();
            }
            if (physics != nullptr) {
                physics->PhysicsHelperInitialise();
            }
            PAVLevelServicesOpen();
            if (const KRELL::ServiceHook& defrag = KRELL::GetServiceHook(KRELL::ExternalService::QRTHeapDefrag);
                defrag.open != nullptr) {
                defrag.open(nullptr);
            }
            SetStep(LOAD_STEP_START_LEVEL);
            return false;
        }
        case LOAD_STEP_START_LEVEL: {
            const char* const language = ChapterManager::CurrentLanguageCode();
            if (iLevelStreamServices* streams = Service<iLevelStreamServices>::Get()) {
                streams->LoadLevel(m_pOwner->GetStateData().m_LoadLevelData.m_LevelName, language);
            }
            if (iFlowAudioServices* audio = Service<iFlowAudioServices>::Get()) {
                audio->Update();
            }
            SetStep(LOAD_STEP_ZONES);
            return false;
        }
        case LOAD_STEP_ZONES: {
            const iFlowRenderServices* render = Service<iFlowRenderServices>::Get();
            const bool hasLevel = render != nullptr && render->HasVisibilityLevel();
            // Three cases start the fade early: the option is given, a visibility level has 0
            // zones, or there is no such level and the chapter has loaded. A level with 3 zones
            // and no option does not. render is dereferenced only after hasLevel has proved it
            // non-null. The step moves on either way.
            if (KRELL::Framework::CommandLine::FindOption("nozonewaiting") ||
                (hasLevel && render->VisibilityZoneCount() == 0) || (!hasLevel && load.m_IsChapterLoaded)) {
                load.m_FmvFading = true;
                if (IsAudioHeld()) {
                    LoadBeginFade(1000);
                }
            }
            SetStep(LOAD_STEP_FINISH);
            return false;
        }
        case LOAD_STEP_FINISH:
            // Repeats while the movie service has a player, so FinishLevelLoad sends its events
            // once per load, after the movie.
            if (LoadMoviePlaying()) {
                if (load.m_FmvFading && IsAudioHeld()) {
                    LoadBeginFade(500);
                }
                return false;
            }
            FinishLevelLoad();
            if (IsAudioHeld()) {
                LoadBeginFade(500);
            }
            m_NoCutSceneOnNextChapterLoad = false;
            load.m_FmvFading = true;
            // Asked again because the fade begun just above may already have changed the audio
            // state; the longer fade is requested only if it is still held. Without an audio
            // module both tests are true and LoadBeginFade does nothing.
            if (IsAudioHeld()) {
                LoadBeginFade(1000);
            }
            LoadFadeFromBlack(1.0f);
            SetStep(LOAD_STEP_RUN);
            return false;
        case LOAD_STEP_RUN:
            // Reset before the state change, so the next load starts from the beginning and not at
            // this step.
            SetStep(LOAD_STEP_NONE);
            // Null data puts the load type back to its default, and the controller clears the game
            // pause before the chapter callback below runs.
            m_pOwner->SetState(GAMESTATE_GAME_RUNNING, nullptr);
            LoadFadeFromBlack(0.5f);
            if (ChapterManager* chapters = ChapterManager::GetInstance()) {
                chapters->ChapterLoadFinishedCallback();
            }
            return false;
        default:  // LOAD_STEP_DESIGN_STREAM: nothing defined
            return false;
    }
}

void LoadLevelState::FinishLevelLoad() {
    EventManager::SendNullEvent(EventManager::ms_CloseStream);
    EventManager::SendNullEvent(EventManager::ms_LevelStarting);
}

// Sets m_IsChapterLoaded, which LOAD_STEP_ZONES reads. Without a live state only that flag is
// skipped and the rest still runs. The flag stays set until EnterLoadingState clears it for the
// next load.
void LoadLevelState::LevelStreamCallback() {
    EventManager::SendNullEvent(EventManager::ms_LevelStreamEnd);
    if (iFlowAudioServices* audio = Service<iFlowAudioServices>::Get()) {
        audio->SpeechOnChapterLoad();
    }
    if (m_pThis != nullptr) {
        m_pThis->m_pOwner->GetLoadLevelState().m_IsChapterLoaded = true;
    }
    if (ChapterManager* chapters = ChapterManager::GetInstance()) {
        chapters->InitializeCameraAndPlayer();
    }
}

void LoadLevelState::UnLoadLevelCallback() {
    if (iFlowAudioServices* audio = Service<iFlowAudioServices>::Get()) {
        audio->SpeechOnChapterUnload();
        audio->ChapterEnd();
    }
}

void LoadLevelState::StreamUnloadPreStartCallback(std::int32_t buffer) {
    if (iFlowEntityServices* entities = Service<iFlowEntityServices>::Get()) {
        entities->DeferrForUnload_Hybrids(buffer);
    }
}

void LoadLevelState::StreamUnloadStartCallback(std::int32_t) {}

void LoadLevelState::StreamUnloadCallback(std::int32_t buffer) {
    if (iRulesEngineServices* rules = Service<iRulesEngineServices>::Get()) {
        rules->StreamUnloadFinished(buffer);
    }
}

void LoadLevelState::StreamLoadedNotificationCallback(std::int32_t buffer) {
    if (iRulesEngineServices* rules = Service<iRulesEngineServices>::Get()) {
        rules->StreamLoadFinished(buffer);
    }
}

void LoadLevelState::StreamFailedNotificationCallback(std::int32_t buffer) {
    if (iRulesEngineServices* rules = Service<iRulesEngineServices>::Get()) {
        rules->StreamLoadFailed(buffer);
    }
}

void LoadLevelState::EnteredNewZoneCallback() {}
void LoadLevelState::EnteredNewVolatileZoneCallback() {}

bool LoadLevelState::AudioBankLoadProcessCallback() {
    // Without an audio module no bank is loading: a true here would hold every stream in its parse.
    iFlowAudioServices* audio = Service<iFlowAudioServices>::Get();
    return audio != nullptr && audio->ProcessBankLoading();
}

// Without audio the answer is true, the reverse of AudioBankLoadProcessCallback, because here it
// is false that holds things back.
bool LoadLevelState::IsSafeToFreeCallback() {
    const iFlowAudioServices* audio = Service<iFlowAudioServices>::Get();
    return audio == nullptr || audio->AllStopsComplete();
}

// The flags only accumulate during a load: status 1 followed by 2 sets both the preparing and the
// playing flag, which lets LOAD_STEP_WAIT_MOVIE pass. EnterLoadingState clears them.
void LoadLevelState::FMVAttemptedCallback(std::int32_t status, const char*) {
    if (m_pThis == nullptr) {
        return;
    }
    GameFlowStateController::LoadLevelStateInfo& load = m_pThis->m_pOwner->GetLoadLevelState();
    switch (status) {
        case 1:
            load.m_HasFMVBegunPreparing = true;
            break;
        case 2:
            load.m_HasFMVStartedPlaying = true;
            break;
        default:  // 0 and any other status
            load.m_HasFMVPlaybackBeenAttempted = true;
            break;
    }
}

}  // namespace GameState
