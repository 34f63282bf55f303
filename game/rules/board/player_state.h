// The rules-side record of one seat (and of the banker): money, properties, token square, dice, jail
// and the step of its turn. Readers that must not depend on the concrete class see cVNBasePlayer.
#pragma once
#include <cstdint>

// These three live in the global namespace, unlike cVNGameState below; declared inside Vant they
// would be different types.
class cVNTile;
class cVNPropertyTile;
class cVNCard;

namespace Vant {

class cVNGameState;

// ePT_Banker decides IsBanker, and with it whether Pay lowers the payer's cash.
enum eVNPlayerType : std::int32_t { ePT_Human = 0, ePT_AI = 1, ePT_Banker = 2, ePT_NumPlayerTypes = 3 };

// Where the seat stands in the game, apart from its turn step: BankruptPlayer sets ePS_Bankrupt
// and leaves m_ePlayerState alone.
enum ePlayerStatus : std::int32_t {
    ePS_OnBoard = 0,
    ePS_InJail = 1,
    ePS_Bankrupt = 2,
    ePS_Inactive = 3,
    ePS_NumPlayerStatus = 4,
};

// Steps of a seat's turn. The numbers are written out, so a step added at the end must go before
// ePTS_NumTurnStates and raise it: 0 to 41 make 42.
enum eVNPlayerTurnState : std::int32_t {
    ePTS_None = 0,
    ePTS_BeginTurn = 1,
    ePTS_BuyHouse = 2,
    ePTS_SellHouse = 3,
    ePTS_EnterDiceRoll = 4,
    ePTS_DiceRoll = 5,
    ePTS_DiceRollEnd = 6,
    ePTS_Move = 7,
    ePTS_MoveEnd = 8,
    ePTS_EnterBuyProperty = 9,
    ePTS_BuyProperty = 10,
    ePTS_BuyPropertyTransaction = 11,
    ePTS_PostBuyProperty = 12,
    ePTS_FailedToBuy = 13,
    ePTS_Auction = 14,
    ePTS_PayRent = 15,
    ePTS_PayTax = 16,
    ePTS_RollDiceForRentPrompt = 17,
    ePTS_RollDiceForRentStart = 18,
    ePTS_RollDiceForRent = 19,
    ePTS_DrawCard = 20,
    ePTS_DrawCardEnd = 21,
    ePTS_CardEffect = 22,
    ePTS_GoTo = 23,
    ePTS_Mortgage = 24,
    ePTS_UnMortgage = 25,
    ePTS_Jail = 26,
    ePTS_PostJail = 27,
    ePTS_PaidJail = 28,
    ePTS_StartAccounts = 29,
    ePTS_ChooseAccounts = 30,
    ePTS_Accounts = 31,
    ePTS_WaitForTrade = 32,
    ePTS_GenerateCash = 33,
    ePTS_Trade = 34,
    ePTS_Bankrupt = 35,
    ePTS_PostBankrupt = 36,
    ePTS_CardPayEveryone = 37,
    ePTS_CardCollectEveryone = 38,
    ePTS_Wait = 39,
    ePTS_EndTurn = 40,
    ePTS_EndGame = 41,
    ePTS_NumTurnStates = 42,
};

enum eProcessSiteState : std::int32_t {
    ePSS_SelectProperty = 0,
    ePSS_ProcessSelection = 1,
    ePSS_Buy = 2,
    ePSS_Sell = 3,
    ePSS_Mortgage = 4,
    ePSS_UnMortgage = 5,
    ePSS_End = 6,
};

enum eJailState : std::int32_t { eJS_Enter = 0, eJS_WaitForInput = 1, eJS_Process = 2 };

// Copying this copies the m_ppProperties pointer and not the array, so the array must outlive
// every copy in use.
struct sPropertyChoiceInfo {
    std::int32_t m_TargetPlayer = -1;
    std::int32_t m_NumProperties = 0;
    cVNTile** m_ppProperties = nullptr;
};

// The view of a player that property tiles hold as their owner. BuyProperty casts that owner down
// to cVNPlayerState, so an object of another class must not be stored there.
class cVNBasePlayer {
public:
    [[nodiscard]] virtual const char16_t* GetName() const = 0;
    [[nodiscard]] virtual std::int32_t GetPlayerID() const = 0;
    [[nodiscard]] virtual cVNTile* GetCurrentTile() const = 0;
    [[nodiscard]] virtual std::int32_t GetMoney() const = 0;
    virtual sPropertyChoiceInfo* GetPropertyChoiceInfo() = 0;
    [[nodiscard]] virtual ePlayerStatus GetPlayerStatus() const = 0;
    [[nodiscard]] virtual std::int32_t GetTurnsInJail() const = 0;
    [[nodiscard]] virtual std::int32_t GetNumGetOutOfJailCards() const = 0;
    [[nodiscard]] virtual std::int32_t GetNumOwnedProperties() const = 0;
    // Hands out the live array; only the first GetNumOwnedProperties entries are set, and a sale
    // to another seat may reorder them.
    virtual cVNPropertyTile** GetOwnedProperties() = 0;
    [[nodiscard]] virtual std::int32_t GetTokenID() const = 0;
    [[nodiscard]] virtual std::int32_t GetNumNumberDigits() const = 0;
    [[nodiscard]] virtual std::int32_t GetNumberDigit(std::uint32_t index) const = 0;
    [[nodiscard]] virtual std::int32_t CalcTotalWealth() const = 0;
    [[nodiscard]] virtual bool OwnsProperty(const cVNPropertyTile* property) const = 0;
    [[nodiscard]] virtual eVNPlayerType GetPlayerType() const = 0;
    [[nodiscard]] virtual bool IsBanker() const = 0;
    virtual void SetCurrentTile(cVNTile* tile) = 0;
    virtual void SetMoney(std::int32_t money) = 0;
    virtual bool BuyProperty(cVNPropertyTile* property) = 0;
    virtual void SetPlayerType(eVNPlayerType type) = 0;

protected:
    // Protected and not virtual, so that outside code cannot delete a player through this type;
    // cVNPlayerState has a virtual one.
    ~cVNBasePlayer() = default;
};

class cVNPlayerState : public cVNBasePlayer {
public:
    // Counts the terminator, so a name has at most 31 characters.
    static constexpr int kNameLength = 32;
    // Must cover all 28 properties, since the banker starts with every one and AddProperty
    // silently drops what does not fit.
    static constexpr int kMaxProperties = 28;

