/*
 * Presents the auction one asked player at a time, with cFeAuctionTurnBased::ms_ActivePlayerID
 * naming the player and ms_Result taking the answer. Update polls that player and the shared
 * auction record, and either change leads to SetCurrentBidInfo, which moves the pointer, shows the
 * asked player's tab and name, and writes the next amount. The class borrows the open auction's
 * start, timer and closing steps, but finds its own objects and has no moving next-bid panel. An
 * asked player of -1 means nobody, and hides the bid window.
 */
#include "frontend/screens/hud/auction_turn_based.h"

#include "audio/game/auction_sounds.h"
#include "audio/game/audio_interface.h"
#include "framework/text/tx_data.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/hud/end_game_support.h"
#include "frontend/screens/hud/hud_support.h"
#include "frontend/screens/hud/prop_info.h"
#include "game/rules/board/game_state.h"
#include "game/rules/board/player_state.h"
#include "game/rules/board/tile.h"
#include "game/rules/format/locale.h"

namespace {

void SetPointer(const std::int32_t player, const bool enabled) {
    // The range test lets callers pass -1 for nobody without a check of their own.
    if (FEInterface* iface = gFEngManager.mpFEInterface; iface != nullptr && player >= 0 && player < 4) {
        iface->SetPointerEnabled(player, enabled);
    }
}

}  // namespace

cFeAuctionTurnBasedScreen::cFeAuctionTurnBasedScreen(const ScreenConstructorData& data) : cFeAuctionScreen(data) {}

const BrimboAudio::AudioHash& cFeAuctionTurnBasedScreen::Verdict(const std::int32_t price, const std::int32_t bid) {
    // For a price of 200 the limits are 240 and 160. Bids of 160 to 240 inclusive get the plain
    // line, 241 gets SoldBad and 159 gets SoldGood. Truncation can lower a limit: a price of 22
    // gives 26 and 17, so 17 is still a plain sale.
    const auto high = static_cast<std::int32_t>(static_cast<float>(price) * 1.2f);
    const auto low = static_cast<std::int32_t>(static_cast<float>(price) * 0.8f);
    if (bid > high) {
        return Sounds::Voice::Classic::Auction::SoldBad;
    }
    if (bid < low) {
        return Sounds::Voice::Classic::Auction::SoldGood;
    }
    return Sounds::Voice::Classic::Auction::Sold;
}

void cFeAuctionTurnBasedScreen::Initialize() {
    // Skips cFeAuctionScreen::Initialize on purpose: that one looks up the open form's objects and
    // would run Start itself. mNextBidInfo therefore keeps its null pointers here.
    cFeMenuScreen::Initialize();
    mCurrentBidInfo = {FindString(kCurrentName), FindObject(kCurrentTab), FindObject(kCurrentBG),
                       FindString(kCurrentValue)};
    for (std::int32_t i = 0; i < kPlayers; ++i) {
        const auto n = static_cast<std::uint32_t>(i);
        maPlayerBidImages[i].mpTab = FindObject(kFirstHighestTab + n);
        maPlayerBidImages[i].mpBG = FindObject(kFirstBG + n);
        maPlayerNextBidImages[i] = FindObject(kFirstAskedTab + n);
    }
    Start();
    // SetCurrentBidInfo is not virtual. This call reaches the version in this class, while a call
    // made inside cFeAuctionScreen would reach the base one. False is passed because there is no
    // next-bid panel to reset.
    SetCurrentBidInfo(false);
    UpdateStrings();
    SetInitialButton(kButtons[0]);
}

