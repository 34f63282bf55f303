// The in-game accounts screen laid over the 3-D board: the player points at a property to open its
// popup, sees what is owed, leaves with the back button (which also pays or declares bankruptcy) or starts
// a trade. In trading mode the same screen edits a deal between two players. It acts for the client of
// the shared accounts record and never closes itself: it raises flags that the board's tile selection and
// the human client answer, and the client destroys it.
#pragma once
#include <cstdint>

#include "frontend/engine/button_nav.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_maths.h"
#include "frontend/screens/fe_menu_screen.h"

class FEImage;
class FEScript;
class cFeAccounts2;
namespace Vant {
class cVNCClient;
class cVNPlayerState;
}  // namespace Vant

// The property popup lives in its own files; the screen reaches it through this hook. With no hook the
// popup group is simply hidden.
class iAccountsPopup {
public:
    virtual ~iAccountsPopup() = default;
    virtual void InitCardInfo(cFeAccounts2& screen) = 0;
    virtual void DisablePopup(cFeAccounts2& screen) = 0;
    virtual void UpdatePopup(cFeAccounts2& screen) = 0;  // outside trading mode
    virtual void SetupButtons(cFeAccounts2& screen) = 0;
    virtual void RefreshCard(cFeAccounts2& screen) = 0;  // every update while the popup is up
    // A popup button message (mortgage, buy, buy set, sell, sell set).
    virtual void ButtonPressed(cFeAccounts2& screen, std::uint32_t message) = 0;
    // The confirmed action of m_CurrentButton.
    virtual void ProcessButton(cFeAccounts2& screen, std::int32_t button) = 0;
    // The screen and its package are going: let go of every object of it.
    virtual void ScreenGone() = 0;
};

// Filled by the screens the accounts screen talks to when they are linked: the trading player select
// follows the zoom, and the property overlay tells whether it shows.
inline void (*gpTradingPlayerSelectZoomChanged)(bool zoomedIn) = nullptr;
inline bool (*gpIsPropInfoShowing)() = nullptr;
inline void (*gpHidePropInfo)() = nullptr;

class cFeAccounts2 : public cFeMenuScreen, public IButtonNav {
public:
    static constexpr const char* kPackage = "Accounts2.fng";

    // Messages.
    static constexpr std::uint32_t kMsgBack = 0xAD482CC2u;
    static constexpr std::uint32_t kMsgTrade = 0x772B4F81u;
    // The remote's B, sent by our package for the whole screen: it works the back button while that is there.
    static constexpr std::uint32_t kMsgPadBack = FEHashUpper("ACCOUNTS_PAD_BACK");
    static constexpr std::uint32_t kMsgClosePopup = 0x257136D9u;
    static constexpr std::uint32_t kMsgPopupButtons[5] = {0xA794B3ABu, 0x12DC1E16u, 0xE6642391u, 0x54BD00F6u,
                                                          0x24093E71u};
    static constexpr std::uint32_t kMsgAddCash[4] = {0xD16BFA3Eu, 0xD16BFA3Fu, 0xD16BFA40u, 0xD16BFA41u};
    static constexpr std::uint32_t kMsgJailCard[4][2] = {
        {0xCE78B95Du, 0xBABA8E3Eu}, {0xFFB3A070u, 0xEBF57551u}, {0x905C40C6u, 0x7C9E15A7u}, {0xB624C8F1u, 0xA2669DD2u}};

    // Objects.
    static constexpr std::uint32_t kTradeButton = 0x59146DAEu;
    static constexpr std::uint32_t kTradeLabel = 0x195DF9E0u;
    static constexpr std::uint32_t kBackButton = 0x960DBD6Fu;
    static constexpr std::uint32_t kBackLabel = 0x13167F41u;
    static constexpr std::uint32_t kOwedString = 0x8317B30Bu;
    static constexpr std::uint32_t kOwedBox[2] = {0x0E78599Cu, 0x953C6A46u};
    static constexpr std::uint32_t kTitle = 0x03C458C1u;
    static constexpr std::uint32_t kTradeSummaryBox = 0xD4C3128Du;
    static constexpr std::uint32_t kControlsBox = 0x3E7D41B0u;
    static constexpr std::uint32_t kPopupBox = FEHashUpper("PopupBox");

