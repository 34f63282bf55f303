// Quick-play fixtures: a board scene that records what the quick-play rules show and finishes what
// they wait for one update later, and a game on the standard board with the simulator and dealer
// wired, four bound seats whose mailboxes the tests read.
#pragma once
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/services/game_audio_services.h"
#include "game/rules/format/locale.h"
#include "game/rules/quickplay/qp_computer_game.h"
#include "game/rules/quickplay/qp_headless_presenter.h"
#include "game/rules/quickplay/qp_simulator.h"
#include "game/rules/simulator/outgoing_message.h"
#include "game/rules/tests/rules_test_board.h"
#include "game/rules/vantor.h"

namespace qp_test {

using Vant::cPacketHandler;
using Vant::cSharedMemoryPacketHandler;

// Whether the awards (controller, achievement) hold the achievement for the seat's controller.
inline bool Awarded(const std::vector<std::pair<int, unsigned>>& awards, int seat, unsigned achievement) {
    return std::find(awards.begin(), awards.end(), std::make_pair(seat, achievement)) != awards.end();
}

class QPScene : public rules_test::FakeBoardScene {
public:
    struct Message {
        std::uint32_t number;
        std::vector<std::u16string> params;
    };

    QPScene() { mQuickPlay = true; }

    void TriggerEvent(Vant::eVNEvent event, Vant::cVNPlayerState*, cVNTile* tile, bool, bool) override {
        mEvents.push_back(event);
        mPresenter.OnEvent(event, tile);
    }
    void ShowPlayerCardResult(std::int32_t seat, std::int32_t count, const std::int32_t*) override {
        mPresenter.OnCardResult(seat, count);
    }
    void StartDiceRoll(std::uint32_t player, std::int32_t numDice, std::int32_t) override {
        mPresenter.OnDiceRoll(player, numDice);
    }
    void TriggerPropertiesTransferred(Vant::cVNBasePlayer* const*, Vant::cVNBasePlayer* const*) override {
        ++mTransferEvents;
    }
    bool DisplayGamePopup(std::uint32_t popup, Vant::cVNBasePlayer*, std::int32_t) override {
        mPopups.push_back(popup);
        return true;
    }
    void DisplayGameMessage(Vant::eVN_GAME_MESSAGE_POS, Vant::cVNBasePlayer*, std::uint32_t message,
                            std::uint32_t count, const Param* const* params) override {
        Message m{message, {}};
        for (std::uint32_t i = 0; i < count; ++i) {
            char16_t text[64] = {};
            params[i]->FormatInto(text, 63);
            m.params.emplace_back(text);
        }
        mMessages.push_back(m);
    }
    void DisplayChoicePopup(Vant::cVNBasePlayer*, std::uint32_t message, const char*, const char*, std::uint32_t,
                            const Param* const*) override {
        mChoices.push_back(message);
        mQuestionOpen = mQuestionOpen || mQuestionsHold;
    }
    // As the message box: an open question holds the game until it is answered (nobody answers here).
    bool IsPausedForMessage() const override { return mQuestionOpen; }
    std::int32_t GetChoicePopupResult() override { return mChoiceAnswer; }
    void TriggerCommentary(Vant::eVNEvent, std::uint32_t line, std::int32_t value) override {
        mCommentary.push_back({line, value});
    }
    void PlaceCounter(std::int32_t, std::int32_t tile, bool, bool) override { mPlaced.push_back(tile); }
    void CollectStamp(cVNPropertyTile* property, Vant::cVNBasePlayer*) override {
        mTiles[property->m_TileID].mTag.state = cVNGameSceneTile::PLACED;
    }
    void ResetCounter(std::int32_t tile) override { mRemoved.push_back(tile); }

    [[nodiscard]] bool Shown(std::uint32_t message) const {
        for (const Message& m : mMessages) {
            if (m.number == message) {
                return true;
            }
        }
        return false;
    }
    [[nodiscard]] bool Said(const char* line) const {
        for (const auto& c : mCommentary) {
            if (c.first == audio::SoundNameHash(line)) {
                return true;
            }
        }
        return false;
    }
    [[nodiscard]] std::int32_t Count(Vant::eVNEvent event) const {
        std::int32_t n = 0;
        for (const Vant::eVNEvent e : mEvents) {
            n += e == event ? 1 : 0;
        }
        return n;
    }

    Vant::cVNQPHeadlessPresenter mPresenter;
    std::vector<Vant::eVNEvent> mEvents;
    std::vector<std::uint32_t> mPopups;
    std::vector<Message> mMessages;
    std::vector<std::uint32_t> mChoices;
    std::vector<std::pair<std::uint32_t, std::int32_t>> mCommentary;
    std::vector<std::int32_t> mPlaced;
    std::vector<std::int32_t> mRemoved;
    std::int32_t mTransferEvents = 0;
    std::int32_t mChoiceAnswer = iBoardSceneServices::kNoChoice;
    bool mQuestionsHold = false;
    bool mQuestionOpen = false;
};

// The services a quick-play game needs, installed for the life of the object.
struct QPWorld {
    QPWorld()
        : table(rules_test::MakeValuesTable(rules_test::StandardValues())),
          sceneSlot(&scene),
          strings(&texts),
          saveSlot(&save),
          input(&controllers) {
        for (auto& slot : save.mProfile.mQuickPlayGameSlots) {
            slot.mLoadData.SetTheme(cVantorProfile::LoadData::THEME_CLASSIC);
        }
        gVantor.m_bStorageOperations = false;
    }
    ~QPWorld() { gVantor.m_bStorageOperations = true; }

