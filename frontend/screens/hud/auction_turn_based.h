// The Classic auction in turns: the rules engine asks one player at a time to bid the next amount or to
// pass, and a human answers with the screen's two buttons. Only the asked player's pointer is on; the
// closing line judges the final price against the list price.
#pragma once
#include <cstdint>

#include "frontend/screens/hud/auction.h"

class cFeAuctionTurnBasedScreen : public cFeAuctionScreen {
public:
    static constexpr const char* kPackage = "Auction_TurnBased.fng";
    static constexpr std::uint32_t kMsgBid = 0xFB106381u;
    static constexpr std::uint32_t kMsgPass = 0xFFD9B40Du;

    static constexpr std::uint32_t kFirstHighestTab = 0xF48D3A4Au;
    static constexpr std::uint32_t kFirstAskedTab = 0x8E666EE1u;
    static constexpr std::uint32_t kAskedTab = 0x34798A71u;
    static constexpr std::uint32_t kAskedName = 0x82114789u;
    static constexpr std::uint32_t kAskedAmount = 0x67B5DFC1u;
    static constexpr std::uint32_t kWindowFrame = 0xD212ACFEu;
    static constexpr std::uint32_t kButtons[4] = {0x58D102BEu, 0xB864A08Bu, 0xF999FD6Au, 0x81B577D7u};

    explicit cFeAuctionTurnBasedScreen(const ScreenConstructorData& data);

    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void Uninitialize() override;
    void Update() override;
    void UpdateStrings() override;

    void SetCurrentBidInfo(bool resetNextBid);
    void HideBidButtons(bool hide);
    void HideBidWindow(bool hide);

    // The closing line for a final bid on a square of that list price: above 1.2 times the price the bid
    // was too much, below 0.8 times a bargain (single precision, truncated).
    [[nodiscard]] static const BrimboAudio::AudioHash& Verdict(std::int32_t price, std::int32_t bid);

    [[nodiscard]] std::int32_t AskedPlayer() const { return m_CurrentPlayerID; }

private:
    static void SetFlags(FEObject* object, bool hide);

    FEObject* maPlayerNextBidImages[kPlayers] = {};
    std::int32_t m_LastPlayerID = 0;
    std::int32_t m_CurrentPlayerID = 0;
};

[[nodiscard]] cFeMenuScreen* CreateAuctionTurnBasedScreen(const ScreenConstructorData& data);