void cFeAuctionTurnBasedScreen::Update() {
    UpdateTimerSound();
    const cAuctionData& auction = cFeAuction::smAuctionData;
    if (auction.mCurrentBid != mCurrentBid || auction.meState != meAuctionState) {
        mCurrentBid = auction.mCurrentBid;
        meAuctionState = auction.meState;
        // UpdateStrings has to come first: it sets mWaitingToSetBidInfo, without which the base
        // part of SetCurrentBidInfo would leave the current bid as it was.
        UpdateStrings();
        SetCurrentBidInfo(false);
    }
    // Tested after the record, because UpdateStrings sets the active player to -1 when the lot is
    // gone; the bid window then closes in this same call.
    if (cFeAuctionTurnBased::ms_ActivePlayerID != m_CurrentPlayerID) {
        // The previous player is kept so that SetCurrentBidInfo can switch that pointer off. Going
        // from player 1 to player 2 turns pointer 1 off and pointer 2 on.
        m_LastPlayerID = m_CurrentPlayerID;
        m_CurrentPlayerID = cFeAuctionTurnBased::ms_ActivePlayerID;
        SetCurrentBidInfo(false);
    }
}

void cFeAuctionTurnBasedScreen::UpdateStrings() {
    const cAuctionData& auction = cFeAuction::smAuctionData;
    mCurrentHighestBidder = auction.mHighestBidPlayer;
    if (auction.meState == EAS_Normal) {
        // No animation is played in this form; the flag alone lets the SetCurrentBidInfo call that
        // follows show the bid.
        if (mCurrentHighestBidder >= 0) {
            mWaitingToSetBidInfo = true;
        }
    } else if (auction.meState == EAS_Gone) {
        const std::int32_t bid = auction.mCurrentBid;
        const Vant::cVNGameState* state = Hud::GameState();
        // The index must be one of the 40 squares, 0 to 39, and the tile type is checked below
        // before the cast to a property tile. If either test fails, no closing line is spoken, but
        // the auction still finishes.
        const cVNTile* tile = state != nullptr && auction.mPropertyIdx >= 0 && auction.mPropertyIdx < 40
                                  ? state->GetTile(auction.mPropertyIdx)
                                  : nullptr;
        if (mCurrentHighestBidder >= 0 && tile != nullptr && tile->m_TileType == eTT_Property) {
            const std::int32_t price = static_cast<const cVNPropertyTile*>(tile)->m_Value;
            gAudioInterface.PlaySpeech(&Verdict(price, bid), nullptr);
        }
        Finish();
        cFeAuctionTurnBased::ms_ActivePlayerID = -1;
    }
}

void cFeAuctionTurnBasedScreen::SetCurrentBidInfo(const bool resetNextBid) {
    // Off comes before on: at start both IDs are 0, and the reverse order would leave the asked
    // player without a pointer.
    SetPointer(m_LastPlayerID, false);
    if (m_CurrentPlayerID == -1) {
        HideBidWindow(true);
        return;
    }
    // Fills the current-bid panel only if a bid is pending. When just the asked player has
    // changed, this returns at once and the rest still updates.
    cFeAuctionScreen::SetCurrentBidInfo(resetNextBid);
    SetPointer(m_CurrentPlayerID, true);

    FEObject* tab = FindObject(kAskedTab);
    if (tab == nullptr) {
        return;
    }
    if (m_CurrentPlayerID >= 0 && m_CurrentPlayerID < kPlayers) {
        Hud::CopyImageHandle(tab, maPlayerNextBidImages[m_CurrentPlayerID]);
    }
    FEString* name = FindString(kAskedName);
    Vant::cVNGameState* state = Hud::GameState();
    const Vant::cVNPlayerState* asked = state != nullptr && m_CurrentPlayerID >= 0 &&
                                                static_cast<std::uint32_t>(m_CurrentPlayerID) < state->GetNumPlayers()
                                            ? state->GetPlayer(static_cast<std::uint32_t>(m_CurrentPlayerID))
                                            : nullptr;
    if (name == nullptr || asked == nullptr) {
        return;
    }
    SetObjectString(name, asked->GetName());
    // A computer player gets no buttons, since its answer does not come from this screen; its name
    // and the amount are still shown.
    HideBidButtons(asked->GetPlayerType() == Vant::ePT_AI);

    using namespace Vant::Locale;
    const char16_t* format = KRELL::TxData::GetLocalizedString(KRELL::TxData::GetLocalizedStringHash("$NewBiD"));
    const CountryFormatting* country = g_pDefaultCountryFormatting;
    if (format == nullptr || country == nullptr) {
        return;
    }
    // The amount asked for is mNextBid, formatted as money and placed into the localized text as
    // its single parameter.
    const MoneyParam amount(cFeAuction::smAuctionData.mNextBid, g_pDefaultNumberFormat, country->m_pCurrencyFormat,
                            g_pDefaultCurrencySymbol);
    const Param* params[] = {&amount};
    char16_t text[128] = {};
    // If formatting fails, the earlier amount text stays on screen.
    if (FormatParams(text, 128, format, 1, params)) {
        SetObjectString(FindString(kAskedAmount), text);
    }
}

