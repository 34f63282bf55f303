// A whole Classic game for tests: the game state on the standard fixture board, the dealer, the
// simulator, four scripted clients and a least board scene that throws dice and ends each go, all
// stepped tick by tick as the game module does.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "audio/game/game_sound_services.h"
#include "framework/clocks/clocks.h"
#include "framework/text/wide_format.h"
#include "game/rules/classic/classic_game_state.h"
#include "game/rules/dealer/classic_dealer.h"
#include "game/rules/format/locale.h"
#include "game/rules/random/random_channels.h"
#include "game/rules/services/screens_services.h"
#include "game/rules/simulator/classic_simulator.h"
#include "game/rules/simulator/client.h"
#include "game/rules/tests/rules_test_board.h"
#include "game/rules/vantor.h"

namespace sim_test {

using Vant::cPacketHandler;
using Vant::cSharedMemoryPacketHandler;

// The board scene as the simulator sees it: thrown dice come to rest on the next scene update with
// the faces queued by the test (or, for the roll of a go, the values the simulator drew; any other
// throw draws from the scene's own channel), and the end-of-go event calls EndRound once presented.
class ScriptedScene : public rules_test::FakeBoardScene {
public:
    struct Event {
        Vant::eVNEvent event;
        Vant::cVNPlayerState* player;
        cVNTile* tile;
    };
    struct Message {
        std::uint32_t number;
        Vant::cVNBasePlayer* focus;
        std::vector<std::u16string> params;  // each parameter as the message shows it
    };
    static std::vector<std::u16string> Texts(std::uint32_t count, const Param* const* params) {
        std::vector<std::u16string> texts;
        for (std::uint32_t i = 0; i < count; ++i) {
            char16_t text[64] = {};
            params[i]->FormatInto(text, 63);
            texts.emplace_back(text);
        }
        return texts;
    }

    ScriptedScene() {
        for (std::int32_t& die : mDice) {
            die = -1;
        }
    }

    void StartDiceRoll(std::uint32_t player, std::int32_t numDice, std::int32_t firstDie) override {
        mThrows.push_back({player, numDice, firstDie, kThrowUpdates});
        mThrown.push_back(player);
    }
    void ClearAllDice() override {
        for (std::int32_t& die : mDice) {
            die = -1;
        }
    }
    bool AreAllDiceStatesSet(std::int32_t first, cVNDie::eDieState state, std::int32_t count) const override {
        for (std::int32_t i = first; i < first + count; ++i) {
            if (i < 0 || i >= cVNDie::kNumDice || mDice[i] != state) {
                return false;
            }
        }
        return true;
    }
    void DieFlyToPlayerCorner(std::int32_t seat, std::int32_t die) override {
        mDice[2 * seat + die] = cVNDie::DIESTATE_AT_CORNER;
    }
    void DiceZoom(std::int32_t first, std::int32_t count, std::int32_t) override {
        SetDice(first, count, cVNDie::DIESTATE_SELECTION);
    }
    void DiceHide(std::int32_t first, std::int32_t count) override { SetDice(first, count, -1); }
    void TriggerEvent(Vant::eVNEvent event, Vant::cVNPlayerState* player, cVNTile* tile, bool, bool) override {
        mEvents.push_back({event, player, tile});
        if (event == Vant::eVNE_EndTileProcessing) {
            mEndRoundPending = true;
        }
        if (event == Vant::eVNE_PropertyTransferred && tile != nullptr) {
            mTiles[tile->m_TileID].mTag.state = cVNGameSceneTile::PLACED;  // the stamp is down
        }
        if (event == Vant::eVNE_StartAuction) {
            cFeAuction::smAuctionData.meState = EAS_Normal;  // the auction screen has come up
        }
    }
    void CollectStamp(cVNPropertyTile* property, Vant::cVNBasePlayer*) override {
        mTiles[property->m_TileID].mTag.state = cVNGameSceneTile::PLACED;
    }
    void TriggerPropertiesTransferred(Vant::cVNBasePlayer* const*, Vant::cVNBasePlayer* const*) override {
        ++mTransfers;
    }
    void DisplayGameMessage(Vant::eVN_GAME_MESSAGE_POS, Vant::cVNBasePlayer* focus, std::uint32_t message,
                            std::uint32_t count, const Param* const* params) override {
        mMessages.push_back({message, focus, Texts(count, params)});
    }
    // The parameters of the last message of that number; empty when none was shown.
    [[nodiscard]] std::vector<std::u16string> MessageParams(std::uint32_t number) const {
        for (auto it = mMessages.rbegin(); it != mMessages.rend(); ++it) {
            if (it->number == number) {
                return it->params;
            }
        }
        return {};
    }
    bool DisplayGamePopup(std::uint32_t popup, Vant::cVNBasePlayer*, std::int32_t) override {
        mPopups.push_back(popup);
        return true;
    }
    void DisplayMessagePopupKey(const char* key, std::uint32_t count, const Param* const* params) override {
        mPopupKeys.emplace_back(key);
        mPopupParams = Texts(count, params);
    }
    void DisplayMessagePopupFormat(const char16_t*, std::uint32_t count, const Param* const* params) override {
        mPopupParams = Texts(count, params);
    }
    bool IsPausedForMessage() const override { return mPausedForMessage; }
    void StartEndGameAction(bool humanWinner) override {
        mEndGameStarted = true;
        mHumanWinner = humanWinner;
    }

