/*
 * Runs the popup for one property: it works out which of five mortgage, build and sell actions the
 * player may take, draws them with the cards of the set, and sends the chosen one to the client.
 * Init must come first, since objects are looked up in the package it stores; Open then sets the
 * tile and client that the rest reads. Decide turns game state into an Offer, and SetupButtons
 * draws it and keeps the costs and alternate flags for the later questions. Actions that need a
 * yes wait in m_CurrentButton, and the overloads taking cFeAccounts2 mirror the results into that
 * screen.
 */
#include "frontend/screens/accounts/property_popup.h"

#include "frontend/engine/feng/fe_color.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/fe_menu_screen.h"
#include "frontend/screens/hud/hud_support.h"
#include "frontend/screens/hud/prop_info.h"
#include "game/rules/board/player_state.h"
#include "game/rules/board/tile.h"
#include "game/rules/board/vantor_set.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/client/classic_client.h"
#include "game/rules/format/locale.h"
#include "game/rules/services/board_scene_services.h"

namespace property_popup_detail {

using Popup = cFePropertyPopup;

constexpr std::uint32_t kPopupBox = 0xE21AAB9Cu;
constexpr std::uint32_t kPopupInit = 0x001744B3u;  // "Init"
constexpr std::uint32_t kPopupShow = 0x001CA7C0u;  // "Show"
constexpr std::uint32_t kPopupHide = 0x0016A259u;  // "Hide"
constexpr std::uint32_t kUnhighlight = 0x7AB5521Au;
constexpr std::uint32_t kButtonsBacking = 0xD79B07A0u;

// Objects of one action button. The group is dimmed and the image is recoloured per colour set.
struct SlotObjects {
    std::uint32_t group;
    std::uint32_t image;
    std::uint32_t firstVariant;  // variants 1 to 8 follow one another; variant 9 repeats variant 8
    std::uint32_t label;
    std::uint32_t value;
    const char* labelKey;
};
// Rows follow the order of the popup's EButtonTypes, because the same number indexes this table,
// the offer's slots and the stored costs.
constexpr SlotObjects kSlotObjects[Popup::kSlots] = {
    {0x66E0E57Eu, 0x8E651580u, 0x5B07C5B1u, 0xDDB3032Cu, 0xD1E90D29u, "CLA_Mortgage"},
    {0xA35D8D69u, 0x8E651581u, 0x5B07C5D2u, 0xD9314C37u, 0x0E65B514u, "CLA_Buy_1"},
    {0x5E11D864u, 0x8E651582u, 0x5B07C5F3u, 0x7AC10E52u, 0xC91A000Fu, "CLA_Buy_Set"},
    {0xDEB4E049u, 0x8E651583u, 0x5B07C614u, 0x5F115317u, 0x49BD07F4u, "CLA_Sell_1"},
    {0xCC896344u, 0x8E651584u, 0x5B07C635u, 0xF8BE4D32u, 0x37918AEFu, "CLA_Sell_Set"},
};

// House and hotel icon of one position.
struct IconPair {
    std::uint32_t house;
    std::uint32_t hotel;
};
constexpr IconPair kBuyOne = {0x5839F982u, 0x5839F37Au};
constexpr IconPair kSellOne = {0x5F7929F7u, 0x5F7862EFu};
// Members 1 to 3, then the second member of a two-property set.
constexpr IconPair kBuySet[4] = {
    {0x5F7929F4u, 0x5F7862ECu}, {0x5F7929F5u, 0x5F7862EDu}, {0x5F7929F6u, 0x5F7862EEu}, {0x4E9E6883u, 0x4E84C07Bu}};
// Same layout as kBuySet, which lets ApplyIcons treat both tables alike.
constexpr IconPair kSellSet[4] = {
    {0x5F7929F8u, 0x5F7862F0u}, {0x5F7929F9u, 0x5F7862F1u}, {0x5F7929FAu, 0x5F7862F2u}, {0x4E9E6884u, 0x4E84C07Cu}};

constexpr std::uint32_t kCardGroup = 0xB0869585u;
constexpr std::uint32_t kCardImage = 0xD6CDC656u;
constexpr std::uint32_t kCardName = 0xB0891CFAu;
constexpr std::uint32_t kCardValue = 0xC23D7E56u;
constexpr std::uint32_t kCardStrip = 0x163BBA47u;

// One of the other members of the set: the group is shown or hidden, the image receives the
// member's card.
struct SmallCard {
    std::uint32_t group;
    std::uint32_t image;
};
// Each table has one entry fewer than the set has members, as the property itself is on the large
// card.
constexpr SmallCard kSetOf2[1] = {{0x4A16558Eu, 0x4941538Bu}};
constexpr SmallCard kSetOf3[2] = {{0x37AB6362u, 0xD24B80DFu}, {0x37AB6363u, 0xD24C0D40u}};
constexpr SmallCard kSetOf4[3] = {{0xBD0818A3u, 0x0D8BBA80u}, {0xBD0818A4u, 0x0D8C46E1u}, {0xBD0818A5u, 0x0D8CD342u}};

// Variants count from 1: n = 1 gives the first hash, 8 gives seven further on, and 9 is held at 8.
// Set 0 has no variant and must be handled by the caller.
[[nodiscard]] std::uint32_t VariantHash(const int slot, const std::int32_t n) {
    return kSlotObjects[slot].firstVariant + static_cast<std::uint32_t>((n > 8 ? 8 : n) - 1);
}

// The type is checked before the cast, so other kinds of game give null rather than a wrongly
// typed state.
[[nodiscard]] Vant::cVNCGameState* ClassicState() {
    Vant::cVNGameState* state = Hud::GameState();
    return state != nullptr && state->GetType() == 0 ? static_cast<Vant::cVNCGameState*>(state) : nullptr;
}

// Goes from board tile to property. Null covers a tile off the board, a square that is not a
// property and an ID out of range.
[[nodiscard]] cVNPropertyTile* PropertyAtTile(Vant::cVNCGameState& state, const std::int32_t tile) {
    if (tile < 0 || tile >= state.GetNumTiles()) {
        return nullptr;
    }
    const cVNTile* square = state.GetTile(tile);
    if (square == nullptr || square->m_TileType != eTT_Property) {
        return nullptr;
    }
    const std::int32_t id = state.GetPropertyID(tile);
    return id >= 0 && id < state.GetNumProperties() ? state.GetProperty(id) : nullptr;
}

// Shows one icon of a pair: a house, a hotel or neither.
void ShowIcon(const FEPackage& package, const IconPair& pair, const Popup::EIcon icon) {
    FEObject* house = package.FindObjectByHash(pair.house);
    FEObject* hotel = package.FindObjectByHash(pair.hotel);
    if (icon == Popup::eIcon_House) {
        cFeMenuScreen::UnIgnoreAndUnHideObject(house);
    } else {
        cFeMenuScreen::IgnoreAndHideObject(house);
    }
    if (icon == Popup::eIcon_Hotel) {
        cFeMenuScreen::UnIgnoreAndUnHideObject(hotel);
    } else {
        cFeMenuScreen::IgnoreAndHideObject(hotel);
    }
}

// A disabled button stays drawn at half alpha and takes no input.
void SetButtonState(FEObject* object, const bool enabled) {
    if (object == nullptr) {
        return;
    }
    FEColor colour = object->GetColor();
    colour.a = enabled ? 255 : 128;
    object->SetColor(colour, false);
    if (enabled) {
        cFeMenuScreen::UnIgnoreObject(object);
    } else {
        cFeMenuScreen::IgnoreObject(object);
    }
    object->Flags |= cFeMenuScreen::kFlagDirty;
}

// The set's icons: the first `hotels` members a hotel, the others a house.
void SetIcons(Popup::Slot& slot, const std::int32_t members, const std::int32_t hotels) {
    for (std::int32_t i = 0; i < Popup::kSetIcons; ++i) {
        // Three members with one hotel give hotel, house, house. The icons show how many there
        // are, not which member has which.
        slot.icons[i] = i >= members ? Popup::eIcon_None : (i < hotels ? Popup::eIcon_Hotel : Popup::eIcon_House);
    }
}

// The accounts screen numbers its actions from 1 and puts selling one before building across.
constexpr cFeAccounts2::EButtonTypes kScreenTypes[Popup::kSlots] = {cFeAccounts2::EBT_Mortgage, cFeAccounts2::EBT_Buy,
                                                                    cFeAccounts2::EBT_BuySet, cFeAccounts2::EBT_Sell,
                                                                    cFeAccounts2::EBT_SellSet};

// Reverse of kScreenTypes. An unknown number becomes EBT_None, which ProcessButton ignores.
[[nodiscard]] Popup::EButtonTypes FromScreen(const std::int32_t button) {
    for (int k = 0; k < Popup::kSlots; ++k) {
        if (kScreenTypes[k] == button) {
            return static_cast<Popup::EButtonTypes>(k);
        }
    }
    return Popup::EBT_None;
}

}  // namespace property_popup_detail

