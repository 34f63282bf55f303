/*
 * Shows one player's holdings on a flat board and turns popup buttons into mortgage, buy and sell
 * requests to the client. Initialize finds the objects and reserves building pictures; after that
 * NotificationMessage drives the screen, handing each message to ChooseStep or, while the popup is
 * open, to ActionStep. Newly reserved pictures are placed later, when an update finds the dirty
 * flag in the shared smAccountsData set. The same record says whether the screen is in trading
 * mode, where choosing a property toggles a bit in the deal's list and no popup opens.
 */
#include "frontend/screens/accounts/first_accounts.h"

#include "audio/game/audio_interface.h"
#include "framework/text/tx_data.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/accounts/first_trading.h"
#include "frontend/screens/accounts/screen_text.h"
#include "frontend/screens/hud/hud_support.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/client/classic_client.h"
#include "game/rules/format/locale.h"
#include "game/rules/services/board_scene_services.h"
#include "input/input_manager.h"

namespace {

Vant::cVNCClient* FirstClient() {
    return static_cast<Vant::cVNCClient*>(cFeAccounts::smAccountsData.mpClient);
}

// The type is tested before the downcast, so callers get null both when there is no game and when
// the running game is of another type.
Vant::cVNCGameState* ClassicState() {
    Vant::cVNGameState* state = Hud::GameState();
    return state != nullptr && state->GetType() == 0 ? static_cast<Vant::cVNCGameState*>(state) : nullptr;
}

// Maps a screen slot to the game's property through smPropertyIdx. The range check turns an unset
// slot of -1 into null, and also rejects slots 28 to 31, whose padding zeros would otherwise
// resolve to property 0.
cVNPropertyTile* SlotProperty(const std::int32_t slot) {
    Vant::cVNGameState* state = Hud::GameState();
    return state != nullptr && slot >= 0 && slot < cFeAccounts::kProperties
               ? state->GetProperty(cFeAccounts::smPropertyIdx[slot])
               : nullptr;
}

void MoveTo(FEObject* object, const FEVector3& at) {
    if (object != nullptr) {
        object->SetPosition(at, false);
    }
}

}  // namespace

cFeAccounts::cFeAccounts(const ScreenConstructorData& data) : cFeMenuScreen(data) {}

// In trading mode the player comes from the shared record and need not be the client's own.
// Without a client or player the result is -1, which callers must test before indexing the
// four-entry player tables.
std::int32_t cFeAccounts::ShownPlayer() const {
    if (smAccountsData.mbTradingMode) {
        return smAccountsData.mTradingPlayerID;
    }
    const Vant::cVNCClient* client = FirstClient();
    return client != nullptr && client->GetPlayer() != nullptr ? client->GetPlayer()->GetPlayerID() : -1;
}

// A rule set larger than the pools is held to them: there are no more pictures to show.
std::int32_t cFeAccounts::HouseLimit() const {
    const Vant::cVNCGameState* state = ClassicState();
    const std::int32_t total = state != nullptr ? state->GetRuleSet().mTotalNumHouses : kHousePool;
    // Rules with 32 houses give 32, rules with 120 give 88. GetFreeHouse indexes mabHouseActive up
    // to this limit, so the cap also keeps it inside the array.
    return total < kHousePool ? total : kHousePool;
}

std::int32_t cFeAccounts::HotelLimit() const {
    const Vant::cVNCGameState* state = ClassicState();
    const std::int32_t total = state != nullptr ? state->GetRuleSet().mTotalNumHotels : kHotelPool;
    return total < kHotelPool ? total : kHotelPool;
}

// Takes the lowest unused picture and marks it used in the same step. It returns -1 when all
// pictures within the limit are taken; the index is stored as it is, and the drawing code skips
// negative ones.
std::int32_t cFeAccounts::GetFreeHouse() {
    for (std::int32_t i = 0; i < HouseLimit(); ++i) {
        if (!mabHouseActive[i]) {
            mabHouseActive[i] = true;
            return i;
        }
    }
    return -1;
}

std::int32_t cFeAccounts::GetFreeHotel() {
    for (std::int32_t i = 0; i < HotelLimit(); ++i) {
        if (!mabHotelActive[i]) {
            mabHotelActive[i] = true;
            return i;
        }
    }
    return -1;
}