    // The scene's own update: dice that were thrown come to rest, a presented end of go ends the round.
    void Update() {
        while (!mThrows.empty() && --mThrows.front().updatesLeft <= 0) {
            const Throw t = mThrows.front();
            mThrows.pop_front();
            std::int32_t faces[2];
            if (!mFaces.empty()) {
                faces[0] = mFaces.front().first;
                faces[1] = mFaces.front().second;
                mFaces.pop_front();
            } else if (t.firstDie == 0 && mSimulator->GetGameState()->GetCurrentState() == Vant::eVNC_RollDice) {
                const Vant::cVNPlayerState* player = mSimulator->GetGameState()->GetPlayer(t.player);
                faces[0] = player->m_iDice[0];
                faces[1] = player->m_iDice[1];
            } else {
                faces[0] = g_RandomNumberChannelManager.Rand(RAND_SCENE, 1, 7);
                faces[1] = g_RandomNumberChannelManager.Rand(RAND_SCENE, 1, 7);
            }
            SetDice(t.firstDie, t.numDice, cVNDie::DIESTATE_WORLD);
            mSimulator->DiceRollFinished(static_cast<std::int32_t>(t.player), 2, faces);
        }
        if (mEndRoundPending) {
            mEndRoundPending = false;
            mSimulator->EndRound();
        }
    }

    [[nodiscard]] std::int32_t CountEvents(Vant::eVNEvent event) const {
        std::int32_t n = 0;
        for (const Event& e : mEvents) {
            n += e.event == event ? 1 : 0;
        }
        return n;
    }
    [[nodiscard]] bool ShowedMessage(std::uint32_t number) const {
        for (const Message& m : mMessages) {
            if (m.number == number) {
                return true;
            }
        }
        return false;
    }

