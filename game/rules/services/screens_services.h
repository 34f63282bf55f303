// What the rules engine uses of the in-game screens: their shared records (read and written in
// place) and the player-corner and package calls. With no screens installed the calls do nothing.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"
#include "game/rules/services/accounts_records.h"

namespace Vant {
class cVNQPPlayerClient;
}  // namespace Vant

enum EAuctionState : std::int32_t {
    EAS_Start = 0,
    EAS_Normal = 1,
    EAS_GoingOnce = 2,
    EAS_GoingTwice = 3,
    EAS_Gone = 4,
    EAS_Finished = 5,
};

// The auction screen's shared record: the rules engine writes the bids, the screen moves the state
// from EAS_Start to EAS_Normal when it comes up.
struct cAuctionData {
    std::int32_t mPropertyIdx = 0;
    std::int32_t mCurrentBid = 0;
    std::int32_t mNextBid = 0;
    std::int32_t mHighestBidPlayer = -1;
    EAuctionState meState = EAS_Normal;
    bool mbTurnBased = false;
};

class cFeAuction {
public:
    static inline cAuctionData smAuctionData;
};

class cFeAuctionTurnBased {
public:
    static inline std::int32_t ms_ActivePlayerID = -1;
    static inline std::int32_t ms_Result = 0;  // 0 no answer, 1 bid, 2 pass
};

// The screens' records the rules read and write in place. Each screen class derives from its record, so
// that its own code names them as its members.
struct cFeAccountsRecords {
    static inline cAccountsData smAccountsData;
};

struct cFeTradingRecords {
    static inline cTradingData smTradingData;
};

struct cFeBankruptcyRecords {
    static inline bool ms_bScreenStarted = false;
};

struct cFeLeaderboardRecords {
    static inline bool sm_IsFinished = false;  // the player has confirmed; the simulator waits for it
};

struct cPlayerCornersRecords {
    static inline bool sm_bMoneyMoving = false;  // a money or deed flight runs; the rules wait for it
};

struct cFePodiumRecords {
    // The card result being shown (deeds minus one), -1 when none; the quick-play dealer reads it.
    static inline std::int32_t mCurrentCardResultIdx = -1;
};

struct cFeTransitionRecords {
    static inline bool sActive = false;  // a transition runs: no pause is accepted
};

struct cFeQVEditionTradeRecords {
    // The client composing the trade; set by the client, forgotten when the panel goes.
    static inline Vant::cVNQPPlayerClient* s_pClient = nullptr;
};

class iScreensServices {
public:
    virtual ~iScreensServices() = default;
    // cPlayerCorners
    virtual void MoveMoney(std::int32_t fromID, std::int32_t toID, std::int32_t amount) = 0;
    virtual void ShowCornerUpToPlayer(std::int32_t player) = 0;
    virtual void SetCurrentPlayerHighlightIndex(std::int32_t player) = 0;
    virtual void EnableText() = 0;
    virtual void PushMoveProperty(std::int32_t fromID, std::int32_t toID, std::uint32_t tile) = 0;
    virtual void RemoveCorner(std::int32_t player) = 0;
    // VantorFEng
    virtual void PopPackage(const char* package) = 0;
    virtual void PopDialogPackage(const char* package) = 0;
    // VantorFEng::DetermineControlMask: the controller mask for a package about to be shown.
    virtual std::uint32_t DetermineControlMask() { return 0; }
    // VantorFEng::SwitchPackage(package, mask, no callback, no user data, no package): queues a switch.
    virtual void SwitchPackage(const char* package, std::uint32_t controlMask) {
        (void)package;
        (void)controlMask;
    }
    // cPlayerCorners: the counting animations, switched off before a list of property transfers.
    virtual void DisableUpcount() {}
    virtual void DisableDowncount() {}
    virtual void DisablePlayerCorner(std::int32_t) {}  // does nothing, as on the console

    // Pause::AllocateAndPush(mode, player): CONTINUE_OPTIONS_QUIT 0, CONTINUE_RESIGN 1, CONTINUE_QUIT 2,
    // CONTINUE 3. The screen calls the game module's UnpauseGame, QuitGame or ResignPlayer.
    virtual void PushPause(std::int32_t mode, std::int32_t player) {
        (void)mode;
        (void)player;
    }
    // cPauseScalableDialog::sm_PauseInstance, and its DialogBase::CloseDialog.
    [[nodiscard]] virtual bool IsPauseOpen() const { return false; }
    virtual void ClosePause() {}

    // The computer player's screens: cFeAccounts2::Destroy, cFePropInfo::Create, VantorFEng::PushPackage
    // (no callback) and the two ResignShutdown calls.
    virtual void DestroyAccounts() {}
    virtual void CreatePropInfo() {}
    virtual void HidePropInfo() {}     // cFePropInfo::Hide: a question goes over the board
    virtual void DestroyPropInfo() {}  // cFePropInfo::Destroy: the square is chosen
    virtual void PushPackage(const char* package, std::uint32_t controlMask) {
        (void)package;
        (void)controlMask;
    }
    // The human player's accounts screen: cFeAccounts2::Create, EnableButtons and IsTradingMode, and the
    // calculator's shutdown on resignation.
    virtual void CreateAccounts() {}
    virtual void EnableAccountsButtons() {}
    [[nodiscard]] virtual bool IsAccountsTradingMode() const { return false; }
    virtual void ShutdownCalculator() {}
    // cFeSmallScalableDialog::sm_DialogData for the player: closes it after the milliseconds when it is
    // open for the player without a time-out (the human client's tidy-up when no task is current).
    virtual void TimeOutSmallDialogFor(std::int32_t player, std::int32_t milliseconds) {
        (void)player;
        (void)milliseconds;
    }
    virtual void ResignShutdownAccounts() {}
    virtual void ResignShutdownTradingPlayerSelect() {}
};
