// The Classic auction in its open form: every human player bids at once with a push of the remote, and
// the lot goes to the highest bidder once nobody has bid for a while. The rules engine owns the amounts,
// the countdown and the winner and writes them into the shared auction record; the screen shows them,
// plays the countdown and the presenter's lines, and sends nothing but bids.
#pragma once
#include <cstdint>

#include "audio/game/game_sound_services.h"
#include "frontend/screens/fe_menu_screen.h"
#include "game/rules/services/screens_services.h"

class FEImage;
class FEScript;

class cFeAuctionScreen : public cFeMenuScreen {
public:
    static constexpr const char* kPackage = "Auction.fng";
    static constexpr std::int32_t kPlayers = 4;
    static constexpr std::uint32_t kMsgBidMoveDone = 0x8914E415u;  // the next-bid panel has arrived

    // Objects of the package, by name hash.
    static constexpr std::uint32_t kCurrentName = 0xB529FB9Fu;
    static constexpr std::uint32_t kCurrentTab = 0x3BCB1195u;
    static constexpr std::uint32_t kCurrentBG = 0x9534B0A7u;
    static constexpr std::uint32_t kCurrentValue = 0x5D6AFFAEu;
    static constexpr std::uint32_t kNextValue = 0xAA676A8Au;
    static constexpr std::uint32_t kNextBG = 0xCB497E03u;
    static constexpr std::uint32_t kNextBGMoveScript = 0xB7CEA3CBu;
    static constexpr std::uint32_t kNeutralBG = 0x66194AFEu;
    static constexpr std::uint32_t kFirstTab = 0xB9875754u;
    static constexpr std::uint32_t kFirstBG = 0x0F4FCF75u;

    // The simulation milliseconds after which the countdown speeds up.
    static constexpr std::uint32_t kSlowTimerMs = 10000;
    // A remote pushed forward: the averaged pull along -z, in g, of the newest samples.
    static constexpr std::int32_t kGestureSamples = 20;
    static constexpr float kMinimumPull = 0.4f;
    static constexpr float kBidPull = 0.7f;

    struct CurrentBidInfo {
        FEString* mpPlayerName = nullptr;
        FEObject* mpPlayerTab = nullptr;
        FEObject* mpPlayerBG = nullptr;
        FEString* mpBidValue = nullptr;
    };
    struct NextBidInfo {
        FEString* mpBidValue = nullptr;
        FEObject* mpPlayerBG = nullptr;
        FEScript* mpPlayerBGScriptInit = nullptr;
        FEScript* mpPlayerBGScriptMoveToCurrentBid = nullptr;
    };
    struct PlayerBidImages {
        FEObject* mpTab = nullptr;
        FEObject* mpBG = nullptr;
    };

    // Where an accepted gesture goes: the running Classic simulator's bid from the screen.
    using BidSink = void (*)(long player);
    static void BidToSimulator(long player);
    static inline BidSink sm_pSendBid = &BidToSimulator;

    explicit cFeAuctionScreen(const ScreenConstructorData& data);

    void NotificationMessage(std::uint32_t msg, FEObject* object, std::uint32_t param, FEPackage* package) override;
    void Initialize() override;
    void Uninitialize() override;
    void Update() override;
    void UpdateStrings() override;

    // The player is a human making the bid gesture now. Seats the game does not have never bid.
    [[nodiscard]] bool IsBidding(long player) const;
    void SetCurrentBidInfo(bool resetNextBid);

    [[nodiscard]] const BrimboAudio::AudioEventDefinition* CurrentTimerSound() const { return mpCurrentTimerSFX; }

protected:
    // The start-up both forms share, after their objects are found.
    void Start();
    // The countdown sound: slow to medium after ten seconds, fast back to medium once bidding reopens.
    void UpdateTimerSound();
    void SwitchTimerSound(const BrimboAudio::AudioEventDefinition* sound);
    void Finish();
    void StopSounds();
    // Simulation time in milliseconds; it stands still while the game is paused.
    [[nodiscard]] static std::uint32_t Now();

    CurrentBidInfo mCurrentBidInfo;
    NextBidInfo mNextBidInfo;
    PlayerBidImages maPlayerBidImages[kPlayers];
    FEObject* mpPlayerNeutralBGImage = nullptr;
    std::int32_t mCurrentBid = 0;
    std::int32_t mCurrentHighestBidder = -1;
    EAuctionState meAuctionState = EAS_Start;
    std::uint32_t mTimerStarted = 0;
    const BrimboAudio::AudioEventDefinition* mpCurrentTimerSFX = nullptr;  // not owned
    bool mWaitingToSetBidInfo = false;
    bool mControlsMessageSet = false;
    bool mbIsBidding[kPlayers] = {};
};

[[nodiscard]] cFeMenuScreen* CreateAuctionScreen(const ScreenConstructorData& data);