    Vant::cVNCSimulator* mSimulator = nullptr;
    std::deque<std::pair<std::int32_t, std::int32_t>> mFaces;  // faces of the next throws
    std::vector<std::uint32_t> mThrown;                        // the player of every throw
    std::vector<Event> mEvents;
    std::vector<Message> mMessages;
    std::vector<std::uint32_t> mPopups;
    std::vector<std::string> mPopupKeys;
    std::vector<std::u16string> mPopupParams;  // of the last message popup
    std::int32_t mTransfers = 0;
    bool mPausedForMessage = false;
    bool mEndGameStarted = false;
    bool mHumanWinner = false;

private:
    static constexpr std::int32_t kThrowUpdates = 5;  // dice roll for a few updates before they rest
    struct Throw {
        std::uint32_t player;
        std::int32_t numDice;
        std::int32_t firstDie;
        std::int32_t updatesLeft;
    };
    void SetDice(std::int32_t first, std::int32_t count, std::int32_t state) {
        for (std::int32_t i = first; i < first + count && i < cVNDie::kNumDice; ++i) {
            if (i >= 0) {
                mDice[i] = state;
            }
        }
    }
    std::deque<Throw> mThrows;
    std::int32_t mDice[cVNDie::kNumDice];
    bool mEndRoundPending = false;
};

// Records the names of every sound and speech line played.
class SoundLog : public iGameSoundServices {
public:
    std::int32_t PlaySFX(const BrimboAudio::AudioEventDefinition* sound, bool) override {
        mPlayed.emplace_back(sound->mEvent.mName);
        return 0;
    }
    void PlayMusic(const BrimboAudio::AudioEventDefinition* music) override {
        mPlayed.emplace_back(music->mEvent.mName);
    }
    void PlayAmbience(const BrimboAudio::AudioEventDefinition* ambience) override {
        mPlayed.emplace_back(ambience->mEvent.mName);
    }
    void PlaySpeech(const BrimboAudio::AudioHash* line) override { mPlayed.emplace_back(line->mName); }
    void PlaySpeechByPlayerId(const BrimboAudio::AudioHash* line, std::uint32_t) override {
        mPlayed.emplace_back(line->mName);
    }
    void PlayWiimoteSFXUnique(const BrimboAudio::AudioHash* sample, std::uint32_t controller,
                              std::int32_t volume) override {
        mSpeaker.push_back({sample->mName, controller, volume});
    }
    [[nodiscard]] bool Played(const BrimboAudio::AudioHash& line) const { return Count(line.mName) > 0; }
    [[nodiscard]] std::int32_t Count(const std::string& name) const {
        std::int32_t n = 0;
        for (const std::string& played : mPlayed) {
            n += played == name ? 1 : 0;
        }
        return n;
    }
    std::vector<std::string> mPlayed;
    // The samples played on the remotes' speakers.
    struct SpeakerPlay {
        std::string sample;
        std::uint32_t controller;
        std::int32_t volume;
    };
    std::vector<SpeakerPlay> mSpeaker;
};

// The player corners and packages: only the corners removed are kept.
class CornerLog : public iScreensServices {
public:
    void MoveMoney(std::int32_t, std::int32_t, std::int32_t) override {}
    void ShowCornerUpToPlayer(std::int32_t) override {}
    void SetCurrentPlayerHighlightIndex(std::int32_t) override {}
    void EnableText() override {}
    void PushMoveProperty(std::int32_t, std::int32_t, std::uint32_t) override {}
    void RemoveCorner(std::int32_t player) override { mRemoved.push_back(player); }
    void PopPackage(const char*) override {}
    void PopDialogPackage(const char*) override {}
    std::vector<std::int32_t> mRemoved;
};

// A transaction composed for handing straight to an endpoint's ProcessTransaction.
class Composed {
public:
    template <class Body>
    Composed(std::uint32_t type, const Body& body) {
        mPacket.uiMessageID = type;
        mPacket.uiSize = Vant::TransactionHelper::SetMessage(body, mBytes, sizeof mBytes);
    }
    cPacketHandler::sPacket* Get() {
        mPacket.pData = mBytes;
        return &mPacket;
    }

private:
    std::uint8_t mBytes[128] = {};
    cPacketHandler::sPacket mPacket;
};

// How a scripted client answers.
struct ClientPolicy {
    bool buy = true;            // accept a buy offer
    bool useCard = true;        // use a get-out-of-jail card when offered
    bool payFine = false;       // pay the fine before rolling
    std::int32_t maxBid = 0;    // bid while the offered amount is at most this
    bool acceptTrades = false;  // accept a trade offer that reaches it
    bool raiseCash = true;      // mortgage everything when asked to raise cash
};

// A client that answers every task of the simulator at once, by its policy, and logs what it got.
class ScriptedClient final : public Vant::cVNClient {
public:
    bool Init() override {
        mClientID = static_cast<std::int32_t>(cPacketHandler::AllocClientUID());
        mHandler.Init(true, static_cast<std::uint32_t>(mClientID));
        mBuffer.Init(1024);
        return true;
    }
    bool Init(cVNClient*) override { return Init(); }
    void Deinit() override { mBuffer.Deinit(); }
    void Update() override {
        mHandler.Drain(
            [this](std::uint32_t sender, cPacketHandler::sPacket& packet) { ProcessTransaction(sender, &packet); });
    }
    bool ProcessTransaction(std::uint32_t, cPacketHandler::sPacket* packet) override;
    [[nodiscard]] std::int32_t GetClientID() const override { return mClientID; }
    bool Setup(std::int32_t playerIndex, Vant::cVNSimulator* simulator) override {
        mSeat = playerIndex;
        mSimulator = static_cast<Vant::cVNCSimulator*>(simulator);
        return true;
    }
    bool Ready() override {
        Send(Vant::eVNT_Ready, Vant::TransactionHelper::sReady{static_cast<std::uint32_t>(mSeat)});
        return true;
    }
    [[nodiscard]] Vant::cVNPlayerState* GetPlayer() const override {
        return mSimulator != nullptr ? mSimulator->GetPlayerByGlobalID(static_cast<std::uint32_t>(mSeat)) : nullptr;
    }
    void Resign() override {}

