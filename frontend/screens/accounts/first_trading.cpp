/*
 * Draws a pending deal between two players and turns the screen's messages into a proposal, an
 * acceptance, a cancel or a trip to the accounts screen or the calculator. The deal lives in
 * smTradingData, outside the instance, so it outlasts those trips. Initialize collects a property
 * list picked on the accounts screen and then draws; after that, NotificationMessage edits the
 * deal or sends it. The sign of mMoney picks whose cash limits the amount, and mbDataDirty decides
 * whether proposing means a changed offer or an acceptance.
 */
#include "frontend/screens/accounts/first_trading.h"

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/accounts/calculator.h"
#include "frontend/screens/accounts/first_accounts.h"
#include "frontend/screens/hud/hud_support.h"
#include "frontend/screens/hud/player_corners.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/board/game_state.h"
#include "game/rules/client/classic_client.h"

namespace {

// Gives null when there is no game or the index is outside the seats in play, so an unset player
// such as -1 is harmless here; callers must test the result.
Vant::cVNPlayerState* TradingSeat(const std::int32_t index) {
    Vant::cVNGameState* state = Hud::GameState();
    return state != nullptr && index >= 0 && static_cast<std::uint32_t>(index) < state->GetNumPlayers()
               ? state->GetPlayer(static_cast<std::uint32_t>(index))
               : nullptr;
}

void SetScriptOf(FEObject* object, const std::uint32_t script) {
    if (object != nullptr) {
        object->SetScript(object->FindScript(script), false);
    }
}

}  // namespace

// SetupPropertyLists has to run before SetupScreen, because the cards are laid out from the two
// lists it may have just replaced.
void cFeTrading::Initialize() {
    cFeMenuScreen::Initialize();
    SetupPropertyLists();
    SetupScreen();
    const Vant::cVNGameState* state = Hud::GameState();
    if (state != nullptr && gFEngManager.mpFEInterface != nullptr) {
        for (std::uint32_t i = 0; i < state->GetNumPlayers(); ++i) {
            if (state->GetPlayer(i)->GetPlayerType() == Vant::ePT_Human) {
                // Among the human seats only the offering player keeps a pointer while the screen
                // is up. EnablePointer gives the current player's back on the way out.
                gFEngManager.mpFEInterface->SetPointerEnabled(
                    static_cast<long>(i), static_cast<std::int32_t>(i) == smTradingData.mFromPlayerID);
            }
        }
    }
    const auto* client = static_cast<const Vant::cVNCClient*>(smTradingData.mpClient);
    // Controllers is a bit mask, so controller index 2 becomes 1 << 2 = 4. A negative index leaves
    // the package's own mask alone, since shifting by it would be undefined.
    if (FEPackage* package = GetPackage(); package != nullptr && client != nullptr && client->m_iControllerIndex >= 0) {
        package->Controllers = 1u << client->m_iControllerIndex;
    }
    SetInitialButton(smLeftEmptySlotHashes[0]);
    UpdateStrings();
}

void cFeTrading::SetupPropertyLists() {
    if (!smTradingData.mbWaitingForAccounts) {
        return;
    }
    // Back from picking one side on the accounts screen.
    smTradingData.mbWaitingForAccounts = false;
    // The player ID stored when the slot was pressed tells which side comes back: the offerer's ID
    // replaces the from list, any other ID the to list.
    const cAccountsData& accounts = cFeAccounts::smAccountsData;
    (accounts.mTradingPlayerID == smTradingData.mFromPlayerID ? smTradingData.mFromPropertyList
                                                              : smTradingData.mToPropertyList) = accounts.mPropertyList;
}

// Shows the from and to objects where the two anchors stood. Both positions are read before
// anything moves, because an anchor can also be a target: with from player 1 and to player 0 the
// backgrounds swap places, and a late read would put both on one spot.
void cFeTrading::PlaceAt(const std::uint32_t anchor0, const std::uint32_t anchor1, const std::uint32_t from,
                         const std::uint32_t to) {
    FEObject* a0 = FindObject(anchor0);
    FEObject* a1 = FindObject(anchor1);
    const FEVector3 at0 = a0 != nullptr ? a0->GetPosition() : FEVector3{};
    const FEVector3 at1 = a1 != nullptr ? a1->GetPosition() : FEVector3{};
    // Hiding comes before the loop so that an anchor which is also a target is shown again there;
    // hiding it afterwards would lose it.
    IgnoreAndHideObject(a0);
    IgnoreAndHideObject(a1);
    for (const auto& [hash, at] : {std::pair{from, at0}, std::pair{to, at1}}) {
        if (FEObject* object = FindObject(hash)) {
            UnIgnoreAndUnHideObject(object);
            object->SetPosition(at, false);
        }
    }
}