void cFeAccounts::Initialize() {
    mbInitialised = false;
    mEAccountsState = EAS_ChooseProperty;
    mOverPropertyIdx = -1;
    smAccountsData.mbActive = true;
    cFeMenuScreen::Initialize();
    UpdateStrings();
    // SetupObjects has to come before the trade colours and DisablePopup, because it looks up the
    // property objects and the popup object that they work on.
    SetupObjects();
    if (smAccountsData.mbTradingMode) {
        for (std::int32_t slot = 0; slot < kProperties; ++slot) {
            UpdateTradeStatus(slot);
        }
    }
    DisablePopup();
    if (smAccountsData.mAmountOwed <= 0) {
        IgnoreAndHideObject(kOwed);
        IgnoreAndHideObject(kOwedBox[0]);
        IgnoreAndHideObject(kOwedBox[1]);
    }
    // Raised so that NotificationMessage refreshes the texts and the owner display on the first
    // message it handles, even though UpdateStrings has already run once here.
    mbStringsDirty = mbSetupMortgageDisplay = true;
    SetInitialButton(kBackButton);
    // Paired with the call in Uninitialize that passes false.
    if (iBoardSceneServices* board = Service<iBoardSceneServices>::Get()) {
        board->ShowingNonInGameScreen(true);
    }
}

void cFeAccounts::Uninitialize() {
    if (iBoardSceneServices* board = Service<iBoardSceneServices>::Get()) {
        board->ShowingNonInGameScreen(false);
    }
}

void cFeAccounts::SetupObjects() {
    // Both pools are emptied first because the loop below reserves pictures afresh for every
    // property; reservations left from an earlier run would use up the pool.
    for (bool& used : mabHouseActive) {
        used = false;
    }
    for (bool& used : mabHotelActive) {
        used = false;
    }
    for (std::int32_t slot = 0; slot < kSlots; ++slot) {
        maBuildingInfo[slot] = sAccountsBuildingInfo{};
        if (ObjHash(slot) == 0) {
            continue;
        }
        sAccountsObjInfo& info = maPropertyObjs[slot];
        info.mpObject = FindObject(ObjHash(slot));
        info.mpHighlightScript = info.mpObject != nullptr ? info.mpObject->FindScript(kHighlightScript) : nullptr;
        info.mpUnhighlightScript = info.mpObject != nullptr ? info.mpObject->FindScript(kUnhighlightScript) : nullptr;
        const cVNPropertyTile* property = SlotProperty(slot);
        const std::int32_t buildings = property != nullptr ? property->m_PropertyCondition : 0;
        // A condition of 5 stands for a hotel and takes one hotel picture; 1 to 4 take that many
        // house pictures. With a condition of 3, mHouseIdx[0] to [2] are filled and [3] stays -1.
        if (buildings == 5) {
            maBuildingInfo[slot].mHotelIdx = GetFreeHotel();
        } else {
            for (std::int32_t k = 0; k < buildings && k < 4; ++k) {
                maBuildingInfo[slot].mHouseIdx[k] = GetFreeHouse();
            }
        }
        // Comes last in the loop, since it needs both the object found and the picture indices
        // reserved above.
        UpdatePropertyStatus(slot);
    }
    mpPopObject = FindObject(kPopup);
}

// Places the mortgage mark and the reserved building pictures over a property. It hides the mark
// when the property is not mortgaged, but does not hide buildings that are gone: FreeBuildings and
// ProcessButton do that when they release the pictures.
void cFeAccounts::UpdatePropertyStatus(const std::int32_t slot) {
    const FEObject* object = maPropertyObjs[slot].mpObject;
    const cVNPropertyTile* property = SlotProperty(slot);
    if (object == nullptr || property == nullptr) {
        return;
    }
    const FEVector3 at = object->GetPosition();
    // Offsets are relative to the property object, while the depth is the fixed sfOverlayZOffset
    // whatever the depth of the property.
    const auto place = [&](const std::uint32_t hash, const float dx, const float dy) {
        FEObject* picture = FindObject(hash);
        MoveTo(picture, FEVector3{at.x + dx, at.y + dy, sfOverlayZOffset});
        UnIgnoreAndUnHideObject(picture);
    };
    if (property->m_Mortgaged) {
        place(MortgageFlashHash(slot), sFlashOffsetX, sFlashOffsetY);
    } else {
        IgnoreAndHideObject(MortgageFlashHash(slot));
    }
    const sAccountsBuildingInfo& buildings = maBuildingInfo[slot];
    if (property->m_PropertyCondition == 5 && buildings.mHotelIdx >= 0) {
        place(HotelHash(buildings.mHotelIdx), sHotelOffsetX, sHotelOffsetY);
    } else if (property->m_PropertyCondition >= 1 && property->m_PropertyCondition <= 4) {
        for (std::int32_t k = 0; k < property->m_PropertyCondition; ++k) {
            if (buildings.mHouseIdx[k] >= 0) {
                place(HouseHash(buildings.mHouseIdx[k]), sHouseOffsetX[k], sHouseOffsetY[k]);
            }
        }
    }
}

