#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "frontend/screens/accounts/edition_trade.h"
#include "game/rules/quickplay/qp_messages.h"
#include "game/rules/quickplay/qp_player_client.h"
#include "game/rules/services/screens_services.h"
#include "game/rules/sound_pieces.h"
#include "game/rules/tests/qp_test_support.h"
#include "game/rules/tests/simulator_test_support.h"

namespace {

using qp_test::QPTable;
using Vant::cVNQPPlayerClient;
using Vant::TransactionHelper::sMultiSelectProperties;

// The person's board: the squares picked and the dialog answers come from the test's queues. As on the
// board, a single selection ends with its pick; a multiple one runs until it is closed.
class ScriptedPersonScene final : public qp_test::QPScene {
public:
    void StartTileSelection(Vant::cVNPlayerState*, std::int32_t, std::int32_t, cVNTile* const*,
                            bool showAllPropInfo) override {
        mSelecting = true;
        mMultiple = false;
        mShowAll = showAllPropInfo;
    }
    void StartMultiTileSelection(Vant::cVNPlayerState*, std::int32_t, std::int32_t, cVNTile* const*,
                                 bool showAllPropInfo) override {
        mSelecting = true;
        mMultiple = true;
        mShowAll = showAllPropInfo;
    }
    void SetTileSelectionInputs(bool process) override { mInputs = process; }
    std::int32_t TakeTileSelectionResult() override {
        if (!mSelecting || mPicks.empty()) {
            return -1;
        }
        const std::int32_t pick = mPicks.front();
        mPicks.pop_front();
        mSelecting = mMultiple;
        return pick;
    }
    bool IsTileSelectionActive() const override { return mSelecting; }
    void CloseTileSelection() override { mSelecting = false; }
    void DisplayChoiceDialog(Vant::cVNBasePlayer*, std::int32_t, std::uint32_t message, const char* const*,
                             std::int32_t, std::uint32_t, const Param* const*) override {
        mDialogs.push_back(message);
    }
    bool SetupReminder(Vant::cVNBasePlayer*, std::uint32_t message, std::uint32_t numParams,
                       const Param* const*) override {
        mReminder = message;
        mReminderParams = numParams;
        return true;
    }
    void DisplayReminder() override { mReminderUp = true; }
    void ClearReminder() override { mReminderUp = false; }
    std::int32_t GetChoicePopupResult() override {
        if (mAnswers.empty()) {
            return kNoChoice;
        }
        const std::int32_t answer = mAnswers.front();
        mAnswers.pop_front();
        return answer;
    }

