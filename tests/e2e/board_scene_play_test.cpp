// A Classic game between four computer seats on the board module: the game module streams our board
// level in from the demo disc (its environment, board, pieces and seat streams, as our tools write them),
// the entity system creates its entities and the board module binds them; its dice are thrown into the
// physics world, rest there, and every go moves by the values read from the dice's faces.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/manager/asset_manager.h"
#include "assets/tests/stream_test_fixture.h"
#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "entities/hybrid_reference/hybrid_ref.h"
#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/plugins/behaviour/plugin_groper.h"
#include "entities/plugins/physics/plugin_physics.h"
#include "entities/tests/test_arena.h"
#include "framework/clocks/clocks.h"
#include "framework/flow/load_level_state.h"
#include "framework/services/level_stream_services.h"
#include "framework/services/physics_services.h"
#include "framework/text/locale.h"
#include "game/rules/ai/classic_computer_game.h"
#include "game/rules/ai/computer_game_steps.h"
#include "game/rules/board/player_state.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/services/screens_services.h"
#include "game/rules/tests/rules_test_board.h"
#include "game/rules/vantor.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/entities/board_entities.h"
#include "game/scene/events/game_scene_manager.h"
#include "physics/dynamics/physics_manager.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os_output.h"
#include "platform/os/os_report.h"
#include "render/framework/camera_man.h"
#include "world/camera_system/camera_manager.h"

