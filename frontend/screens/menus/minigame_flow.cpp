/*
 * Drives two steps of the mini-game set-up: choosing how many play, then which game. Button
 * messages arrive in each screen's NotificationMessage, which acts on them and then passes them to
 * the base class. Choices are handed to the flow service, which also moves to the next or previous
 * step; without that service the screens still draw but lead nowhere. The first screen also
 * rewrites the input manager's shared player-to-controller mapping, while the second reads the
 * saved profile to tell locked games from unlocked ones.
 */
#include "frontend/screens/menus/minigame_flow.h"

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/feng/fe_script.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/accounts/screen_text.h"
#include "game/rules/vantor_profile.h"
#include "input/input_manager.h"
#include "save/save_services.h"

namespace minigame_flow_detail {

constexpr std::uint32_t kUnhighlight = FEHashUpper("Unhighlight");

iMiniGameServices* Flow() {
    return Service<iMiniGameServices>::Get();
}

bool DpadActive() {
    return gFEngManager.mpFEInterface != nullptr && gFEngManager.mpFEInterface->GetDpadModeActive();
}

// Brings any position into 0 to n - 1. C++ keeps the sign in a remainder, hence the added n: with
// n = 5, -1 % 5 is -1, plus 5 is 4, and the last remainder leaves 4. The signed 64-bit argument
// lets callers step below zero from an unsigned index.
std::uint32_t Wrap(const std::int64_t position) {
    const std::int64_t n = kMiniGames;
    return static_cast<std::uint32_t>(((position % n) + n) % n);
}

}  // namespace minigame_flow_detail

cFeMenuScreen* CreateSelectNumPlayersScreen(const ScreenConstructorData& data) {
    return new cFeSelectNumPlayers(data);
}

cFeMenuScreen* CreateSelectMiniGameScreen(const ScreenConstructorData& data) {
    return new cFeSelectMiniGame(data);
}

// How many play.

