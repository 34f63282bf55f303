/*
 * Carries an action through its steps with one trigger record: a step arms it with a delay or a
 * callback, UpdateTrigger tests it, and the Trigger it calls may arm the next step or the finish.
 * The same code reduces a controller's state to one button and supplies the callbacks that steps
 * wait on. Those callbacks answer true when the service or hook they would ask is absent, so a
 * wait cannot hang on it.
 */
#include "game/scene/actions/action.h"

#include "framework/clocks/clocks.h"
#include "framework/services/input_services.h"
#include "game/rules/board/player_state.h"
#include "game/rules/services/board_scene_services.h"
#include "game/scene/actions/action_manager.h"
#include "game/scene/message/message_box.h"

namespace {

// At 12.0 s on the game clock a delay of 0.3 gives a deadline of 12.3 s. UpdateTrigger compares it
// with the time it is passed, which must therefore run on the same clock.
cTime FromNow(float seconds) {
    const float now = static_cast<float>(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME].mTicks) *
                      (1.0f / static_cast<float>(cTime::kTicksPerSecond));
    cTime t{0};
    t.SetTimeSeconds(seconds + now);
    return t;
}

// The player's game input, or null while a modal dialog holds input or the player has no controller.
const sLocalGameInput* ReadableInput(const Vant::cVNPlayerState* player) {
    const Vant::cVNGameSceneMessageBox& box = Vant::gVNGameSceneMessageBox;
    // The previous frame counts too; otherwise the press that closed a modal dialog could also be
    // read as a press on the board.
    if ((box.m_bShowingDialog || box.m_bShowingDialogLastFrame) && !box.m_bNonModal) {
        return nullptr;
    }
    const iInputServices* input = Service<iInputServices>::Get();
    if (player == nullptr || input == nullptr) {
        return nullptr;
    }
    const int controller = input->GetControllerIndexFromPlayerIndex(player->GetPlayerID());
    return controller < 0 ? nullptr : input->GetControllerGameInput(controller);
}

}  // namespace

void cVNAction::SampleStart::VorblePlayStreaming(Vorble2Element*, Vorble2CallState&, long streamTime) {
    if (!IsReady && streamTime >= 100) {
        IsReady = true;
    }
}

// The answer is false in one case, a FINISH that is due. An action with nothing armed answers true
// and so keeps its slot until something arms it.
bool cVNAction::UpdateTrigger(const cTime& time) {
    if (!mTrigger.active) {
        return true;
    }
    const bool timeDue = mTrigger.triggerOnTime.mTicks <= time.mTicks;
    switch (mTrigger.state) {
        case FINISH:
            if (mTrigger.pFunc != nullptr ? mTrigger.pFunc() : timeDue) {
                mTrigger.active = false;
                return false;
            }
            return true;
        case FUNC:
            if (!mTrigger.pFunc()) {
                return true;
            }
            break;
        case TIME:
        default:
            if (!timeDue) {
                return true;
            }
            break;
    }
    // Disarmed before the call, because Trigger may arm the next step in this same record;
    // clearing it afterwards would break the chain.
    mTrigger.active = false;
    Trigger();
    return true;
}

void cVNAction::SetTrigger(float seconds) {
    mTrigger = TriggerData{true, TIME, FromNow(seconds), nullptr};
}

// A null callback leaves the trigger inactive, so the FUNC case of UpdateTrigger can call pFunc
// without a test.
void cVNAction::SetTrigger(bool (*func)()) {
    mTrigger.active = func != nullptr;
    mTrigger.state = FUNC;
    mTrigger.pFunc = func;
}

void cVNAction::SetFinished(float seconds) {
    mTrigger = TriggerData{true, FINISH, FromNow(seconds), nullptr};
}

void cVNAction::SetFinished(bool (*func)()) {
    mTrigger.active = true;
    mTrigger.state = FINISH;
    mTrigger.pFunc = func;
}

bool cVNAction::IsActive() const {
    return gVNActionManager.IsActionActive(this);
}

cVNAction::Input cVNAction::GetPlayerButtonPress(const Vant::cVNPlayerState* player) {
    const sLocalGameInput* in = ReadableInput(player);
    if (in == nullptr) {
        return None;
    }
    const struct {
        bool down, pressed;
        Input input;
    } order[] = {{in->Accept, in->AcceptPressed, Accept},       {in->Zoom, in->ZoomPressed, Zoom},
                 {in->PanLeft, in->PanLeftPressed, PanLeft},    {in->PanUp, in->PanUpPressed, PanUp},
                 {in->PanRight, in->PanRightPressed, PanRight}, {in->PanDown, in->PanDownPressed, PanDown}};
    // The first match wins: with Accept and PanLeft pressed in one frame the answer is Accept.
    for (const auto& b : order) {
        if (b.down && b.pressed) {
            return b.input;
        }
    }
    return None;
}

cVNAction::Input cVNAction::GetPlayerButtonState(const Vant::cVNPlayerState* player) {
    const sLocalGameInput* in = ReadableInput(player);
    if (in == nullptr) {
        return None;
    }
    const struct {
        bool down;
        Input input;
    } order[] = {{in->Accept, Accept}, {in->Zoom, Zoom},         {in->PanLeft, PanLeft},
                 {in->PanUp, PanUp},   {in->PanRight, PanRight}, {in->PanDown, PanDown}};
    for (const auto& b : order) {
        if (b.down) {
            return b.input;
        }
    }
    return None;
}

bool cVNAction::CameraWaitCallback() {
    // An installed hook has the last word; the board is asked only without one.
    if (gpCameraSystemIsIdle != nullptr) {
        return gpCameraSystemIsIdle();
    }
    const iBoardSceneServices* board = Service<iBoardSceneServices>::Get();
    return board == nullptr || board->IsCameraIdle();
}

bool cVNAction::FadeCallBack() {
    return gpSceneFadeIsFading == nullptr || !gpSceneFadeIsFading();
}

bool cVNAction::PopupWaitCallback() {
    const Vant::cVNGameSceneMessageBox& box = Vant::gVNGameSceneMessageBox;
    return !box.m_bPausedForMessage || box.m_bNonModal;
}
