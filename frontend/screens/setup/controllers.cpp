/*
 * Settles how the players are tied to controllers before the player set-up. The first screen
 * stores mode 0 (shared) or 1 (own) in the profile's load options; the second reads it back
 * through OwnRemotes, offers one to four players, maps players 1 upward and switches to the
 * set-up. Player 0's mapping is read here but not changed. Both screens refresh their buttons from
 * UpdateStrings when UpdatePlayerControllers reports a new count. mControllersAssigned records
 * whether the mapping is settled, so each path sets it along with the mapping.
 */
#include "frontend/screens/setup/controllers.h"

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/vantor.h"
#include "input/input_manager.h"

namespace {

constexpr const char* kSelectBoardPackage = "SelectBoard.fng";
constexpr const char* kPlayerSetupPackage = "PlayerSetup.fng";
constexpr std::uint32_t kMsgEnable = FEHashUpper("ENABLE");
constexpr std::uint32_t kMsgDisable = FEHashUpper("DISABLE");

// Mode 1 gives every player a remote of his own; any other value shares player 0's.
bool OwnRemotes() {
    // Without load options the answer is false, so the screens fall back to sharing.
    const cVantorProfile::LoadData* options = gVantor.GetProfileLoadOptions();
    return options != nullptr && options->mControllerMode == 1;
}

void StoreControllerMode(const std::int32_t mode) {
    if (cVantorProfile::LoadData* options = gVantor.GetProfileLoadOptions(); options != nullptr) {
        options->mControllerMode = mode;
    }
}

// Starts at 1 so that player 0 keeps his controller; without it the player choice would leave only
// the back button.
void UnmapOtherPlayers() {
    for (std::int32_t p = 1; p < InputManager::kPlayers; ++p) {
        InputManager::ClearPlayerToControllerInputMapping(p);
    }
}

// Does nothing without an engine or a button, so callers can pass the result of FindObject
// unchecked.
void QueueTo(FEPackage* package, FEObject* button, const std::uint32_t message) {
    if (FEngine* engine = gFEngManager.mpFEngine; engine != nullptr && button != nullptr) {
        engine->QueueMessage(message, nullptr, package, button, FEMsgTarget::kPackageObjects, 0);
    }
}

void ResetPlayerSetupSeat() {
    if (gpResetPlayerSetupSeat != nullptr) {
        gpResetPlayerSetupSeat();
    }
}

}  // namespace

// The stored count is shared by both screens, so a change is reported once: with 1 stored and 2
// connected the first call stores 2 and returns true, the next returns false.
bool UpdatePlayerControllers() {
    const std::uint32_t count = InputManager::ControllerCount();
    if (count == cFeHowManyControllers::mControllerCount) {
        return false;
    }
    cFeHowManyControllers::mControllerCount = count;
    return true;
}

// The controller question.

bool cFeHowManyControllers::IsSkippable() {
    return gVantor.m_StartGameOptions.m_GameType == Vantor::EGT_QuickPlay;
}

void cFeHowManyControllers::Initialize() {
    // Forgets the count of an earlier visit, so that the first check compares against zero.
    // UpdateButtons is still called below because with no controller connected that check reports
    // no change.
    mControllerCount = 0;
    cFeMenuScreen::Initialize();
    UpdateStrings();
    UpdateButtons();
}

void cFeHowManyControllers::UpdateStrings() {
    if (UpdatePlayerControllers()) {
        UpdateButtons();
    }
}

void cFeHowManyControllers::UpdateButtons() {
    FEObject* multiple = FindObject(kButtonMultiple);
    if (InputManager::ControllerCount() == 1) {
        IgnoreObject(multiple);
        QueueTo(GetPackage(), multiple, kMsgDisable);
    } else {
        UnIgnoreAndUnHideObject(multiple);
        QueueTo(GetPackage(), multiple, kMsgEnable);
    }
    SetInitialButton(kButtonSingle);
}