// Not a pure drawing step: it also writes the capped amount back to the deal, so a later proposal
// sends what is shown here.
void cFeTrading::SetupScreen() {
    cTradingData& deal = smTradingData;
    const Vant::cVNPlayerState* from = TradingSeat(deal.mFromPlayerID);
    const Vant::cVNPlayerState* to = TradingSeat(deal.mToPlayerID);
    SetObjectString(kFromName, from != nullptr ? from->GetName() : u"");
    SetObjectString(kToName, to != nullptr ? to->GetName() : u"");

    // Nobody pays more than the cash they hold.
    std::int32_t shown = 0;
    // With mMoney at -200 and 150 in the from player's hands, the deal becomes -150 and 150 is
    // shown. A missing player counts as holding nothing, which brings the amount to 0.
    if (deal.mMoney < 0) {
        const std::int32_t cash = from != nullptr ? from->GetMoney() : 0;
        if (cash < -deal.mMoney) {
            deal.mMoney = -cash;
        }
        shown = -deal.mMoney;
    } else {
        // A positive amount is limited by the to player's cash in the same way, with no sign
        // change for display.
        const std::int32_t cash = to != nullptr ? to->GetMoney() : 0;
        if (cash < deal.mMoney) {
            deal.mMoney = cash;
        }
        shown = deal.mMoney;
    }
    Hud::SetMoneyText(FindString(kMoney), shown, 64);
    // Tested after the cap, which may have brought the amount to 0; in that case neither arrow is
    // switched on.
    if (deal.mMoney < 0) {
        SetScriptOf(FindObject(kArrowLeft), kArrowOn);
    } else if (deal.mMoney > 0) {
        SetScriptOf(FindObject(kArrowRight), kArrowOn);
    }

    if (from != nullptr && to != nullptr) {
        // The pieces of tokens 0 and 1 mark the two spots, so they are hidden unless one of the
        // players uses that token.
        PlaceAt(PieceHash(0), PieceHash(1), PieceHash(from->GetTokenID()), PieceHash(to->GetTokenID()));
        // Masking with 3 keeps the index inside the four-entry tables. Left and right flags are
        // separate objects, so the anchors are entry 0 of one table and entry 1 of the other.
        PlaceAt(smLeftFlagHashes[0], smRightFlagHashes[1], smLeftFlagHashes[deal.mFromPlayerID & 3],
                smRightFlagHashes[deal.mToPlayerID & 3]);
        PlaceAt(smBackgroundHashes[0], smBackgroundHashes[1], smBackgroundHashes[deal.mFromPlayerID & 3],
                smBackgroundHashes[deal.mToPlayerID & 3]);
    }

    // At most nine cards a side, in property order; cards are moved, never shown or hidden.
    const auto place = [&](const Vant::cVNC_PropertyList& list, const std::uint32_t(&places)[kPlaces]) {
        std::int32_t next = 0;
        for (std::int32_t id = 0; id < 28 && next < kPlaces; ++id) {
            if (!list.Contains(id)) {
                continue;
            }
            FEObject* card = FindObject(smCardObjHash[id]);
            // The place is used up even if the card object is missing, so the later cards keep
            // their positions.
            const FEObject* place = FindObject(places[next++]);
            if (card != nullptr && place != nullptr) {
                card->SetPosition(place->GetPosition(), false);
            }
        }
    };
    place(deal.mFromPropertyList, smLeftEmptySlotHashes);
    place(deal.mToPropertyList, smRightEmptySlotHashes);
}

// Flips the sign of the amount only when it disagrees with the requested side: -200 with true
// becomes 200 and lights the right arrow. An amount of 0, or one already on that side, changes
// nothing.
void cFeTrading::ToggleMoneyDirectionButtons(const bool towardsReceiver) {
    cTradingData& deal = smTradingData;
    if (deal.mMoney < 0 && towardsReceiver) {
        SetScriptOf(FindObject(kArrowLeft), kArrowOff);
        SetScriptOf(FindObject(kArrowRight), kArrowOn);
        deal.mMoney = -deal.mMoney;
    } else if (deal.mMoney > 0 && !towardsReceiver) {
        SetScriptOf(FindObject(kArrowLeft), kArrowOn);
        SetScriptOf(FindObject(kArrowRight), kArrowOff);
        deal.mMoney = -deal.mMoney;
    }
}

// Called when a deal is sent or cancelled, to undo what Initialize did to the current player's
// pointer. A computer player gets none.
void cFeTrading::EnablePointer() {
    const Vant::cVNGameState* state = Hud::GameState();
    if (state == nullptr || gFEngManager.mpFEInterface == nullptr) {
        return;
    }
    const std::int32_t current = state->GetCurrentPlayerIdx();
    if (const Vant::cVNPlayerState* player = TradingSeat(current);
        player != nullptr && player->GetPlayerType() == Vant::ePT_Human) {
        gFEngManager.mpFEInterface->SetPointerEnabled(current, true);
    }
}

