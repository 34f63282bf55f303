/*
 * Holds three independent pause flags and treats the game as paused while at least one is set. A
 * setter stores its flag first and then announces the combined mode, so the message reflects the
 * new value.
 */
#include "framework/flow/game_state.h"

#include "framework/loop/loop_messages.h"

namespace GameState {

namespace {

bool m_Paused = false;
bool m_LoadingScreenPaused = false;
bool m_PlatformTRCPaused = false;

// Reports the combined result, not the flag that changed: clearing m_Paused while
// m_PlatformTRCPaused is set sends iMsgSetPausedMode again.
void GameStateAnnounceMode() {
    ZTS::SendMsg(IsPaused() ? ZTS::iMsgSetPausedMode : ZTS::iMsgSetRunningMode);
}

}  // namespace

bool IsPaused() {
    return m_Paused || m_LoadingScreenPaused || m_PlatformTRCPaused;
}
bool IsGamePaused() {
    return m_Paused;
}
bool IsPlatformTRCPaused() {
    return m_PlatformTRCPaused;
}
bool IsLoadingScreenPaused() {
    return m_LoadingScreenPaused;
}

void SetPausedONLYCallFromGameFlowStateController(bool paused) {
    if (m_Paused != paused) {
        m_Paused = paused;
        GameStateAnnounceMode();
    }
}

void SetPlatformTRCPaused(bool paused) {
    if (m_PlatformTRCPaused != paused) {
        m_PlatformTRCPaused = paused;
        GameStateAnnounceMode();
    }
}

void SetLoadingScreenPaused(bool paused) {
    if (m_LoadingScreenPaused != paused) {
        m_LoadingScreenPaused = paused;
        GameStateAnnounceMode();
    }
}

void ResetPauseFlags() {
    m_Paused = false;
    m_LoadingScreenPaused = false;
    m_PlatformTRCPaused = false;
}

}  // namespace GameState
