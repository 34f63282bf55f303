// The accounts screen's property popup: the property card, the small cards of the rest of its colour
// set, and five actions with their amounts (mortgage or lift the mortgage, build one, build across the
// set, sell one, sell across the set). The popup decides what is offered from the game state, asks for
// a confirmation before the actions that lose something, and sends the action through the client; the
// rules engine applies it and marks the accounts data dirty, upon which the accounts screen refreshes it.
// The accounts screen drives it through its popup hook; the screen keeps the pending confirmation.
#pragma once
#include <cstdint>

#include "frontend/screens/accounts/accounts_screen.h"
#include "frontend/screens/hud/card_helper_funcs.h"

class FEImage;
class FEObject;
class FEPackage;
class FEString;

namespace Vant {
class cVNCClient;
class cVNCGameState;
}  // namespace Vant

class cFePropertyPopup final : public iAccountsPopup {
public:
    static constexpr int kSlots = 5;
    static constexpr int kSetIcons = 3;  // set actions show one icon pair per member, at most three

    enum EButtonTypes : std::int32_t {
        EBT_None = -1,
        EBT_Mortgage = 0,
        EBT_Buy = 1,
        EBT_BuySet = 2,
        EBT_Sell = 3,
        EBT_SellSet = 4,
    };
    enum EIcon : std::int8_t { eIcon_None = 0, eIcon_House = 1, eIcon_Hotel = 2 };

    // Package messages of the popup's buttons.
    static constexpr std::uint32_t kMsgMortgage = 0xA794B3ABu;
    static constexpr std::uint32_t kMsgBuy = 0x12DC1E16u;
    static constexpr std::uint32_t kMsgBuySet = 0xE6642391u;
    static constexpr std::uint32_t kMsgSell = 0x54BD00F6u;
    static constexpr std::uint32_t kMsgSellSet = 0x24093E71u;
    // Choice messages of the confirmations.
    static constexpr std::uint32_t kAskMortgage = 30;
    static constexpr std::uint32_t kAskSellHouse = 34;
    static constexpr std::uint32_t kAskSellSetHouse = 35;
    static constexpr std::uint32_t kAskSellHotel = 38;
    static constexpr std::uint32_t kAskSellSetHotel = 39;

    struct Slot {
        bool enabled = false;
        bool alternate = false;  // unmortgage, or a hotel rather than a house
        std::int32_t amount = 0;
        bool showAmount = true;  // false: the value string keeps its previous text
        EIcon icons[kSetIcons] = {};
    };
    // What the popup offers for one property and one player.
    struct Offer {
        bool owned = false;           // false: the slots are left as they were
        std::int32_t colourSet = -1;  // the set's colour index, whose button images are shown
        std::int32_t setSize = 0;
        bool mortgaged = false;  // the mortgage slot's label is the unmortgage one
        Slot slots[kSlots];
    };

    // The decision alone, from the game state (property index, the client's player index).
    [[nodiscard]] static Offer Decide(Vant::cVNCGameState& state, std::int32_t property, std::int32_t player);

    // Finds the popup's objects in the accounts screen's package and keeps the buttons' own images; null
    // lets go of them when that package goes.
    void Init(FEPackage* package);
    [[nodiscard]] const FEPackage* Package() const { return m_pPackage; }
    void ScreenGone() override { Init(nullptr); }
    // Opens the popup for the board square, for the client's player (SetupDialog).
    void Open(std::int32_t tile, Vant::cVNCClient* client);
    // Closes it (DisablePopup); the accounts screen shows its own trade and back buttons again.
    void Close();
    // Rebuilds the buttons from the game state, after the rules engine changed it.
    void SetupButtons();
    // Refreshes the property card.
    void SetupInfo();
    // A button message: carries the action out or asks first. False for other messages.
    bool HandleMessage(std::uint32_t msg);
    // Reads the answer to the pending confirmation: yes carries the action out, no drops it. True while
    // a confirmation is pending (the caller then does nothing else this update).
    bool PollConfirmation();
    void ProcessButton(EButtonTypes type);

    // The accounts screen's hook.
    void InitCardInfo(cFeAccounts2& screen) override;
    void DisablePopup(cFeAccounts2& screen) override;
    void UpdatePopup(cFeAccounts2& screen) override;
    void SetupButtons(cFeAccounts2& screen) override;
    void RefreshCard(cFeAccounts2& screen) override;
    void ButtonPressed(cFeAccounts2& screen, std::uint32_t message) override;
    void ProcessButton(cFeAccounts2& screen, std::int32_t button) override;
    // Opens the popup at the screen's selected tile and hides the screen's own buttons.
    void SetupDialog(cFeAccounts2& screen);

    // The one the accounts screen uses.
    [[nodiscard]] static cFePropertyPopup& ForAccounts();

    [[nodiscard]] bool IsOpen() const { return m_bOpen; }
    [[nodiscard]] EButtonTypes PendingConfirmation() const { return m_CurrentButton; }
    [[nodiscard]] std::int32_t Cost(int slot) const { return mCost[slot]; }
    [[nodiscard]] bool Alternate(int slot) const { return mbAlternate[slot]; }
    [[nodiscard]] std::int32_t ColourSet() const { return mVantorID; }

private:
    [[nodiscard]] FEObject* Find(std::uint32_t hash) const;
    [[nodiscard]] FEString* FindString(std::uint32_t hash) const;
    void ApplyIcons(int slot, const Slot& decided, std::int32_t setSize);
    void SetValueString(std::uint32_t hash, std::int32_t amount);
    void CopyToScreen(cFeAccounts2& screen) const;  // the screen's copies of the slots
    void LightFirstAction(cFeAccounts2& screen) const;

    FEPackage* m_pPackage = nullptr;
    Vant::cVNCClient* m_pClient = nullptr;
    std::int32_t m_TileID = -1;
    bool m_bOpen = false;
    EButtonTypes mButtonType[kSlots] = {EBT_Mortgage, EBT_Buy, EBT_BuySet, EBT_Sell, EBT_SellSet};
    std::int32_t mCost[kSlots] = {};
    bool mbAlternate[kSlots] = {};
    std::int32_t mVantorID = 0;
    EButtonTypes m_CurrentButton = EBT_None;
    std::uint32_t m_OwnImages[kSlots] = {};  // colour set 0's images: the buttons' own, kept at Init
    FeCardHelperFuncs::CardInfo m_CardInfo;
    FeCardHelperFuncs::CardImages m_CardImgs;
    FeCardHelperFuncs::MortgageStripImages m_MortgageStrips;
    FeCardHelperFuncs::NamePosInfo m_NamePosInfo;
};