void cFeHowManyControllers::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                                FEPackage* package) {
    switch (msg) {
        case kMsgSingle:
            // The mode is stored before the switch because the next screen reads it in its
            // Initialize.
            StoreControllerMode(0);
            mControllerCount = 1;
            // Old mappings are cleared and every other player is put on player 0's controller
            // before the unmapped ones are disconnected, so that call works from the finished
            // mapping.
            UnmapOtherPlayers();
            for (std::int32_t p = 1; p < InputManager::kPlayers; ++p) {
                (void)InputManager::AssignControllerToPlayer(p, InputManager::eSharePlayer0);
            }
            InputManager::mControllersAssigned = true;
            InputManager::DisconnectNonmappedControllers();
            VantorFEng::SwitchPackage(cFeChoosePlayersKPW::kPackage);
            break;
        case kMsgMultiple:
            // No mapping is made here: with own remotes it depends on the number of players, so
            // Choose makes it on the next screen.
            mControllerCount = InputManager::ControllerCount();
            StoreControllerMode(1);
            VantorFEng::SwitchPackage(cFeChoosePlayersKPW::kPackage);
            break;
        case kMsgBack:
            UnmapOtherPlayers();
            VantorFEng::SwitchPackage(kSelectBoardPackage);
            break;
        default:
            break;
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

// The number of players.

void cFeChoosePlayersKPW::Initialize() {
    cFeMenuScreen::Initialize();
    mPlayerCount = 0;
    UpdateStrings();
    UpdateButtons();
    ScaleFEStringToFit(kTitle, kTitleHeight);
    // When sharing, nothing is left to assign. With own remotes the flag stays false until Choose
    // has mapped the players.
    InputManager::mControllersAssigned = !OwnRemotes();
}

void cFeChoosePlayersKPW::UpdateStrings() {
    if (UpdatePlayerControllers()) {
        UpdateButtons();
    }
}

// Acts only on a button that is ignored now, so a refresh that changes nothing queues no second
// ENABLE message. Disable is the mirror image.
void cFeChoosePlayersKPW::Enable(const std::uint32_t button) {
    FEObject* object = FindObject(button);
    if (object == nullptr || (object->Flags & kFlagIgnore) == 0) {
        return;
    }
    UnIgnoreAndUnHideObject(object);
    QueueTo(GetPackage(), object, kMsgEnable);
}

void cFeChoosePlayersKPW::Disable(const std::uint32_t button) {
    FEObject* object = FindObject(button);
    if (object == nullptr || (object->Flags & kFlagIgnore) != 0) {
        return;
    }
    IgnoreObject(object);
    QueueTo(GetPackage(), object, kMsgDisable);
}

void cFeChoosePlayersKPW::UpdateButtons() {
    if (OwnRemotes()) {
        const std::uint32_t controllers = InputManager::ControllerCount();
        for (std::uint32_t k = 1; k <= 4; ++k) {
            // Offers no more players than there are controllers: with 2 connected, choices 1 and 2
            // are enabled and 3 and 4 disabled.
            if (k <= controllers) {
                Enable(kChoice[k - 1]);
            } else {
                Disable(kChoice[k - 1]);
            }
        }
        SetInitialButton(0);
        SetInitialButton(kChoice[0]);
    } else {
        for (const std::uint32_t button : kChoice) {
            Enable(button);
        }
        SetInitialButton(kChoice[0]);
    }
    // Without player 0's remote nobody can choose; only back is left.
    const std::int32_t first = InputManager::GetControllerIndexFromPlayerIndex(0);
    // The negative index is tested first, so it never reaches the cast to an unsigned byte. This
    // check comes last because it must override the choices enabled above.
    if (first < 0 || InputManager::ControllerDeviceType(static_cast<std::uint8_t>(first)) == 0) {
        for (const std::uint32_t button : kChoice) {
            Disable(button);
        }
        SetInitialButton(kBackButton);
    }
}

void cFeChoosePlayersKPW::Choose(const std::uint32_t players) {
    gAudioInterface.PlaySFX(&Sounds::SFX::GUI::g_Select, false);
    const bool own = OwnRemotes();
    if (own && players > InputManager::ControllerCount()) {
        mPlayerCount = 0;  // more players than remotes: stay
        return;
    }
    // Clears the mappings of a larger earlier choice before making the new ones. For 3 players the
    // loop then maps players 1 and 2, and player 3 stays unmapped.
    UnmapOtherPlayers();
    const auto type = own ? InputManager::eOwnController : InputManager::eSharePlayer0;
    for (std::uint32_t p = 1; p < players; ++p) {
        (void)InputManager::AssignControllerToPlayer(static_cast<std::int32_t>(p), type);
    }
    if (own) {
        InputManager::mControllersAssigned = true;
    }
    InputManager::DisconnectNonmappedControllers();
    ResetPlayerSetupSeat();
    VantorFEng::SwitchPackage(kPlayerSetupPackage);
}

void cFeChoosePlayersKPW::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                              FEPackage* package) {
    for (std::uint32_t n = 0; n < 4; ++n) {
        if (msg == kMsgSelect[n]) {
            // Set before Choose, which puts it back to 0 when there are too few controllers.
            mPlayerCount = n + 1;
            Choose(n + 1);
        }
    }
    if (msg == kMsgBack) {
        // Back skips the controller question in a quick-play game, just as the way forward did.
        VantorFEng::SwitchPackage(cFeHowManyControllers::IsSkippable() ? kSelectBoardPackage
                                                                       : cFeHowManyControllers::kPackage);
        InputManager::mControllersAssigned = false;
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

cFeMenuScreen* CreateHowManyControllersScreen(const ScreenConstructorData& data) {
    return new cFeHowManyControllers(data);
}

cFeMenuScreen* CreateChoosePlayersKPWScreen(const ScreenConstructorData& data) {
    return new cFeChoosePlayersKPW(data);
}