// Reads the state without changing it. The set's colour and size and the mortgage flag are filled
// in for any valid property, but the slots only when the given player owns it; otherwise they keep
// their defaults.
cFePropertyPopup::Offer cFePropertyPopup::Decide(Vant::cVNCGameState& state, const std::int32_t property,
                                                 const std::int32_t player) {
    using namespace property_popup_detail;
    Offer offer;
    if (property < 0 || property >= state.GetNumProperties()) {
        return offer;
    }
    const cVNPropertyTile& p = *state.GetProperty(property);
    const cVNVantor* set = p.m_pVantor;
    offer.colourSet = set != nullptr ? set->GetVantorIndex() : -1;
    offer.setSize = set != nullptr ? set->m_NumProperties : 0;
    offer.mortgaged = p.m_Mortgaged;
    const Vant::cVNBasePlayer* owner = p.m_pOwnedPlayer;
    // Property held by the bank counts as not owned. The range check on player also protects the
    // GetPlayer call below.
    if (owner == nullptr || owner == state.GetBanker() || owner->GetPlayerID() != player || player < 0 ||
        player >= Vant::cVNGameState::kNumPlayers) {
        return offer;
    }
    offer.owned = true;
    const std::int32_t cash = state.GetPlayer(static_cast<std::uint32_t>(player))->GetMoney();
    // The building level that stands for a hotel. With a lock of 5, levels 1 to 4 are houses and
    // level 5 is the hotel.
    const std::int32_t lock = state.GetRuleSet().mHotelLockLevel;
    const std::int32_t houses = state.GetNumHousesLeft();
    const std::int32_t hotels = state.GetNumHotelsLeft();
    const bool site = p.m_PropertyType == ePT_Site;
    const std::int32_t level = p.m_PropertyCondition;

    Slot& mortgage = offer.slots[EBT_Mortgage];
    // With buildings on it the property cannot be mortgaged, but the value is still shown on the
    // disabled button.
    if (level != 0) {
        mortgage.amount = p.m_MortgageValue;
    } else if (p.m_Mortgaged) {
        // For a mortgaged property the button lifts the mortgage, so it needs cash. The alternate
        // flag later makes HandleMessage skip the question.
        mortgage.amount = p.GetUnMortgageValue(state.GetRuleSet().mMortgageRate);
        mortgage.enabled = cash >= mortgage.amount;
        mortgage.alternate = mortgage.enabled;
    } else if (p.CanMortgage()) {
        mortgage.amount = p.m_MortgageValue;
        mortgage.enabled = true;
    } else {
        mortgage.showAmount = false;
    }

    Slot& buy = offer.slots[EBT_Buy];
    buy.amount = p.GetCostOfNextUpgrade();
    if (p.IsSetComplete() && p.CanBuild() && !p.m_Mortgaged && buy.amount <= cash) {
        // With a lock of 5, levels 0 to 3 buy a house and level 4 the hotel, each only while the
        // bank has one left. A level at the lock takes neither branch.
        if (level < lock - 1) {
            buy.icons[0] = eIcon_House;
            buy.enabled = houses > 0;
        } else if (level == lock - 1) {
            buy.icons[0] = eIcon_Hotel;
            buy.enabled = hotels > 0;
            buy.alternate = buy.enabled;
        }
    } else {
        // A site keeps its price on the disabled button; other kinds get 0, which SetValueString
        // draws as blank.
        buy.amount = site ? buy.amount : 0;
        buy.icons[0] = eIcon_House;
    }

    std::int32_t buildable = 0;
    std::int32_t buildCost = 0;
    std::int32_t hotelBuilds = 0;
    std::int32_t built = 0;
    std::int32_t saleValue = 0;
    std::int32_t hotelSales = 0;
    // One pass tallies both set actions, each of which moves the members by a single level: the
    // building cost and how many steps end in a hotel, then the sale value and how many steps
    // break one up.
    for (std::int32_t i = 0; i < offer.setSize; ++i) {
        const cVNPropertyTile* m = set->m_ppaProperties[i];
        if (m == nullptr) {
            continue;
        }
        if (m->m_PropertyCondition < lock && !m->m_Mortgaged) {
            ++buildable;
            buildCost += m->GetCostOfNextUpgrade();
            hotelBuilds += m->m_PropertyCondition == lock - 1 ? 1 : 0;
        }
        if (m->m_PropertyCondition > 0) {
            ++built;
            saleValue += m->GetHouseCost() / 2;
            hotelSales += m->m_PropertyCondition == lock ? 1 : 0;
        }
    }
    const std::int32_t setIcons = offer.setSize < kSetIcons ? offer.setSize : kSetIcons;

    Slot& buySet = offer.slots[EBT_BuySet];
    // A mortgaged, fully built or null member is not counted, so one of them is enough to rule out
    // building across the set.
    const bool wholeSet = buildable == offer.setSize && offer.setSize > 0;
    buySet.amount = buildCost;
    // The bank must cover the whole step at once: three members, one of them about to get its
    // hotel, need one hotel and two houses in stock.
    buySet.enabled = p.IsSetComplete() && wholeSet && !p.m_Mortgaged && buildCost <= cash && site &&
                     hotels >= hotelBuilds && houses >= buildable - hotelBuilds;
    // A site whose members could all be built on keeps the price even when cash or stock is short;
    // in other cases the amount is blanked.
    if (!buySet.enabled && !(site && wholeSet)) {
        buySet.amount = 0;
    }
    buySet.alternate = buySet.enabled && hotelBuilds > 0;
    SetIcons(buySet, setIcons, hotelBuilds);

    Slot& sell = offer.slots[EBT_Sell];
    // With a lock of 5, selling a hotel puts four houses back on the property, so fewer than four
    // in the bank block the sale.
    const bool breakable = !(level == lock && houses < lock - 1);  // a hotel sells as lock - 1 houses
    sell.icons[0] = eIcon_House;
    if (level > 0 && p.CanSellHouse() && breakable) {
        sell.enabled = true;
        // One level sells for half the house price, for a hotel as well.
        sell.amount = p.GetHouseCost() / 2;
        if (level == lock) {
            sell.icons[0] = eIcon_Hotel;
            sell.alternate = true;
        }
    }

    Slot& sellSet = offer.slots[EBT_SellSet];
    // Needs a building on the members across the set, and houses for the hotels broken up
    // together: two hotels with a lock of 5 take eight.
    sellSet.enabled = level > 0 && built == offer.setSize && houses >= hotelSales * (lock - 1);
    sellSet.amount = sellSet.enabled ? saleValue : 0;
    sellSet.alternate = sellSet.enabled && hotelSales > 0;
    SetIcons(sellSet, setIcons, hotelSales);
    return offer;
}

