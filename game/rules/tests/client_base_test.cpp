// The Classic client base: draining the mailbox, the current task, the reply to each decision, seat
// set-up from the profile, the hand-over between clients and the accounts bookkeeping.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "game/rules/client/classic_client.h"
#include "game/rules/services/screens_services.h"
#include "game/rules/tests/simulator_test_support.h"

namespace {

using Vant::cPacketHandler;
using Vant::cSharedMemoryPacketHandler;
using Vant::cVNCClient;
namespace TH = Vant::TransactionHelper;
using LoadData = cVantorProfile::LoadData;

// A client whose decision the test sets; it counts the calls the base makes of it.
class ProbeClient final : public cVNCClient {
public:
    // Counts the prompts the base makes and ignores the time step, so a test can tell a task that
    // was taken up from one that was merely read.
    void PromptPlayer(float) override { ++mPrompts; }
    std::int32_t GetPlayerInput() override {
        ++mAsked;
        return mDecision;
    }
    void InternalUpdate() override {}
    void InternalEndCurrentTask() override { ++mEnded; }
    // The base treats -1 as "no decision yet": the task stays current and nothing is sent, so a
    // fresh probe stays silent until a test sets a value. The value is not used up by being read;
    // it is returned on each later question too.
    std::int32_t mDecision = -1;
    std::int32_t mAsked = 0;
    std::int32_t mPrompts = 0;
    std::int32_t mEnded = 0;
};

// A sent message kept as its type and raw body. The test picks the body struct afterwards through
// Read, because the type alone decides which struct fits.
struct SentRecord {
    std::uint32_t type;
    std::vector<std::uint8_t> body;
};

// A game state with the simulator bound, one probe client on seat 1, and the simulator's mailbox read
// by the test.
class ClientBaseTest : public ::testing::Test {
protected:
    // The order matters here. The seat types are chosen before the game starts and then copied to
    // the profile's slot, since Setup takes a client's seat from the profile. The client is set up
    // last, when both the game and the mailbox exist.
    void SetUp() override {
        mGame.mOptions.mPlayerTypes[1] = LoadData::ePT_MediumAI;
        mGame.Start();
        mGame.mSave.mProfile.mClassicGameSlot.mLoadData = mGame.mOptions;
        // The mailbox is opened under id 9, the same number the deliveries below pass as their
        // last argument, so one object serves for sending to the client and for collecting its
        // replies.
        mSimulatorMailbox.Init(true, 9);
        mClient.Init();
        mClient.Setup(1, &mGame.mSimulator);
        // Throws away whatever the set-up itself sent, so that a test can expect an exact number
        // of messages.
        Drain();
    }
    void TearDown() override { mClient.Deinit(); }

    template <class Body>
    void Deliver(std::uint32_t type, const Body& body) {
        // SetMessage is given the size of this buffer as its limit, and its return value becomes
        // the packet's size. A failed ASSERT_TRUE leaves this helper only; the calling test runs
        // on and fails again at its own checks.
        std::uint8_t buffer[256];
        cPacketHandler::sPacket packet;
        packet.uiMessageID = type;
        packet.uiSize = TH::SetMessage(body, buffer, sizeof buffer);
        packet.pData = buffer;
        ASSERT_TRUE(mSimulatorMailbox.SendMsg(static_cast<std::uint32_t>(mClient.GetClientID()), &packet, 9));
    }
    void DeliverEmpty(std::uint32_t type) {
        cPacketHandler::sPacket packet;
        // Size and data keep the packet's defaults, which suits messages whose body plays no part
        // in the test.
        packet.uiMessageID = type;
        ASSERT_TRUE(mSimulatorMailbox.SendMsg(static_cast<std::uint32_t>(mClient.GetClientID()), &packet, 9));
    }
    // Everything the client has sent to the simulator since the last call.
    std::vector<SentRecord> Drain() {
        std::vector<SentRecord> sent;
        mSimulatorMailbox.Drain([&](std::uint32_t, cPacketHandler::sPacket& packet) {
            const auto* bytes = static_cast<const std::uint8_t*>(packet.pData);
            // Copies the body out by its stated size, so the records can be read after the mailbox
            // has been emptied. A message of size 0 gives an empty vector.
            sent.push_back({packet.uiMessageID, std::vector<std::uint8_t>(bytes, bytes + packet.uiSize)});
        });
        return sent;
    }
    template <class Body>
    static Body Read(const SentRecord& record) {
        Body body;
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that returns a body. When reading fails the test is marked failed, yet the body is still
        // returned and compared.
        EXPECT_TRUE(TH::GetMessage(record.body.data(), static_cast<std::uint32_t>(record.body.size()), body));
        return body;
    }

