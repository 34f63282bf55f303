/*
 * Turns presses of the power and reset buttons into an orderly power-off or restart. The power
 * callback only records the press; the poll acts on it later and looks at power before reset. A
 * reset takes at least two polls: one that sees the button down and a later one that sees it up.
 * Both ways go through PreResetShutdown before the platform call that ends the run.
 */
#include "framework/reset/reset_button.h"

#include "framework/services/game_audio_services.h"
#include "framework/services/input_services.h"
#include "framework/services/shader_core_services.h"
#include "platform/ai/ai.h"
#include "platform/os/os_interrupt.h"
#include "platform/os/os_reset.h"
#include "platform/vi/vi.h"
#include "platform/wpad/wpad.h"

namespace {

// The inhibit flag is tested first, so the game's callback is not asked while resets are
// inhibited. With no callback installed the answer is yes.
bool MayReset() {
    return !NGCResetButton::ms_bInhibitReset &&
           (NGCResetButton::pCanResetCallBack == nullptr || NGCResetButton::pCanResetCallBack());
}

}  // namespace

void NGCResetButton::Init() {
    OSSetPowerCallback(&NGCResetButton::PowerButtonCallback);
}

void NGCResetButton::PowerButtonCallback() {
    ms_bPowerPressed = true;
}

void NGCResetButton::CheckResetStatus() {
    // The in-progress flag is claimed in one step, so two threads polling at once never both get in.
    // It is cleared on every return, so a press declined now is seen again later.
    if (ms_ShutdownStarted || ms_CheckResetStatusStarted.exchange(true)) {
        return;
    }
    if (ms_bPowerPressed) {
        if (MayReset()) {
            PreResetShutdown();
            OSShutdownSystem();
        }
    } else if (ms_bResetDepressed) {
        if (!OSGetResetButtonState()) {
            // Set before permission is asked, so a refused reset stays pending for Update.
            ms_bWantsToReset = true;
            if (MayReset()) {
                PreResetShutdown();
                OSRestart(0);
            }
        }
    } else {
        ms_bResetDepressed = OSGetResetButtonState();
    }
    ms_CheckResetStatusStarted = false;
}

void NGCResetButton::Update() {
    if (ms_bWantsToReset) {
        PreResetShutdown();
        OSRestart(0);
    }
}

void NGCResetButton::PreResetShutdown() {
    if (ms_ShutdownStarted.exchange(true)) {
        return;
    }
    AIStopDMA();
    if (iShaderCoreServices* shader = Service<iShaderCoreServices>::Get()) {
        shader->SceneWaitRender(true);
    }
    // VISetBlack is only queued until VIFlush and takes effect at the next retrace, so the second
    // wait lets the picture go black before the motors and remotes are stopped.
    VIWaitForRetrace();
    VISetBlack(true);
    VIFlush();
    VIWaitForRetrace();
    if (iInputServices* input = Service<iInputServices>::Get()) {
        // The reset callback stops the same motors from the signal listener with interrupts masked.
        const bool level = OSDisableInterrupts();
        for (int controller = 3; controller >= 0; --controller) {
            input->HardStopMotor(controller);
        }
        OSRestoreInterrupts(level);
    }
    WPADShutdown();
}

void Reset_Callback() {
    if (iInputServices* input = Service<iInputServices>::Get()) {
        input->StopAllRumble();
    }
    if (iGameAudioServices* audio = Service<iGameAudioServices>::Get()) {
        audio->HoldSnapshot(audio::helper::MakeHash("mute-all"), 0.0f);
    }
    if (iInputServices* input = Service<iInputServices>::Get()) {
        input->SpeakerStopAllSounds();
    }
}