    [[nodiscard]] const char16_t* GetName() const override { return m_szDisplayName; }
    [[nodiscard]] std::int32_t GetPlayerID() const override { return m_PlayerID; }
    [[nodiscard]] cVNTile* GetCurrentTile() const override { return m_pCurrentTile; }
    [[nodiscard]] std::int32_t GetMoney() const override { return m_Money; }
    sPropertyChoiceInfo* GetPropertyChoiceInfo() override { return &m_PropertyChoiceInfo; }
    [[nodiscard]] ePlayerStatus GetPlayerStatus() const override { return m_CurrentPlayerStatus; }
    [[nodiscard]] std::int32_t GetTurnsInJail() const override { return m_TurnsInJail; }
    [[nodiscard]] std::int32_t GetNumGetOutOfJailCards() const override { return m_NumGetOutOfJailCards; }
    [[nodiscard]] std::int32_t GetNumOwnedProperties() const override { return m_NumOwnedProperties; }
    cVNPropertyTile** GetOwnedProperties() override { return m_apOwnedProperties; }
    [[nodiscard]] std::int32_t GetTokenID() const override { return m_TokenID; }
    // Fixed at 0 here, and GetNumberDigit ignores its index.
    [[nodiscard]] std::int32_t GetNumNumberDigits() const override { return 0; }
    [[nodiscard]] std::int32_t GetNumberDigit(std::uint32_t) const override { return 0; }
    [[nodiscard]] std::int32_t CalcTotalWealth() const override;
    [[nodiscard]] bool OwnsProperty(const cVNPropertyTile* property) const override;
    [[nodiscard]] eVNPlayerType GetPlayerType() const override { return m_ePlayerType; }
    [[nodiscard]] bool IsBanker() const override { return m_ePlayerType == ePT_Banker; }
    void SetCurrentTile(cVNTile* tile) override { m_pCurrentTile = tile; }
    void SetMoney(std::int32_t money) override;
    bool BuyProperty(cVNPropertyTile* property) override;
    void SetPlayerType(eVNPlayerType type) override { m_ePlayerType = type; }

    virtual ~cVNPlayerState() = default;
    virtual void Create(cVNGameState* gameState);
    virtual bool Init(const char16_t* name, std::int32_t tokenID, std::int32_t playerID);

