// The two records through which the human client and the accounts and trading screens talk: the
// client fills them before it opens a screen, the screen writes its decisions back, and the client reads
// them once the screen has closed. Plain data: no locks, no ownership of what they point to.
#pragma once
#include <cstdint>

#include "game/rules/classic/property_list.h"

namespace Vant {
class cVNClient;
}  // namespace Vant

// The accounts screen's shared record: the human client fills it before it opens an accounts screen, the
// screen writes its decisions back, and the client reads them once the screen has closed.
struct cAccountsData {
    // Drops the client and the owed amount. Trading mode, the initiator and its list, the dirty and
    // leaving-trading flags and the bankruptcy permission stay: whoever opens a screen sets them.
    void Clear() {
        mpClient = nullptr;
        mbInitialised = false;
        mbActive = false;
        mbGoingTrading = false;
        mbRestart = false;
        mAmountOwed = 0;
        mPlayerOwedID = -1;
    }
    void Initialise(Vant::cVNClient* client) {
        mpClient = client;
        mbInitialised = true;
    }
    Vant::cVNClient* mpClient = nullptr;  // not owned; null while no accounts screen is requested
    std::int32_t mTradingPlayerID = 0;    // the trade's initiator, -1 when none
    std::int32_t mPlayerOwedID = 0;       // -1 when nothing is owed
    std::int32_t mAmountOwed = 0;         // 0 or less: nothing to raise
    Vant::cVNC_PropertyList mPropertyList;
    bool mbInitialised = false;
    bool mbActive = false;  // the first-layout accounts screen runs
    bool mbDataDirty = false;
    bool mbTradingMode = false;
    bool mbGoingTrading = false;
    bool mbLeavingTrading = false;
    bool mbRestart = false;
    bool mbCanBankrupt = false;
};

// The deal being edited, seen from the offering ("from") player: a negative mMoney or mNumGOJ is paid
// by the offering player, a positive one by the receiving player.
struct cTradingData {
    // mbMoneyFromPlayer stays: the calculator remembers which side it last edited.
    void Clear() {
        mpClient = nullptr;
        mFromPlayerID = -1;
        mToPlayerID = -1;
        mFromPropertyList = Vant::cVNC_PropertyList{};
        mToPropertyList = Vant::cVNC_PropertyList{};
        mMoney = 0;
        mNumGOJ = 0;
        mbWaitingForAccounts = false;
        mbDataDirty = false;
    }
    void Initialise(std::int32_t from, std::int32_t to, Vant::cVNC_PropertyList fromList,
                    Vant::cVNC_PropertyList toList, std::int32_t money, std::int32_t numGOJ, Vant::cVNClient* client) {
        mFromPlayerID = from;
        mToPlayerID = to;
        mFromPropertyList = fromList;
        mToPropertyList = toList;
        mMoney = money;
        mNumGOJ = numGOJ;
        mpClient = client;
        mbWaitingForAccounts = false;
        mbDataDirty = false;
    }
    [[nodiscard]] bool IsEmpty() const {
        return mMoney == 0 && mNumGOJ == 0 && mFromPropertyList.m_PropertyList == 0 &&
               mToPropertyList.m_PropertyList == 0;
    }
    Vant::cVNClient* mpClient = nullptr;  // not owned; sends the deal
    std::int32_t mFromPlayerID = 0;
    std::int32_t mToPlayerID = 0;
    Vant::cVNC_PropertyList mFromPropertyList;  // given by the offering player
    Vant::cVNC_PropertyList mToPropertyList;    // asked of the receiving player
    std::int32_t mMoney = 0;
    std::int32_t mNumGOJ = 0;  // jail cards, at most 2 either way
    bool mbMoneyFromPlayer = false;
    bool mbWaitingForAccounts = false;
    bool mbDataDirty = false;  // edited since it was filled in: sent back as a counter-offer
};