    bool mSelecting = false;
    bool mMultiple = false;
    bool mShowAll = false;
    bool mInputs = false;
    bool mReminderUp = false;
    std::uint32_t mReminder = 0;  // the message the reminder was last set up with
    std::uint32_t mReminderParams = 0;
    std::deque<std::int32_t> mPicks;
    std::deque<std::int32_t> mAnswers;
    std::vector<std::uint32_t> mDialogs;
};

struct PersonTable {
    PersonTable() : slot(&scene), soundSlot(&sounds) {
        person.Init();
        person.m_ClientID = 2;  // the seat-0 mailbox the table bound
        person.m_PacketHandler.Init(true, 2);
        person.Setup(0, &table.sim);
        table.seats[0].Deinit();
    }
    ~PersonTable() { person.Deinit(); }
    // Ticks the client, then lets the simulator read what it sent.
    void Tick(std::int32_t times = 1) {
        for (std::int32_t i = 0; i < times; ++i) {
            person.Update();
        }
    }
    QPTable table;
    ScriptedPersonScene scene;
    ScopedService<iBoardSceneServices> slot;
    sim_test::SoundLog sounds;
    ScopedService<iGameSoundServices> soundSlot;
    cVNQPPlayerClient person;
};

// A rent of two: the person marks two properties, refuses the confirmation (the marks are dropped and
// chosen again), then confirms: the list goes to the simulator, which hands both over.
TEST(QuickPlayHuman, ARefusedTransferIsChosenAgainAndAConfirmedOneIsSent) {
    PersonTable t;
    t.table.Give(0, {1, 3, 11});
    t.table.Give(1, {6, 8, 9});
    t.table.At(6)->m_PropertyCondition = 1;  // the set with a house: a rent of 3 on 3 unlocked
    EXPECT_FALSE(t.table.Resolve(0, 6));
    t.Tick();  // the request arrives: one selection for all three, over every square
    EXPECT_TRUE(t.scene.mSelecting);
    EXPECT_TRUE(t.scene.mMultiple);
    EXPECT_TRUE(t.scene.mShowAll);
    EXPECT_TRUE(t.scene.mReminderUp);  // "owes properties" to a seat, with the count left
    EXPECT_EQ(t.scene.mReminder, static_cast<std::uint32_t>(Vant::eQPGM_GenericOwesPropertiesPlural));
    EXPECT_EQ(t.scene.mReminderParams, 3u);
    t.scene.mPicks = {1, 3, 11};
    t.Tick(5);  // three marks, the choice complete, the confirmation up over a pick that takes no presses
    EXPECT_EQ(t.person.m_iNumTransferProperties, 3);
    EXPECT_FALSE(t.scene.mInputs);
    ASSERT_EQ(t.scene.mDialogs.size(), 1u);
    EXPECT_EQ(t.scene.mDialogs[0], static_cast<std::uint32_t>(Vant::eQPGM_VerifyGiveProperties));
    EXPECT_EQ(t.scene.mReminder, static_cast<std::uint32_t>(Vant::eQPGM_GenericOwesPropertiesSingular));
    t.scene.mAnswers = {1};
    t.Tick(2);  // refused: the reminder comes back, then counts the whole rent again
    EXPECT_TRUE(t.scene.mReminderUp);
    EXPECT_EQ(t.scene.mReminder, static_cast<std::uint32_t>(Vant::eQPGM_GenericOwesPropertiesPlural));
    EXPECT_EQ(t.person.m_iNumTransferProperties, 0);
    EXPECT_EQ(t.person.m_eTransferState, Vant::eTS_ModifyProperties);
    t.scene.mPicks = {11, 3, 1};
    t.Tick(5);
    t.scene.mAnswers = {0};
    t.Tick(2);  // confirmed, then sent
    EXPECT_EQ(t.scene.mDialogs.size(), 2u);
    EXPECT_EQ(t.person.GetCurrentTransaction(), Vant::eVNT_NumTransactions);
    EXPECT_FALSE(t.scene.mReminderUp);
    EXPECT_TRUE(t.table.Resolve(0, 6));
    for (const std::int32_t p : {1, 3, 11}) {
        EXPECT_EQ(t.table.At(p)->m_pOwnedPlayer, t.table.Seat(1)) << p;
    }
}

// One property asked for at a time: the reminder says so in the request's own words, a square that was not
// offered is ignored and the choice takes the reminder down.
TEST(QuickPlayHuman, ASingleChoiceIgnoresSquaresNotOffered) {
    PersonTable t;
    EXPECT_FALSE(t.table.Resolve(0, 0));  // the start square: choose an unowned property
    t.Tick(2);
    EXPECT_TRUE(t.scene.mReminderUp);
    EXPECT_EQ(t.scene.mReminder, static_cast<std::uint32_t>(Vant::eQPGM_PassedGoChooseAProperty));
    EXPECT_FALSE(t.scene.mMultiple);
    EXPECT_TRUE(t.scene.mShowAll);
    t.scene.mPicks = {7, 39};  // 7 is not a property
    t.Tick(3);
    EXPECT_FALSE(t.scene.mReminderUp);
    EXPECT_TRUE(t.table.Resolve(0, 0));
    EXPECT_EQ(t.table.At(39)->m_pOwnedPlayer, t.table.Seat(0));
}

// A request to the person sounds their token's prompt sample once on their remote, at full volume, as it
// arrives; the ticks while they choose sound it no more.
TEST(QuickPlayHuman, ARequestSoundsThePersonsPromptOnTheirRemoteOnce) {
    PersonTable t;
    t.table.Seat(0)->m_TokenID = 3;
    EXPECT_FALSE(t.table.Resolve(0, 0));  // the start square: choose an unowned property
    t.Tick(2);
    ASSERT_EQ(t.sounds.mSpeaker.size(), 1u);
    EXPECT_EQ(t.sounds.mSpeaker[0].sample, std::string(Sounds::Wiimote::GetPiecePrompt(3)->mName));
    EXPECT_EQ(t.sounds.mSpeaker[0].controller, 0u);  // the seat's controller
    EXPECT_EQ(t.sounds.mSpeaker[0].volume, 0x8000);
    t.scene.mPicks = {39};
    t.Tick(3);
    EXPECT_EQ(t.sounds.mSpeaker.size(), 1u);
}

// The trade panel reaches the person composing a swap: the selection registers the client, the panel's
// propose turns into the client's answer, and the client going away takes the registration with it.
TEST(QuickPlayHuman, ComposingATradeRegistersTheClientForTheTradePanel) {
    PersonTable t;
    t.table.Give(0, {1, 3});
    t.table.Give(1, {6});
    cFeQVEditionTradeRecords::s_pClient = nullptr;
    EXPECT_EQ(t.person.GetTradeProperty(1), -1);
    EXPECT_TRUE(t.scene.mMultiple);
    EXPECT_FALSE(t.scene.mShowAll);  // a trade lists only the two seats' properties
    ASSERT_EQ(cFeQVEditionTradeRecords::s_pClient, &t.person);
    EXPECT_FALSE(cFeQVEditionTradeRecords::s_pClient->IsValidTrade());
    cFeQVEditionTradeRecords::s_pClient->ProposeTrade();
    EXPECT_EQ(t.person.GetTradeProperty(1), cVNQPPlayerClient::kProposeTrade);
    cFeQVEditionTradeRecords::s_pClient->CancelTrade();
    EXPECT_EQ(t.person.GetTradeProperty(1), cVNQPPlayerClient::kStopTrading);
    t.person.Deinit();
    EXPECT_EQ(cFeQVEditionTradeRecords::s_pClient, nullptr);
}

// Choosing a partner opens the board's partner screen, which takes its client from the accounts record and
// reports the partner through the trading record. Starting the choice registers the person there and forgets
// an earlier deal's partner; else the screen turns the person's pointer off and nothing can be chosen.
TEST(QuickPlayHuman, ChoosingAPartnerRegistersThePersonForThePartnerScreen) {
    PersonTable t;
    t.table.Give(0, {1, 3});
    t.table.Give(1, {6});
    cFeAccountsRecords::smAccountsData.Clear();
    cFeTradingRecords::smTradingData.mToPlayerID = 2;  // an earlier deal's partner
    EXPECT_EQ(t.person.GetTradeTargetPlayer(), -1);
    EXPECT_EQ(cFeAccountsRecords::smAccountsData.mpClient, &t.person);
    EXPECT_TRUE(cFeAccountsRecords::smAccountsData.mbInitialised);
    EXPECT_EQ(cFeTradingRecords::smTradingData.mToPlayerID, -1);
    cFeAccountsRecords::smAccountsData.Clear();
}

}  // namespace