void cFeSelectNumPlayers::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                              FEPackage* package) {
    for (std::int32_t k = 0; k < 4; ++k) {
        if (msg == kMsgChosen[k]) {
            Choose(k + 1);
        }
    }
    if (msg == kMsgBack) {
        InputManager::mControllersAssigned = false;
        if (iMiniGameServices* flow = minigame_flow_detail::Flow()) {
            flow->GoBackInFlow();
        }
    } else if (msg == kMsgUpdate) {
        UpdateButtons();
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

void cFeSelectNumPlayers::Initialize() {
    cFeMenuScreen::Initialize();
    // Starts at 1 so that player 0 keeps a controller: UpdateButtons looks that mapping up, and
    // the player needs it to work this screen.
    for (std::int32_t player = 1; player < 4; ++player) {
        InputManager::ClearPlayerToControllerInputMapping(player);
    }
    InputManager::mControllersAssigned = false;
    // No real controller count is -1, so the next UpdateButtons gets past its early return and
    // sets the buttons.
    mCurrentNumberControllers = -1;
    UpdateButtons();
}

void cFeSelectNumPlayers::UpdateButtons() {
    const std::int32_t controllers = InputManager::ControllerCount();
    // The update message brings control here repeatedly; leaving early when the count is unchanged
    // keeps the initial button from being reset each time.
    if (controllers == mCurrentNumberControllers) {
        return;
    }
    mCurrentNumberControllers = controllers;
    const auto first = static_cast<std::uint8_t>(InputManager::GetControllerIndexFromPlayerIndex(0));
    // When player 0's controller reports device type 0, no count can be chosen and Back becomes
    // the initial button.
    if (InputManager::ControllerDeviceType(first) == 0) {
        for (const std::uint32_t button : kCountButtons) {
            SetButtonEnabled(button, false);
        }
        SetInitialButton(kBackButton);
        return;
    }
    SetInitialButton(0);
    for (std::int32_t k = 1; k <= 4; ++k) {
        // With two controllers, the buttons for 1 and 2 are enabled and those for 3 and 4
        // disabled.
        SetButtonEnabled(kCountButtons[k - 1], controllers >= k);
    }
    SetInitialButton(kCountButtons[0]);
}

void cFeSelectNumPlayers::SetButtonEnabled(const std::uint32_t hash, const bool enable) {
    FEObject* button = FindObject(hash);
    if (button == nullptr) {
        return;
    }
    if (enable) {
        UnIgnoreObject(button);
    } else {
        IgnoreObject(button);
    }
    if (FEngine* engine = gFEngManager.mpFEngine) {
        engine->QueueMessage(enable ? kMsgEnable : kMsgDisable, nullptr, GetPackage(), button, FEMsgTarget::kBroadcast,
                             0);
    }
}

void cFeSelectNumPlayers::Choose(const std::int32_t players) {
    // Player 0 is already mapped, so a choice of 3 assigns players 1 and 2, and a choice of 1
    // assigns nobody.
    for (std::int32_t player = 1; player < players; ++player) {
        (void)InputManager::AssignControllerToPlayer(player, InputManager::eOwnController);
    }
    iMiniGameServices* flow = minigame_flow_detail::Flow();
    if (flow != nullptr) {
        flow->SetFlowNumHumanPlayers(static_cast<std::uint32_t>(players));
    }
    InputManager::mControllersAssigned = true;
    // Comes after the assignments, because until then the other players' controllers would still
    // count as unmapped. The flow moves on last, once the mapping is settled.
    InputManager::DisconnectNonmappedControllers();
    if (flow != nullptr) {
        flow->GoToNextStateInFlow();
    }
}

// Which game.

void cFeSelectMiniGame::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                            FEPackage* package) {
    iMiniGameServices* flow = minigame_flow_detail::Flow();
    if (msg == kMsgPlay) {
        // Play is ignored for a locked game even if the message arrives, so the check does not
        // rest on the button being hidden.
        if (IsUnlocked(m_uCurrentIdx) && flow != nullptr) {
            flow->SetFlowMiniGame(gMinigameInfo[m_uCurrentIdx].id);
            flow->GoToNextStateInFlow();
        }
    } else if (msg == kMsgNext) {
        ChooseNext();
    } else if (msg == kMsgPrevious) {
        ChoosePrev();
    } else if (msg == kMsgBack && flow != nullptr) {
        flow->GoBackInFlow();
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

void cFeSelectMiniGame::Initialize() {
    cFeMenuScreen::Initialize();
    m_uCurrentIdx = 0;
    UpdateImages();
    if (FEObject* carousel = FindObject(kCarousel)) {
        carousel->Flags |= kCarouselFlag;
    }
    if (FEInterface* fe = gFEngManager.mpFEInterface) {
        fe->SetCurrentPointerToGeneric();
        fe->SetCurrentPointerEnabled(true);
    }
    DpadModeChanged(minigame_flow_detail::DpadActive());
}

void cFeSelectMiniGame::UpdateStrings() {
    FEString* title = FindString(kTitle);
    if (title == nullptr) {
        return;
    }
    const std::u16string text = ScreenText::Get(gMinigameInfo[m_uCurrentIdx % kMiniGames].name);
    title->string = text.c_str();
    title->Flags |= kFlagDirty;
}

// Swaps which objects take input. With a pointer the arrows are live and the carousel is ignored;
// with the d-pad it is the reverse and the carousel becomes the initial button.
void cFeSelectMiniGame::DpadModeChanged(const bool dpadActive) {
    using minigame_flow_detail::kUnhighlight;
    if (!dpadActive) {
        IgnoreObject(kCarousel);
        for (const std::uint32_t arrow : kArrows) {
            UnIgnoreObject(arrow);
        }
        SetInitialButton(kPlayButton);
        return;
    }
    for (const std::uint32_t hash : kArrows) {
        FEObject* arrow = FindObject(hash);
        FEScript* script = arrow != nullptr ? arrow->FindScript(kUnhighlight) : nullptr;
        // An arrow may be highlighted when the mode changes, so it is put into its unhighlight
        // script before being ignored. One already in that script is left alone, which avoids
        // restarting it.
        if (script != nullptr && arrow->pCurrentScript != script) {
            arrow->SetCurrentScript(script);
            arrow->SetupMoveToTracks();
            script->CurTime = 0;
        }
    }
    UnIgnoreObject(kCarousel);
    for (const std::uint32_t arrow : kArrows) {
        IgnoreObject(arrow);
    }
    SetInitialButton(kCarousel);
}

void cFeSelectMiniGame::ChooseNext() {
    m_uCurrentIdx = minigame_flow_detail::Wrap(static_cast<std::int64_t>(m_uCurrentIdx) + 1);
    UpdateImages();
    gAudioInterface.PlaySFX(&Sounds::SFX::Frontend::g_Carousel, false);
}

void cFeSelectMiniGame::ChoosePrev() {
    // Adding n - 1 is the same as stepping back by one: with n = 5, index 0 gives 4, the last
    // game.
    m_uCurrentIdx = minigame_flow_detail::Wrap(static_cast<std::int64_t>(m_uCurrentIdx) + kMiniGames - 1);
    UpdateImages();
    gAudioInterface.PlaySFX(&Sounds::SFX::Frontend::g_Carousel, false);
}

void cFeSelectMiniGame::UpdateImages() {
    using minigame_flow_detail::Wrap;
    UpdateStrings();
    const std::int64_t current = m_uCurrentIdx;
    ReplaceImage(kCentre, Wrap(current));
    // Fills three places on either side of the centre. With n = 5 and game 0 in the centre, the
    // left shows 4, 3, 2 and the right 1, 2, 3; below seven games some appear twice.
    for (std::int64_t step = 1; step <= 3; ++step) {
        ReplaceImage(kLeft[step - 1], Wrap(current - step));
        ReplaceImage(kRight[step - 1], Wrap(current + step));
    }
    if (!IsUnlocked(m_uCurrentIdx)) {
        const FEPackage* package = GetPackage();
        const FEObject* focused = package != nullptr ? package->GetCurrentButton() : nullptr;
        // Focus is moved to Back before Play is hidden, so it does not stay on a button that can
        // no longer be used.
        if (focused != nullptr && focused->NameHash == kPlayButton) {
            SetInitialButton(kBackButton);
        }
        IgnoreAndHideObject(kPlayButton);
        IgnoreAndHideObject(kPlayPrompt);
    } else {
        UnIgnoreAndUnHideObject(kPlayButton);
        UnIgnoreAndUnHideObject(kPlayPrompt);
    }
}

// Changes a picture by copying the handle of another object in the package, so the source pictures
// must exist there. If either object is missing, the old image stays.
void cFeSelectMiniGame::ReplaceImage(const std::uint32_t target, const std::uint32_t position) {
    FEObject* shown = FindObject(target);
    if (shown == nullptr) {
        return;
    }
    const std::uint32_t slot = position % kMiniGames;
    const FEObject* picture = FindObject(IsUnlocked(slot) ? gMinigameInfo[slot].image : kLockedImage);
    if (picture != nullptr) {
        shown->Handle = picture->Handle;
    }
}

bool cFeSelectMiniGame::IsUnlocked(const std::uint32_t position) {
    iSaveServices* save = Service<iSaveServices>::Get();
    const cVantorProfile* profile = save != nullptr ? save->GetSlot() : nullptr;
    // Without a save service or profile every game counts as locked. The range test must come
    // before the table is indexed below.
    if (profile == nullptr || position >= kMiniGames) {
        return false;
    }
    const auto bit = static_cast<std::uint32_t>(gMinigameInfo[position].id);
    // The game's id, not its place in the carousel, picks the bit. With a mask of 10 (binary
    // 1010), id 3 gives 10 >> 3 = 1, unlocked, and id 2 gives 2, whose lowest bit is 0, locked.
    // Ids must stay below 32 for the shift to be defined.
    return ((static_cast<std::uint32_t>(profile->mMetaGame.mn16UnlockedMinigames) >> bit) & 1u) != 0;
}