    template <class Body>
    void Send(std::uint32_t type, const Body& body) {
        cPacketHandler::sPacket packet;
        packet.uiDestinationID = 1;
        packet.uiMessageID = type;
        packet.uiSize =
            Vant::TransactionHelper::SetMessage(body, mBuffer.m_pBuffer, static_cast<std::uint32_t>(mBuffer.m_Size));
        packet.pData = mBuffer.m_pBuffer;
        mHandler.SendMsg(1, &packet, cPacketHandler::kNoDestination);
    }
    [[nodiscard]] std::int32_t Received(std::uint32_t type) const {
        std::int32_t n = 0;
        for (const std::uint32_t t : mReceived) {
            n += t == type ? 1 : 0;
        }
        return n;
    }

    ClientPolicy mPolicy;
    std::int32_t mSeat = -1;
    std::vector<std::uint32_t> mReceived;
    std::vector<Vant::TransactionHelper::sAccounts> mAccounts;
    std::vector<std::int32_t> mBidOffers;
    std::vector<Vant::TransactionHelper::sCTradeOffer> mTradeOffers;

private:
    std::int32_t mClientID = -1;
    Vant::cVNCSimulator* mSimulator = nullptr;
    cSharedMemoryPacketHandler mHandler;
    Vant::cMessageBuffer mBuffer;
};

inline bool ScriptedClient::ProcessTransaction(std::uint32_t, cPacketHandler::sPacket* packet) {
    using namespace Vant;                     // NOLINT(google-build-using-namespace): transaction names in one function
    using namespace Vant::TransactionHelper;  // NOLINT(google-build-using-namespace)
    const auto seat = static_cast<std::uint32_t>(mSeat);
    mReceived.push_back(packet->uiMessageID);
    switch (packet->uiMessageID) {
        case eVNT_RollDiceForIntroPrompt:
        case eVNT_C_BeginRound:
        case eVNT_RollDiceForFinePrompt:
            Ready();
            break;
        case eVNT_BuyProperty:
            Send(eVNT_BuyProperty, sAccepted{seat, mPolicy.buy});
            break;
        case eVNT_ChooseAccounts:
            Send(eVNT_ChooseAccounts, sAccepted{seat, false});
            break;
        case eVNT_Accounts: {
            sAccounts body;
            GetAccountsMessage(packet->pData, packet->uiSize, body);
            mAccounts.push_back(body);
            Ready();
            break;
        }
        case eVNT_GenerateCash: {
            if (mPolicy.raiseCash) {
                Vant::cVNPlayerState* player = GetPlayer();
                for (std::int32_t i = 0; i < player->GetNumOwnedProperties(); ++i) {
                    const cVNPropertyTile* property = player->GetOwnedProperties()[i];
                    if (!property->m_Mortgaged) {
                        const std::int32_t index =
                            mSimulator->GetGameState()->GetPropertyID(static_cast<std::int32_t>(property->m_TileID));
                        Send(eVNT_MortgageProperty, sMortgageProperty{static_cast<std::uint32_t>(index), true});
                    }
                }
            }
            Ready();
            break;
        }
        case eVNT_UseGetOutOfJailFree:
            Send(eVNT_UseGetOutOfJailFree, sAccepted{seat, mPolicy.useCard});
            break;
        case eVNT_PayFine:
            Send(eVNT_PayFine, sAccepted{seat, mPolicy.payFine});
            break;
        case eVNT_UseGetOutOfJailFreeTimeUp:
            Send(eVNT_UseGetOutOfJailFreeTimeUp, sAccepted{seat, true});
            break;
        case eVNT_PayFineTimeUp:
            Send(eVNT_PayFineTimeUp, sAccepted{seat, true});
            break;
        case eVNT_NewBid: {
            sBid body;
            GetBidMessage(packet->pData, packet->uiSize, body);
            mBidOffers.push_back(body.newAmount);
            Send(eVNT_NewBid, sAccepted{seat, body.newAmount <= mPolicy.maxBid});
            break;
        }
        case eVNT_SendTradeOffer: {
            sCTradeOffer offer;
            GetCTradeOfferMessage(packet->pData, packet->uiSize, offer);
            mTradeOffers.push_back(offer);
            if (mPolicy.acceptTrades) {
                offer.bOffer = 0;
                offer.bAccept = 1;
                Send(eVNT_ProposeTradeOffer, offer);
            }
            break;
        }
        default:
            break;
    }
    return true;
}

// A Classic game of four computer seats on the fixture board, stepped as the game module does.
class ClassicGame {
public:
    static constexpr std::uint32_t kSimulatorID = 9;

