/*
 * Passes requests to show or hide packages on to the engine held by gFEngManager, and works out
 * which controllers may drive what is shown. The package calls fetch the engine afresh and do
 * nothing, or report false or null, when there is none, so a request made too early is lost, not
 * kept. Dialogs and the one-argument SwitchPackage take their mask from DetermineControlMask,
 * which looks at the minigame, the pause state and the message box in turn.
 */
#include "frontend/screens/vantor_feng.h"

#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/message_box_record.h"
#include "game/rules/board/player_state.h"
#include "game/rules/services/board_scene_services.h"
#include "game/rules/services/minigame_services.h"
#include "game/rules/vantor.h"
#include "input/input_manager.h"
#include "world/world_services.h"

namespace {

constexpr std::uint32_t kAnyController = 0xFF;

// The mask of a controller index read as an unsigned byte: one bit for 0-3, anyone otherwise.
std::uint32_t MaskOfControllerByte(std::int32_t controller) {
    // The cast turns -1 into 255, which gives the any-controller mask; 2 gives 1 << 2 = 4. Just
    // the low byte counts, so 256 would read as controller 0.
    const auto c = static_cast<std::uint8_t>(controller);
    return c < 4 ? (1u << c) : kAnyController;
}

}  // namespace

FEngine* VantorFEng::Engine() {
    return gFEngManager.mpFEngine;
}

bool VantorFEng::IsPackagePushed(const char* name) {
    const FEngine* engine = Engine();
    return engine != nullptr && name != nullptr && engine->FindRunningPackage(name) != nullptr;
}

bool VantorFEng::IsPackageBeingPopped(const char* name) {
    const FEngine* engine = Engine();
    return engine != nullptr && name != nullptr && engine->IsPackageBeingPopped(name);
}

void VantorFEng::PushPackage(const char* name, std::uint32_t mask, LoadedCallback callback, void* user) {
    if (FEngine* engine = Engine(); engine != nullptr) {
        engine->QueuePackagePush(name, mask, callback, user);
    }
}

void VantorFEng::PopPackage(FEPackage* package) {
    if (FEngine* engine = Engine(); engine != nullptr) {
        engine->QueuePackagePop(package);
    }
}

void VantorFEng::PopPackage(const char* name) {
    FEngine* engine = Engine();
    if (engine == nullptr || name == nullptr) {
        return;
    }
    // The check matters: a null package handed to the engine would pop the top package instead of
    // doing nothing.
    if (FEPackage* package = engine->FindRunningPackage(name); package != nullptr) {
        engine->QueuePackagePop(package);
    }
}

void VantorFEng::SwitchPackage(const char* name, std::uint32_t mask, LoadedCallback callback, void* user,
                               FEPackage* from) {
    if (FEngine* engine = Engine(); engine != nullptr) {
        engine->QueuePackageSwitch(name, mask, callback, user, from);
    }
}

FEPackage* VantorFEng::PushDialogPackage(const char* name, bool flag) {
    FEngine* engine = Engine();
    return engine != nullptr ? engine->PushDialogPackage(name, DetermineControlMask(), flag) : nullptr;
}

void VantorFEng::PopDialogPackage(FEPackage* package) {
    FEngine* engine = Engine();
    if (engine != nullptr && package != nullptr) {
        engine->PopDialogPackage(package);
    }
}

void VantorFEng::PopDialogPackage(const char* name) {
    FEngine* engine = Engine();
    if (engine == nullptr || name == nullptr) {
        return;
    }
    if (FEPackage* package = engine->FindRunningPackage(name); package != nullptr) {
        engine->PopDialogPackage(package);
    }
}

// The first case that applies decides: a running minigame, then the paused game, then the player
// the message box addresses, and last player 0.
std::uint32_t VantorFEng::DetermineControlMask() {
    if (iMiniGameServices* minigames = Service<iMiniGameServices>::Get(); minigames != nullptr) {
        const cMiniGameManagerData& manager = minigames->GetManager();
        if (manager.mpCurrentMiniGame != nullptr) {
            std::uint32_t mask = 0;
            for (std::int32_t p = 0; p < manager.mu8NumPlayers; ++p) {
                const std::int32_t c = InputManager::GetControllerIndexFromPlayerIndex(p);
                // A player without a controller adds no bit, while another index outside 0-3 opens
                // the mask to everyone. Players on controllers 0 and 2 give 1 | 4 = 5.
                if (c == -1) {
                    continue;
                }
                mask |= (c >= 0 && c < 4) ? (1u << c) : kAnyController;
            }
            // With no controller found the mask would have no bit set, so everyone may drive the
            // package instead.
            return mask == 0 ? kAnyController : mask;
        }
    }
    if (gVantor.m_State == Vantor::PAUSE_GAME) {
        return MaskOfControllerByte(InputManager::GetControllerIndexFromPlayerIndex(0));
    }
    if (const Vant::cVNBasePlayer* focus = Vant::ShownMessageBox().m_pMessageFocusPlayer; focus != nullptr) {
        // A player who is not human has no one to press a button, so any controller may answer.
        if (focus->GetPlayerType() != Vant::ePT_Human) {
            return kAnyController;
        }
        return MaskOfControllerByte(InputManager::GetControllerIndexFromPlayerIndex(focus->GetPlayerID()));
    }
    return MaskOfControllerByte(InputManager::GetControllerIndexFromPlayerIndex(0));
}

std::uint32_t VantorFEng::DetermineControlMaskByControllerIdx(const long index) {
    // The unsigned cast turns a negative index into a huge number, so one comparison rejects both
    // ends. Unlike MaskOfControllerByte it looks at the whole value: 256 gives any controller
    // here.
    return static_cast<unsigned long>(index) < 4 ? (1u << index) : kAnyController;
}

std::uint32_t VantorFEng::DetermineControlMaskByPlayerId(const long player) {
    return DetermineControlMaskByControllerIdx(InputManager::GetControllerIndexFromPlayerIndex(player));
}

void VantorFEng::FixupAfterThemeChange() {
    FEngine* engine = Engine();
    FEInterface* iface = gFEngManager.mpFEInterface;
    if (engine == nullptr || iface == nullptr) {
        return;
    }
    for (FEPackage* library = engine->GetFirstLibrary(); library != nullptr;
         library = static_cast<FEPackage*>(library->next)) {
        (void)library->ReloadResources(iface);
    }
    // Runs after the libraries have reloaded their resources through this same interface.
    iface->Reinit();
}

void VantorFEng::SwitchToFEngCamera() {
    if (iWorldServices* world = Service<iWorldServices>::Get()) {
        world->SwitchToFEngCamera();
    }
    if (iBoardSceneServices* scene = Service<iBoardSceneServices>::Get()) {
        scene->LeaveCameraForFrontEnd();
    }
}
