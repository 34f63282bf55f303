// The quick-play end-of-round ranking: one panel per player with token, name and total wealth, which
// re-order themselves from last round's order into the order by wealth, one animated swap per update,
// while the presenter comments. The continue button comes once the panels are sorted and every speech
// line has ended; confirming lets the simulator go on (sm_IsFinished), and after the last round starts
// the end of the game.
#pragma once
#include <cstdint>

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_maths.h"
#include "frontend/screens/fe_menu_screen.h"
#include "game/rules/services/screens_services.h"

class FEScript;

class cFeQVEditionLeaderboardKPW : public cFeMenuScreen, public Vorble2Callback, public cFeLeaderboardRecords {
public:
    static constexpr const char* kPackage = "vant_KPW_monthlyscores.fng";
    static constexpr std::int32_t kPlayers = 4;
    static constexpr std::uint32_t kPanels[kPlayers] = {0x2F0305F6u, 0x4F6EDAC9u, 0x8213729Fu, 0x640FF68Au};
    static constexpr std::uint32_t kFirstNameText = 0x035343F1u;    // + player
    static constexpr std::uint32_t kFirstWealthText = 0x6C648238u;  // + player
    static constexpr std::uint32_t kFirstTokenIcon = 0x97FB4C86u;   // + player
    static constexpr std::uint32_t kRoundTitle = 0x2B26BDC6u;
    static constexpr std::uint32_t kContinueButton = 0xA2AC87E8u;
    static constexpr std::uint32_t kContinuePrompt = 0xF899D327u;
    static constexpr std::uint32_t kScriptMoveOver = 0xA1DC1591u;
    static constexpr std::uint32_t kScriptMoveUnder = 0xDDC6F213u;
    static constexpr std::uint32_t kMsgConfirm = 0xE3DAD28Fu;
    static constexpr std::uint32_t kMsgSortOn = 0x96D74555u;
    static constexpr std::uint32_t kMsgMoveFinished[kPlayers] = {0xC707325Eu, 0x16663BDFu, 0x65C54560u, 0xB5244EE1u};
    static constexpr float kDepthOver = 10.0f;
    static constexpr float kDepthUnder = 20.0f;

    struct ResultTab {
        FEObject* mpTab = nullptr;
        FEScript* mpScriptInit = nullptr;
        FEScript* mpScriptMoveOver = nullptr;
        FEScript* mpScriptMoveUnder = nullptr;
        std::uint32_t muEventMoveFinished = 0;
    };

    explicit cFeQVEditionLeaderboardKPW(const ScreenConstructorData& data) : cFeMenuScreen(data) {}
    ~cFeQVEditionLeaderboardKPW() override;

    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void Uninitialize() override;
    void Update() override;

    void VorbleQueued(Vorble2Element* element, Vorble2CallState& state) override;
    void VorblePlayEnd(Vorble2Element* element, Vorble2CallState& state) override;

    void InitialiseMonthName();
    void InitialisePlayers();
    void UpdateResultSort();
    void CheckNextButton();

    // The player whose panel is at each slot, top first.
    [[nodiscard]] const std::int32_t* SlotPlayers() const { return maCurrentResultPosIdxs; }
    [[nodiscard]] bool FinishedSorting() const { return mFinishedAllSorting; }
    [[nodiscard]] std::int32_t SpeechToWaitFor() const { return mSpeechToWaitFor; }


    char16_t m_FormattedMoneyBuffers[kPlayers][32] = {};
    ResultTab maResultTabs[kPlayers];
    std::int32_t maCurrentResultPosIdxs[kPlayers] = {};
    FEVector3 maResultPositions[kPlayers] = {};
    std::int32_t mCurrentResultMoveIdx = -1;
    bool mFinishedAllSorting = false;
    std::int32_t mSpeechToWaitFor = 0;

private:
    void Confirm();
    // Players of the game (a game of fewer than four keeps the rest out of the sort).
    [[nodiscard]] static std::int32_t PresentPlayers();
    [[nodiscard]] static std::int32_t WealthOf(std::int32_t player);
    std::int32_t mPresent = kPlayers;
};

[[nodiscard]] cFeMenuScreen* CreateQVEditionLeaderboardKPWScreen(const ScreenConstructorData& data);