    explicit ClassicGame(std::int32_t seed = 1234, std::int32_t theme = cVantorProfile::LoadData::THEME_CLASSIC)
        : mTable(rules_test::MakeValuesTable(rules_test::StandardValues())),
          mScene(&mBoard),
          mStrings(&mTexts),
          mSaveSlot(&mSave),
          mInput(&mControllers),
          mSoundSlot(&mSounds),
          mScreenSlot(&mCorners) {
        cSharedMemoryPacketHandler::DestroyMessageBuffers();
        cSharedMemoryPacketHandler::CreateMessageBuffers(8192);
        cPacketHandler::ResetClientUIDs();
        for (std::int32_t channel = 0; channel < RAND_NUMCHANNELS; ++channel) {
            g_RandomNumberChannelManager.SetSeed(static_cast<eRandChannels>(channel), seed + channel);
        }
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(0);
        cFeAuction::smAuctionData = cAuctionData{};
        cFeAccountsRecords::smAccountsData.Clear();
        mSave.mProfile.mClassicGameSlot.mLoadData.SetTheme(static_cast<cVantorProfile::LoadData::eTheme>(theme));
        mRules.SetDefaults(theme);
        mSaveData.ClearTurn();
        for (cVNBoardSaveData::cPlayerInfo& seat : mSaveData.m_pPlayers) {
            seat.m_Money = mRules.mStartCash;
        }
        for (std::int32_t i = 0; i < 4; ++i) {
            const char16_t* names[4] = {u"Ann", u"Bob", u"Cat", u"Dan"};
            KRELL::Text::Copy(mOptions.mPlayerNames[i], cVantorProfile::LoadData::kNameLength, names[i]);
            mOptions.mPlayerTypes[i] = cVantorProfile::LoadData::ePT_EasyAI;
        }
        mOptions.SetTheme(static_cast<cVantorProfile::LoadData::eTheme>(theme));
    }

    ~ClassicGame() {
        for (ScriptedClient& client : mClients) {
            client.Deinit();
        }
        mSimulator.Deinit();
        mDealer.Deinit();
        mState.Deinit();
        gVantor.m_pSimulator = nullptr;
        gVantor.m_pGameState = nullptr;
        cSharedMemoryPacketHandler::DestroyMessageBuffers();
    }
    ClassicGame(const ClassicGame&) = delete;
    ClassicGame& operator=(const ClassicGame&) = delete;

    // Builds the board and seats the players; change mRules, mSaveData or mOptions before.
    void Start() {
        mState.Load(&mBoard);
        mState.Initialise(mOptions, &mSaveData, &mRules);
        for (std::uint32_t i = 0; i < 4; ++i) {
            mState.GetPlayer(i)->SetPlayerType(Vant::ePT_AI);
        }
        mDealer.Init(&mState);
        mDealer.SetSimulator(&mSimulator);
        mSimulator.Init(&mState, static_cast<std::int32_t>(kSimulatorID));
        mBoard.mSimulator = &mSimulator;
        gVantor.m_pSimulator = &mSimulator;
        gVantor.m_pGameState = &mState;
        for (std::int32_t i = 0; i < 4; ++i) {
            mClients[i].Init();
            mSimulator.AddClient(&mClients[i], i);
        }
    }