    rules_test::ScopedValuesTable table;
    QPScene scene;
    rules_test::FakeStrings texts;
    rules_test::FakeSave save;
    rules_test::FakeControllers controllers;
    ScopedService<iBoardSceneServices> sceneSlot;
    ScopedService<iStringManagerServices> strings;
    ScopedService<iSaveServices> saveSlot;
    ScopedService<iInputServices> input;
};

// A quick-play game of the mode on the standard board: the state, the simulator and the dealer wired
// as the game module does, seat i bound to mailbox 2 + i, with no client behind it: the tests read
// what each seat is asked and answer for it.
struct QPTable {
    static constexpr std::uint32_t kSeatMailbox = 2;

    explicit QPTable(std::int32_t mode = Vant::eVNQP_Richest) {
        cSharedMemoryPacketHandler::DestroyMessageBuffers();
        cSharedMemoryPacketHandler::CreateMessageBuffers(4096);
        Vant::SeedQuickPlayGame(11);
        rules.SetDefaults(mode);
        rules.mMinigamesActive = 0;
        state.Load(&world.scene);
        state.SetGameMode(static_cast<std::uint32_t>(mode));
        cVNBoardSaveData save;
        save.ClearTurn();
        state.Initialise(world.save.mProfile.mQuickPlayGameSlots[0].mLoadData, &save, &rules);
        sim.Init(&state, 9);
        sim.SetGameMode(static_cast<std::uint32_t>(mode));
        world.scene.mPresenter.SetSimulator(&sim);
        for (std::int32_t seat = 0; seat < 4; ++seat) {
            seats[seat].Init(true, kSeatMailbox + static_cast<std::uint32_t>(seat));
            Vant::sQPSimulatorPlayer& record = sim.m_SimPlayers[seat];
            record.m_ClientID = static_cast<std::int32_t>(kSeatMailbox) + seat;
            sim.m_pLocalPlayers[sim.m_NumLocalPlayers++] = &record;
        }
        sim.m_NumClientsWaitingToConnect = -1;
        world.controllers.TakeAwards();
    }
    ~QPTable() {
        sim.Deinit();
        state.Deinit();
        cSharedMemoryPacketHandler::DestroyMessageBuffers();
    }
    QPTable(const QPTable&) = delete;
    QPTable& operator=(const QPTable&) = delete;

    cVNPropertyTile* At(std::int32_t position) { return state.GetProperty(state.GetPropertyID(position)); }
    Vant::cVNPlayerState* Seat(std::int32_t seat) { return state.GetPlayer(static_cast<std::uint32_t>(seat)); }
    // Gives the properties at the positions to the seat (-1: the banker).
    void Give(std::int32_t seat, std::initializer_list<std::int32_t> positions) {
        Vant::cVNPlayerState* owner = seat < 0 ? state.GetBanker() : Seat(seat);
        for (const std::int32_t p : positions) {
            owner->BuyProperty(At(p));
        }
    }
    // The seat's counters on the squares (ascending), none passed yet.
    void Counters(std::int32_t seat, std::initializer_list<std::int32_t> positions) {
        Vant::cVNPlayerState* player = Seat(seat);
        player->m_iDieValue = 0;
        for (const std::int32_t p : positions) {
            player->m_aiCounterPositions[player->m_iDieValue++] = p;
            state.GetTile(p)->m_OccupiedPlayer = seat;
        }
        player->m_iCurrentCounter = 0;
    }

    struct Packet {
        std::uint32_t type;
        std::vector<std::uint8_t> body;
        template <class Body>
        Body As() const {
            Body b;
            Vant::TransactionHelper::GetMessage(body.data(), static_cast<std::uint32_t>(body.size()), b);
            return b;
        }
    };
    // What the seat's client has been sent since the last look.
    std::vector<Packet> Take(std::int32_t seat) {
        std::vector<Packet> out;
        seats[seat].Drain([&out](std::uint32_t, cPacketHandler::sPacket& packet) {
            const auto* bytes = static_cast<const std::uint8_t*>(packet.pData);
            out.push_back({packet.uiMessageID, std::vector<std::uint8_t>(bytes, bytes + packet.uiSize)});
        });
        return out;
    }
    // Delivers a body to the simulator as the seat's client would send it.
    template <class Body>
    void Answer(std::int32_t seat, std::uint32_t type, const Body& body) {
        Vant::cMessageBuffer buffer;
        buffer.Init(1024);
        Vant::OutgoingMessage::Send(seats[seat], buffer, 1, 1, type, body);
    }
    // Runs the simulator's resolution of the square for the seat until it is done (or the budget ends).
    bool Resolve(std::int32_t seat, std::int32_t square, std::int32_t budget = 8) {
        state.m_iCurrentProcessSquare = square;
        for (std::int32_t i = 0; i < budget; ++i) {
            if (sim.ProcessTile(Seat(seat), state.GetTile(square))) {
                return true;
            }
            sim.Update();  // answers waiting in the simulator's mailbox are applied
        }
        return false;
    }

    QPWorld world;
    cVantorProfile::QuickPlayRuleSet rules;
    Vant::cVNQPGameState state;
    Vant::cVNQPSimulator sim;
    cSharedMemoryPacketHandler seats[4];
};

}  // namespace qp_test