// Gives null until Init has supplied a package, so a lookup before that finds nothing instead of
// failing.
FEObject* cFePropertyPopup::Find(const std::uint32_t hash) const {
    return m_pPackage != nullptr ? m_pPackage->FindObjectByHash(hash) : nullptr;
}

FEString* cFePropertyPopup::FindString(const std::uint32_t hash) const {
    FEObject* object = Find(hash);
    // The type is checked before the downcast, so a hash that belongs to another kind of object
    // gives null.
    return object != nullptr && object->Type == FE_String ? static_cast<FEString*>(object) : nullptr;
}

// Binds the popup to a package and clears what was stored for the previous one; the cached card
// objects belong to this package and need a new Init when it changes.
void cFePropertyPopup::Init(FEPackage* package) {
    using namespace property_popup_detail;
    m_pPackage = package;
    m_bOpen = false;
    m_CurrentButton = EBT_None;
    mVantorID = 0;
    for (int k = 0; k < kSlots; ++k) {
        const FEObject* image = Find(kSlotObjects[k].image);
        // The buttons' own image handles are saved here because SetupButtons overwrites them with
        // a set's variant and needs them back for colour set 0.
        m_OwnImages[k] = image != nullptr ? image->Handle : 0;
        mbAlternate[k] = false;
        mCost[k] = 0;
    }
    m_CardImgs.Init(package);
    m_MortgageStrips.Init(package);
    m_NamePosInfo.Init(package);
    m_CardInfo.m_pGroup = Find(kCardGroup);
    m_CardInfo.m_pImg = Find(kCardImage);
    m_CardInfo.m_pName = FindString(kCardName);
    m_CardInfo.m_pValue = FindString(kCardValue);
    m_CardInfo.m_pMortgageStrip = Find(kCardStrip);
}