    // The bankruptcy question of the message box's Classic messages, and the bankrupt tutorial pop-up.
    static constexpr std::uint32_t kBankruptConfirmation = 40;
    static constexpr std::uint32_t kBankruptPopup = 41;
    static constexpr std::int32_t kMusicBranch = 11;

    // Showing or hiding a box takes effect in the frame it is asked for, as the buttons' flags do.
    struct PopupBox {
        FEPackage* m_pPackage = nullptr;
        FEObject* m_pGroup = nullptr;
        FEScript* m_pScriptInit = nullptr;
        FEScript* m_pScriptShow = nullptr;
        FEScript* m_pScriptHide = nullptr;
        void Find(const cFeMenuScreen& screen, std::uint32_t hash);
        void Show() const;
        void Hide() const;  // not while the group still plays "Init"

    private:
        void Play(FEScript* script) const;
    };

    struct PlayerInfo {
        FEString* m_pName = nullptr;
        FEObject* m_pBG = nullptr;
        FEString* m_pPropCount = nullptr;
        FEString* m_pJailCardCount = nullptr;  // not used
        FEString* m_pMoney = nullptr;
        FEObject* m_pPropCountGroup = nullptr;
        FEObject* m_pProperties[4] = {};
        FEObject* m_pGOJ[2] = {};
    };

    enum EPlayer : std::int32_t { eTopPlayer = 0, eBottomPlayer = 1, eNumPlayers = 2 };

    struct TradeCardStatus {
        std::uint32_t mPropertyList = 0;
        std::int32_t m_Card[4] = {-1, -1, -1, -1};  // property index in each card slot
    };

    enum EButtonTypes : std::int32_t {
        EBT_None = 0,
        EBT_Mortgage = 1,
        EBT_Buy = 2,
        EBT_Sell = 3,
        EBT_BuySet = 4,
        EBT_SellSet = 5,
        EBT_MaxNumButtonTypes = 6
    };
    enum EAccountsScreenState : std::int32_t { eASS_Normal = 0, eASS_Popup = 1, eASS_Confirmation = 2 };

    // Shared with the board scene.
    static inline cFeAccounts2* smpThis = nullptr;
    static inline std::int32_t msTileID = -1;
    static inline FEVector3 msvPopupPosition{};
    static inline bool msExternalEnabled = false;
    static inline bool msExternalButtonsEnabled = true;
    static inline bool msButtonsEnabledChanged = false;
    static inline bool msZoomedIn = false;
    static inline bool msResignShutdown = false;
    static inline bool msExitPending = false;
    static inline bool msExternalExit = false;
    static inline bool msbPopupUp = false;
    static inline FEScript* mspActiveScript = nullptr;

    // The popup's hook; installed by the popup's own code (or a test).
    static inline iAccountsPopup* smpPopup = nullptr;

    explicit cFeAccounts2(const ScreenConstructorData& data);
    ~cFeAccounts2() override;

    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void Uninitialize() override;
    void UpdateStrings() override;

    // The back and trade buttons sit side by side at the bottom, the cash boxes of a trade just above them:
    // left and right keep to that row.
    [[nodiscard]] bool MatchesFilename(std::uint32_t hash) const override { return hash == m_FilenameHash; }
    std::uint32_t FindNav(std::uint32_t from, ButtonNavDirection::Enum direction, std::uint32_t* to,
                          std::uint32_t capacity) const override;