    // Declared first and therefore destroyed last: the client holds a pointer to this game's
    // simulator, and TearDown runs before any of these members go.
    sim_test::ClassicGame mGame;
    cSharedMemoryPacketHandler mSimulatorMailbox;
    ProbeClient mClient;
};

// Both messages wait before the one Update, which must empty the mailbox instead of taking one
// message per tick. The roll prompt is taken up and then replaced by the purchase, which is left
// as the current task.
TEST_F(ClientBaseTest, TwoTasksInOneTickAreBothReadAndTheSecondStays) {
    DeliverEmpty(Vant::eVNT_RollDiceForIntroPrompt);
    Deliver(Vant::eVNT_BuyProperty, TH::sSelectedProperty{1, 12});
    mClient.Update();
    EXPECT_EQ(mClient.mPrompts, 1);  // the first task was processed
    EXPECT_EQ(mClient.GetCurrentTransaction(), Vant::eVNT_BuyProperty);
    // The decision is asked for once per Update, after the mailbox has been emptied, and not once
    // for each message read.
    EXPECT_EQ(mClient.mAsked, 1);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(ClientBaseTest, CancelEndsTheTaskWithoutAReply) {
    Deliver(Vant::eVNT_BuyProperty, TH::sSelectedProperty{1, 12});
    mClient.Update();
    DeliverEmpty(Vant::eVNT_Cancel);
    // Set only after the cancel has been delivered. Had the purchase survived, the next Update
    // would find a yes and send a reply, so the empty mailbox at the end proves that the task is
    // gone.
    mClient.mDecision = 1;
    mClient.Update();
    mClient.Update();
    EXPECT_EQ(mClient.GetCurrentTransaction(), Vant::eVNT_NumTransactions);
    // A lower bound: the test asks that the end hook ran, without fixing how often the base may
    // call it.
    EXPECT_GE(mClient.mEnded, 1);
    EXPECT_EQ(mClient.mAsked, 1);  // asked only while the buy task lived
    EXPECT_TRUE(Drain().empty());
}

// One row: the task delivered, the decision given, and the reply expected. With ready set the body
// is read as sReady and the accepted field is ignored; otherwise it is read as sAccepted.
struct ReplyCase {
    std::uint32_t task;
    std::int32_t decision;
    std::uint32_t replyType;
    bool ready;     // the reply is a ready notice
    bool accepted;  // otherwise its accepted flag
};

// ClientBaseTest already derives from ::testing::Test, so the parameter is added through
// WithParamInterface. TestWithParam would bring in a second Test base.
class ClientReplyTest : public ClientBaseTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ClientReplyTest, DecisionBecomesTheReply) {
    const ReplyCase& c = GetParam();
    // Each row is sent with this same body, even for a task such as eVNT_C_BeginRound that has a
    // body type of its own; the expected reply depends on the task and the decision alone.
    Deliver(c.task, TH::sSelectedProperty{1, 12});
    mClient.mDecision = c.decision;
    mClient.Update();
    const std::vector<SentRecord> sent = Drain();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, c.replyType);
    if (c.ready) {
        EXPECT_EQ(Read<TH::sReady>(sent[0]).id, 1u);
    } else {
        const TH::sAccepted body = Read<TH::sAccepted>(sent[0]);
        EXPECT_EQ(body.playerID, 1u);
        EXPECT_EQ(body.bAccepted, c.accepted);
    }
    EXPECT_EQ(mClient.GetCurrentTransaction(), Vant::eVNT_NumTransactions);
    // The decision is still set, so a second reply would go out here if the first had not put the
    // current task back to eVNT_NumTransactions.
    mClient.Update();
    EXPECT_TRUE(Drain().empty());  // answered once
}