// The deal and accounts references point at static data, so they stay usable after a case pops or
// switches the package. Handled or not, a message goes on to the base class at the end.
void cFeTrading::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                     FEPackage* package) {
    cTradingData& deal = smTradingData;
    cAccountsData& accounts = cFeAccounts::smAccountsData;
    auto* client = static_cast<Vant::cVNCClient*>(deal.mpClient);
    const Vant::cVNGameState* state = Hud::GameState();
    switch (msg) {
        case kMsgPropose: {
            // An untouched deal is sent back as accepted (dirty false, accept true); an edited one
            // goes out as a new offer (dirty true, accept false). The flag must therefore not be
            // cleared before this point.
            const bool accept = !deal.mbDataDirty;
            if (client != nullptr) {
                client->SendProposeTradeMessage(deal.mFromPlayerID, deal.mToPlayerID, deal.mFromPropertyList,
                                                deal.mToPropertyList, deal.mMoney, deal.mNumGOJ, deal.mbDataDirty,
                                                accept);
            }
            if (Vant::cVNPlayerState* from = TradingSeat(deal.mFromPlayerID)) {
                from->m_ePlayerState = Vant::ePTS_WaitForTrade;
            }
            EnablePointer();
            VantorFEng::PopPackage(kPackage);
            if (client != nullptr) {
                client->CloseTrading(accept);
            }
            deal.mbDataDirty = false;
            gAudioInterface.PlaySFX(&Sounds::SFX::Trading::g_Deal, false);
            break;
        }
        case kMsgCancel:
            // When the turn belongs to someone other than the offerer, backing out is an answer to
            // the offer, so it is sent with both flags false. The offerer cancelling sends no
            // trade message and returns to the accounts.
            if (state != nullptr && state->GetCurrentPlayerIdx() != deal.mFromPlayerID) {
                if (client != nullptr) {
                    client->SendProposeTradeMessage(deal.mFromPlayerID, deal.mToPlayerID, deal.mFromPropertyList,
                                                    deal.mToPropertyList, deal.mMoney, deal.mNumGOJ, false, false);
                }
                VantorFEng::PopPackage(kPackage);
                VantorFEng::PushPackage(cPlayerCorners::kPackage, VantorFEng::DetermineControlMask(), nullptr, nullptr);
            } else if (cFeAccounts::sbUseNewAccounts) {
                VantorFEng::PopPackage(kPackage);
                VantorFEng::PushPackage(cPlayerCorners::kPackage, VantorFEng::DetermineControlMask(), nullptr, nullptr);
                if (client != nullptr) {
                    client->OpenAccounts();
                }
            } else {
                VantorFEng::SwitchPackage(cFeAccounts::kPackage);
            }
            EnablePointer();
            deal.mbDataDirty = false;
            // Takes the accounts screen's shared data out of trading mode, so its next opening
            // does not carry on with this deal's player and list.
            accounts.mbTradingMode = false;
            accounts.mTradingPlayerID = -1;
            accounts.mPropertyList = Vant::cVNC_PropertyList{};
            gAudioInterface.PlaySFX(&Sounds::SFX::Trading::g_Rejected, false);
            gAudioInterface.PlaySpeech(&Sounds::Voice::Classic::Deal::Cancelled, nullptr);
            break;
        case kMsgMoney:
            // Set on the way to the calculator, whatever is entered there, so proposing afterwards
            // counts as an edited offer.
            deal.mbDataDirty = true;
            VantorFEng::SwitchPackage(cFeCalculator::kPackage);
            break;
        case kMsgCardPlace: {
            deal.mbDataDirty = true;
            // With no object the hash is 0, which matches none of the slot hashes, and no screen
            // is opened.
            const std::uint32_t pressed = object != nullptr ? object->NameHash : 0;
            for (std::int32_t side = 0; side < 2; ++side) {
                const std::uint32_t(&places)[kPlaces] = side == 0 ? smLeftEmptySlotHashes : smRightEmptySlotHashes;
                for (const std::uint32_t place : places) {
                    if (place != pressed) {
                        continue;
                    }
                    accounts.mbTradingMode = true;
                    accounts.mTradingPlayerID = side == 0 ? deal.mFromPlayerID : deal.mToPlayerID;
                    accounts.mPropertyList = side == 0 ? deal.mFromPropertyList : deal.mToPropertyList;
                    // Makes the next Initialize fetch the chosen list through SetupPropertyLists.
                    deal.mbWaitingForAccounts = true;
                    VantorFEng::SwitchPackage(cFeAccounts::kPackage);
                    // The break leaves only the inner loop; setting side to 2 ends the outer one
                    // as well.
                    side = 2;
                    break;
                }
            }
            break;
        }
        case kMsgToReceiver:
            deal.mbDataDirty = true;
            ToggleMoneyDirectionButtons(true);
            break;
        case kMsgToOfferer:
            deal.mbDataDirty = true;
            ToggleMoneyDirectionButtons(false);
            break;
        default:
            break;
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}
