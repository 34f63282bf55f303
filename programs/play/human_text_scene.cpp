/*
 * Turns the prompts of a human seat into printed lines and the keys of controller 0 into answers.
 * A dialog or a tile selection opens by printing its choices and setting state; ReadKeys, run once
 * a step, matches the keys against that state and leaves a result, which the matching getter hands
 * out once and clears. An open dialog takes the keys before a selection does, and a selection is
 * either a trade offer or a walk through the seat's properties. Building and mortgaging are only
 * requested from the client, so their outcome is told in a later step by comparing the property
 * and its owner's money with values saved before the request.
 */
#include "programs/play/human_text_scene.h"

#include <string>
#include <string_view>

#include "framework/services/input_services.h"
#include "frontend/screens/accounts/first_accounts.h"
#include "frontend/screens/accounts/first_trading.h"
#include "game/rules/board/game_state.h"
#include "game/rules/board/player_state.h"
#include "game/rules/board/tile.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/client/classic_client.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/services/screens_services.h"
#include "game/rules/simulator/simulator.h"
#include "game/scene/message/game_message_table.h"

namespace Vant {

namespace {

// What a button does, where its label alone would leave it open which key buys and which auctions.
struct ButtonHint {
    const char* key;
    const char16_t* says;
};
constexpr ButtonHint kButtonHints[] = {{"Buy", u"buys it"}, {"Auction", u"puts it up for auction"}};

// The hint is found by the button's text key, not by its label, so it works whatever the string
// table says. A key without a hint, such as one for a plain yes, gets its label back unchanged.
std::u16string ButtonText(const char* key, const std::u16string& label) {
    for (const ButtonHint& hint : kButtonHints) {
        if (std::string_view(key) == hint.key) {
            return label + u" (" + hint.says + u")";
        }
    }
    return label;
}

// How many steps the rules get to make a change asked in the accounts before it counts as refused.
constexpr std::int32_t kChangeSteps = 40;

}  // namespace

void cVNTextHumanScene::DisplayChoiceDialog(Vant::cVNBasePlayer* focus, std::int32_t, std::uint32_t message,
                                            const char* const* buttons, std::int32_t numButtons,
                                            std::uint32_t numParams, const Param* const* params) {
    if (focus != nullptr) {
        VantPrint(u"%s:\n", focus->GetName());
    }
    if (const char* key = GetClassicGameMessageKey(message)) {
        PrintTemplate(Text(key).c_str(), numParams, params);
    }
    // The order here has to match ReadKeys, which answers 0 for A, 1 for B and -1 for the third
    // key.
    static constexpr const char16_t* kKeys[3] = {u"A", u"B", u"1"};
    std::u16string line;
    for (std::int32_t i = 0; i < numButtons && i < 3; ++i) {
        line +=
            (i == 0 ? u"  [" : u"   [") + std::u16string(kKeys[i]) + u"] " + ButtonText(buttons[i], Text(buttons[i]));
    }
    VantPrint(u"%s\n", line.c_str());
    // Zero means that no dialog is open, so a dialog without buttons counts as having one and A
    // can still close it. Above three there is no key left to answer with.
    mDialogButtons = numButtons < 1 ? 1 : (numButtons > 3 ? 3 : numButtons);
}

std::int32_t cVNTextHumanScene::GetChoicePopupResult() {
    const std::int32_t choice = mChoice;
    mChoice = kNoChoice;
    return choice;
}

void cVNTextHumanScene::Answer(std::int32_t choice) {
    // The dialog closes in the same call that stores the answer, so a choice made here never waits
    // behind a dialog that is still up.
    mDialogButtons = 0;
    mChoice = choice;
}

void cVNTextHumanScene::StartTileSelection(Vant::cVNPlayerState*, std::int32_t, std::int32_t count,
                                           cVNTile* const* properties, bool) {
    // The pointers are copied, but the tiles must outlive the selection. A negative count gives an
    // empty list.
    mProperties.assign(properties, properties + (count > 0 ? count : 0));
    mSelecting = true;
    mIndex = 0;
    // -1 stands for no result yet; this also drops a leftover -2 from an earlier selection.
    mSelection = -1;
    if (cFeAccounts::smAccountsData.mbTradingMode) {
        PrintTradeOffer();
        return;
    }
    VantPrint(u"Accounts: [Left]/[Right] choose a property, [A] build a house, [B] mortgage or unmortgage, [1] done\n");
    ShowSelected();
}

void cVNTextHumanScene::PrintTradeOffer() const {
    const cTradingData& offer = cFeTrading::smTradingData;
    cVNSimulator* simulator = GetSimulator();
    cVNGameState* state = simulator != nullptr ? simulator->GetGameState() : nullptr;
    if (state == nullptr) {
        return;
    }
    // One side of the deal: its properties by name, and the money that goes with it.
    const auto side = [state](const cVNC_PropertyList& list, std::int32_t money) {
        // The loop counter is a property index, which is what the offer's lists hold, not a board
        // square.
        std::u16string text;
        for (std::int32_t p = 0; p < state->GetNumProperties(); ++p) {
            if (list.Contains(p)) {
                text += (text.empty() ? u"" : u", ") + std::u16string(state->GetProperty(p)->GetName());
            }
        }
        if (money > 0) {
            const std::string amount = "$" + std::to_string(money);
            text += (text.empty() ? u"" : u" and ") + std::u16string(amount.begin(), amount.end());
        }
        return text.empty() ? std::u16string(u"nothing") : text;
    };
    const cVNBasePlayer* other =
        offer.mToPlayerID >= 0 && offer.mToPlayerID < static_cast<std::int32_t>(state->GetNumPlayers())
            ? state->GetPlayer(static_cast<std::uint32_t>(offer.mToPlayerID))
            : nullptr;
    // One signed amount serves both sides, and a side prints money only when its own value is
    // above zero. With mMoney at 200 the seat gives $200; with -150 the second call gets 150, so
    // the seat gets $150.
    VantPrint(u"Trade offer from %s: you give %s; you get %s.  [A] accept  [B] refuse\n",
              other != nullptr ? other->GetName() : u"another player",
              side(offer.mFromPropertyList, offer.mMoney).c_str(), side(offer.mToPropertyList, -offer.mMoney).c_str());
}

void cVNTextHumanScene::TellChange() {
    cVNPropertyTile* property = mPending.property;
    const cVNBasePlayer* owner = property->m_pOwnedPlayer;
    // Without an owner the saved amount is used, so money alone can't look like a change.
    const std::int32_t money = owner != nullptr ? owner->GetMoney() : mPending.money;
    const bool changed = property->m_Mortgaged != mPending.mortgaged ||
                         property->m_PropertyCondition != mPending.buildings || money != mPending.money;
    // Only unchanged steps are counted. The first 39 return silently and the 40th goes on to
    // report a refusal.
    if (!changed && ++mPending.steps < kChangeSteps) {
        return;
    }
    if (!changed) {
        VantPrint(u"  %s: nothing changed; the rules do not allow it now\n", property->GetName());
    } else if (property->m_Mortgaged != mPending.mortgaged) {
        // The amount is printed without a sign, whichever way the money went: from 1500 to 1600
        // the bank paid $100, from 1600 to 1490 the player paid $110.
        VantPrint(property->m_Mortgaged ? u"  %s is mortgaged: the bank paid you $%d; you have $%d\n"
                                        : u"  %s is no longer mortgaged: you paid the bank $%d; you have $%d\n",
                  property->GetName(), money > mPending.money ? money - mPending.money : mPending.money - money, money);
    } else {
        VantPrint(u"  %s now has %d buildings: you paid $%d; you have $%d\n", property->GetName(),
                  property->m_PropertyCondition, mPending.money - money, money);
    }
    // Clearing the property pointer is what stops ReadKeys from calling this again.
    mPending = PendingChange{};
}

void cVNTextHumanScene::ShowSelected() {
    if (mProperties.empty()) {
        VantPrint(u"  you own no property\n");
        return;
    }
    // The cast relies on the selection holding nothing but property tiles.
    const auto* property = static_cast<const cVNPropertyTile*>(mProperties[mIndex]);
    VantPrint(u"  %s: %d buildings%s\n", property->GetName(), property->m_PropertyCondition,
              property->m_Mortgaged ? u", mortgaged" : u"");
}

std::int32_t cVNTextHumanScene::TakeTileSelectionResult() {
    const std::int32_t result = mSelection;
    mSelection = -1;
    return result;
}

void cVNTextHumanScene::Leave() {
    mSelecting = false;
    // -2 reports that the selection was left, as distinct from -1 for no result yet.
    mSelection = -2;
}

void cVNTextHumanScene::TriggerEvent(Vant::eVNEvent event, Vant::cVNPlayerState* player, cVNTile* tile, bool showStamp,
                                     bool flag) {
    if (event == Vant::eVNE_StartAuction) {
        VantPrint(u"Auction: [A] bid  [B] pass\n");
    }
    cVNTextBoardScene::TriggerEvent(event, player, tile, showStamp, flag);
}

void cVNTextHumanScene::ReadKeys() {
    const iInputServices* input = Service<iInputServices>::Get();
    const sLocalGameInput* keys = input != nullptr ? input->GetControllerGameInput(0) : nullptr;
    if (keys == nullptr) {
        return;
    }
    // This comes before the early returns below, so a change is still told when a dialog has
    // opened or the selection has ended meanwhile.
    if (mPending.property != nullptr) {
        TellChange();
    }
    const bool a = keys->Accept && keys->AcceptPressed;
    const bool b = keys->Decline && keys->DeclinePressed;
    const bool one = keys->Finish && keys->FinishPressed;
    if (mDialogButtons > 0) {
        if (a) {
            Answer(0);
        } else if (b && mDialogButtons > 1) {
            Answer(1);
        } else if (one && mDialogButtons > 2) {
            Answer(-1);
        }
        // Returns even when no key matched, so a press meant for a dialog can't also build or
        // mortgage.
        return;
    }
    if (!mSelecting) {
        return;
    }
    cAccountsData& record = cFeAccounts::smAccountsData;
    auto* client = static_cast<cVNCClient*>(record.mpClient);
    if (client == nullptr) {
        return;
    }
    if (record.mbTradingMode) {
        if (a || b) {
            const cTradingData& offer = cFeTrading::smTradingData;
            // The offer goes back with its own terms, and the last argument carries the answer:
            // true for A, false for B. If both are pressed, A wins.
            client->SendProposeTradeMessage(offer.mFromPlayerID, offer.mToPlayerID, offer.mFromPropertyList,
                                            offer.mToPropertyList, offer.mMoney, offer.mNumGOJ, false, a);
            Leave();
        }
        return;
    }
    // Tested before the empty list, so a seat that owns nothing can still leave.
    if (one) {
        Leave();
        return;
    }
    if (mProperties.empty()) {
        return;
    }
    const bool left = keys->PanLeft && keys->PanLeftPressed;
    const bool right = keys->PanRight && keys->PanRightPressed;
    if (left || right) {
        // Adding size - 1 steps back without taking the unsigned index below zero. With three
        // properties, left from 0 gives (0 + 2) % 3 = 2, and right from 2 gives 3 % 3 = 0.
        mIndex = (mIndex + (right ? 1 : mProperties.size() - 1)) % mProperties.size();
        ShowSelected();
    }
    auto* property = static_cast<cVNPropertyTile*>(mProperties[mIndex]);
    // The screens name a property by its index, not by its board square.
    const auto* state = static_cast<const cVNCGameState*>(GetSimulator()->GetGameState());
    const std::int32_t index = state->GetPropertyIDFromTileID(static_cast<std::int32_t>(property->m_TileID));
    if (a || b) {
        const cVNBasePlayer* owner = property->m_pOwnedPlayer;
        // Saved before the request is sent, since TellChange needs the values from before it to
        // see a difference.
        mPending = PendingChange{property, property->m_Mortgaged, property->m_PropertyCondition,
                                 owner != nullptr ? owner->GetMoney() : 0, 0};
    }
    if (a) {
        client->BuyHouse(index);
    } else if (b) {
        // Asks for the opposite of the current state, so one key both mortgages and unmortgages.
        client->MortgageProperty(index, !property->m_Mortgaged);
    }
}

}  // namespace Vant
