/*
 * Sends packets between endpoints through shared mailboxes and checks their bytes, order, senders
 * and failures, then checks the bodies that such packets carry. SendMsg resolves a destination id
 * to a mailbox and appends a 16-byte header and the body; ReceiveMsg or Drain on an endpoint bound
 * to that mailbox takes the records out in the same order. The mailboxes and the client id counter
 * are static, so the buffers must exist before an endpoint's Init. The Set helpers flatten a
 * struct and return its size in bytes, and the Get helpers return false for a body they refuse.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/rules/transaction/packet_handler.h"
#include "game/rules/transaction/transactions.h"
#include "platform/os/os_report.h"

namespace {

using Vant::cPacketHandler;
using Vant::cSharedMemoryPacketHandler;
using Packet = cPacketHandler::sPacket;

// The seven mailboxes of one game, created for the test and destroyed after it.
class Mailboxes : public ::testing::Test {
protected:
    // Each mailbox holds 512 bytes, headers included; the body sizes 497, 496 and 480 used below
    // are worked out from this number.
    void SetUp() override { cSharedMemoryPacketHandler::CreateMessageBuffers(512); }
    void TearDown() override { cSharedMemoryPacketHandler::DestroyMessageBuffers(); }

    // The packet keeps only the pointer to body, so the caller's bytes must outlive the send. The
    // destination field starts as kNoDestination; a test that cares about it sets it afterwards.
    static Packet Make(std::uint32_t message, const void* body, std::uint32_t size) {
        Packet packet;
        packet.uiDestinationID = cPacketHandler::kNoDestination;
        packet.uiMessageID = message;
        packet.uiSize = size;
        packet.pData = body;
        return packet;
    }
};

TEST_F(Mailboxes, EndpointsReadTheirOwnMailbox) {
    // Pairs of endpoint id and the mailbox it reads. Ids 9 and 13 share mailbox 1, so the id
    // itself cannot serve as the index.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 0}, {2, 2}, {5, 5}, {6, 6}, {9, 1}, {13, 1}};
    for (const auto& [id, mailbox] : cases) {
        cSharedMemoryPacketHandler handler;
        EXPECT_TRUE(handler.Init(false, id));
        EXPECT_EQ(handler.m_uiBufferIndex, mailbox) << id;
    }
    // Sending uses its own mapping from id to mailbox, in which 8 leads to mailbox 0 and 10 to
    // mailbox 1.
    const std::pair<std::uint32_t, std::uint32_t> destinations[] = {{0, 0}, {1, 1},  {5, 5}, {8, 0},
                                                                    {9, 1}, {10, 1}, {13, 1}};
    for (const auto& [id, mailbox] : destinations) {
        EXPECT_EQ(cSharedMemoryPacketHandler::ResolveDestination(id), mailbox) << id;
    }
    cSharedMemoryPacketHandler copy;
    cSharedMemoryPacketHandler sim;
    sim.Init(false, 9);
    EXPECT_TRUE(copy.Init(&sim));
    EXPECT_EQ(copy.m_uiUID, 9u);
    // TearDown destroys the buffers once more after this, so a second destroy has to be harmless.
    cSharedMemoryPacketHandler::DestroyMessageBuffers();
    EXPECT_FALSE(copy.Init(false, 2));  // no mailbox
}

TEST_F(Mailboxes, RecordsArriveInOrderWithTheirSendersAndTheSpaceIsReclaimedWhenEmpty) {
    cSharedMemoryPacketHandler dealer;
    cSharedMemoryPacketHandler client;
    cSharedMemoryPacketHandler sim;
    dealer.Init(false, 0);
    client.Init(false, 3);
    sim.Init(false, 9);

    const std::uint32_t words[3] = {11, 22, 33};
    Packet a = Make(Vant::eVNT_Ready, &words[0], 4);
    Packet b = Make(Vant::eVNT_RollDice, nullptr, 0);
    Packet c = Make(Vant::eVNT_NewBid, &words[1], 8);
    // The destination field travels in the header as it stands and does not steer the send: this
    // packet says 13 but is sent to 10 below, and both resolve to mailbox 1.
    c.uiDestinationID = 13;
    ASSERT_TRUE(client.SendMsg(1, &a, cPacketHandler::kNoDestination));  // the client's own id is recorded
    ASSERT_TRUE(dealer.SendMsg(13, &b, 7));                              // any other sender stands as given
    ASSERT_TRUE(dealer.SendMsg(10, &c, cPacketHandler::kNoDestination));
    const Vant::sPacketBuffer& box = cSharedMemoryPacketHandler::GetMailbox(1);
    EXPECT_EQ(box.m_uiNumMessagesWaiting, 3u);
    // Records are packed without padding: 20 bytes for the first, 16 for the one without a body
    // and 24 for the last, 60 in all.
    EXPECT_EQ(box.m_pWriteHead - box.m_pBuffer, 16 + 4 + 16 + 16 + 8);
    // The record layout: sender, destination field, message, size, body.
    std::uint32_t header[4];
    std::memcpy(header, box.m_pBuffer, sizeof header);
    EXPECT_EQ(header[0], 3u);
    // The packet's own destination field is stored, not the 1 that was passed to SendMsg.
    EXPECT_EQ(header[1], cPacketHandler::kNoDestination);
    EXPECT_EQ(header[2], static_cast<std::uint32_t>(Vant::eVNT_Ready));
    EXPECT_EQ(header[3], 4u);

    std::vector<std::uint32_t> senders;
    std::vector<std::uint32_t> messages;
    std::uint32_t sender = 0;
    Packet in;
    // The simulator's endpoint was set up with id 9, so it reads mailbox 1, where all three sends
    // arrived. ReceiveMsg returns false once nothing is waiting, which ends the loop.
    while (sim.ReceiveMsg(sender, &in)) {
        senders.push_back(sender);
        messages.push_back(in.uiMessageID);
        if (in.uiMessageID == Vant::eVNT_NewBid) {
            EXPECT_EQ(in.uiDestinationID, 13u);
            ASSERT_EQ(in.uiSize, 8u);
            EXPECT_EQ(std::memcmp(in.pData, &words[1], 8), 0);
        }
    }
    EXPECT_EQ(senders, (std::vector<std::uint32_t>{3, 7, 0}));
    EXPECT_EQ(messages, (std::vector<std::uint32_t>{Vant::eVNT_Ready, Vant::eVNT_RollDice, Vant::eVNT_NewBid}));
    // box refers to the live mailbox, so these checks see the heads as the last read left them.
    EXPECT_EQ(box.m_pReadHead, nullptr);
    EXPECT_EQ(box.m_pWriteHead, box.m_pBuffer);  // the next record goes to the start again
    EXPECT_FALSE(sim.ReceiveMsg(sender, &in));
}

TEST_F(Mailboxes, ARecordFitsExactlyOrIsDroppedWithTheMailboxUnchanged) {
    cSharedMemoryPacketHandler dealer;
    dealer.Init(false, 0);
    // With the 16-byte header this record needs 513 bytes, one more than the mailbox has; 496
    // bytes of body make exactly 512.
    std::vector<std::uint8_t> body(497, 0xAB);
    Packet big = Make(Vant::eVNT_RestoreGame, body.data(), 497);
    {
        Host::ReportCapture capture;
        EXPECT_FALSE(dealer.SendMsg(2, &big, cPacketHandler::kNoDestination));
        EXPECT_NE(capture.Text().find("Message exceeds buffer size!\n"), std::string::npos);
    }
    EXPECT_EQ(cSharedMemoryPacketHandler::GetMailbox(2).m_uiNumMessagesWaiting, 0u);
    big.uiSize = 496;
    EXPECT_TRUE(dealer.SendMsg(2, &big, cPacketHandler::kNoDestination));
    Packet tiny = Make(Vant::eVNT_RollDice, nullptr, 0);
    Host::ReportCapture quiet;
    // Even a packet without a body needs 16 bytes for its header, and none are left.
    EXPECT_FALSE(dealer.SendMsg(2, &tiny, cPacketHandler::kNoDestination));  // full until read empty
    EXPECT_EQ(cSharedMemoryPacketHandler::GetMailbox(2).m_uiNumMessagesWaiting, 1u);
}

TEST_F(Mailboxes, SendToAllReachesEveryOtherMailboxAndReportsAFailure) {
    cSharedMemoryPacketHandler dealer;
    dealer.Init(false, 0);
    Packet p = Make(Vant::eVNT_FinishGame, nullptr, 0);
    EXPECT_TRUE(dealer.SendMsgToAll(&p));
    for (std::uint32_t i = 1; i < 7; ++i) {
        EXPECT_EQ(cSharedMemoryPacketHandler::GetMailbox(i).m_uiNumMessagesWaiting, 1u) << i;
    }
    EXPECT_EQ(cSharedMemoryPacketHandler::GetMailbox(0).m_uiNumMessagesWaiting, 0u);

    // Fill mailbox 4: the other sends still happen, the result is false.
    std::vector<std::uint8_t> body(512 - 16 - 16, 0);
    Packet fill = Make(Vant::eVNT_RestoreGame, body.data(), static_cast<std::uint32_t>(body.size()));
    ASSERT_TRUE(dealer.SendMsg(4, &fill, cPacketHandler::kNoDestination));
    Host::ReportCapture quiet;
    EXPECT_FALSE(dealer.SendMsgToAll(&p));
    // Mailbox 5 comes after the full one, so its second record shows that the failure did not stop
    // the loop. The two in mailbox 4 are the first notice and the filler.
    EXPECT_EQ(cSharedMemoryPacketHandler::GetMailbox(5).m_uiNumMessagesWaiting, 2u);
    EXPECT_EQ(cSharedMemoryPacketHandler::GetMailbox(4).m_uiNumMessagesWaiting, 2u);
}

TEST_F(Mailboxes, ANoticeToOnesOwnMailboxWaitsForTheNextDrain) {
    cSharedMemoryPacketHandler sim;
    cSharedMemoryPacketHandler dealer;
    sim.Init(false, 9);
    dealer.Init(false, 0);
    Packet roll = Make(Vant::eVNT_RollDice, nullptr, 0);
    ASSERT_TRUE(dealer.SendMsg(13, &roll, cPacketHandler::kNoDestination));
    ASSERT_TRUE(dealer.SendMsg(13, &roll, cPacketHandler::kNoDestination));

    std::vector<std::uint32_t> handled;
    // The handler sends to the mailbox being drained. Drain therefore takes its count at the
    // start; running until empty would also handle the notices in the same update.
    auto process = [&](std::uint32_t, const Packet& packet) {
        handled.push_back(packet.uiMessageID);
        if (packet.uiMessageID == Vant::eVNT_RollDice) {
            Packet notice = Make(Vant::eVNT_DiceRolled, nullptr, 0);
            sim.SendMsg(13, &notice, cPacketHandler::kNoDestination);
        }
    };
    sim.Drain(process);  // first update: the two records present when it started
    EXPECT_EQ(handled, (std::vector<std::uint32_t>{Vant::eVNT_RollDice, Vant::eVNT_RollDice}));
    EXPECT_EQ(sim.GetNumMessagesWaiting(), 2u);
    handled.clear();
    sim.Drain(process);  // next update: the notices
    EXPECT_EQ(handled, (std::vector<std::uint32_t>{Vant::eVNT_DiceRolled, Vant::eVNT_DiceRolled}));
    EXPECT_EQ(sim.GetNumMessagesWaiting(), 0u);

    // Deinit empties the mailbox.
    ASSERT_TRUE(dealer.SendMsg(13, &roll, cPacketHandler::kNoDestination));
    sim.Deinit();
    EXPECT_EQ(sim.GetNumMessagesWaiting(), 0u);
}

TEST(ClientIds, ClientsAreNumberedTwoToFiveAfterAReset) {
    // The counter is static and outlives a test, so it is reset before the first id is taken.
    cPacketHandler::ResetClientUIDs();
    for (std::uint32_t id = 2; id <= 5; ++id) {
        EXPECT_EQ(cPacketHandler::AllocClientUID(), id);
    }
    cPacketHandler::ResetClientUIDs();
    EXPECT_EQ(cPacketHandler::AllocClientUID(), 2u);
}

TEST(MessageBuffer, CopyTakesTheOtherBuffersBytes) {
    Vant::cMessageBuffer a;
    Vant::cMessageBuffer b;
    a.Init(1024);
    b.Init(1024);
    EXPECT_EQ(a.m_Size, 1024);
    std::memset(b.m_pBuffer, 0x5A, 1024);
    a.Copy(b);
    // The last byte is checked because it shows that the whole length was copied.
    EXPECT_EQ(a.m_pBuffer[1023], 0x5A);
    a.Deinit();
    EXPECT_EQ(a.m_Size, 0);
    EXPECT_EQ(a.m_pBuffer, nullptr);
}

namespace TH = Vant::TransactionHelper;

// size must be a multiple of 4, since the vector gets size / 4 words but size bytes are copied.
// The words come out in the host's byte order.
std::vector<std::uint32_t> Words(const std::uint8_t* data, std::uint32_t size) {
    std::vector<std::uint32_t> words(size / 4);
    std::memcpy(words.data(), data, size);
    return words;
}

TEST(Transactions, BodiesHaveTheirByteLayouts) {
    std::uint8_t buffer[1024];
    TH::sCBeginRound round;
    round.numPlayers = 2;
    round.playerIDs[0] = 2;
    round.playerIDs[1] = 5;
    round.simSeed = 12345;
    // The count, two ids and the seed make four words. The seed follows the ids in use directly,
    // so its offset depends on numPlayers.
    ASSERT_EQ(TH::SetCBeginRoundMessage(round, buffer, sizeof buffer), 16u);
    EXPECT_EQ(Words(buffer, 16), (std::vector<std::uint32_t>{2, 2, 5, 12345}));

    TH::sMultiSelectProperties select;
    select.numProperties = 3;
    EXPECT_EQ(TH::SetMultiSelectPropertiesMessage(select, buffer, sizeof buffer), 32u);

    TH::sAccepted accepted;
    accepted.playerID = 1;
    accepted.bAccepted = true;
    ASSERT_EQ(TH::SetAcceptedMessage(accepted, buffer, sizeof buffer), 8u);
    EXPECT_EQ(Words(buffer, 8), (std::vector<std::uint32_t>{1, 1}));
    // A flag is written as 1 but read as true for any non-zero word, even one with just the top
    // bit set.
    const std::uint32_t anyNonZero[2] = {3, 0x80000000u};
    TH::sAccepted read;
    ASSERT_TRUE(TH::GetAcceptedMessage(anyNonZero, 8, read));
    EXPECT_TRUE(read.bAccepted);
    EXPECT_EQ(read.playerID, 3u);

    TH::sCTradeOffer offer;
    // The list is a mask with one bit per property, so bits 0, 5 and 27 count as three.
    offer.GivePropertyList.m_PropertyList = (1u << 0) | (1u << 5) | (1u << 27);
    offer.Money = -50;
    EXPECT_EQ(offer.GivePropertyList.GetCount(), 3);
    ASSERT_EQ(TH::SetCTradeOfferMessage(offer, buffer, sizeof buffer), 32u);
    TH::sCTradeOffer back;
    ASSERT_TRUE(TH::GetCTradeOfferMessage(buffer, 32, back));
    EXPECT_EQ(back.GivePropertyList.m_PropertyList, offer.GivePropertyList.m_PropertyList);
    EXPECT_EQ(back.Money, -50);

    TH::sRestoreGame restore;
    restore.uiSize = 5;
    std::memcpy(restore.pData, "abcde", 5);
    // A four-byte size and five bytes of data make 9: the body is not rounded up to whole words.
    EXPECT_EQ(TH::SetRestoreGameMessage(restore, buffer, sizeof buffer), 9u);
}

TEST(Transactions, AListReadsExactlyItsCountAndLeavesTheRestOfTheRecord) {
    std::uint8_t buffer[64];
    TH::sDiceRoll roll;
    roll.playerID = 1;
    roll.numDice = 2;
    roll.dice[0] = 3;
    roll.dice[1] = 4;
    ASSERT_EQ(TH::SetDiceRollMessage(roll, buffer, sizeof buffer), 16u);
    TH::sDiceRoll read;
    // These marks lie beyond the two dice sent. They survive the read, so a reused record may hold
    // old values past numDice and readers must stop there.
    read.dice[2] = 77;
    read.dice[3] = 88;
    ASSERT_TRUE(TH::GetDiceRollMessage(buffer, 16, read));
    EXPECT_EQ(read.numDice, 2u);
    EXPECT_EQ(read.dice[1], 4u);
    EXPECT_EQ(read.dice[2], 77u);
    EXPECT_EQ(read.dice[3], 88u);
}

TEST(Transactions, ShortOrOverlongBodiesAreRefusedWithinTheirBounds) {
    std::uint8_t buffer[64];
    TH::sCounterLayout layout;
    layout.numCounters = 3;
    const std::uint32_t size = TH::SetCounterLayoutMessage(layout, buffer, sizeof buffer);
    ASSERT_EQ(size, 20u);
    // The lengths run from 0 to 19, so cuts inside a word are refused as well as cuts between
    // words.
    for (std::uint32_t n = 0; n < size; ++n) {  // every truncation
        TH::sCounterLayout read;
        EXPECT_FALSE(TH::GetCounterLayoutMessage(buffer, n, read)) << n;
    }
    // A count beyond the record's array is clamped; one beyond the body is refused.
    std::vector<std::uint32_t> words(2 + 50, 9);
    words[1] = 50;
    TH::sCounterLayout clamped;
    ASSERT_TRUE(TH::GetCounterLayoutMessage(words.data(), static_cast<std::uint32_t>(words.size() * 4), clamped));
    EXPECT_EQ(clamped.numCounters, 40u);
    // The count must be checked against the body before it is clamped, or 40 would pass here. In
    // 32 bits 8 + 4 * 0xFFFFFFFF wraps to 4, so the check must not overflow either.
    words[1] = 0xFFFFFFFFu;
    EXPECT_FALSE(TH::GetCounterLayoutMessage(words.data(), static_cast<std::uint32_t>(words.size() * 4), clamped));
    // The size word claims 2000000000 bytes while only four follow it, so the read has to fail
    // before copying.
    const std::uint32_t restore[2] = {2000000000u, 0};
    TH::sRestoreGame game;
    EXPECT_FALSE(TH::GetRestoreGameMessage(restore, 8, game));
    // A body that does not fit the buffer is not written.
    TH::sMultiSelectProperties select;
    select.numProperties = 28;
    // A return of 0 means that nothing was written, so callers can tell a failure from a real
    // size.
    EXPECT_EQ(TH::SetMultiSelectPropertiesMessage(select, buffer, sizeof buffer), 0u);
}

}  // namespace
