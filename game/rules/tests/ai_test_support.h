// A computer client on seat 0 of a Classic game state on the fixture board, without a simulator: the
// test arranges the board, asks for a decision and reads what the client sent to the simulator.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/rules/ai/classic_ai_client.h"
#include "game/rules/random/random_channels.h"
#include "game/rules/services/screens_services.h"
#include "game/rules/tests/rules_test_board.h"
#include "game/rules/vantor.h"

namespace ai_test {

using LoadData = cVantorProfile::LoadData;

// The body is a byte copy, so a record can still be read after the mailbox it came from has been
// emptied.
struct SentRecord {
    std::uint32_t type;
    std::vector<std::uint8_t> body;
    template <class Body>
    Body As() const {
        Body b;
        // A body that doesn't decode marks the test failed, but the function goes on and returns
        // b. The message type isn't compared with Body here, so the test has to pick the matching
        // type itself.
        EXPECT_TRUE(Vant::TransactionHelper::GetMessage(body.data(), static_cast<std::uint32_t>(body.size()), b));
        return b;
    }
};

class AiFixture : public ::testing::Test {
protected:
    explicit AiFixture(LoadData::eTheme theme = LoadData::THEME_CLASSIC) : mGame(theme) {}

    void SetUp() override {
        // The buffers, client ids, random channels, auction data and accounts records are static
        // and outlive a fixture, so each is reset before use. Otherwise a test's outcome could
        // depend on the tests run before it.
        Vant::cSharedMemoryPacketHandler::DestroyMessageBuffers();
        Vant::cSharedMemoryPacketHandler::CreateMessageBuffers(4096);
        Vant::cPacketHandler::ResetClientUIDs();
        // Each channel gets its own fixed seed, for example 4323 for channel 2, so a test draws
        // the same numbers on each run.
        for (std::int32_t channel = 0; channel < RAND_NUMCHANNELS; ++channel) {
            g_RandomNumberChannelManager.SetSeed(static_cast<eRandChannels>(channel), 4321 + channel);
        }
        if (mGame.state.m_ZiruruCards.m_NumCards == 0) {
            mGame.state.CreateZiruruCards();
            mGame.state.CreateChestCards();
        }
        // This global points into the fixture's own state, so TearDown has to clear it before
        // mGame is destroyed.
        gVantor.m_pGameState = &mGame.state;
        cFeAuction::smAuctionData = cAuctionData{};
        cFeAccountsRecords::smAccountsData.Clear();
        for (std::uint32_t seat = 0; seat < 4; ++seat) {
            mGame.Seat(seat)->SetMoney(1500);
            mGame.Seat(seat)->m_CurrentPlayerStatus = Vant::ePS_OnBoard;
            mGame.Seat(seat)->SetPlayerType(Vant::ePT_AI);
            mGame.Seat(seat)->SetCurrentTile(mGame.state.GetTile(0));
            Options().mPlayerTypes[seat] = LoadData::ePT_MediumAI;
        }
        mSimulator.Init(true, 9);
        mAI.Init();
        // No simulator assigns the client its seat here, so the seat and the state are set by
        // hand. The client decides for seat 0 in these tests.
        mAI.m_pPlayer = mGame.Seat(0);
        mAI.m_pGameState = &mGame.state;
    }
    void TearDown() override {
        // The client is shut down while the message buffers still exist; they go last.
        mAI.Deinit();
        gVantor.m_pGameState = nullptr;
        Vant::cSharedMemoryPacketHandler::DestroyMessageBuffers();
    }

    LoadData& Options() { return mGame.world.save.mProfile.mClassicGameSlot.mLoadData; }
    void SetLevel(std::int32_t seat, std::int32_t level) { Options().mPlayerTypes[seat] = level; }
    cVNPropertyTile* At(std::int32_t square) { return mGame.At(square); }
    Vant::cVNPlayerState* Seat(std::uint32_t seat) { return mGame.Seat(seat); }
    void Give(std::uint32_t seat, std::int32_t square) { Seat(seat)->BuyProperty(At(square)); }
    void Give(std::uint32_t seat, std::initializer_list<std::int32_t> squares) {
        for (const std::int32_t square : squares) {
            Give(seat, square);
        }
    }
    // Only the listed seats take part; the others sit out.
    void OnlySeats(std::initializer_list<std::uint32_t> seats) {
        // The seats are all switched off first, so a call replaces the earlier selection. A listed
        // seat that was bankrupt is back on the board afterwards.
        for (std::uint32_t seat = 0; seat < 4; ++seat) {
            Seat(seat)->m_CurrentPlayerStatus = Vant::ePS_Inactive;
        }
        for (const std::uint32_t seat : seats) {
            Seat(seat)->m_CurrentPlayerStatus = Vant::ePS_OnBoard;
        }
    }
    // Offers name properties by this id, which is a bit position in their property lists and not
    // the square number.
    std::int32_t Bit(std::int32_t square) { return mGame.state.GetPropertyIDFromTileID(square); }

    // Reading empties the simulator's mailbox, so a second call returns only what was sent since
    // the first.
    std::vector<SentRecord> Sent() {
        std::vector<SentRecord> sent;
        mSimulator.Drain([&](std::uint32_t, Vant::cPacketHandler::sPacket& packet) {
            const auto* bytes = static_cast<const std::uint8_t*>(packet.pData);
            sent.push_back({packet.uiMessageID, std::vector<std::uint8_t>(bytes, bytes + packet.uiSize)});
        });
        return sent;
    }
    // Makes a task current as the base would on receiving it.
    template <class Body>
    void Task(std::uint32_t type, const Body& body) {
        std::uint8_t buffer[256];
        Vant::cPacketHandler::sPacket packet;
        packet.uiMessageID = type;
        packet.uiSize = Vant::TransactionHelper::SetMessage(body, buffer, sizeof buffer);
        packet.pData = buffer;
        // The message travels through the client's real mailbox and is then drained by hand. A
        // failed assertion here leaves only Task, and the test calling it continues.
        ASSERT_TRUE(mSimulator.SendMsg(static_cast<std::uint32_t>(mAI.GetClientID()), &packet, 9));
        Vant::cSharedMemoryPacketHandler& mailbox = mAI.m_PacketHandler;
        mailbox.Drain([&](std::uint32_t sender, Vant::cPacketHandler::sPacket& received) {
            // The packet is stored in the client before it is processed, so code that looks at the
            // current packet sees this message.
            mAI.m_CurrentPacket = received;
            mAI.ProcessTransaction(sender, &mAI.m_CurrentPacket);
        });
    }

    // Members are destroyed in reverse order, so the game outlives the client that points into it.
    rules_test::LoadedGame mGame;
    Vant::cSharedMemoryPacketHandler mSimulator;
    Vant::cVNCAIClient mAI;
};

}  // namespace ai_test
