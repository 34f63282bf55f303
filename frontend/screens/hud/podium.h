// The quick-play results podium: after each round's mini-game the players' results slide onto the
// podium in finishing order (the dice-pick order), and then, one player at a time, the deeds the
// player's counters go to slide in and leave again, each departure dealing one counter onto the board.
// The board scene reaches the podium only through the class-level calls, which do nothing while no
// podium is up.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_maths.h"
#include "frontend/screens/fe_menu_screen.h"
#include "game/rules/services/screens_services.h"

class FEScript;

class cFePodium : public cFeMenuScreen, public cFePodiumRecords {
public:
    static constexpr const char* kPackage = "vant_KPW_podium.fng";
    static constexpr std::int32_t kPlayers = 4;
    static constexpr std::int32_t kTokens = 30;
    static constexpr std::int32_t kTiles = 40;
    static constexpr std::int32_t kCardResults = 6;  // one to six deeds
    static constexpr std::uint32_t kColourClear = 0x00FFFFFFu;
    static constexpr std::uint32_t kColourWhite = 0xFFFFFFFFu;
    static constexpr std::uint32_t kColourGrey = 0xFF808080u;
    static constexpr std::uint32_t kColourBlue = 0xFF0000FFu;

    // Messages of the package's scripts.
    static constexpr std::uint32_t kMsgResultDone[kPlayers] = {FEHashUpper("Result1Done"), FEHashUpper("Result2Done"),
                                                               FEHashUpper("Result3Done"), FEHashUpper("Result4Done")};
    static constexpr std::uint32_t kMsgMoveResult[kPlayers] = {0, FEHashUpper("MoveResult2"),
                                                               FEHashUpper("MoveResult3"), FEHashUpper("MoveResult4")};
    static constexpr std::uint32_t kMsgScoreHit = FEHashUpper("ScoreHit");
    static constexpr std::uint32_t kMsgPlay = FEHashUpper("Play");
    static constexpr std::uint32_t kMsgCardInPlace = FEHashUpper("CardInPlace");
    static constexpr std::uint32_t kMsgCardHidden = FEHashUpper("CardHidden");
    static constexpr std::uint32_t kMsgShowNextCounter = FEHashUpper("ShowNextCounter");

    struct ResultInfo {
        bool mVisible = false;
        bool mRemoved = false;
        FEObject* mpObj = nullptr;
        FEScript* mpScriptInit = nullptr;
        FEScript* mpScriptShow = nullptr;
        FEScript* mpScriptHide = nullptr;
    };
    struct CardInfo {
        FEObject* mpGroup = nullptr;
        FEObject* mpImg = nullptr;
        FEString* mpName = nullptr;
        FEString* mpValue = nullptr;
        FEObject* mpTab = nullptr;
    };
    struct CardResultInfo {
        FEObject* mpGroup = nullptr;
        CardInfo maCards[kCardResults];
    };

    explicit cFePodium(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    ~cFePodium() override;

    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void Uninitialize() override;
    void UpdateStrings() override {}

    // Class-level calls of the board scene and the quick-play client.
    // The package-loaded callback of the camera's push: one below the package it was pushed over.
    static void PackageLoadedCallback(FEPackage* package, void* camera);
    static void HighlightPlayer(unsigned char player);
    static void UnhighlightPlayer(unsigned char player);
    static void ShowPlayerCardResult(unsigned char player, long count, const unsigned long* tiles);
    static void HideCurrentCardResult();
    static void CounterPlacedCallback();
    static void ShowOnlyPlayerResult(long player);
    static void ShowPlayerResultOf(long player);
    static void HidePlayerResultOf(long player);

    void ShowPlayerResult(long player);
    void HidePlayerResult(long player);
    void ShowAllPlayerResults();
    void HideAllPlayerResults();
    // The first player whose dice-pick place is `place`; 0 when none is.
    [[nodiscard]] static std::int32_t FindPlayerWithResult(std::uint32_t place);
    [[nodiscard]] static std::int32_t GetPlayerPieceIdx(long player);

    [[nodiscard]] const ResultInfo& Result(std::int32_t player) const { return maResults[player]; }
    [[nodiscard]] FEObject* PlayerPosObj(std::int32_t player) const { return mapPlayerPosObjs[player]; }
    [[nodiscard]] std::int32_t CardCursor() const { return mCurrentCardOperationCount; }

    static inline cFePodium* mspCurrentPodiumScreen = nullptr;

    FEVector3 maTabPositions[kPlayers] = {};
    FEObject* mapPlayerPosObjs[kPlayers] = {};
    bool maPlayerDone[kPlayers] = {};
    FEObject* mapPieces[kTokens] = {};
    ResultInfo maResults[kPlayers];
    FEObject* mpCounterShowTimer = nullptr;
    FEScript* mpCounterShowTimerScriptInit = nullptr;
    FEScript* mpCounterShowTimerScriptShowCounter = nullptr;
    FEObject* mapTileImgs[kTiles] = {};
    FEObject* mapTabImgs[kPlayers] = {};
    FEVector3 mCardDisplayPos{};
    FEVector3 mCardHidePos{};
    std::int32_t mCurrentCardResultPlayerIdx = -1;
    std::int32_t mCurrentCardResultDoneCount = 0;
    std::int32_t mCurrentCardOperationCount = 0;
    // Counters of the current card result, and how many were dealt: a count above six shows six deeds
    // and deals the rest after the last deed has left.
    std::int32_t mCurrentCardResultCounters = 0;
    std::int32_t mCurrentCardResultCountersDealt = 0;
    FEObject* mpCardNamePosNormal = nullptr;
    FEObject* mpCardNamePosUp = nullptr;
    CardResultInfo maCardResults[kCardResults];
    bool mbShuttingDown = false;

private:
    void SetPlayerResultStartPositions();
    void MoveResult(std::int32_t player);
    void FadeOutPlayerThing(std::int32_t player);
    void StartCardResult(std::int32_t player, std::int32_t count, const unsigned long* tiles);
    void FillCard(CardInfo& card, long tile) const;
    void ShowNextCard();
    void HideNextCard();
    void RunShowCounterTimer() const;
    void DealCounter();
    [[nodiscard]] FEObject* FindNamed(const char* name) const { return FindObject(FEHashUpper(name)); }
    [[nodiscard]] static FEScript* ScriptOf(const FEObject* object, const char* name);
};

[[nodiscard]] cFeMenuScreen* CreatePodiumScreen(const ScreenConstructorData& data);
