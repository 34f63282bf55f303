/*
 * Shows the players picked in the set-up and sends the user on from there. On opening, the
 * profile's load options are read seat by seat up to the first empty one, filling in type, token
 * picture and name, and messages are then queued so that the package arranges itself for the game
 * type and the number of players. Button messages become a package switch, a dialog or the game
 * load. The load options are read but not changed here; going back hands the seat to reopen to the
 * set-up screen through its static index.
 */
#include "frontend/screens/setup/player_summary.h"

#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/hud/hud_support.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/vantor.h"

namespace {

using LoadData = cVantorProfile::LoadData;

// Tests the game type, not the board theme, which is read separately for the token count.
[[nodiscard]] bool IsClassic() {
    return gVantor.m_StartGameOptions.m_GameType == Vantor::EGT_Classic;
}

}  // namespace

cFeMenuScreen* CreatePlayerSummaryScreen(const ScreenConstructorData& data) {
    return new cFePlayerSummary(data);
}

cFePlayerSummary::~cFePlayerSummary() {
    // The pointer is cleared only while it still names this screen, so destroying an older one
    // leaves a newer one registered.
    if (mspCurrentPlayerSummaryScreen == this) {
        mspCurrentPlayerSummaryScreen = nullptr;
    }
}

void cFePlayerSummary::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                           FEPackage* package) {
    if (msg == kMsgInitialize) {
        if (cVantorProfile::QuickPlayGameSlot* slot = gVantor.GetQuickPlayGameSlot()) {
            slot->mFlags &= ~cVantorProfile::kSlotCustomised;
        }
    } else if (msg == kMsgOk) {
        (void)VantorFEng::PushDialogPackage(kHouseRulesPackage, false);
    } else if (msg == kMsgNext) {
        const Vantor::EGameType type = gVantor.m_StartGameOptions.m_GameType;
        if (type == Vantor::EGT_QuickPlay) {
            VantorFEng::SwitchPackage(kQuickPlayIntroPackage);
        } else if (type == Vantor::EGT_Classic) {
            VantorFEng::SwitchPackage(kClassicIntroPackage);
        } else {
            gVantor.LoadGame();  // mini-games only: no introduction
        }
    } else if (msg == kMsgBack) {
        cFePlayerSetup::mPlayerCount = cFePlayerSetup::kSeats - 1;  // the last seat, even when it is empty
        VantorFEng::SwitchPackage(cFePlayerSetup::kPackage);
    }
    // The base screen gets each message after the handling above, even when a package switch or
    // game load has just been requested.
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

void cFePlayerSummary::Initialize() {
    cFeMenuScreen::Initialize();
    mspCurrentPlayerSummaryScreen = this;
    const LoadData* data = gVantor.GetProfileLoadOptions();
    // Without load options the main board's count of 30 is used.
    FePlayerSummary_Internal::s_MaxSelectableIcons =
        FePlayerSetup_Internal::SelectableIcons(data != nullptr ? data->GetTheme() : LoadData::THEME_TELLUS);
    if (IsClassic()) {
        QueueToPackage(kMsgClassicMode);
    } else {
        IgnoreAndHideObject(kOkGroup);
        IgnoreAndHideObject(kOkBody);
    }
    std::uint32_t players = cFePlayerSetup::kSeats;
    // Counting stops at the first empty seat: if seat 2 is empty, players becomes 2 and seat 3 is
    // not shown even when filled. Without load options the loop is skipped and players stays 4.
    for (std::uint32_t seat = 0; seat < cFePlayerSetup::kSeats && data != nullptr; ++seat) {
        const std::int32_t type = data->mPlayerTypes[seat];
        if (type == LoadData::ePT_None) {
            players = seat;
            break;
        }
        SetStringLabel(FindString(kTypeTexts[seat]), cFePlayerSetup::GetPlayerTypeStringLabel(type));
        // The stored token picks the picture: one outside the pictures shows the first.
        std::int32_t token = data->mPlayerTokenID[seat];
        // The limit is the number of pictures, not the theme's selectable count, so token 12 still
        // shows MEDIUM_PIECE_13 on a theme that offers eight.
        if (token < 0 || token >= FePlayerSetup_Internal::kMaxIcons) {
            token = 0;
        }
        Hud::CopyImageHandle(FindObject(FePlayerSummary_Internal::gcauPlayerIconPlaceAreaHashes[seat]),
                             FindObject(FePlayerSetup_Internal::PieceHash(token)));
        SetObjectString(kNameTexts[seat], data->mPlayerNames[seat]);
    }
    UpdateStrings();
    SetInitialButton(kNextButton);
    // Any count other than 2 or 3 takes the four-player arrangement, including the 4 left when
    // there are no load options.
    QueueToPackage(players == 2 ? kMsgTwoPlayers : players == 3 ? kMsgThreePlayers : kMsgFourPlayers);
}

// Sends to the objects of this screen's own package; without an engine the message is dropped.
void cFePlayerSummary::QueueToPackage(const std::uint32_t msg) {
    if (FEngine* engine = gFEngManager.mpFEngine) {
        engine->QueueMessage(msg, nullptr, GetPackage(), nullptr, FEMsgTarget::kPackageObjects, 0);
    }
}
