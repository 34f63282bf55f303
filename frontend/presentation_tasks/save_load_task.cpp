/*
 * Writes the profile to the save memory as a task that advances a state machine one step per
 * update. Activate records the mode and the callback, then runs the command that makes the task;
 * Init builds the icon and fills the card layer's buffer, and PlatformUpdate does the saving. When
 * the machine reaches eState_InActive, Update clears the messages, calls the callback and ends any
 * pause. Mode, callback and running mark are static, which is why only one flow can exist at a
 * time.
 */
#include "frontend/presentation_tasks/save_load_task.h"

#include <cstdio>

#include "entities/presentation/string_manager_services.h"
#include "foundation/streams/memory_output_stream.h"
#include "framework/flow/game_flow_state_controller.h"
#include "framework/reset/reset_button.h"
#include "frontend/engine/screen/screen.h"
#include "game/rules/services/screens_services.h"
#include "platform/os/os_report.h"
#include "save/profile/profile_manager.h"
#include "world/presentation/event_handler.h"
#include "world/presentation/popup_trc.h"
#include "world/presentation/storage_game.h"
#include "world/presentation/trc_popup_services.h"

namespace Presentation {

// Keeps the package name from the request until the completion callback runs, so the caller's
// string need not live that long.
char gTask_SaveLoadNextScreen[Task_SaveLoad::kNextScreenBytes] = {};

namespace {

using Options = cVantorProfile::Options;
constexpr std::uint32_t kCanSave = cVantorProfileManager::kFlagCanSave;
constexpr const char* kAutoSaveActiveBitmap = "tf_autosave_active";

// Changes the option in the profile only. The card layer's own autosave is switched separately
// through SetAutosave, and the two can differ while a flow runs.
void ApplyAutosaveOption(bool on) {
    Options& options = gVantorProfileManager.GetSlot().mOptions;
    options.mFlags = on ? options.mFlags | Options::kAutosave : options.mFlags & ~Options::kAutosave;
    options.RefreshGameState();
}

}  // namespace

// Serialises the current profile into the buffer that the save writes from. Later profile changes
// do not reach the card until this runs again; with no game or no buffer it does nothing.
void WriteProfileImage(NStorage::MemvoGame* game) {
    if (game == nullptr || game->m_TaskParams.m_pFileBody == nullptr) {
        return;
    }
    MemoryOutputStream out(reinterpret_cast<unsigned char*>(game->m_TaskParams.m_pFileBody),
                           NStorage::MemvoGame::kBodySize);
    (void)gVantorProfileManager.Serialise(out);
}

// m_Paused makes repeated calls harmless and tells Update whether there is a temporary state to
// restore at the end.
void PlatformSaveLoad::PauseGameOnce() {
    if (m_Paused) {
        return;
    }
    if (GameFlowStateController* flow = GameFlowStateController::GetInstance()) {
        const GameFlowStateController::StateData data;
        flow->SetTemporaryState(GAMESTATE_GUI_CONTROL_GAME_PAUSED, &data);
    }
    m_Paused = true;
}

// Handles one state per call. A new profile, for instance, runs from eState_PlatformStart through
// eState_TurnOffAutoSave, eState_PollTurnOffAutoSave, eState_Save and eState_PollSave to
// eState_TurnOnAutoSave. Without a game the state stays where it is.
void PlatformSaveLoad::PlatformUpdate(NStorage::MemvoGame* game) {
    if (game == nullptr) {
        return;
    }
    std::uint32_t& managerFlags = gVantorProfileManager.mFlags;
    KRELL::MEMCARD::GameInterface::TaskSetAutosave& autosave = game->m_TaskSetAutosave;
    switch (m_State) {
        case eState_PlatformStart:
            if (sMode == MODE_AUTO_SAVE) {
                // Reset stays inhibited from here until eState_PollSave sees the write complete,
                // whatever its result.
                NGCResetButton::InhibitReset(true);
                m_State = eState_SaveTurnOnAutoSave;
            } else if (sMode == MODE_NEW_PROFILE) {
                PauseGameOnce();
                // Order matters: defaults first, then the autosave option, then the image. Init
                // filled the buffer from the old profile, so without the second write the card
                // would receive that one.
                gVantorProfileManager.SetDefaults();
                ApplyAutosaveOption(true);
                WriteProfileImage(game);
                m_State = eState_TurnOffAutoSave;
            } else if (sMode == MODE_MANUAL_SAVE) {
                // With saving not allowed the flow ends before pausing, so there is nothing to
                // restore afterwards.
                if ((managerFlags & kCanSave) == 0) {
                    m_State = eState_InActive;
                } else {
                    PauseGameOnce();
                    m_State = eState_TurnOffAutoSave;
                }
            }
            break;
        case eState_SaveTurnOnAutoSave:
            // Has no poll state of its own; eState_Save waits for the switch to complete before it
            // writes.
            if ((managerFlags & kCanSave) != 0 && !autosave.IsAutosaveEnabled()) {
                game->SetAutosave(true);
            }
            m_State = eState_Save;
            break;
        case eState_TurnOffAutoSave:
            game->SetAutosave(false);
            m_State = eState_PollTurnOffAutoSave;
            break;
        case eState_PollTurnOffAutoSave:
            if (autosave.IsCompleted()) {
                game->m_TRCMessages.Clear(true);
                // A manual or new-profile save writes with the layer's autosave off;
                // eState_TurnOnAutoSave brings it back after success if the profile asks for it.
                if (sMode == MODE_NEW_PROFILE || sMode == MODE_MANUAL_SAVE) {
                    m_State = eState_Save;
                }
            }
            break;
        case eState_Save:
            if (autosave.IsCompleted()) {
                if (autosave.IsAutosaveEnabled()) {
                    game->ShowCheckingMessage(false);
                    game->HideSaveGameWarningMessage();
                }
                game->TASK_Save();
                m_State = eState_PollSave;
            }
            break;
        case eState_PollSave:
            if (!game->m_TaskSave.IsCompleted()) {
                break;
            }
            NGCResetButton::InhibitReset(false);
            NGCResetButton::Update();
            if (autosave.IsAutosaveEnabled()) {
                game->ShowSaveGameWarningMessage(false);
                game->ShowCheckingMessage(true);
            }
            // Three outcomes: success goes on to the autosave option, a card without room ends the
            // flow with saving disabled, and any other failure asks the player. Clearing kCanSave
            // makes later manual saves stop in eState_PlatformStart.
            if (game->m_TaskSave.GetResult() == Memvo::RESULT_SUCCESS) {
                m_State = eState_TurnOnAutoSave;
            } else if (NoRoomStatus(game->m_Card.GetCardStatus())) {
                // No question: the game goes on without saving.
                managerFlags &= ~kCanSave;
                ApplyAutosaveOption(false);
                m_State = eState_InActive;
            } else {
                m_State = eState_ContinueWithoutAutoSave;
            }
            break;
        case eState_TurnOnAutoSave:
            // A successful write is what allows saving again. Autosave is then switched on only if
            // the profile wants it and the layer has it off; after an automatic save with it
            // already on, the flow simply ends.
            managerFlags |= kCanSave;
            if ((gVantorProfileManager.GetSlot().mOptions.mFlags & Options::kAutosave) != 0 &&
                !autosave.IsAutosaveEnabled()) {
                game->ShowCheckingMessage(false);
                game->SetAutosave(true);
                m_State = eState_PollTurnOnAutoSave;
            } else {
                m_State = eState_InActive;
            }
            break;
        case eState_PollTurnOnAutoSave:
            if (autosave.IsCompleted()) {
                game->ShowCheckingMessage(true);
                m_State = eState_InActive;
            }
            break;
        case eState_ContinueWithoutAutoSave: {
            Vant::TRCPopup popup;
            popup.pMessage = ManagerString("TRC_CONTINUE_WITHOUT_AUTOSAVE");
            popup.pButton0Message = ManagerString("No");
            popup.pButton1Message = ManagerString("Yes");
            popup.OnCloseResponseCallBack = {&HandleResponseContinueWithoutAutoSave, this};
            if (Vant::iTRCPopupServices* const notices = Service<Vant::iTRCPopupServices>::Get()) {
                notices->DisplayTRCPopup(popup);
            }
            // No case handles this state, so the machine rests here until the popup's answer
            // changes m_State.
            m_State = eState_WaitingForResponse;
            break;
        }
        default:
            break;
    }
}

void HandleResponseContinueWithoutAutoSave(void* flow, long answer) {
    // The pointer handed over was a PlatformSaveLoad, so it must be cast back to exactly that.
    // Task_SaveLoad has two bases, and a void pointer carries no adjustment between them.
    auto* machine = static_cast<PlatformSaveLoad*>(flow);
    if (answer == 1) {
        ApplyAutosaveOption(false);
        machine->m_State = PlatformSaveLoad::eState_InActive;
    } else {
        // Answer 0 (No) returns to the write, which uses the image already in the buffer; a
        // further failure can bring the question back.
        machine->m_State = PlatformSaveLoad::eState_Save;
    }
}

void Task_SaveLoad::Activate(Mode mode, Callback0 callback) {
    if (sCurrentlyRunning) {
        // Dropped, but answered at once: a caller waiting for its callback must not wait for ever.
        sLastResult = SaveFlowResult::Dropped;
        callback();
        return;
    }
    // Set before the command runs, because the task it makes reads them. A dropped request returns
    // above and leaves the running flow's mode and callback untouched.
    sMode = mode;
    sCurrentlyRunning = true;
    sCallBack = callback;
    if (!EventHandler::RunCommandString("Storage.Autosave")) {
        // No task will ever finish this flow: end it here, or every later request would be dropped.
        OSReport("Presentation::Task_SaveLoad: the save flow's task could not be made; the flow ends\n");
        // The flow is fully closed and its result stored before the callback, so the callback can
        // read LastResult or start another flow.
        sCurrentlyRunning = false;
        sCallBack = {};
        sLastResult = SaveFlowResult::Failed;
        callback();
    }
}

void Task_SaveLoad::Activate(Mode mode, const char* nextScreen) {
    gTask_SaveLoadNextScreen[0] = 0;
    if (nextScreen != nullptr) {
        // Names are cut to 259 characters plus the terminator. A null name leaves the buffer
        // empty, and the callback then pushes nothing.
        std::snprintf(gTask_SaveLoadNextScreen, sizeof gTask_SaveLoadNextScreen, "%s", nextScreen);
    }
    Activate(mode, Callback0{&Task_SaveLoadNextScreenCallBack, nullptr});
}

void Task_SaveLoadNextScreenCallBack(void*) {
    if (gTask_SaveLoadNextScreen[0] == 0) {
        return;
    }
    if (iScreensServices* screens = Service<iScreensServices>::Get()) {
        screens->PushPackage(gTask_SaveLoadNextScreen, screens->DetermineControlMask());
    }
}

// Nests the bitmap in the icon group and that in the root group, so drawing or unregistering
// starts from the root. The profile image is taken here, before the first update can begin a save.
bool Task_SaveLoad::Init() {
    m_State = eState_Start;
    FE::UIComponentBitmap::SRegisterInfo base;
    base.pName = u"Active";
    base.pFilename = kAutoSaveActiveBitmap;
    base.m_Transform.GetAxisW() =
        cVector(FE::Screen::MapToScreenX(87.578125f), FE::Screen::MapToScreenY(22.916667f), 0.0f, 1.0f);
    base.Screen = {FE::Screen::MapToScreenX(5.859375f), FE::Screen::MapToScreenY(10.416667f)};
    m_IconBase.Register(&base);
    FE::UIComponent::IRegisterInfo icon;
    icon.pName = u"Icon Group Node";
    m_Icon.Register(&icon);
    m_Icon.Add(&m_IconBase);
    FE::UIComponent::IRegisterInfo root;
    root.pName = u"Root Group Node";
    m_RootGroup.Register(&root);
    m_RootGroup.Add(&m_Icon);
    WriteProfileImage(StorageGame());
    return true;
}

bool Task_SaveLoad::Update() {
    gPopupTRC.Update();
    NStorage::MemvoGame* game = StorageGame();
    if (m_State == eState_Start) {
        // Each flow starts unpaused, so it restores only a pause it made itself.
        m_Paused = false;
        m_State = eState_PlatformStart;
        return false;
    }
    if (m_State != eState_InActive) {
        PlatformUpdate(game);
        return false;
    }
    if (game != nullptr) {
        game->TASK_SetMonitor(false, nullptr, nullptr);
        game->m_TRCMessages.Clear(true);
    }
    gPopupTRC.Stop();
    // The result is stored before the callback that may read it. The callback runs while the game
    // is still paused; the temporary state is restored only afterwards.
    sLastResult = SaveFlowResult::Completed;
    sCallBack();
    if (m_Paused) {
        if (GameFlowStateController* flow = GameFlowStateController::GetInstance()) {
            flow->RestoreFromTemporaryState();
        }
    }
    return true;
}

void Task_SaveLoad::DeInit() {
    // The running mark falls here and not in Update, so a request made from inside the completion
    // callback is still answered as Dropped.
    sCurrentlyRunning = false;
    m_RootGroup.UnRegister();
}

bool Task_SaveLoad::ShowsAutosaveIcon() const {
    const NStorage::MemvoGame* game = StorageGame();
    return m_State == eState_PollSave && sMode == MODE_AUTO_SAVE && game != nullptr &&
           game->m_TaskSetAutosave.IsAutosaveEnabled();
}

void Task_SaveLoad::Render() {
    if (ShowsAutosaveIcon() && FE::Screen::m_spCurrentScreen != nullptr) {
        cMatrix identity;
        identity.BuildIdentity();
        m_RootGroup.Render(FE::Screen::m_spCurrentScreen, identity);
    }
}

}  // namespace Presentation