    // Moves the money to the payee at once when the cash covers it; otherwise hands over all the cash,
    // goes bankrupt and returns false. The banker's cash never goes down.
    bool Pay(cVNPlayerState* payee, std::int32_t amount);
    // This and RemoveProperty change the list alone. BuyProperty also sets the property's owner
    // pointer, so use it to transfer a property.
    void AddProperty(cVNPropertyTile* property);
    void RemoveProperty(cVNPropertyTile* property);
    [[nodiscard]] bool OwnsAVantor() const;
    void AddGetOutOfJailCard() { ++m_NumGetOutOfJailCards; }
    bool UseGetOutOfJailCard();
    void ResetDice();
    // Compares the first two of the four dice. The test against 0 keeps cleared dice from
    // counting: 3 and 3 is a double, 0 and 0 after ResetDice is not.
    [[nodiscard]] bool WasDoubleRolled() const { return m_iDice[0] == m_iDice[1] && m_iDice[0] != 0; }
    [[nodiscard]] std::int32_t GetNumDoublesRolled() const { return m_iDoubleCount; }
    [[nodiscard]] bool IsCurrentCounterOnTile(std::int32_t tile) const;
    [[nodiscard]] bool HasLandedOnTile(std::int32_t tile) const;
    // Unlocked means that the condition is below the property's lock level; one that has reached
    // it is left out.
    [[nodiscard]] std::int32_t CalcNumUnlockedOwnedProperties() const;
    void GetUnlockedProperties(cVNTile** tiles, std::int32_t& count) const;
    void SetupPropertiesForTrade(cVNTile** tiles, std::int32_t& count) const;
    void SetPropertyChoiceInfo(const sPropertyChoiceInfo& info) { m_PropertyChoiceInfo = info; }
    [[nodiscard]] std::int32_t CalcMoneyFromAssets() const;
    [[nodiscard]] std::int32_t CalcMoneyFromMortgaging() const;
    [[nodiscard]] std::int32_t GetNumHouses() const;
    [[nodiscard]] std::int32_t GetNumHotels() const;
    void BankruptPlayer();
    [[nodiscard]] cVNGameState* GetGameState() const { return m_pGameState; }

    std::int32_t m_iDice[4] = {};
    // Also the number of entries of m_aiCounterPositions in use, as the landing tests read it: 7
    // means entries 0 to 6.
    std::int32_t m_iDieValue = 0;
    std::int32_t m_iDoubleCount = 0;
    cVNCard* m_pCurrentCard = nullptr;
    std::int32_t m_iTradePlayer = -1;
    cVNPropertyTile* m_pOfferedProperty = nullptr;
    cVNPropertyTile* m_pTradeProperty = nullptr;
    eProcessSiteState m_eProcessSiteState = ePSS_SelectProperty;
    cVNPropertyTile* m_pProcessSiteSelectedProperty = nullptr;
    eJailState m_eJailState = eJS_Enter;
    // Square numbers that the landing tests compare with, starting at m_iCurrentCounter. The tests
    // stop at entry 39 even if the die value is larger.
    std::int32_t m_aiCounterPositions[40] = {};
    std::int32_t m_iCurrentCounter = 0;
    std::int32_t m_iSelectedCounter = 0;
    bool m_bCurrentTileProcessed = false;
    bool m_bPaysRentThisTurn = true;
    std::int32_t m_iRentRemaining = 0;
    std::int32_t m_iLastRoundRank = -1;
    // Only the first m_iNumTargetPlayers entries count; Init sets that number to 0 and leaves the
    // pointers.
    cVNPlayerState* m_TargetPlayers[4] = {};
    std::int32_t m_iNumTargetPlayers = 0;
    // Not owned. Set by Create and kept by Init; while it is null, quick-play wealth is 0.
    cVNGameState* m_pGameState = nullptr;
    // Counts from 0, with -1 for the banker, so test it before using it as an index.
    std::int32_t m_PlayerID = 0;
    // Change it through SetMoney where the achievement check should run; Init, the bankrupt path
    // of Pay and the banker's set-up write it directly.
    std::int32_t m_Money = 0;
    std::int32_t m_NumGetOutOfJailCards = 0;
    char16_t m_szDisplayName[kNameLength] = {};
    eVNPlayerTurnState m_ePlayerState = ePTS_None;
    eVNPlayerType m_ePlayerType = ePT_Human;
    // Length of the packed list below: the entries from this index on are null.
    std::int32_t m_NumOwnedProperties = 0;
    cVNPropertyTile* m_apOwnedProperties[kMaxProperties] = {};
    cVNTile* m_pCurrentTile = nullptr;
    // Separate from m_bInJail and m_TurnsInJail: BankruptPlayer changes this and leaves those two
    // as they are.
    ePlayerStatus m_CurrentPlayerStatus = ePS_OnBoard;
    std::int32_t m_TurnsInJail = -1;
    bool m_bInJail = false;
    std::int32_t m_TokenID = 0;
    sPropertyChoiceInfo m_PropertyChoiceInfo;
    bool m_bWasInJail = false;
};

// Cash plus an amount, kept within 32 bits: the banker only ever gains.
[[nodiscard]] std::int32_t AddMoney(std::int32_t cash, std::int32_t amount);

}  // namespace Vant
