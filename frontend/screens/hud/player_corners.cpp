/*
 * Keeps the four player corners of the HUD: token icon, name, money, highlight and visibility.
 * Initialize publishes the screen in a static pointer, and the static functions that the rest of
 * the game calls work through it and mostly do nothing while it is null. Update writes or counts
 * the money each frame, while package messages play sounds and report the end of a flight.
 * Switches such as text enabled, overhead and money moving are static, so they are shared across
 * instances, and Initialize resets several of them.
 */
#include "frontend/screens/hud/player_corners.h"

#include <cstdio>

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/hud/end_game_support.h"
#include "frontend/screens/hud/hud_support.h"
#include "game/rules/board/game_options.h"
#include "game/rules/board/game_state.h"
#include "game/rules/board/player_state.h"
#include "game/rules/vantor.h"
#include "platform/os/os_report.h"

namespace {

// "<prefix><player + 1>", hashed.
std::uint32_t CornerHash(const char* prefix, const std::int32_t player) {
    char name[32];
    // Players count from 0 in the code but from 1 in the package: "CornerName" with player 0 is
    // "CornerName1".
    std::snprintf(name, sizeof name, "%s%d", prefix, static_cast<int>(player + 1));
    return FEHashUpper(name);
}

std::uint32_t TokenImageHash(const std::int32_t token) {
    char name[32];
    std::snprintf(name, sizeof name, "TokenImage%d", static_cast<int>(token + 1));
    return FEHashUpper(name);
}

}  // namespace

cPlayerCorners::cPlayerCorners(const ScreenConstructorData& data) : cFeMenuScreen(data) {}

cPlayerCorners::~cPlayerCorners() {
    // The shared pointers are cleared only if they still refer to this screen, so destroying an
    // old instance cannot detach a newer one.
    if (m_pPlayerCorners == this) {
        m_pPlayerCorners = nullptr;
        m_pHighlightManager = nullptr;
    }
    // A flight cut off with the screen reports no landing, and a flag left set would hold back
    // later rises.
    sm_bMoneyMoving = false;
}

// The order matters: the static pointer is set first because EnableOverhead works through it, and
// the corners are set up before that call because it needs their groups and scripts.
void cPlayerCorners::Initialize() {
    // Cleared so that the first in-game Update writes the money at once instead of counting up
    // from an old value.
    m_bAnimateText = false;
    sm_bAllowUpcount = true;
    sm_bAllowDowncount = true;
    sm_bTextEnabled = false;
    sm_bOverheadEnabled = false;
    m_pPlayerCorners = this;
    m_pHighlightManager = &m_PlayerHighlightManager;

    SetupPlayerIcons();

    m_PlayerHighlightManager.Initialise();
    // Each player gets three highlight objects. Highlight A and the icon are driven by scripts,
    // while highlight B is simply shown and hidden.
    for (std::int32_t i = 0; i < kPlayers; ++i) {
        m_PlayerHighlightManager.AddObject(i, FindObject(CornerHash("CornerHighlightA", i)),
                                           FEngPlayerHighlightManager::UseScripts);
    }
    for (std::int32_t i = 0; i < kPlayers; ++i) {
        m_PlayerHighlightManager.AddObject(i, FindObject(CornerHash("CornerIcon", i)),
                                           FEngPlayerHighlightManager::UseScripts);
    }
    for (std::int32_t i = 0; i < kPlayers; ++i) {
        m_PlayerHighlightManager.AddObject(i, FindObject(CornerHash("CornerHighlightB", i)),
                                           FEngPlayerHighlightManager::ShowAndHide);
    }
    m_PlayerHighlightManager.InitialiseHighlights();

    const cVantorProfile::LoadData& options = Vant::GetLoadOptions();
    for (std::int32_t i = 0; i < kPlayers; ++i) {
        SetObjectString(CornerHash("CornerName", i), options.mPlayerNames[i]);
    }

    SetupCorners();

    // Carries out an overhead request that arrived before this screen existed, then forgets it so
    // the next screen does not repeat it.
    if (sm_bQueuedOverheadEnable) {
        EnableOverhead();
        sm_bQueuedOverheadEnable = false;
    }
    UpdateStrings();
}

// Copies the picture handle of the chosen token's template into each corner's icon. A bad token
// falls back to 0, so that the name built from it is one of the known templates.
void cPlayerCorners::SetupPlayerIcons() const {
    const cVantorProfile::LoadData& options = Vant::GetLoadOptions();
    for (std::int32_t i = 0; i < kPlayers; ++i) {
        std::int32_t token = options.mPlayerTokenID[i];
        if (token < 0 || token >= kTokens) {
            OSReport("PlayerCorners: token %d of player %d is out of range; token 0 shown\n", static_cast<int>(token),
                     static_cast<int>(i));
            token = 0;
        }
        Hud::CopyImageHandle(FindObject(CornerHash("CornerIcon", i)), FindObject(TokenImageHash(token)));
    }
}