// The tile and client are stored first because SetupButtons and SetupInfo read them.
void cFePropertyPopup::Open(const std::int32_t tile, Vant::cVNCClient* client) {
    using namespace property_popup_detail;
    m_TileID = tile;
    m_pClient = client;
    if (FEObject* box = Find(kPopupBox); box != nullptr) {
        box->SetScript(kPopupShow, false);
    }
    // Done before SetupButtons, which then switches off input on the images of actions that are
    // not available.
    for (const SlotObjects& slot : kSlotObjects) {
        cFeMenuScreen::UnIgnoreAndUnHideObject(Find(slot.image));
    }
    cFeMenuScreen::UnIgnoreAndUnHideObject(Find(kButtonsBacking));
    mVantorID = 0;
    SetupButtons();
    SetupInfo();
    if (m_pPackage != nullptr) {
        m_pPackage->SetCurrentButton(nullptr, true, true, nullptr);
    }
    m_bOpen = true;
}

void cFePropertyPopup::Close() {
    using namespace property_popup_detail;
    // A box still in its initial script has not been shown, so the hide script is not played on
    // it.
    if (FEObject* box = Find(kPopupBox);
        box != nullptr && (box->pCurrentScript == nullptr || box->pCurrentScript != box->FindScript(kPopupInit))) {
        box->SetScript(kPopupHide, false);
    }
    for (const SlotObjects& slot : kSlotObjects) {
        cFeMenuScreen::IgnoreAndHideObject(Find(slot.image));
    }
    cFeMenuScreen::IgnoreAndHideObject(Find(kButtonsBacking));
    m_bOpen = false;
}

