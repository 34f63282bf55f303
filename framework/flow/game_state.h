// The one pause test of the game and the two flags behind it.
#pragma once

namespace GameState {

// The game pause or the platform's system-message pause.
[[nodiscard]] bool IsPaused();
// Each sends iMsgSetPausedMode when either flag is set afterwards, else iMsgSetRunningMode; nothing
// when the flag does not change.
void SetPausedONLYCallFromGameFlowStateController(bool paused);
void SetPlatformTRCPaused(bool paused);

[[nodiscard]] bool IsGamePaused();
[[nodiscard]] bool IsPlatformTRCPaused();
// Both flags false, nothing sent (tests).
void ResetPauseFlags();

}  // namespace GameState