void cFeAccounts::SetupOwnerDisplay() {
    const std::int32_t shown = ShownPlayer();
    for (std::int32_t slot = 0; slot < kProperties; ++slot) {
        FEObject* object = maPropertyObjs[slot].mpObject;
        const cVNPropertyTile* property = SlotProperty(slot);
        if (object == nullptr || property == nullptr) {
            continue;
        }
        // The banker is excluded even if its ID equals the shown player's. With sbOpenProperties
        // set, ownership is not looked at.
        const bool own = sbOpenProperties ||
                         (property->m_pOwnedPlayer != nullptr && property->m_pOwnedPlayer->GetPlayerID() == shown &&
                          !property->m_pOwnedPlayer->IsBanker());
        FEColor colour = object->GetColor();
        colour.a = own ? 255 : sPropertyAlpha;
        SetObjectColour(object, colour);
        // Dimming and ignoring go together, so a property at reduced alpha is also one that is
        // ignored.
        own ? UnIgnoreObject(object) : IgnoreObject(object);
    }
    // The player's flag at the anchor's place.
    if (FEObject* anchor = FindObject(smFlagHashes[0]); anchor != nullptr && shown >= 0 && shown < 4) {
        // The anchor is entry 0, which is also player 0's own flag. For player 0 it is hidden and
        // then shown again in place; for the others it stays hidden and unmoved, so a repeated
        // call reads the same position.
        const FEVector3 at = anchor->GetPosition();
        IgnoreAndHideObject(anchor);
        FEObject* flag = FindObject(smFlagHashes[shown]);
        MoveTo(flag, at);
        UnIgnoreAndUnHideObject(flag);
    }
    // Clears both conditions that NotificationMessage tests, so the display is not rebuilt again
    // until something asks for it or sbOpenProperties changes.
    mbSetupMortgageDisplay = false;
    mbPreviousOpenProperties = sbOpenProperties;
}

// Puts a piece where the layout keeps its anchor and hides the anchor. If either object is missing
// nothing changes, so the anchor stays visible.
void cFeAccounts::ShowPieceAt(const std::uint32_t anchor, const std::uint32_t piece) const {
    FEObject* from = FindObject(anchor);
    FEObject* to = FindObject(piece);
    if (from == nullptr || to == nullptr || from == to) {
        return;  // the anchor is the player's own piece: nothing moves
    }
    const FEVector3 at = from->GetPosition();
    IgnoreAndHideObject(from);
    MoveTo(to, at);
    UnIgnoreAndUnHideObject(to);
}

