/*
 * Prepares a level load and then hands over to GAMESTATE_LOAD_LEVEL. Enter clears the controller's
 * load information and decides whether the load comes from the menu; Process then either moves on
 * at its first call or starts the fades and polls the audio until it is held. The request data is
 * passed on unchanged, so the load state finds the same level name and type.
 */
#include "framework/flow/game_states.h"

#include "framework/chapters/environment_manager.h"
#include "framework/services/flow_entity_services.h"
#include "framework/services/flow_neighbour_services.h"
#include "framework/services/input_services.h"

namespace GameState {

bool IsAudioHeld() {
    const iFlowAudioServices* audio = Service<iFlowAudioServices>::Get();
    if (audio == nullptr) {
        return true;  // no audio: nothing to wait for
    }
    const iFlowAudioServices::AudioPauseState state = audio->PauseState();
    return state == iFlowAudioServices::eAudioPaused || state == iFlowAudioServices::eAudioTransition;
}

EnterLoadingState::EnterLoadingState(GameFlowStateController* owner) : m_pOwner(owner) {
    m_pThis = this;
    ResetStateFlags();
}

EnterLoadingState::~EnterLoadingState() {
    // A newer instance may have taken over m_pThis, and its pointer must survive this destructor.
    if (m_pThis == this) {
        m_pThis = nullptr;
    }
}

void EnterLoadingState::ResetStateFlags() {
    m_pOwner->GetLoadLevelState().SetDefaults();
}

void EnterLoadingState::Enter() {
    // Has to come before the menu test below, which sets m_IsLoadingFromMenu; the movie flags of
    // the previous load are cleared here too.
    ResetStateFlags();
    if (iInputServices* input = Service<iInputServices>::Get()) {
        input->StopAllRumble();
    }
    m_internalState = EL_BEGIN_LOADING;
    GameFlowStateController::LoadLevelStateInfo& load = m_pOwner->GetLoadLevelState();
    load.m_LoadLevelState = 0;
    if (m_pOwner->GetStateData().m_LoadLevelData.m_LoadType == LT_LOADING_ZTS_DESIGN_STREAM) {
        m_pOwner->SetStartMessageCount(0);
    }
    const iFlowEntityServices* entities = Service<iFlowEntityServices>::Get();
    // No entity service, or chapter 0, counts as a load from the menu. The screen then goes black
    // at once only if no visibility level exists.
    if (entities == nullptr || entities->GetCurrentChapter() == 0) {
        load.m_IsLoadingFromMenu = true;
        const iFlowRenderServices* render = Service<iFlowRenderServices>::Get();
        if (render == nullptr || !render->HasVisibilityLevel()) {
            if (EnvironmentManager* environment = EnvironmentManager::GetInstance()) {
                environment->FadeToBlack(0.0f);
            }
        }
    }
}

std::int32_t EnterLoadingState::Process() {
    switch (m_internalState) {
        case EL_BEGIN_LOADING: {
            if (iFlowAudioServices* audio = Service<iFlowAudioServices>::Get()) {
                audio->StartChapterEndFade(500);
            }
            if (m_pOwner->GetLoadLevelState().m_IsLoadingFromMenu) {
                // A copy: SetState resets the controller's data before copying.
                const GameFlowStateController::StateData data = m_pOwner->GetStateData();
                m_pOwner->SetState(GAMESTATE_LOAD_LEVEL, &data);
            } else {
                // The audio is first tested on the next call, so a load from within a chapter
                // takes at least two calls even when the audio is already held.
                m_internalState = EL_WAITING_FOR_AUDIO_TO_CLEAR;
                EnvironmentManager* environment = EnvironmentManager::GetInstance();
                if (environment != nullptr && !environment->IsFadeActive()) {
                    environment->FadeToBlack(0.5f);
                }
            }
            break;
        }
        case EL_WAITING_FOR_AUDIO_TO_CLEAR:
            if (IsAudioHeld()) {
                const GameFlowStateController::StateData data = m_pOwner->GetStateData();
                m_pOwner->SetState(GAMESTATE_LOAD_LEVEL, &data);
            }
            break;
        case EL_NUM_STATES:
            break;
    }
    return 0;
}

}  // namespace GameState
