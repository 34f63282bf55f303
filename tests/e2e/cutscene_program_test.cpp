// A cut-scene of ours from the demo disc: no start-up step makes the cut-scene manager, so the engine runs
// headless with one of the test's own, made before the board's streams load so that its asset handler takes
// the environment stream's sequence binaries. Once the game has begun (the presenter is drawn from then on)
// the test asks for our cut-scene by its name's hash: the presenter crosses the board under fireworks while
// the cut-scene camera pans along, and chosen frames are compared with golden pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "entities/hybrid_system/hybrid.h"
#include "framework/services/game_audio_services.h"
#include "game/rules/ai/classic_computer_game.h"
#include "game/rules/vantor.h"
#include "save/profile/profile_manager.h"
#include "tests/e2e/program_run_support.h"
#include "world/corvel_igc/corvel_manager.h"

namespace cutscene_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

using namespace program_run_support;

constexpr const char* kCutscene = "PresenterWalk";
constexpr int kPassesPerSecond = 20;

[[noreturn]] void PlayOurCutscene() {
    NQCorvelManager* manager = nullptr;
    using Seat = cVantorProfile::LoadData;
    const bool started = StartGame([&manager] {
        // Four computer seats on the main board, as the set-up screens would leave them.
        const std::int32_t levels[4] = {Seat::ePT_EasyAI, Seat::ePT_EasyAI, Seat::ePT_EasyAI, Seat::ePT_EasyAI};
        Vant::cVNCComputerGame::SetupSlot(gVantorProfileManager.GetSlot().mClassicGameSlot, 4, levels,
                                          cVantorProfile::LoadData::THEME_TELLUS);
        gVantor.m_StartGameOptions = Vantor::StartGameOptions{};
        Vantor::sbRandomNumberSeedRandom = false;
        Vantor::sRandomNumberSeed = 3;
        manager = new NQCorvelManager();
    });
    if (!started || !LeaveFlyBy()) {
        std::_Exit(1);
    }
    Check(manager->RequestCutsceneByHash(audio::SoundNameHash(kCutscene), false, false), "our cut-scene on the disc");
    Check(manager->IsIGCRunning(), "the cut-scene runs");
    Idle(kPassesPerSecond);  // a second in: the presenter on his way, the camera moving with him
    const NQCorvelActor& presenter = manager->m_CorvelActorEntities[0];
    const Hybrid* hybrid = presenter.GetActorHybrid();
    Check(hybrid != nullptr, "the presenter is the cut-scene's actor");
    if (hybrid != nullptr) {
        const cVector& at = hybrid->mPosition.wa;
        Check(!hybrid->IsOff(), "the presenter shown");
        Check(at.x > -10.5f && at.x < -9.5f && at.z == -10.0f,
              "the presenter a quarter of his way: " + std::to_string(at.x) + " " + std::to_string(at.y) + " " +
                  std::to_string(at.z));
    }
    MatchFrame("cutscene_presenter_walk_1s");
    Idle(2 * kPassesPerSecond);
    MatchFrame("cutscene_presenter_walk_3s");
    Check(RunUntil([manager] { return !manager->IsIGCRunning(); }, 3 * kPassesPerSecond), "the cut-scene's end");
    Finish();
}

TEST(CutsceneProgramDeathTest, OurCutsceneFromTheDiscPlaysOverTheBoard) {
    EXPECT_EXIT(PlayOurCutscene(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace cutscene_program_e2e