// The meaning of a decision depends on the task. For a purchase 0 declines and 3 accepts. For
// eVNT_UseGetOutOfJailFree, 2 uses the card, while 1 and 0 turn into a fine reply that accepts or
// declines. In the time-up form 1 uses the card and 2 pays, and eVNT_PayFineTimeUp is answered as
// accepted even with decision 0.
INSTANTIATE_TEST_SUITE_P(
    Tasks, ClientReplyTest,
    ::testing::Values(ReplyCase{Vant::eVNT_CheckJailOptions, 1, Vant::eVNT_Ready, true, false},
                      ReplyCase{Vant::eVNT_Continue, 0, Vant::eVNT_Ready, true, false},
                      ReplyCase{Vant::eVNT_C_BeginRound, 1, Vant::eVNT_Ready, true, false},
                      ReplyCase{Vant::eVNT_RollDiceForIntroPrompt, 1, Vant::eVNT_Ready, true, false},
                      ReplyCase{Vant::eVNT_BuyProperty, 0, Vant::eVNT_BuyProperty, false, false},
                      ReplyCase{Vant::eVNT_BuyProperty, 3, Vant::eVNT_BuyProperty, false, true},
                      ReplyCase{Vant::eVNT_UseGetOutOfJailFree, 2, Vant::eVNT_UseGetOutOfJailFree, false, true},
                      ReplyCase{Vant::eVNT_UseGetOutOfJailFree, 1, Vant::eVNT_PayFine, false, true},
                      ReplyCase{Vant::eVNT_UseGetOutOfJailFree, 0, Vant::eVNT_PayFine, false, false},
                      ReplyCase{Vant::eVNT_RollDiceForFinePrompt, 1, Vant::eVNT_Ready, true, false},
                      ReplyCase{Vant::eVNT_PayFine, 0, Vant::eVNT_PayFine, false, false},
                      ReplyCase{Vant::eVNT_PayFine, 1, Vant::eVNT_PayFine, false, true},
                      ReplyCase{Vant::eVNT_UseGetOutOfJailFreeTimeUp, 1, Vant::eVNT_UseGetOutOfJailFreeTimeUp, false,
                                true},
                      ReplyCase{Vant::eVNT_UseGetOutOfJailFreeTimeUp, 2, Vant::eVNT_PayFineTimeUp, false, true},
                      ReplyCase{Vant::eVNT_PayFineTimeUp, 0, Vant::eVNT_PayFineTimeUp, false, true},
                      ReplyCase{Vant::eVNT_SendTradeOffer, 1, Vant::eVNT_Ready, true, false},
                      ReplyCase{Vant::eVNT_NewBid, 0, Vant::eVNT_NewBid, false, false},
                      ReplyCase{Vant::eVNT_NewBid, 1, Vant::eVNT_NewBid, false, true},
                      ReplyCase{Vant::eVNT_ChooseAccounts, 0, Vant::eVNT_ChooseAccounts, false, false},
                      ReplyCase{Vant::eVNT_ChooseAccounts, 1, Vant::eVNT_ChooseAccounts, false, true},
                      ReplyCase{Vant::eVNT_Accounts, 1, Vant::eVNT_Ready, true, false},
                      ReplyCase{Vant::eVNT_GenerateCash, 1, Vant::eVNT_Ready, true, false}));