// One-time work of the first update after Initialize, run from ChooseStep. It limits pointer and
// controller input to the shown player and swaps the layout's default token, background and board
// for that player's.
void cFeAccounts::FirstUpdate() {
    mbInitialised = true;
    const std::int32_t shown = ShownPlayer();
    const Vant::cVNGameState* state = Hud::GameState();
    if (state != nullptr && gFEngManager.mpFEInterface != nullptr) {
        for (std::uint32_t i = 0; i < state->GetNumPlayers(); ++i) {
            // Only human players have their pointer switched; the settings of the others are left
            // alone.
            if (state->GetPlayer(i)->GetPlayerType() == Vant::ePT_Human) {
                gFEngManager.mpFEInterface->SetPointerEnabled(static_cast<long>(i),
                                                              static_cast<std::int32_t>(i) == shown);
            }
        }
    }
    const Vant::cVNCClient* client = FirstClient();
    // The controller mask has one bit per controller, so index 2 gives 1 << 2 = 4. A negative
    // index must be kept out because shifting by it is undefined.
    if (FEPackage* package = GetPackage(); package != nullptr && client != nullptr && client->m_iControllerIndex >= 0) {
        package->Controllers = 1u << client->m_iControllerIndex;
    }
    if (state == nullptr || shown < 0 || shown >= 4) {
        return;
    }
    const std::int32_t token = state->GetPlayer(static_cast<std::uint32_t>(shown))->GetTokenID();
    ShowPieceAt(PieceHash(0), PieceHash(token));
    // The background is made of six parts, each with its own anchor in player 0's set. For player
    // 2, part 3 replaces AccBackground03 with AccBackground23.
    for (std::int32_t part = 0; part < 6; ++part) {
        ShowPieceAt(BackgroundHash(0, part), BackgroundHash(shown, part));
    }
    ShowPieceAt(smBaseBoardHashes[0], smBaseBoardHashes[shown]);
}

// Reads the decline input straight from the client's controller, so it is polled on update
// messages and does not arrive as a message of its own. No client or a negative controller index
// counts as not cancelled.
bool cFeAccounts::PopupCancelled() const {
    const Vant::cVNCClient* client = FirstClient();
    if (client == nullptr || client->m_iControllerIndex < 0) {
        return false;
    }
    const sLocalGameInput& input =
        InputManager::GetControllerGameInput(static_cast<std::uint8_t>(client->m_iControllerIndex));
    return input.Decline && input.DeclinePressed;
}