void cFeAuctionTurnBasedScreen::SetFlags(FEObject* object, const bool hide) {
    if (hide) {
        IgnoreAndHideObject(object);
    } else {
        UnIgnoreAndUnHideObject(object);
    }
}

void cFeAuctionTurnBasedScreen::HideBidButtons(const bool hide) {
    if (!hide) {
        FEngine* engine = gFEngManager.mpFEngine;
        if (FEObject* button = FindObject(kButtons[2]); engine != nullptr && button != nullptr) {
            engine->QueueMessage(kMsgFocusLost, button, GetPackage(), nullptr, FEMsgTarget::kPackageObjects, 0);
        }
    }
    // While the buttons are hidden, 0 is passed instead of the hash of a button that cannot be
    // seen.
    SetInitialButton(hide ? 0u : kButtons[0]);
    for (const std::uint32_t button : kButtons) {
        SetFlags(FindObject(button), hide);
    }
}

void cFeAuctionTurnBasedScreen::HideBidWindow(const bool hide) {
    HideBidButtons(hide);
    // These parts are hidden along with the buttons, so HideBidButtons alone is enough when only
    // the choice, not the whole window, has to go.
    for (const std::uint32_t part : {kWindowFrame, kAskedAmount, kAskedTab}) {
        SetFlags(FindObject(part), hide);
    }
}

void cFeAuctionTurnBasedScreen::NotificationMessage(const std::uint32_t msg, FEObject* object,
                                                    const std::uint32_t param, FEPackage* package) {
    // 1 stands for a bid and 2 for a pass. Other messages leave ms_Result alone, so an answer
    // already given is not overwritten by them.
    if (msg == kMsgBid) {
        cFeAuctionTurnBased::ms_Result = 1;
    } else if (msg == kMsgPass) {
        cFeAuctionTurnBased::ms_Result = 2;
    }
    // Goes straight to cFeMenuScreen, because the open auction's handler only adds the end of the
    // panel move, which this form does not have.
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

void cFeAuctionTurnBasedScreen::Uninitialize() {
    cFeAuctionScreen::Uninitialize();
    // Switches off the pointer of a player who was still being asked, which would otherwise stay
    // enabled after the screen has closed.
    if (m_CurrentPlayerID != -1) {
        SetPointer(m_CurrentPlayerID, false);
    }
}

cFeMenuScreen* CreateAuctionTurnBasedScreen(const ScreenConstructorData& data) {
    return new cFeAuctionTurnBasedScreen(data);
}

namespace {

struct RegisterAuctionTurnBased {
    RegisterAuctionTurnBased() {
        // Each form registers under its own package name, so the package that is pushed decides
        // which auction screen is built.
        Hud::RegisterScreen(cFeAuctionTurnBasedScreen::kPackage, &CreateAuctionTurnBasedScreen);
    }
};
const RegisterAuctionTurnBased gRegisterAuctionTurnBased;

}  // namespace
