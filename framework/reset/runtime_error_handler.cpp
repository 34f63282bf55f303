#include "framework/reset/runtime_error_handler.h"

#include "framework/flow/game_state.h"
#include "framework/services/game_audio_services.h"
#include "framework/services/input_services.h"

// The movie player controller is not part of the framework yet; when it is, Begin pauses its player
// after muting and End resumes it first.

void RunTimeErrorHandler_Begin() {
    if (iInputServices* input = Service<iInputServices>::Get()) {
        input->StopAllRumble();
    }
    GameState::SetPlatformTRCPaused(true);
    if (iGameAudioServices* audio = Service<iGameAudioServices>::Get()) {
        audio->HoldSnapshot(audio::helper::MakeHash("mute-all"), 0.0f);
    }
}

void RunTimeErrorHandler_End() {
    if (iGameAudioServices* audio = Service<iGameAudioServices>::Get()) {
        audio->ReleaseSnapshot(audio::helper::MakeHash("mute-all"), 0.0f);
    }
    GameState::SetPlatformTRCPaused(false);
}