// Collects each corner's objects and decides whether it starts visible. Quick play, a non-zero
// game type, shows all four. Otherwise only players who are in the game and neither bankrupt nor
// inactive have a corner, and with no game state all four are hidden.
void cPlayerCorners::SetupCorners() {
    const Vant::cVNGameState* state = Hud::GameState();
    const bool quickPlay = state != nullptr && state->GetType() != 0;
    for (std::int32_t i = 0; i < kPlayers; ++i) {
        CornerInfo& corner = m_aCorners[i];
        corner.mpImgCoins = FindObject(CornerHash("CornerCoins", i));
        corner.mpGroup = FindObject(CornerHash("CornerGroup", i));
        if (quickPlay) {
            corner.mShowing = true;
        } else {
            bool present = false;
            if (state != nullptr && static_cast<std::uint32_t>(i) < state->GetNumPlayers()) {
                const Vant::ePlayerStatus status = state->GetPlayer(static_cast<std::uint32_t>(i))->GetPlayerStatus();
                present = status != Vant::ePS_Bankrupt && status != Vant::ePS_Inactive;
            }
            corner.mShowing = present;
            if (!present) {
                IgnoreAndHideObject(corner.mpGroup);
            }
        }
        IgnoreAndHideObject(corner.mpImgCoins);
        // Both scripts are looked up once and kept for the overhead switch; they are null when the
        // corner has no group.
        corner.mpScriptOverheadOn =
            corner.mpGroup != nullptr ? corner.mpGroup->FindScript(FEHashUpper("OverheadOn")) : nullptr;
        corner.mpScriptOverheadOff =
            corner.mpGroup != nullptr ? corner.mpGroup->FindScript(FEHashUpper("OverheadOff")) : nullptr;
        corner.mpImgIcon = FindObject(CornerHash("CornerIcon", i));
    }
}

void cPlayerCorners::Uninitialize() {
    m_PlayerHighlightManager.Uninitialise();
    // A count may be halfway when the screen goes, and UpdateCounter would then never reach the
    // call that stops its sound.
    gAudioInterface.StopSFX(&Sounds::SFX::Corners::g_ScoreUp);
    gAudioInterface.StopSFX(&Sounds::SFX::Corners::g_ScoreDown);
}

void cPlayerCorners::Update() {
    if (gVantor.m_State == Vantor::IN_GAME) {
        const Vant::cVNGameState* state = Hud::GameState();
        for (std::int32_t i = 0; i < kPlayers; ++i) {
            FEString* text = FindString(CornerHash("CornerMoney", i));
            if (text == nullptr) {
                continue;
            }
            const Vant::cVNPlayerState* player =
                state != nullptr && static_cast<std::uint32_t>(i) < state->GetNumPlayers()
                    ? state->GetPlayer(static_cast<std::uint32_t>(i))
                    : nullptr;
            // Disabled text and absent players get an empty string, so no old sum stays on screen.
            if (!sm_bTextEnabled || player == nullptr) {
                SetObjectString(text, u"");
                continue;
            }
            // The game state decides whether the score is total wealth or only cash.
            const std::int32_t value = state->UseWealthForScore() ? player->CalcTotalWealth() : player->GetMoney();
            // Values are counted only from the second in-game update on and not in the update
            // after the text was switched. Otherwise they are set directly, and the stored display
            // value is set too, so that later counting starts from the number on screen.
            if (m_bAnimateText && !sm_bTextEnabledChanged) {
                if (sm_bAllowUpcount || sm_bAllowDowncount) {
                    UpdateCounter(i, text, value);
                }
            } else {
                m_CounterInfo[i].m_iMoneyDisplayValue = value;
                Hud::SetMoneyText(text, value);
            }
        }
        m_bAnimateText = true;
    }
    sm_bTextEnabledChanged = false;
}