// Rebuilds the buttons from the current game state. It can be called again while the popup is
// open, but the selection is dropped, so the caller has to light a button afterwards.
void cFePropertyPopup::SetupButtons() {
    using namespace property_popup_detail;
    if (m_pPackage == nullptr) {
        return;
    }
    if (FEObject* current = m_pPackage->GetCurrentButton(); current != nullptr) {
        // The unhighlight script runs before the selection is cleared; otherwise the old button
        // would stay drawn as lit.
        current->SetScript(kUnhighlight, false);
        m_pPackage->SetCurrentButton(nullptr, true, true, nullptr);
    }
    Vant::cVNCGameState* state = ClassicState();
    const std::int32_t property =
        state != nullptr && PropertyAtTile(*state, m_TileID) != nullptr ? state->GetPropertyID(m_TileID) : -1;
    if (property < 0) {
        return;
    }
    const Vant::cVNBasePlayer* player = m_pClient != nullptr ? m_pClient->GetPlayer() : nullptr;
    // Without a client player the ID is -1, which owns nothing, so only the colours are set.
    const Offer offer = Decide(*state, property, player != nullptr ? player->GetPlayerID() : -1);

    // Colour set 0 shows the buttons' own images, which another set's copy would otherwise have replaced.
    const std::int32_t n = offer.colourSet;
    // Sets outside 0 to 9, including -1 for no set, leave the images and mVantorID as they were.
    if (n >= 0 && n <= 9) {
        FEInterface* iface = gFEngManager.mpFEInterface;
        for (int k = 0; k < kSlots && iface != nullptr; ++k) {
            auto* image = static_cast<FEImage*>(Find(kSlotObjects[k].image));
            if (image == nullptr) {
                continue;
            }
            if (n == 0) {
                iface->CopyImageHandle(image, m_OwnImages[k]);
            } else {
                iface->CopyImageHandle(image, static_cast<const FEImage*>(Find(VariantHash(k, n))));
            }
        }
        mVantorID = n;
    }
    // Past this point comes the owner's part; for another player's property, or one still with the
    // bank, the recolouring above is all that happens.
    if (!offer.owned) {
        return;
    }
    for (int k = 0; k < kSlots; ++k) {
        const Slot& slot = offer.slots[k];
        const SlotObjects& objects = kSlotObjects[k];
        mbAlternate[k] = slot.alternate;
        ApplyIcons(k, slot, offer.setSize);
        // With showAmount off, the value text is left untouched rather than blanked.
        if (slot.showAmount) {
            SetValueString(objects.value, slot.amount);
        }
        // Follows the mortgage itself and not the alternate flag, so a player who cannot afford to
        // lift it still reads the unmortgage label.
        const char* label = k == EBT_Mortgage && offer.mortgaged ? "CLA_Unmortgage" : objects.labelKey;
        if (FEString* text = FindString(objects.label); text != nullptr) {
            cFeMenuScreen::SetLocalisedObjectString(text, label);
            text->Flags |= cFeMenuScreen::kFlagDirty;
        }
        FEObject* group = Find(objects.group);
        // Must come before SetButtonState: showing the group also turns its input on, which would
        // undo the disabling of an unavailable action.
        cFeMenuScreen::UnIgnoreAndUnHideObject(group);
        SetButtonState(group, slot.enabled);
        if (slot.enabled) {
            // The image's ignore flag follows the slot, and LightFirstAction later reads it to
            // find an available action.
            cFeMenuScreen::UnIgnoreObject(Find(objects.image));
            // Only an available action updates its cost, which HandleMessage quotes in its
            // question.
            mCost[k] = slot.amount;
        } else {
            cFeMenuScreen::IgnoreObject(Find(objects.image));
        }
        mButtonType[k] = static_cast<EButtonTypes>(k);
    }
}