    static void Create();
    static void OnAccounts2Loaded(FEPackage* package, void* user);
    static void Destroy();
    static void Enable(long tile);
    static void ResignShutdown() { msResignShutdown = true; }
    static void EnableButtons();
    static void DisableButtons();
    static void CheckButtonsOnZoomToggle(bool zoomedIn);
    static void SetZoomedIn(bool zoomedIn);
    [[nodiscard]] static bool IsTradingMode();

    // Helpers the popup uses too.
    [[nodiscard]] static Vant::cVNCClient* Client();
    [[nodiscard]] static Vant::cVNPlayerState* ClientPlayer();
    void ShowButton(bool show, std::uint32_t button, std::uint32_t label) const;
    void SetButtonState(bool enabled, std::uint32_t button, std::uint32_t label) const;
    void GenerateMoneyString(std::uint32_t hash, std::int32_t amount, bool currency) const;
    void DisablePopup();

    // Trading mode.
    void SetupTradeInfo();
    void SetupAddCashBox();
    void UpdateTradePopup();
    void ToggleTile(long tile);
    void AddCard(PlayerInfo& info, EPlayer side, std::int32_t property);
    void RemoveCard(PlayerInfo& info, EPlayer side, std::int32_t property);
    void RemoveCardFromList(PlayerInfo& info, EPlayer side, std::int32_t property);
    [[nodiscard]] std::int32_t GetFreeCardSlot(EPlayer side) const;
    void DisplaySingleCard(PlayerInfo& info, std::int32_t slot, std::int32_t property) const;
    void ResetCards(PlayerInfo& info) const;
    void SetTransferCounters();
    void ClearTransferCounters() const;
    void ToggleGOOJCard(std::int32_t player, std::int32_t card);
    void AddGOJCards(PlayerInfo& info, std::int32_t card) const;
    void RemoveGOJCards(PlayerInfo& info, std::int32_t card) const;
    void SetupGOJCards() const;
    void StartMoneyCalculator(std::int32_t player);
    void UpdateTradeMoney(std::int32_t amount);
    void ProposeTrade();
    void CancelTrade();
    static void EnablePointer();
    void UpdateTradeStrings();
    void UpdateTradeCash();

    FEImage* m_apImages[40] = {};
    bool mbInternalButtonsEnabled = true;
    EButtonTypes mButtonType[6] = {};
    PopupBox m_TradeSummaryBox;
    PopupBox m_ControlsBox;
    FEObject* m_apPlayerBGs[4] = {};
    PlayerInfo* m_pPlayerTradingInfo = nullptr;
    PlayerInfo* m_pPlayerTradingWithInfo = nullptr;
    PlayerInfo m_TopPlayerInfo;
    PlayerInfo m_BottomPlayerInfo;
    EPlayer m_eFromPlayer = eTopPlayer;
    EPlayer m_eToPlayer = eBottomPlayer;
    TradeCardStatus m_CardStatus[2];
    FEObject* mpPropCountGroup = nullptr;
    EAccountsScreenState m_AccountsScreenState = eASS_Normal;
    EButtonTypes m_CurrentButton = EBT_None;
    std::int32_t mCost[5] = {};
    std::int32_t mVantorID = 0;
    std::int32_t mTradeMoney = 0;
    bool mbAlternate[5] = {};
    bool mbInternalEnabled = false;
    bool mbDataDirty = false;
    bool mbShutdown = false;
    bool mbTrading = false;
    bool mbProposeTrade = false;
    bool mbBankruptConfirmation = false;
    bool mbShowBankruptcyDialog = false;
    bool mbCancelTrade = false;
    bool mbDisableTradeButton = false;

private:
    void UnregisterNav();
    void UpdateSteps();
    void BackPressed();
    void TradePressed();
    void CloseScreen() const;
    void SetupTinyCards();
    [[nodiscard]] bool PropInfoHidden() const;

    std::uint32_t m_FilenameHash = 0;
    bool m_NavRegistered = false;
};
