// A Classic game between four computer seats on the board module: our board level's entities, written by
// our tools from the demo board, are created in the entity system; its dice are thrown into the physics
// world, rest there, and every go moves by the values read from the dice's faces.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "audio/game/audio_interface.h"
#include "entities/hybrid_reference/hybrid_ref.h"
#include "entities/hybrid_system/hybrid_loader.h"
#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/tests/test_arena.h"
#include "framework/clocks/clocks.h"
#include "frontend/screens/screens_services.h"
#include "game/rules/ai/classic_computer_game.h"
#include "game/rules/board/player_state.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/tests/rules_test_board.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/events/game_scene_manager.h"
#include "game/scene/least/board_table.h"
#include "physics/dynamics/physics_manager.h"
#include "platform/os/os_output.h"
#include "platform/os/os_report.h"
#include "tools/formats/board_level.h"

namespace {

std::string ReadDemo(const char* name) {
    std::ifstream in(std::string("data/demo/") + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The demo board's level: its squares from the board table, the rest from the level's source.
std::vector<Tools::EntitySource> DemoBoardLevel() {
    const std::string table = ReadDemo("board.csv");
    std::vector<cVNGameSceneTile> tiles;
    std::string error;
    EXPECT_TRUE(Vant::ReadBoardTable(table.data(), table.size(), tiles, &error)) << error;
    std::vector<Tools::BoardSquare> squares;
    for (const cVNGameSceneTile& tile : tiles) {
        squares.push_back({static_cast<std::uint32_t>(tile.GetType()), static_cast<std::uint32_t>(tile.GetValue()),
                           static_cast<std::uint32_t>(tile.GetPropertyType()), tile.GetGroup(), tile.GetName()});
    }
    std::vector<Tools::EntitySource> level;
    EXPECT_TRUE(Tools::BuildBoardLevel(squares, ReadDemo("board_level.txt"), level, error)) << error;
    return level;
}

struct Go {
    std::int32_t player;
    std::int32_t dice[2];
    bool operator==(const Go&) const = default;
};

struct BoardRun {
    bool over = false;
    std::int64_t steps = 0;
    std::vector<Go> goes;            // the dice read from the board as each go's roll was shown
    std::vector<std::int32_t> cash;  // every seat's money at the end
};

class BoardScenePlay : public ::testing::Test {
protected:
    void SetUp() override {
        mSavedAllocator = zt::ResourceAllocatorRegistry::s_defaultAllocator;
        mLevel = DemoBoardLevel();
        for (const Tools::EntitySource& entity : mLevel) {
            mAssets.push_back(Tools::WriteEntityAsset(entity));
        }
    }
    void TearDown() override { zt::ResourceAllocatorRegistry::SetDefaultAllocator(mSavedAllocator); }

    BoardRun Play(std::int32_t seed, std::int64_t maxSteps) {
        BoardRun run;
        probe::Heap heap;
        probe::Arena arena{8 * 1024 * 1024};
        EXPECT_EQ(gHybridManager.PreInit(&heap), eCALL_SUCCESS);
        gHybridManager.SetArena(&arena);
        HybridRef::ClearPending();
        auto physics = std::make_unique<ZTPhysicsManager>();
        physics->Open(1500.0f);
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(0);
        gAudioInterface.Reset();

        rules_test::FakeSave save;
        const ScopedService<iSaveServices> saveSlot(&save);
        const rules_test::ScopedValuesTable values(ReadDemo("property_values.csv"));
        const std::int32_t levels[4] = {cVantorProfile::LoadData::ePT_EasyAI, cVantorProfile::LoadData::ePT_MediumAI,
                                        cVantorProfile::LoadData::ePT_HardAI, cVantorProfile::LoadData::ePT_MediumAI};
        Vant::cVNCComputerGame::SetupSlot(save.mProfile.mClassicGameSlot, 4, levels,
                                          cVantorProfile::LoadData::THEME_CLASSIC);

        cVNGameSceneBoard& board = gVnGameSceneBoard;
        board.ModuleInit();
        board.SetQVEdition(false);
        for (std::size_t i = 0; i < mAssets.size(); ++i) {
            const std::string name = mLevel[i].name + ".Entity";
            EXPECT_NE(HybridLoader_HybridCreate(mAssets[i].data(), static_cast<std::uint32_t>(mAssets[i].size()),
                                                name.c_str()),
                      0)
                << name;
        }
        gHybridManager.LinkDeferredHybrids();
        board.StartGame();
        for (std::int32_t d = 0; d < cVNGameSceneBoard::kNumDice; ++d) {
            EXPECT_TRUE(board.GetDie(d).IsRegistered()) << d;
        }

        Vant::cVNCComputerGame game;
        EXPECT_TRUE(game.Start(seed));
        bool shown = false;
        for (; run.steps < maxSteps && !game.IsOver(); ++run.steps) {
            // No front end runs here: an auction's screen is taken as up as soon as the auction starts.
            if (cFeAuction::smAuctionData.meState == EAS_Start) {
                cFeAuction::smAuctionData.meState = EAS_Normal;
            }
            // As the program runs a frame: the physics world, then the modules by priority (the board
            // before the game).
            const cTime now = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
            physics->Step();
            (void)gHybridManager.SimUpdate(now);
            board.SimUpdate(now);
            game.Step();
            board.MessageBoxUpdate();  // the game module's own step: a message gone from the screen holds no more
            gAudioInterface.Update();  // lines without speech data end, as the audio runtime ends them
            // Game time runs on, so that tags settle and buildings go up.
            KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] =
                now +
                cTime(static_cast<std::int32_t>(Vant::cVNCComputerGame::kSimulationStep * cTime::kTicksPerSecond));
            // A go's roll is shown zoomed up: what the faces say is what the seat moves by.
            const bool zoomed = board.AreAllDiceStatesSet(0, cVNDie::DIESTATE_SELECTION, 2);
            const Vant::cVNCGameState& state = game.GetGameState();
            if (zoomed && !shown && state.GetCurrentState() == Vant::eVNC_RollDice) {
                const std::int32_t player = state.m_CurrentPlayer;
                const Vant::cVNPlayerState* seat = state.GetPlayer(static_cast<std::uint32_t>(player));
                Go go{player, {board.GetDie(0).m_Result, board.GetDie(1).m_Result}};
                EXPECT_EQ(seat->m_iDice[0], go.dice[0]) << "go " << run.goes.size();
                EXPECT_EQ(seat->m_iDice[1], go.dice[1]) << "go " << run.goes.size();
                run.goes.push_back(go);
            }
            shown = zoomed;
        }
        run.over = game.IsOver();
        for (std::uint32_t p = 0; p < 4; ++p) {
            run.cash.push_back(game.GetGameState().GetPlayer(p)->GetMoney());
        }
        game.Stop();
        board.FinishGame();
        board.ModuleDeInit();
        gHybridManager.DestroyAll();
        gHybridManager.SetArena(nullptr);
        return run;
    }

    zt::IResourceAllocator* mSavedAllocator = nullptr;
    std::vector<Tools::EntitySource> mLevel;
    std::deque<std::vector<std::uint8_t>> mAssets;
};

TEST_F(BoardScenePlay, FourComputerSeatsPlayToTheEndByTheDiceOnTheBoard) {
    Host::OutputCapture transcript;
    Host::ReportCapture diagnostics;
    const eVantPrintTarget previous = SetVantPrintTarget(eVantPrintTarget::Output);  // the rules' trace
    const BoardRun first = Play(11, 200000);
    ASSERT_TRUE(first.over) << first.steps << " steps, " << first.goes.size() << " goes";
    ASSERT_GT(first.goes.size(), 20u);
    std::set<std::int32_t> totals;
    for (const Go& go : first.goes) {
        EXPECT_TRUE(go.dice[0] >= 1 && go.dice[0] <= 6 && go.dice[1] >= 1 && go.dice[1] <= 6);
        totals.insert(go.dice[0] + go.dice[1]);
    }
    EXPECT_GT(totals.size(), 5u);  // the faces vary from throw to throw

    const BoardRun second = Play(11, 200000);
    EXPECT_EQ(second.steps, first.steps);
    EXPECT_EQ(second.goes, first.goes);
    EXPECT_EQ(second.cash, first.cash);
    SetVantPrintTarget(previous);
    EXPECT_EQ(diagnostics.Text(), "");
    EXPECT_NE(transcript.Text().find("is Bankrupt!"), std::string::npos);
}

}  // namespace