// Dereferences m_pPackage unchecked, so the caller must have made sure of it, as SetupButtons
// does. The mortgage slot has no icons and falls through to the default.
void cFePropertyPopup::ApplyIcons(const int slot, const Slot& decided, const std::int32_t setSize) {
    using namespace property_popup_detail;
    switch (slot) {
        case EBT_Buy:
            ShowIcon(*m_pPackage, kBuyOne, decided.icons[0]);
            break;
        case EBT_Sell:
            ShowIcon(*m_pPackage, kSellOne, decided.icons[0]);
            break;
        case EBT_BuySet:
        case EBT_SellSet: {
            const IconPair* pairs = slot == EBT_BuySet ? kBuySet : kSellSet;
            const bool pair = setSize == 2;  // a set of two shows its second icon at the two-property place
            // A set of two uses places 0 and 3, a larger one places 0 to 2. The unused places are
            // set to none, which hides icons left by a property shown earlier.
            ShowIcon(*m_pPackage, pairs[0], decided.icons[0]);
            ShowIcon(*m_pPackage, pairs[1], pair ? eIcon_None : decided.icons[1]);
            ShowIcon(*m_pPackage, pairs[2], pair ? eIcon_None : decided.icons[2]);
            ShowIcon(*m_pPackage, pairs[3], pair ? decided.icons[1] : eIcon_None);
            break;
        }
        default:
            break;
    }
}

// An amount of 0 means there is no price to show and clears the text.
void cFePropertyPopup::SetValueString(const std::uint32_t hash, const std::int32_t amount) {
    FEString* text = FindString(hash);
    if (text == nullptr) {
        return;
    }
    if (amount == 0) {
        cFeMenuScreen::SetObjectString(text, u"");
    } else {
        Hud::SetMoneyText(text, amount, 32);
    }
    text->Flags |= cFeMenuScreen::kFlagDirty;
}

// Fills the large card for the tile and the small cards for the rest of its set. A missing client
// falls back to player 0 for the card data.
void cFePropertyPopup::SetupInfo() {
    using namespace property_popup_detail;
    if (m_pPackage == nullptr) {
        return;
    }
    const Vant::cVNBasePlayer* player = m_pClient != nullptr ? m_pClient->GetPlayer() : nullptr;
    FeCardHelperFuncs::SetCardDataNoTags(m_CardInfo, m_CardImgs, m_MortgageStrips, m_NamePosInfo,
                                         player != nullptr ? player->GetPlayerID() : 0, m_TileID);
    const SmallCard* all[] = {&kSetOf2[0], &kSetOf3[0], &kSetOf3[1], &kSetOf4[0], &kSetOf4[1], &kSetOf4[2]};
    // The small cards for all set sizes are hidden first, since the previous property may have
    // belonged to a set of another size.
    for (const SmallCard* card : all) {
        cFeMenuScreen::IgnoreAndHideObject(Find(card->group));
    }
    Vant::cVNCGameState* state = ClassicState();
    const cVNPropertyTile* p = state != nullptr ? PropertyAtTile(*state, m_TileID) : nullptr;
    if (p == nullptr || p->m_pVantor == nullptr) {
        return;
    }
    const cVNVantor& set = *p->m_pVantor;
    // Sets of other sizes have no small cards, and the method stops after the large one.
    const SmallCard* cards = set.m_NumProperties == 2   ? kSetOf2
                             : set.m_NumProperties == 3 ? kSetOf3
                             : set.m_NumProperties == 4 ? kSetOf4
                                                        : nullptr;
    if (cards == nullptr) {
        return;
    }
    int shown = 0;
    // Walks the set and skips the property itself: for the middle one of three, members 0 and 2
    // land on cards 0 and 1.
    for (std::int32_t i = 0; i < set.m_NumProperties; ++i) {
        const cVNPropertyTile* member = set.m_ppaProperties[i];
        if (member == nullptr || member == p) {
            continue;
        }
        // Keeps the index inside the table, which has one entry fewer than the set has members.
        if (shown >= set.m_NumProperties - 1) {
            break;
        }
        cFeMenuScreen::UnIgnoreAndUnHideObject(Find(cards[shown].group));
        FeCardHelperFuncs::SetCardImg(Find(cards[shown].image), m_CardImgs, static_cast<long>(member->m_TileID));
        ++shown;
    }
}

