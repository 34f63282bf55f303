// The one pause test of the game and the three flags behind it.
#pragma once

namespace GameState {

// The game pause, the loading-screen pause or the platform's system-message pause.
[[nodiscard]] bool IsPaused();
// Each sends iMsgSetPausedMode when any flag is set afterwards, else iMsgSetRunningMode; nothing
// when the flag does not change.
void SetPausedONLYCallFromGameFlowStateController(bool paused);
void SetPlatformTRCPaused(bool paused);
// The loading screen's own pause; nothing in this game sets it, so it stays false.
void SetLoadingScreenPaused(bool paused);

[[nodiscard]] bool IsGamePaused();
[[nodiscard]] bool IsPlatformTRCPaused();
[[nodiscard]] bool IsLoadingScreenPaused();
// Every flag false, nothing sent (tests).
void ResetPauseFlags();

}  // namespace GameState