// The landing message drives the deed queue through MoneyMoveDone; the others only play a sound.
// All of them go on to the base class.
void cPlayerCorners::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                         FEPackage* package) {
    switch (msg) {
        case kMsgMoneyMoveDone:
            MoneyMoveDone();
            break;
        case kMsgMoneyOff:
            gAudioInterface.PlaySFX(&Sounds::SFX::Corners::g_MoneyOff, false);
            break;
        case kMsgCornerWobbleA:
        case kMsgCornerWobbleB:
            gAudioInterface.PlaySFX(&Sounds::SFX::Corners::g_CornerWobble, false);
            break;
        case kMsgPassportOpen:
            gAudioInterface.PlaySFX(&Sounds::SFX::Corners::g_PassportOpen, false);
            break;
        case kMsgPassportClose:
            gAudioInterface.PlaySFX(&Sounds::SFX::Corners::g_PassportClose, false);
            break;
        case kMsgPassportStamp:
            gAudioInterface.PlaySFX(&Sounds::SFX::Corners::g_PassportStamp, false);
            break;
        default:
            break;
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

void cPlayerCorners::SetCurrentPlayerHighlightIndex(const long player) {
    // The pointer is null while no corner screen exists, and the request is then dropped, not
    // queued.
    if (m_pHighlightManager != nullptr) {
        m_pHighlightManager->SetCurrentPlayer(player);
    }
}

void cPlayerCorners::OverrideCurrentPlayerHighlightIndex(const long player) {
    if (m_pHighlightManager != nullptr) {
        m_pHighlightManager->SetOverridePlayer(player);
    }
}

// Switches the money text on and makes the next Update set the values without counting. Initialize
// turns the text off, so a call made before it does not carry over to the new screen.
void cPlayerCorners::EnableText() {
    sm_bTextEnabled = true;
    sm_bTextEnabledChanged = true;
    if (m_pPlayerCorners != nullptr) {
        m_pPlayerCorners->UpdateStrings();
    }
}

void cPlayerCorners::DisableText() {
    sm_bTextEnabled = false;
    sm_bTextEnabledChanged = true;
    if (m_pPlayerCorners != nullptr) {
        m_pPlayerCorners->UpdateStrings();
    }
}

// The index is not checked here, so callers must have passed it through IsPlayer. A missing group
// or script leaves the corner as it is.
void cPlayerCorners::RunCornerScript(const std::int32_t player, const char* script) const {
    FEObject* group = m_aCorners[player].mpGroup;
    if (group == nullptr) {
        return;
    }
    if (FEScript* found = group->FindScript(FEHashUpper(script))) {
        group->SetScript(found, false);
    }
}

void cPlayerCorners::ShowCorner(const long player) {
    cPlayerCorners* self = m_pPlayerCorners;
    // A corner that is already showing is left alone, so repeated calls do not restart its script
    // or sound.
    if (self == nullptr || !IsPlayer(player) || self->m_aCorners[player].mShowing) {
        return;
    }
    const auto i = static_cast<std::int32_t>(player);
    self->RunCornerScript(i, sm_bOverheadEnabled ? "OverheadShow" : "Show");
    self->m_aCorners[i].mShowing = true;
    gAudioInterface.PlaySFX(&Sounds::SFX::Corners::g_CornerOut, false);
}

void cPlayerCorners::HideCorner(const long player) {
    cPlayerCorners* self = m_pPlayerCorners;
    if (self == nullptr || !IsPlayer(player) || !self->m_aCorners[player].mShowing) {
        return;
    }
    const auto i = static_cast<std::int32_t>(player);
    self->RunCornerScript(i, sm_bOverheadEnabled ? "OverheadHide" : "Hide");
    self->m_aCorners[i].mShowing = false;
    gAudioInterface.PlaySFX(&Sounds::SFX::Corners::g_CornerIn, false);
}

// An index outside 0 to 3, such as -1, matches no corner and hides them all.
void cPlayerCorners::ShowOnlyCorner(const long player) {
    for (std::int32_t i = 0; i < kPlayers; ++i) {
        if (i == player) {
            ShowCorner(i);
        } else {
            HideCorner(i);
        }
    }
}

// The given player is included: 1 shows corners 0 and 1 and hides 2 and 3.
void cPlayerCorners::ShowCornerUpToPlayer(const long player) {
    for (std::int32_t i = 0; i < kPlayers; ++i) {
        if (i <= player) {
            ShowCorner(i);
        } else {
            HideCorner(i);
        }
    }
}

void cPlayerCorners::ShowAllCorners() {
    for (std::int32_t i = 0; i < kPlayers; ++i) {
        ShowCorner(i);
    }
}

void cPlayerCorners::HideAllCorners() {
    for (std::int32_t i = 0; i < kPlayers; ++i) {
        HideCorner(i);
    }
}

// Hides the corner at once, with no script or sound, and leaves mShowing unchanged, unlike
// HideCorner.
void cPlayerCorners::RemoveCorner(const long player) {
    if (m_pPlayerCorners == nullptr || !IsPlayer(player)) {
        return;
    }
    const CornerInfo& corner = m_pPlayerCorners->m_aCorners[player];
    IgnoreAndHideObject(corner.mpGroup);
    IgnoreAndHideObject(corner.mpImgCoins);
}

// Gives -1 when there is no corner screen or it has no package.
std::int32_t cPlayerCorners::GetPackagePriority() {
    const FEPackage* package = m_pPlayerCorners != nullptr ? m_pPlayerCorners->GetPackage() : nullptr;
    return package != nullptr ? package->Priority : -1;
}

// Sends a message to the objects of this screen's package; without an engine it is dropped.
void cPlayerCorners::Queue(const std::uint32_t message, FEObject* object) const {
    if (FEngine* engine = gFEngManager.mpFEngine) {
        engine->QueueMessage(message, object, GetPackage(), nullptr, FEMsgTarget::kPackageObjects, 0);
    }
}

cFeMenuScreen* CreatePlayerCornersScreen(const ScreenConstructorData& data) {
    return new cPlayerCorners(data);
}

namespace {

struct RegisterPlayerCorners {
    RegisterPlayerCorners() {
        Hud::RegisterScreen(cPlayerCorners::kPackage, &CreatePlayerCornersScreen);
    }
};
const RegisterPlayerCorners gRegisterPlayerCorners;

}  // namespace