// Returns true when the message belongs to one of the five buttons. Building acts at once, while
// selling and taking a mortgage first put a question and act once it is answered.
bool cFePropertyPopup::HandleMessage(const std::uint32_t msg) {
    using namespace property_popup_detail;
    iBoardSceneServices* board = Service<iBoardSceneServices>::Get();
    Vant::cVNCGameState* state = ClassicState();
    cVNPropertyTile* p = state != nullptr ? PropertyAtTile(*state, m_TileID) : nullptr;
    Vant::cVNBasePlayer* player = m_pClient != nullptr ? m_pClient->GetPlayer() : nullptr;
    const Vant::Locale::StringParam name(p != nullptr ? p->GetName() : u"");
    // Puts the question and records the action as pending; nothing reaches the client here. A
    // question about the whole set leaves out the property's name and passes only the amount.
    const auto ask = [&](const std::uint32_t message, const EButtonTypes pending, const int slot, const bool named) {
        const Vant::Locale::MoneyParam amount(mCost[slot]);
        const Vant::Locale::Param* withName[] = {&name, &amount};
        const Vant::Locale::Param* amountOnly[] = {&amount};
        if (board != nullptr) {
            board->DisplayChoicePopup(player, message, "No", "Yes", named ? 2 : 1, named ? withName : amountOnly);
        }
        m_CurrentButton = pending;
    };
    switch (msg) {
        case kMsgMortgage:
            if (mbAlternate[EBT_Mortgage]) {
                ProcessButton(EBT_Mortgage);  // lifting a mortgage loses nothing: no question
            } else {
                ask(kAskMortgage, EBT_Mortgage, EBT_Mortgage, true);
            }
            return true;
        case kMsgBuy:
            ProcessButton(EBT_Buy);
            return true;
        case kMsgBuySet:
            ProcessButton(EBT_BuySet);
            return true;
        case kMsgSell:
            // The alternate flag means that a hotel would be sold, which has its own question.
            ask(mbAlternate[EBT_Sell] ? kAskSellHotel : kAskSellHouse, EBT_Sell, EBT_Sell, true);
            return true;
        case kMsgSellSet:
            ask(mbAlternate[EBT_SellSet] ? kAskSellSetHotel : kAskSellSetHouse, EBT_SellSet, EBT_SellSet, false);
            return true;
        default:
            return false;
    }
}

// Returns true as long as an action was pending at the start of the call, including the call that
// settles it, and false when there was nothing to wait for.
bool cFePropertyPopup::PollConfirmation() {
    if (m_CurrentButton == EBT_None) {
        return false;
    }
    iBoardSceneServices* board = Service<iBoardSceneServices>::Get();
    // Without the board service there is no answer to read, so the action stays pending.
    const std::int32_t answer = board != nullptr ? board->GetChoicePopupResult() : iBoardSceneServices::kNoChoice;
    // 1 carries the action out and 0 drops it; any other result leaves it waiting for the next
    // poll.
    if (answer == 1) {
        ProcessButton(m_CurrentButton);
        m_CurrentButton = EBT_None;
    } else if (answer == 0) {
        m_CurrentButton = EBT_None;
    }
    return true;
}

// Looks the property up again instead of relying on the offer, since the game may have moved on
// while the question was open. For the same reason the build and sell cases repeat their rule
// checks.
void cFePropertyPopup::ProcessButton(const EButtonTypes type) {
    using namespace property_popup_detail;
    Vant::cVNCGameState* state = ClassicState();
    cVNPropertyTile* p = state != nullptr ? PropertyAtTile(*state, m_TileID) : nullptr;
    if (p == nullptr || m_pClient == nullptr) {
        return;
    }
    const std::int32_t id = state->GetPropertyID(m_TileID);
    switch (type) {
        case EBT_Mortgage:
            // Asks for the opposite of the present state: a mortgaged property sends false, an
            // unmortgaged one true.
            m_pClient->MortgageProperty(id, !p->m_Mortgaged);
            break;
        case EBT_Buy:
            if (p->CanBuild()) {
                m_pClient->BuyHouse(id);
            }
            break;
        case EBT_Sell:
            if (p->CanSellHouse()) {
                m_pClient->SellHouse(id);
            }
            break;
        case EBT_BuySet:
            if (p->CanBuySet()) {
                m_pClient->BuyHouseSet(id);
            }
            break;
        case EBT_SellSet:
            if (p->CanSellSet()) {
                m_pClient->SellHouseSet(id);
            }
            break;
        default:
            break;
    }
}

// One popup, made on the first call and shared from then on, so it has to be bound to the screen's
// package through InitCardInfo before use.
cFePropertyPopup& cFePropertyPopup::ForAccounts() {
    static cFePropertyPopup popup;
    return popup;
}