// Two ways to stay silent: a task that is asked about but has no decision yet, and a task the base
// does not ask about at all. The second half sets a decision of 1 to show that eVNT_DiceRolled
// becomes current without using it.
TEST_F(ClientBaseTest, NoDecisionNoReplyAndUnknownTasksAreNeverAsked) {
    Deliver(Vant::eVNT_BuyProperty, TH::sSelectedProperty{1, 12});
    mClient.Update();
    mClient.Update();
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(mClient.GetCurrentTransaction(), Vant::eVNT_BuyProperty);
    DeliverEmpty(Vant::eVNT_DiceRolled);
    mClient.mAsked = 0;
    mClient.mDecision = 1;
    mClient.Update();
    EXPECT_EQ(mClient.mAsked, 0);
    EXPECT_EQ(mClient.GetCurrentTransaction(), Vant::eVNT_DiceRolled);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(ClientBaseTest, BeginRoundRemembersJailAndCloseAccountsAnswersReady) {
    // The status is set before the message is delivered, because the client notes from it at the
    // start of the round whether the seat was in jail. The debt fields get values other than their
    // cleared ones, 0 and -1, so that the reset can be seen.
    mGame.Player(1)->m_CurrentPlayerStatus = Vant::ePS_InJail;
    mClient.m_AmountOwed = 30;
    mClient.m_PlayerOwedID = 2;
    Deliver(Vant::eVNT_C_BeginRound, TH::sCBeginRound{});
    mClient.mDecision = 1;
    mClient.Update();
    EXPECT_TRUE(mGame.Player(1)->m_bWasInJail);
    EXPECT_EQ(mClient.m_AmountOwed, 0);
    EXPECT_EQ(mClient.m_PlayerOwedID, -1);
    // Removes the ready notice that answered the start of the round, so the single message counted
    // below belongs to eVNT_CloseAccounts.
    Drain();
    DeliverEmpty(Vant::eVNT_CloseAccounts);
    // With no decision available, the ready notice below must come from closing the accounts
    // itself.
    mClient.mDecision = -1;
    mClient.Update();
    EXPECT_EQ(mClient.GetAccountsSubState(), cVNCClient::EAS_Finished);
    const std::vector<SentRecord> sent = Drain();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, Vant::eVNT_Ready);
}

// The client sits on seat 1 while the go belongs to seat 3. With 120 still owed, the first notice
// answers for the client's own seat and the second for the current player, who is put in the state
// for raising cash.
TEST_F(ClientBaseTest, ClosingAccountsStillOwingSendsTwoReadies) {
    mGame.mState.m_CurrentPlayer = 3;
    cFeAccountsRecords::smAccountsData.Clear();
    cFeAccountsRecords::smAccountsData.mAmountOwed = 120;
    mClient.CloseAccounts(true);
    const std::vector<SentRecord> sent = Drain();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(Read<TH::sReady>(sent[0]).id, 1u);
    EXPECT_EQ(Read<TH::sReady>(sent[1]).id, 3u);
    EXPECT_EQ(mGame.Player(3)->m_ePlayerState, Vant::ePTS_GenerateCash);
    EXPECT_EQ(cFeAccountsRecords::smAccountsData.mAmountOwed, 0);  // the record was cleared
}

// Each sender is called directly and its message is read back, which pins both the message type
// and the place of every argument in the body.
TEST_F(ClientBaseTest, SendersWriteTheirBodies) {
    Vant::cVNC_PropertyList give;
    give.Add(3);
    Vant::cVNC_PropertyList want;
    want.Add(20);
    mClient.SendProposeTradeMessage(1, 2, give, want, -40, 1, true, false);
    mClient.SendHousesBoughtMessage(16, 1);
    mClient.MortgageProperty(6, true);
    mClient.SellHouseSet(19);
    const std::vector<SentRecord> sent = Drain();
    ASSERT_EQ(sent.size(), 4u);
    const TH::sCTradeOffer offer = Read<TH::sCTradeOffer>(sent[0]);
    EXPECT_EQ(sent[0].type, Vant::eVNT_ProposeTradeOffer);
    EXPECT_EQ(offer.FromPlayerID, 1u);
    EXPECT_EQ(offer.ToPlayerID, 2u);
    // A property list is a bit mask indexed by property: adding 3 gives 1 << 3, which is 8.
    EXPECT_EQ(offer.GivePropertyList.m_PropertyList, 1u << 3);
    EXPECT_EQ(offer.WantPropertyList.m_PropertyList, 1u << 20);
    // Money is signed and must keep its sign on the way through the message.
    EXPECT_EQ(offer.Money, -40);
    EXPECT_EQ(offer.NumGOJ, 1);
    EXPECT_EQ(offer.bOffer, 1u);
    EXPECT_EQ(offer.bAccept, 0u);
    // Proposing a trade also changes the client itself, which now waits in its accounts for the
    // answer.
    EXPECT_EQ(mClient.GetAccountsSubState(), cVNCClient::EAS_WaitingForTradeReply);
    EXPECT_EQ(sent[1].type, Vant::eVNT_BuildHouses);
    const TH::sHouseBuilt built = Read<TH::sHouseBuilt>(sent[1]);
    EXPECT_EQ(built.tile, 16u);
    EXPECT_EQ(built.number, 1u);
    EXPECT_EQ(sent[2].type, Vant::eVNT_MortgageProperty);
    EXPECT_TRUE(Read<TH::sMortgageProperty>(sent[2]).bMortgage);
    // Selling shares its message type with buying, so bBuy is what tells the two apart.
    EXPECT_EQ(sent[3].type, Vant::eVNT_BuySellHouseSet);
    const TH::sBuySellHouse sale = Read<TH::sBuySellHouse>(sent[3]);
    EXPECT_EQ(sale.tile, 19u);
    EXPECT_FALSE(sale.bBuy);
}

