// What the rules engine uses of the in-game screens: their shared records (read and written in
// place) and the player-corner and package calls. With no screens installed the calls do nothing.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"

// The accounts screen's shared record.
struct cAccountsData {
    void Clear() {
        mbInitialised = false;
        mbLeavingTrading = false;
        mbDataDirty = false;
        mbGoingTrading = false;
        mAmountOwed = 0;
        mPlayerOwedID = -1;
        mTradingPlayerID = -1;
        mbTradingMode = false;
    }
    bool mbInitialised = false;
    bool mbLeavingTrading = false;
    bool mbDataDirty = false;
    bool mbGoingTrading = false;
    std::int32_t mAmountOwed = 0;
    std::int32_t mPlayerOwedID = -1;
    std::int32_t mTradingPlayerID = -1;
    bool mbTradingMode = false;
};

class cFeAccounts {
public:
    static inline cAccountsData smAccountsData;
};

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

class cFeBankruptcy {
public:
    static inline bool ms_bScreenStarted = false;
};

class cPlayerCorners {
public:
    static inline bool sm_bMoneyMoving = false;  // a money animation runs between corners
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
};