namespace {

std::string ReadDemo(const char* name) {
    std::ifstream in(std::string("data/demo/") + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Go {
    std::int32_t player;
    std::int32_t dice[2];
    bool operator==(const Go&) const = default;
};

struct BoardRun {
    bool over = false;
    std::vector<std::string> displaced;  // bodies other than the dice that moved during the game
    std::int64_t steps = 0;
    std::vector<Go> goes;            // the dice read from the board as each go's roll was shown
    std::vector<std::int32_t> cash;  // every seat's money at the end
};

// The streaming system over the demo disc, reporting to the game module as the level-loading flow does.
class BoardScenePlay : public stream_test::StreamFixture {
protected:
    void SetUp() override {
        StreamFixture::SetUp();
        Host::Disc::SetRoot(Host::Disc::DefaultRoot());
        mSavedAllocator = zt::ResourceAllocatorRegistry::s_defaultAllocator;
        ASSERT_EQ(gHybridManager.PreInit(&mHeap), eCALL_SUCCESS);
        ASSERT_EQ(gHybridManager.Init(), eCALL_SUCCESS);
        using Flow = GameState::LoadLevelState;
        LevelStreamCallbacks callbacks;
        callbacks.mStreamUnloadPreStartCallback = &Flow::StreamUnloadPreStartCallback;
        callbacks.mStreamUnloadCallback = &Flow::StreamUnloadCallback;
        callbacks.mStreamLoadedNotificationCallback = &Flow::StreamLoadedNotificationCallback;
        callbacks.mStreamFailedNotificationCallback = &Flow::StreamFailedNotificationCallback;
        callbacks.mAudioBankLoadProcessCallback = &Flow::AudioBankLoadProcessCallback;
        callbacks.mIsSafeToFreeCallback = &Flow::IsSafeToFreeCallback;
        Service<iLevelStreamServices>::Get()->InstallCallbacks(callbacks);
        mLocale.Language().Set("EN-GB");
    }
    void TearDown() override {
        gHybridManager.DestroyAll();
        (void)gHybridManager.DeInit();
        gVantor.ResetStreamLoadingInfo();
        gVantor.m_LoadedTheme[0] = '\0';
        zt::ResourceAllocatorRegistry::SetDefaultAllocator(mSavedAllocator);
        StreamFixture::TearDown();
    }

    // Pumps the stream system until every package the game module asked for is in the given state.
    static bool StreamsReach(StreamLoadInfo::State state) {
        return Pump([state] { return gVantor.AllStreamsHaveState(state); });
    }

    BoardRun Play(std::int32_t seed, std::int64_t maxSteps) {
        BoardRun run;
        // As in the program: the world is made at the simulation's step, and the game's gravity is the
        // board's. (A rate left from an earlier run would otherwise be the only one the second run sees.)
        Vant::EnsureSimulationRate(Vant::cVNCComputerGame::kSimulationStep);
        auto physics = std::make_unique<ZTPhysicsManager>();
        physics->Open(1500.0f);
        Service<iPhysicsServices>::Get()->SetGravity(0.0f, -24.525f, 0.0f);
        // The world's camera manager plays the board camera's moves, which the token moves wait for.
        auto cameras = std::make_unique<CameraManager>();
        cameras->Initialise();
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(0);
        gSoundRecording.Reset();

        rules_test::FakeSave save;
        const ScopedService<iSaveServices> saveSlot(&save);
        const rules_test::ScopedValuesTable values(ReadDemo("property_values.csv"));
        const std::int32_t levels[4] = {cVantorProfile::LoadData::ePT_EasyAI, cVantorProfile::LoadData::ePT_MediumAI,
                                        cVantorProfile::LoadData::ePT_HardAI, cVantorProfile::LoadData::ePT_MediumAI};
        Vant::cVNCComputerGame::SetupSlot(save.mProfile.mClassicGameSlot, 4, levels,
                                          cVantorProfile::LoadData::THEME_TELLUS);
        // The demo disc's property values are priced as the other boards' are, so are the game's sums.
        save.mProfile.mClassicGameSlot.mHouseRules.SetDefaults(cVantorProfile::LoadData::THEME_CLASSIC);
        for (cVNBoardSaveData::cPlayerInfo& player : save.mProfile.mClassicGameSlot.mSaveData.m_pPlayers) {
            player.m_Money = save.mProfile.mClassicGameSlot.mHouseRules.mStartCash;
        }

        cVNGameSceneBoard& board = gVnGameSceneBoard;
        board.ModuleInit();
        board.SetQVEdition(false);
        // The game module asks for the main board's packages; the level's entities come with them.
        gVantor.m_StartGameOptions = Vantor::StartGameOptions{};
        gVantor.LoadStreamsUpdate();
        EXPECT_TRUE(StreamsReach(StreamLoadInfo::LOADED));
        for (const char* name : {"Vantor_Die1", "CollisionPlane", "BoardOffsets", "PlayerBlue", "TokenLantern"}) {
            EXPECT_NE(gHybridManager.GetpHybridFromEntityName(name, 0), nullptr) << name;
        }
        // Each die carries the plug-in it publishes its state to the gropers through. (This fixture starts
        // no channel module, so the writer itself is made only in the programs.)
        for (int i = 1; i <= 16; ++i) {
            const std::string name = "Vantor_Die" + std::to_string(i);
            Hybrid* die = gHybridManager.GetpHybridFromEntityName(name.c_str(), 0);
            const auto* groper =
                die != nullptr ? static_cast<const PluginGroper*>(gHybridManager.GetpPlugin(die, PluginGroper::kEnum))
                               : nullptr;
            EXPECT_TRUE(groper != nullptr && groper->mpVarName != nullptr &&
                        std::string_view(groper->mpVarName) == "DIESTATE")
                << name;
        }
        // Every model the level's entities name came in with the streams the game module loaded.
        auto* token = static_cast<cHybridVNToken*>(gHybridManager.GetpHybridFromEntityName("TokenAnvil", 0));
        auto* player = static_cast<cHybridVNPlayer*>(gHybridManager.GetpHybridFromEntityName("PlayerRed", 0));
        auto* general = static_cast<cHybridVNGeneral*>(gHybridManager.GetpHybridFromEntityName("BoardGeneral", 0));
        if (token != nullptr && player != nullptr && general != nullptr) {
            const std::uint32_t models[] = {cVoskFileIdentifier::NameHashOf("board.rpm"),
                                            cVoskFileIdentifier::NameHashOf("die.rpm"),
                                            token->mCounterMeshGuid,
                                            player->mOwnershipTagGuid,
                                            player->mOwnershipTransferTagGuid,
                                            player->mVantOwnershipTagGuid,
                                            player->mOwnershipPlinthGuid,
                                            general->mVantRimSiteGuid,
                                            general->mVantRimUtilStationGuid,
                                            general->mPlinthGlowGuid};
            for (const std::uint32_t model : models) {
                cVoskFileIdentifier id;
                id.mNameHash = model;
                id.mExtHash = cVoskFileIdentifier::TypeHashOf("QV3");
                const cVoskAsset* asset = gVoskAssetManager.Assets().Find(id);
                EXPECT_TRUE(asset != nullptr && asset->IsLoaded()) << std::hex << model;
            }
        } else {
            ADD_FAILURE() << "the level's token, player and general entities";
        }
        // Where every body of the level but the dice stands once it has loaded.
        std::vector<std::pair<const Hybrid*, cVector>> bodies;
        for (Hybrid* h = gHybridManager.ActiveHybrids(); h != nullptr; h = h->mpNext) {
            const auto* physics = static_cast<const PluginPhysics*>(gHybridManager.GetpPlugin(h, PluginPhysics::kEnum));
            const std::string_view name = h->mpEntityName != nullptr ? h->mpEntityName : "";
            const bool die = name.starts_with("Vantor_Die");
            if (physics != nullptr && physics->HasBody() && !die) {
                bodies.emplace_back(h, h->mPosition.wa);
            }
        }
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
            cameras->Process(false);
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
        for (const auto& [h, position] : bodies) {
            if ((h->mPosition.wa - position).SquaredLength() > 1e-6f) {
                run.displaced.emplace_back(h->mpEntityName != nullptr ? h->mpEntityName : "?");
            }
        }
        for (std::uint32_t p = 0; p < 4; ++p) {
            run.cash.push_back(game.GetGameState().GetPlayer(p)->GetMoney());
        }
        game.Stop();
        board.CancelCurrentAction();  // the last go's move may still be on its way
        board.ManagerDeinit();
        board.FinishGame();
        board.CameraSystemDeinit();
        board.ModuleDeInit();
        cameras.reset();
        CameraMan::Reset();
        // Unloading the packages takes the level's entities with them.
        gVantor.UnloadAllStreams();
        EXPECT_TRUE(StreamsReach(StreamLoadInfo::NOT_LOADED));
        EXPECT_EQ(gHybridManager.GetpHybridFromEntityName("Vantor_Die1", 0), nullptr);
        return run;
    }

    probe::Heap mHeap;
    KRELL::Modules::Locale mLocale;
    zt::IResourceAllocator* mSavedAllocator = nullptr;
};

TEST_F(BoardScenePlay, FourComputerSeatsPlayToTheEndByTheDiceOnTheBoard) {
    Host::OutputCapture transcript;
    Host::ReportCapture diagnostics;
    const eVantPrintTarget previous = SetVantPrintTarget(eVantPrintTarget::Output);  // the rules' trace
    const BoardRun first = Play(11, 200000);
    ASSERT_TRUE(first.over) << first.steps << " steps, " << first.goes.size() << " goes";
    ASSERT_GT(first.goes.size(), 20u);
    // The level's scenery neither falls under the board nor is knocked about by the dice.
    EXPECT_EQ(first.displaced, std::vector<std::string>{});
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
    // The demo disc holds no rules, property or names packages yet; anything else said is a fault.
    std::istringstream said(diagnostics.Text());
    for (std::string line; std::getline(said, line);) {
        // (The game module notes each such package's buffer as it goes on without it.)
        const bool absentPackage = line.find("could not open chapters/standard/rules_") != std::string::npos ||
                                   line.find("could not open chapters/standard/property_") != std::string::npos ||
                                   line.find("could not open chapters/standard/names_") != std::string::npos ||
                                   line.starts_with("Vantor: a package could not be loaded into buffer ");
        // One palette read in place as the program starts still lies off a 32-byte boundary; the texture
        // loader notes it.
        const bool texelAlignment = line.starts_with("WARNING!!! source data is not aligned");
        if (!absentPackage && !texelAlignment && !line.starts_with("VoskUnload in ")) {
            ADD_FAILURE() << line;
        }
    }
    EXPECT_NE(transcript.Text().find("is Bankrupt!"), std::string::npos);
}

}  // namespace