// A second client starts from the first one and takes over its id, its player, the current task
// and the stored request. It must then be able to answer a message that it never received.
TEST_F(ClientBaseTest, HandOverKeepsThePendingTaskAndItsData) {
    Deliver(Vant::eVNT_BuyProperty, TH::sSelectedProperty{1, 12});
    mClient.Update();
    ProbeClient next;
    next.Init(&mClient);
    EXPECT_EQ(next.GetClientID(), mClient.GetClientID());
    EXPECT_EQ(next.GetPlayer(), mGame.Player(1));
    EXPECT_EQ(next.GetCurrentTransaction(), Vant::eVNT_BuyProperty);
    std::uint32_t word = 0;
    // Reads the first four bytes as a word in the machine's own byte order. They hold 12, the
    // second value of the delivered body, and not the player number that came before it.
    std::memcpy(&word, next.m_PlayerRequestBuffer.m_pBuffer, 4);
    EXPECT_EQ(word, 12u);
    next.mDecision = 1;
    next.Update();
    const std::vector<SentRecord> sent = Drain();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, Vant::eVNT_BuyProperty);
    EXPECT_TRUE(Read<TH::sAccepted>(sent[0]).bAccepted);
    // TearDown looks after mClient only, so a client made inside a test has to be closed there.
    next.Deinit();
}

// Seat set-up from the profile: an empty seat empties every seat after it.
TEST(ClientSetup, EmptySeatsFillFromTheFront) {
    sim_test::ClassicGame game;
    game.Start();
    // A reference and not a copy, since Setup writes back to the profile and the last check reads
    // the seat types it left there.
    LoadData& options = game.mSave.mProfile.mClassicGameSlot.mLoadData;
    options.mPlayerTypes[0] = LoadData::ePT_Human;
    options.mPlayerTypes[1] = LoadData::ePT_None;
    options.mPlayerTypes[2] = LoadData::ePT_HardAI;
    options.mPlayerTypes[3] = LoadData::ePT_Human;
    ProbeClient clients[4];
    // Seats are set up from the front. Seat 1 is empty, so seats 2 and 3 must end inactive,
    // without money and marked as none, although the profile gave them a computer and a human.
    for (std::int32_t seat = 0; seat < 4; ++seat) {
        clients[seat].Init();
        clients[seat].Setup(seat, &game.mSimulator);
    }
    EXPECT_EQ(game.Player(0)->GetPlayerStatus(), Vant::ePS_OnBoard);
    for (std::int32_t seat = 1; seat < 4; ++seat) {
        EXPECT_EQ(game.Player(seat)->GetPlayerStatus(), Vant::ePS_Inactive) << seat;
        EXPECT_EQ(game.Player(seat)->GetMoney(), 0) << seat;
        EXPECT_EQ(options.mPlayerTypes[seat], LoadData::ePT_None) << seat;
    }
    for (ProbeClient& client : clients) {
        client.Deinit();
    }
}

}  // namespace