// The positions stay the same but the type numbers are translated, since the screen orders its
// actions differently.
void cFePropertyPopup::CopyToScreen(cFeAccounts2& screen) const {
    using namespace property_popup_detail;
    for (int k = 0; k < kSlots; ++k) {
        screen.mButtonType[k] = kScreenTypes[k];
        screen.mCost[k] = mCost[k];
        screen.mbAlternate[k] = mbAlternate[k];
    }
    screen.mVantorID = mVantorID;
}

void cFePropertyPopup::InitCardInfo(cFeAccounts2& screen) {
    Init(screen.GetPackage());
}

// The order matters: Open computes the costs and flags that CopyToScreen passes on, and it also
// clears the selection, so the first action is lit only after it.
void cFePropertyPopup::SetupDialog(cFeAccounts2& screen) {
    screen.ShowButton(false, cFeAccounts2::kTradeButton, cFeAccounts2::kTradeLabel);
    screen.ShowButton(false, cFeAccounts2::kBackButton, cFeAccounts2::kBackLabel);
    Open(cFeAccounts2::msTileID, cFeAccounts2::Client());
    CopyToScreen(screen);
    LightFirstAction(screen);
    cFePropInfo::Hide();
    cFeAccounts2::msbPopupUp = true;
}

// Reverses SetupDialog: the popup closes, the selection goes to the back button and the screen's
// own buttons return.
void cFePropertyPopup::DisablePopup(cFeAccounts2& screen) {
    Close();
    screen.SetInitialButton(cFeAccounts2::kBackButton);
    screen.ShowButton(true, cFeAccounts2::kTradeButton, cFeAccounts2::kTradeLabel);
    screen.ShowButton(true, cFeAccounts2::kBackButton, cFeAccounts2::kBackLabel);
    // Showing the trade button does not decide whether it can be used; a screen that has disabled
    // it gets it back disabled.
    screen.SetButtonState(!screen.mbDisableTradeButton, cFeAccounts2::kTradeButton, cFeAccounts2::kTradeLabel);
    screen.SetButtonState(true, cFeAccounts2::kBackButton, cFeAccounts2::kBackLabel);
    cFeAccounts2::msbPopupUp = false;
    cFeAccounts2::msExternalButtonsEnabled = true;
}

// mbInternalEnabled selects the state, and the controls box is visible only while the popup is
// down.
void cFePropertyPopup::UpdatePopup(cFeAccounts2& screen) {
    if (screen.mbInternalEnabled) {
        SetupDialog(screen);
        screen.m_ControlsBox.Hide();
    } else {
        DisablePopup(screen);
        screen.m_ControlsBox.Show();
    }
}

void cFePropertyPopup::SetupButtons(cFeAccounts2& screen) {
    SetupButtons();
    CopyToScreen(screen);
    // A refresh with the popup closed must not move the selection away from the screen's own
    // buttons.
    if (m_bOpen) {
        LightFirstAction(screen);
    }
}

void cFePropertyPopup::LightFirstAction(cFeAccounts2& screen) const {
    // The pad starts on the first action on offer: the screen's own buttons are hidden under the popup,
    // and rebuilding the buttons lets go of the lit one.
    for (const property_popup_detail::SlotObjects& slot : property_popup_detail::kSlotObjects) {
        const FEObject* image = Find(slot.image);
        // An image that takes input marks an action on offer; SetupButtons sets this flag for the
        // owner's slots, and the first match in table order wins.
        if (image != nullptr && (image->Flags & cFeMenuScreen::kFlagIgnore) == 0) {
            screen.SetInitialButton(slot.image);
            return;
        }
    }
    screen.SetInitialButton(property_popup_detail::kButtonsBacking);  // the close bar
}

void cFePropertyPopup::RefreshCard(cFeAccounts2& /*screen*/) {
    SetupInfo();
}

// Stops when the message was not one of the popup's, or when it was dealt with at once and left
// nothing pending.
void cFePropertyPopup::ButtonPressed(cFeAccounts2& screen, const std::uint32_t message) {
    using namespace property_popup_detail;
    if (!HandleMessage(message) || m_CurrentButton == EBT_None) {
        return;
    }
    // The screen waits for the answer and hands the action back through ProcessButton.
    screen.m_CurrentButton = kScreenTypes[m_CurrentButton];
    // Cleared once the screen has taken over the wait; left set, PollConfirmation could carry out
    // the same action a second time.
    m_CurrentButton = EBT_None;
}

// Takes the screen's own action number and translates it before running the action.
void cFePropertyPopup::ProcessButton(cFeAccounts2& /*screen*/, const std::int32_t button) {
    ProcessButton(property_popup_detail::FromScreen(button));
}