    // One simulation step: the game clock, the dealer, the simulator, the clients, then the scene.
    void Tick() {
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] =
            KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] + cTime(150);
        mDealer.Update();
        mSimulator.Update();
        for (ScriptedClient& client : mClients) {
            client.Update();
        }
        mBoard.Update();
    }
    // Steps until the condition holds; false when it did not within the ticks.
    bool RunUntil(const std::function<bool()>& done, std::int32_t maxTicks = 2000) {
        for (std::int32_t i = 0; i < maxTicks; ++i) {
            if (done()) {
                return true;
            }
            Tick();
        }
        return done();
    }
    // Through the start roll to the first go (the dealer's first begin-round read by the simulator).
    bool RunToFirstRound() {
        return RunUntil([this] { return mState.GetCurrentState() == Vant::eVNC_BeginRound; });
    }

    Vant::cVNPlayerState* Player(std::int32_t seat) { return mState.GetPlayer(static_cast<std::uint32_t>(seat)); }
    cVNPropertyTile* PropertyAt(std::int32_t square) { return static_cast<cVNPropertyTile*>(mState.GetTile(square)); }
    void Give(std::int32_t seat, std::int32_t square) { Player(seat)->BuyProperty(PropertyAt(square)); }
    void Place(std::int32_t seat, std::int32_t square) { Player(seat)->SetCurrentTile(mState.GetTile(square)); }
    std::int32_t Square(std::int32_t seat) {
        return static_cast<std::int32_t>(Player(seat)->GetCurrentTile()->m_TileID);
    }

    // Puts the game in the middle of seat's go, in the given turn state, with the dealer waiting.
    void EnterGo(std::int32_t seat, Vant::eVNPlayerTurnState turnState) {
        mState.m_CurrentPlayer = seat;
        mState.SetState(Vant::eVNC_ProcessBoard);
        mSimulator.SetAllPlayerActive(false);
        mSimulator.SetPlayerActive(seat, true);
        mSimulator.SetAllPlayerReady(false);
        Player(seat)->m_ePlayerState = turnState;
        mDealer.m_ActivePlayer = static_cast<std::uint32_t>(seat);
    }
    // Makes card index the next card drawn from the deck.
    static void StackDeck(Vant::cVNCCardDeck& deck, std::int32_t card) {
        deck.m_Head = deck.m_NumCards - 1;  // the next draw takes play-order position 0
        deck.m_CardDeck[0] = card;
    }
    // Starts, binds the clients and makes every seat decline offers to buy.
    void StartWithoutBuying() {
        Start();
        Connect();
        for (ScriptedClient& client : mClients) {
            client.mPolicy.buy = false;
        }
    }
    // Steps until the seat's go has ended (the round is over) or the game waits elsewhere.
    bool RunGo(std::int32_t maxTicks = 2000) {
        return RunUntil([this] { return mState.GetCurrentState() == Vant::eVNC_EndRound; }, maxTicks);
    }
    // Binds the clients and lets the opening steps run, without starting the intro.
    void Connect() {
        RunUntil([this] { return mSimulator.m_NumClientsWaitingToConnect == -1; });
    }

    std::string mTable;
    rules_test::ScopedValuesTable mTableSlot{mTable};
    ScriptedScene mBoard;
    rules_test::FakeStrings mTexts;
    rules_test::FakeSave mSave;
    rules_test::FakeControllers mControllers;
    SoundLog mSounds;
    CornerLog mCorners;
    ScopedService<iBoardSceneServices> mScene;
    ScopedService<iStringManagerServices> mStrings;
    ScopedService<iSaveServices> mSaveSlot;
    ScopedService<iInputServices> mInput;
    ScopedService<iGameSoundServices> mSoundSlot;
    ScopedService<iScreensServices> mScreenSlot;

    cVantorProfile::ClassicRuleSet mRules;
    cVantorProfile::LoadData mOptions;
    cVNBoardSaveData mSaveData;
    Vant::cVNCGameState mState;
    Vant::cVNCDealer mDealer;
    Vant::cVNCSimulator mSimulator;
    ScriptedClient mClients[4];
};

}  // namespace sim_test