void cFeAccounts::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                      FEPackage* package) {
    if (smAccountsData.mbInitialised) {
        // The state is read once, before the step runs, so a message that opens or closes the
        // popup is not handled a second time by the other step.
        mEAccountsState == EAS_ChooseProperty ? ChooseStep(msg, object) : ActionStep(msg);
        // Checked after the step, so flags raised while handling this message take effect at once.
        // UpdateStrings leaves the flag set when there is no player, which makes the next message
        // try again.
        if (mbStringsDirty) {
            UpdateStrings();
        }
        if (mbSetupMortgageDisplay || sbOpenProperties != mbPreviousOpenProperties) {
            SetupOwnerDisplay();
        }
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

void cFeAccounts::ChooseStep(const std::uint32_t msg, FEObject* object) {
    const bool trading = smAccountsData.mbTradingMode;
    Vant::cVNCClient* client = FirstClient();
    switch (msg) {
        case kMsgUpdate:
            if (!mbInitialised) {
                FirstUpdate();
            }
            // With no popup open, decline leaves the screen as the back button does: to the
            // trading screen in trading mode, otherwise by asking the client to close the
            // accounts.
            if (PopupCancelled()) {
                if (trading) {
                    VantorFEng::SwitchPackage(cFeTrading::kPackage);
                } else if (client != nullptr) {
                    client->CloseAccounts(true);
                }
            }
            break;
        case kMsgBack:
            if (trading) {
                VantorFEng::SwitchPackage(cFeTrading::kPackage);
            } else if (client != nullptr) {
                client->CloseAccounts(true);
            }
            break;
        case kMsgTrade:
            if (trading) {
                VantorFEng::SwitchPackage(cFeTrading::kPackage);
            } else {
                VantorFEng::SwitchPackage("TradingPlayerSelect.fng");
                gAudioInterface.PlaySpeech(&Sounds::Voice::Classic::Deal::Pre, nullptr);
            }
            break;
        case kMsgPropertyChosen: {
            std::int32_t slot = -1;
            // The slot is recovered by comparing the sender's name hash with each generated hash.
            // The null test sits in the loop condition, so a message without an object leaves slot
            // at -1 and is dropped.
            for (std::int32_t s = 0; s < kProperties && object != nullptr; ++s) {
                if (ObjHash(s) == object->NameHash) {
                    slot = s;
                }
            }
            if (slot < 0) {
                break;
            }
            mOverPropertyIdx = slot;
            if (trading) {
                // Exclusive or flips the property's bit, so choosing it again takes it out of the
                // deal. The bit number is the game's index, not the slot: slot 2 is property 3,
                // which toggles the value 8.
                smAccountsData.mPropertyList.m_PropertyList ^= 1u << smPropertyIdx[slot];
                UpdateTradeStatus(slot);
            } else {
                // All properties are ignored while the popup is open. Cancelling calls
                // SetupOwnerDisplay, which makes the player's own ones selectable again.
                for (const sAccountsObjInfo& info : maPropertyObjs) {
                    IgnoreObject(info.mpObject);
                }
                // Has to be stored before SetupProperty, which places the popup relative to it.
                mPropertyPos = object->GetPosition();
                mEAccountsState = EAS_ActionProperty;
                SetupProperty();
            }
            break;
        }
        default:
            break;
    }
}

void cFeAccounts::ActionStep(const std::uint32_t msg) {
    if (msg == kMsgUpdate) {
        // Here decline closes the popup and returns to choosing; the screen itself stays open.
        if (PopupCancelled()) {
            mEAccountsState = EAS_ChooseProperty;
            DisablePopup();
            SetupOwnerDisplay();
            if (mOverPropertyIdx >= 0) {
                if (sAccountsObjInfo& info = maPropertyObjs[mOverPropertyIdx];
                    info.mpObject != nullptr && info.mpUnhighlightScript != nullptr) {
                    info.mpObject->SetScript(info.mpUnhighlightScript, false);
                }
            }
        }
        // A change in the data can alter the pictures, the possible actions and the cash, so all
        // three are refreshed before the flag is cleared.
        if (smAccountsData.mbDataDirty && mOverPropertyIdx >= 0) {
            UpdatePropertyStatus(mOverPropertyIdx);
            SetupProperty();
            mbStringsDirty = true;
            smAccountsData.mbDataDirty = false;
        }
    } else if (msg == kMsgBack) {
        if (Vant::cVNCClient* client = FirstClient()) {
            client->CloseAccounts(true);
        }
    } else {
        // Button k of the popup carries the action that SetupProperty stored in mButtonType[k]; an
        // unused button holds EBT_None, which does nothing.
        for (std::int32_t k = 0; k < 4; ++k) {
            if (msg == kMsgPopupButtons[k]) {
                ProcessButton(mButtonType[k]);
            }
        }
    }
}

void cFeAccounts::UpdateTradeStatus(const std::int32_t slot) const {
    FEObject* object = maPropertyObjs[slot].mpObject;
    if (object == nullptr) {
        return;
    }
    // The shift binds tighter than the mask, so this moves the property's bit down to bit 0 and
    // tests it. Chosen properties are shown in full white, the rest in grey.
    const bool in = (smAccountsData.mPropertyList.m_PropertyList >> smPropertyIdx[slot] & 1u) != 0;
    SetObjectColour(object, in ? FEColor{255, 255, 255, 255} : FEColor{0xC0, 0xC0, 0xC0, 255});
}

// Places the popup beside the chosen property and fills its buttons with the actions possible
// right now. It runs when a property is chosen and again whenever the data changes, so it hides or
// resets everything it set before.
void cFeAccounts::SetupProperty() {
    const std::int32_t player = ShownPlayer();
    const FEVector3 popup{mPropertyPos.x + sPopupOffsetX, mPropertyPos.y + sPopupOffsetY, sPopupZ};
    MoveTo(mpPopObject, popup);
    for (std::int32_t i = 0; i < 4; ++i) {
        IgnoreAndHideObject(smPopupHashes[i]);
    }
    // Players 1 to 3 have a picture of their own that is moved along: for a property at x = 100
    // the popup is at 292 and the picture at 278. Otherwise entry 0 is shown without being moved.
    if (player > 0 && player < 4) {
        FEObject* colour = FindObject(smPopupHashes[player]);
        MoveTo(colour, FEVector3{popup.x + sPopupXOffset, popup.y, 86.0f});
        UnIgnoreAndUnHideObject(colour);
    } else {
        UnIgnoreAndUnHideObject(smPopupHashes[0]);
    }

    const cVNPropertyTile* property = SlotProperty(mOverPropertyIdx);
    const Vant::cVNCGameState* state = ClassicState();
    const Vant::cVNCClient* client = FirstClient();
    const Vant::cVNPlayerState* owner = client != nullptr ? client->GetPlayer() : nullptr;
    std::int32_t e = 0;
    // Fills the next button in order, so actions sit without gaps from button 0. At most two are
    // added: mortgage and buy on a bare property, or buy and sell on a built one, which keeps e
    // within the four entries.
    const auto add = [&](const char* label, const EButtonTypes type) {
        SetObjectString(smPopUpButtonStringHash[e],
                        KRELL::TxData::GetLocalizedString(KRELL::TxData::GetLocalizedStringHash(label)));
        UnIgnoreAndUnHideObject(smPopUpButtonHash[e]);
        mButtonType[e++] = type;
    };
    if (property != nullptr && state != nullptr &&
        (sbOpenProperties || (owner != nullptr && property->m_pOwnedPlayer == owner))) {
        const cVantorProfile::ClassicRuleSet& rules = state->GetRuleSet();
        const std::int32_t cash = owner != nullptr ? owner->GetMoney() : 0;
        const std::int32_t buildings = property->m_PropertyCondition;
        const std::int32_t lock = rules.mHotelLockLevel;
        // Mortgaging is offered only without buildings. Lifting a mortgage is offered only when
        // the cash covers the value at the current mortgage rate.
        if (buildings == 0) {
            if (property->m_Mortgaged) {
                if (cash >= property->GetUnMortgageValue(rules.mMortgageRate)) {
                    add("AS_Unmortgage", EBT_Mortgage);
                }
            } else {
                add("AS_Mortgage", EBT_Mortgage);
            }
        }
        const bool site = property->m_PropertyType == ePT_Site;
        // The debugging flag lets any site through without the checks on set, mortgage and cash.
        // Otherwise all of them must hold.
        const bool mayBuild =
            (sbOpenProperties && site) || (property->IsSetComplete() && property->CanBuild() &&
                                           !property->m_Mortgaged && cash >= property->GetCostOfNextUpgrade());
        if (mayBuild) {
            // Buildings across the board are counted to compare with the rule set's supply. With a
            // lock level of 5, properties at 3, 4 and 5 give 7 houses and 1 hotel, since a hotel
            // counts once and not as houses.
            std::int32_t housesOnBoard = 0;
            std::int32_t hotelsOnBoard = 0;
            for (std::int32_t i = 0; i < kProperties; ++i) {
                const std::int32_t level = SlotProperty(i)->m_PropertyCondition;
                (level < lock ? housesOnBoard : hotelsOnBoard) += level < lock ? level : 1;
            }
            // With a lock level of 5, conditions 0 to 3 can get a house and 4 a hotel, each only
            // while the supply lasts; at 5 neither branch applies.
            if (buildings < lock - 1 && housesOnBoard < rules.mTotalNumHouses) {
                add("AS_BuyHouse", EBT_Buy);
            } else if (buildings == lock - 1 && hotelsOnBoard < rules.mTotalNumHotels) {
                add("AS_BuyHotel", EBT_Buy);
            }
        }
        if (buildings > 0 && property->CanSellHouse()) {
            add(buildings < lock ? "AS_SellHouse" : "AS_SellHotel", EBT_Sell);
        }
    }
    for (; e < 4; ++e) {
        SetObjectString(smPopUpButtonStringHash[e], u"");
        IgnoreAndHideObject(smPopUpButtonHash[e]);
        mButtonType[e] = EBT_None;
    }
    // The screen's own buttons are ignored while the popup is up; DisablePopup brings them back.
    IgnoreObject(kBackButton);
    IgnoreObject(kSecondButton);
    SetInitialButton(smPopUpButtonHash[0]);
}

void cFeAccounts::DisablePopup() {
    // The popup object is moved far off to the side and not hidden, so SetupProperty only has to
    // move it back.
    MoveTo(mpPopObject, FEVector3{-2000.0f, -2000.0f, 98.0f});
    const std::int32_t player = ShownPlayer();
    if (player >= 0 && player < 4) {
        IgnoreAndHideObject(smPopupHashes[player]);
    }
    for (std::int32_t e = 0; e < 4; ++e) {
        SetObjectString(smPopUpButtonStringHash[e], u"");
        IgnoreAndHideObject(smPopUpButtonHash[e]);
        mButtonType[e] = EBT_None;
    }
    UnIgnoreObject(kBackButton);
    UnIgnoreObject(kSecondButton);
}

// Releases the pictures for one step of selling. A hotel is traded for four house pictures, any of
// which may be -1 if the pool is used up; otherwise just one house is released.
void cFeAccounts::FreeBuildings(const std::int32_t slot) {
    sAccountsBuildingInfo& buildings = maBuildingInfo[slot];
    if (buildings.mHotelIdx >= 0) {
        // The hotel goes back to four houses.
        mabHotelActive[buildings.mHotelIdx] = false;
        IgnoreAndHideObject(HotelHash(buildings.mHotelIdx));
        buildings.mHotelIdx = -1;
        for (std::int32_t& house : buildings.mHouseIdx) {
            house = GetFreeHouse();
        }
        return;
    }
    // Searches from the top so the remaining houses keep the lowest positions: with three houses,
    // entry 2 is released and entries 0 and 1 stay. UpdatePropertyStatus relies on this when it
    // draws the first m_PropertyCondition entries.
    for (std::int32_t k = 3; k >= 0; --k) {
        if (buildings.mHouseIdx[k] >= 0) {
            mabHouseActive[buildings.mHouseIdx[k]] = false;
            IgnoreAndHideObject(HouseHash(buildings.mHouseIdx[k]));
            buildings.mHouseIdx[k] = -1;
            return;
        }
    }
}

void cFeAccounts::ProcessButton(const EButtonTypes type) {
    const cVNPropertyTile* property = SlotProperty(mOverPropertyIdx);
    Vant::cVNCClient* client = FirstClient();
    if (property == nullptr || client == nullptr) {
        return;
    }
    // The client is addressed with the game's property index, while the building records use the
    // slot. Slot 14, for example, is property 7.
    const std::int32_t index = smPropertyIdx[mOverPropertyIdx];
    sAccountsBuildingInfo& buildings = maBuildingInfo[mOverPropertyIdx];
    switch (type) {
        case EBT_Mortgage:
            // One button type serves both directions: the negation asks for the opposite of the
            // current state.
            client->MortgageProperty(index, !property->m_Mortgaged);
            break;
        case EBT_Buy:
            // Pictures are reserved before the request goes out, while m_PropertyCondition is
            // still the old count. At 2 the new house goes into entry 2; at 4 the houses are given
            // back and a hotel picture is taken.
            if (property->m_PropertyCondition == 4) {
                buildings.mHotelIdx = GetFreeHotel();
                for (std::int32_t& house : buildings.mHouseIdx) {
                    if (house >= 0) {
                        mabHouseActive[house] = false;
                        IgnoreAndHideObject(HouseHash(house));
                    }
                    house = -1;
                }
            } else if (property->m_PropertyCondition >= 0 && property->m_PropertyCondition < 4) {
                buildings.mHouseIdx[property->m_PropertyCondition] = GetFreeHouse();
            }
            client->BuyHouse(index);
            break;
        case EBT_Sell:
            FreeBuildings(mOverPropertyIdx);
            client->SellHouse(index);
            break;
        case EBT_None:
            break;
    }
}

void cFeAccounts::UpdateStrings() {
    const Vant::cVNCClient* client = FirstClient();
    const Vant::cVNPlayerState* player = client != nullptr ? client->GetPlayer() : nullptr;
    if (player == nullptr) {
        return;
    }
    Hud::SetMoneyText(FindString(kCash), player->GetMoney(), 64);
    const std::int32_t owed = smAccountsData.mAmountOwed;
    if (owed > 0) {
        char16_t text[32] = {};
        const Vant::Locale::IntParam value(owed, Vant::Locale::g_pDefaultNumberFormat);
        const Vant::Locale::Param* params[] = {&value};
        // If formatting fails the text is cut to empty, so no partial number is shown.
        if (!Vant::Locale::FormatParams(text, 32, u"%1", 1, params)) {
            text[0] = u'\0';
        }
        SetObjectString(kOwed, text);
    }
    const bool trading = smAccountsData.mbTradingMode;
    // Outside trading, cash of 50 against a debt of 200 shows the bankrupt label, and cash of 300
    // shows the pay label. Trading mode shows the plain back label whatever is owed.
    const char* back = !trading && player->GetMoney() < owed ? "ACC_BANKRUPT"
                       : !trading && owed > 0                ? "ACC_PAY"
                                                             : "$ACCOUNTS_BACK";
    SetObjectString(kBackLabel, ScreenText::Get(back).c_str());
    mbStringsDirty = false;
}
