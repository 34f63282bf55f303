// The engine program on the demo disc, headless, plays a quick-play game of four computer seats from a seed: the
// game module loads the board and the quick-play screens as after the set-up screens, each round's get-ready screen
// comes up over the board and its Start begins the round, the table's dice are thrown, the round's mini-game is the
// one the profile's rotation names, played through the mini-game manager to its results, its places become the
// dice-pick order the podium shows, the counters are dealt (each square glowing as its counter falls) and the
// presenter walks them (seen striding), and the leaderboard's Continue ends the round, until the game ends. The game is
// played twice, the second time pausing while streams load so that loads take fewer passes: both runs match the same
// golden pictures and leave the same record of the game.
//
// Why in process and not as a player: the set-up cannot make this game. The choice of players offers one to
// four people, and the first seat stays a person whatever its type arrows do, so no remote script can start a
// game of four computer seats; nor can any option of the program hold its passes back while streams load, as
// the second run does. Five rounds of a person's own quick-play game are played by a remote script in
// quick_play_person_program_test.cpp.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "foundation/maths/rand_table.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/boot/opening_splash.h"
#include "frontend/screens/fe_menu_screen.h"
#include "frontend/screens/hud/leaderboard.h"
#include "frontend/screens/hud/podium.h"
#include "frontend/screens/menus/round_start.h"
#include "frontend/screens/vantor_feng.h"
#include "game/minigames/framework/minigame_framework.h"
#include "game/minigames/manager/minigame_manager.h"
#include "game/rules/quickplay/qp_computer_game.h"
#include "game/rules/quickplay/qp_game_state.h"
#include "game/rules/random/random_channels.h"
#include "game/rules/tests/rules_test_board.h"
#include "game/rules/vantor.h"
#include "game/scene/actions/action_manager.h"
#include "game/scene/actions/presentation_actions.h"
#include "game/scene/board/game_scene_board.h"
#include "game/scene/camera/camera_system.h"
#include "game/scene/game_scene_mr_vant.h"
#include "input/input_manager.h"
#include "platform/gx/frame_capture.h"
#include "platform/gx/png_image.h"
#include "platform/os/os_time.h"
#include "platform/wpad/wpad_host.h"
#include "programs/play/minigame_engine.h"
#include "programs/startup/startup.h"
#include "render/shader/scene.h"
#include "save/profile/profile_manager.h"
#include "tests/e2e/program_run_support.h"
#include "tests/support/golden_picture.h"

namespace quick_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

constexpr std::int32_t kSeed = 11;
constexpr std::int32_t kMode = 0;  // SuperQuick
constexpr int kMaxPasses = 4000;
constexpr float kStrideInView = 12.0f;  // from the square the camera waits on: a square's side and a little
// The test profile's rotation: GoToJail first.
constexpr std::array<std::int32_t, 12> kRotation = {0, 8, 9, 7, 2, 1, 3, 4, 5, 6, 10, 11};

using program_run_support::Check;
using program_run_support::Idle;
using program_run_support::MatchFrame;
using program_run_support::Pass;
using program_run_support::RunningGameIs;
using program_run_support::StartQuickPlay;

// Accepts the package's button as the screen hears it when the button is accepted, when the package is up
// and the button takes presses (a press of the remote's A does not reach these screens during a game).
bool AcceptButton(const char* name, std::uint32_t button) {
    FEPackage* package = gFEngManager.mpFEngine->FindRunningPackage(name);
    FEObject* object = package != nullptr ? package->FindObjectByHash(button) : nullptr;
    if (object == nullptr || (object->Flags & cFeMenuScreen::kFlagIgnore) != 0) {
        return false;
    }
    gFEngManager.mpFEngine->QueueMessage(cFeMenuScreen::kMsgAccept, nullptr, package, object,
                                         FEMsgTarget::kPackageObjects, 0);
    return true;
}

bool AcceptRoundStart() {
    return AcceptButton(cFeGetReadyToPlay::kPackage, cFeGetReadyToPlay::kStartButton);
}

// How long a run pauses in each pass that waits on a stream: none lets the program take many passes over a
// load, a long pause few.
int gLoadPauseMicros = 0;

bool WaitUntil(const std::function<bool()>& done, int passes = kMaxPasses) {
    for (int pass = 0; pass < passes && !done(); ++pass) {
        Pass();
        std::this_thread::sleep_for(std::chrono::microseconds(gLoadPauseMicros));
    }
    return done();
}

// What a run leaves of the game: each change of the rules' state with the positions of the rules' random
// channels and of the mini-games' table, each mini-game's places, and at the end every seat's wealth and
// counters; two runs of one seed must leave the same.
class GameRecord {
public:
    void Note(const Vant::cVNQPGameState& state) {
        if (static_cast<std::int32_t>(state.GetCurrentState()) == mLastState) {
            return;
        }
        mLastState = static_cast<std::int32_t>(state.GetCurrentState());
        mText << "state " << mLastState << " table " << RandTablePos;
        for (const eRandChannels channel : {RAND_DICE, RAND_DEALER, RAND_SIM, RAND_CLIENT, RAND_SCENE, RAND_MINIGAME}) {
            mText << ' ' << g_RandomNumberChannelManager.GetSeed(channel);
        }
        mText << '\n';
    }
    void Places(const std::uint8_t* places) {
        mText << "places " << int{places[0]} << int{places[1]} << int{places[2]} << int{places[3]} << '\n';
    }
    void End(Vant::cVNQPGameState& state) {
        for (std::uint32_t seat = 0; seat < 4; ++seat) {
            const Vant::cVNPlayerState* player = state.GetPlayer(seat);
            mText << "seat " << seat << " wealth " << player->CalcTotalWealth() << " counters";
            for (std::int32_t i = 0; i < player->m_iDieValue && i < 40; ++i) {
                mText << ' ' << player->m_aiCounterPositions[i];
            }
            mText << '\n';
        }
    }
    void Write(const std::filesystem::path& path) const { std::ofstream(path) << mText.str(); }

private:
    std::ostringstream mText;
    std::int32_t mLastState = -1;
};

// Whether some seat's counter is falling onto a square, the square's glow on (pools of corners included).
bool SomeSquareGlows() {
    for (std::int32_t seat = 0; seat < cVNGameSceneBoard::kNumPlayers; ++seat) {
        for (const auto effect : {cVNGameSceneBoard::ePFX_Placing, cVNGameSceneBoard::ePFX_PlacingCorner}) {
            EffectArray& pool = gVnGameSceneBoard.GetPlayerEffectArray(effect, seat);
            for (std::int32_t n = 0; n < pool.Size(); ++n) {
                if (pool.IsOn(n)) {
                    return true;
                }
            }
        }
    }
    return false;
}

// The presenter striding along the squares as he walks the dealt counters, the camera already waiting on the
// square he walks to (it goes faster than he does).
bool PresenterStridingIntoView() {
    const Vant::EMrVantState state = Vant::gVNGameSceneMrVant.mState;
    return (state == Vant::MR_VANT_WALK || state == Vant::MR_VANT_RUN) && gVNCameraSystem.IsIdle() &&
           Vant::gVNGameSceneMrVant.DistanceFromTarget() < kStrideInView;
}

// Plays the running mini-game through the manager, the screens pressed for the computer players; true when
// it reached its results. The golden picture, when named, is of its play a little after it has begun.
bool PlayMiniGame(const char* golden) {
    Vant::MiniGameScreenPresser presser;
    bool shown = golden == nullptr;
    bool results = false;
    for (int pass = 0; pass < 3 * kMaxPasses && gMiniGameManager.CurrentGame() != nullptr; ++pass) {
        const auto* game = dynamic_cast<const cMiniGameFramework*>(gMiniGameManager.CurrentGame());
        const bool loaded = game != nullptr && gMiniGameManager.mbIsMiniGameLoaded && !Vant::MiniGameLoading(*game);
        if (loaded && !shown && game->meMiniGameFrameworkState == eMiniGameFrameworkState_Update) {
            shown = true;
            Idle(60);
            MatchFrame(golden);
            continue;
        }
        results = results || (loaded && game->meMiniGameFrameworkState == eMiniGameFrameworkState_WaitForExit);
        Pass(loaded ? presser.Buttons(*game) : 0);
        if (!loaded) {
            std::this_thread::sleep_for(std::chrono::microseconds(gLoadPauseMicros));
        }
    }
    return results && gMiniGameManager.CurrentGame() == nullptr;
}

// Plays the game, pausing as given while streams load, and writes its record; ends the process with the
// result.
[[noreturn]] void PlayQuickGame(int loadPauseMicros, const std::filesystem::path& recordPath) {
    gLoadPauseMicros = loadPauseMicros;
    Vant::cVNQPGameState* const state = &StartQuickPlay(kMode, kSeed, kRotation);
    GameRecord record;

    // The round's get-ready screen, from the quick-play rules' stream, over the board.
    Check(WaitUntil([] { return VantorFEng::IsPackagePushed(cFeGetReadyToPlay::kPackage); }), "the round screen");
    Idle(30);
    MatchFrame("quick_round_board");
    Check(state->GetCurrentState() == Vant::eVNQP_BeginRound, "the round waits for its Start");
    Check(AcceptRoundStart(), "the round screen's Start");
    Check(WaitUntil([state] { return state->GetCurrentState() == Vant::eVNQP_RollDice; }), "the table's dice");
    Check(!VantorFEng::IsPackagePushed(cFeGetReadyToPlay::kPackage), "the round screen gone");

    // The rotation's game, launched through the manager and played to its results.
    Check(WaitUntil([] { return gMiniGameManager.CurrentGame() != nullptr; }), "the round's mini-game");
    Check(RunningGameIs(kRotation[0]), "the rotation's first game, GoToJail");
    Check(gVantor.m_State == Vantor::MINIGAMES, "the game module in its mini-game state");
    Check(PlayMiniGame("quick_play_minigame"), "GoToJail played to its results");
    Check(gMiniGameManager.CurrentGame() == nullptr, "the manager let the game go");

    // Its places are the dice-pick order: the seat in place k picks k-th.
    Check(WaitUntil([state] { return state->GetCurrentState() == Vant::eVNQP_PodiumResults; }), "the podium's state");
    const std::uint8_t* places = gMiniGameManager.GetManager().mau8ResultIndicesForPlayer;
    record.Places(places);
    for (std::int32_t seat = 0; seat < 4; ++seat) {
        Check(places[seat] < 4 && state->m_iDicePickOrder[places[seat]] == seat,
              "seat " + std::to_string(seat) + " picks in its mini-game place");
    }
    Check(gVantor.m_State == Vantor::IN_GAME, "back on the board");
    Check(WaitUntil([] { return VantorFEng::IsPackagePushed(cFePodium::kPackage); }), "the podium");
    Idle(20);
    MatchFrame("quick_play_podium");
    // The podium done, the seats pick their dice in that order, their counters are dealt and the presenter
    // walks them; the leaderboard's Continue ends the round. The later rounds play the same way, each
    // ending in the rotation's next game, until the game's last round.
    std::vector<std::int32_t> played = {kRotation[0]};
    const std::int32_t rounds = state->GetNumRoundsInGame();
    bool dealt = false;
    bool deedsSeen = false;
    bool glowSeen = false;
    bool walkSeen = false;
    for (int pass = 0; pass < 40 * kMaxPasses && state->GetCurrentState() != Vant::eVNQP_EndGame; ++pass) {
        record.Note(*state);
        dealt = dealt || state->GetCurrentState() == Vant::eVNQP_MoveMrVant;
        // The first seat's deeds, once they have all come in on the podium.
        const cFePodium* podium = cFePodium::mspCurrentPodiumScreen;
        if (!deedsSeen && podium != nullptr && cFePodium::mCurrentCardResultIdx >= 0 && podium->CardCursor() == 0) {
            deedsSeen = true;
            Idle(6);
            MatchFrame("quick_play_deeds");
        }
        // Then the counters dealt onto the board, each square glowing in its seat's colour as one falls.
        if (deedsSeen && !glowSeen && SomeSquareGlows()) {
            glowSeen = true;
            Idle(10);
            MatchFrame("quick_play_squares_glow");
        }
        // And the presenter walking along the squares into the camera's view.
        if (!walkSeen && PresenterStridingIntoView()) {
            walkSeen = true;
            MatchFrame("quick_play_presenter_walk");
        }
        if (gMiniGameManager.CurrentGame() != nullptr) {
            const std::int32_t next = kRotation[played.size() % 12];
            Check(RunningGameIs(next), "round " + std::to_string(played.size() + 1) + ": the rotation's game");
            played.push_back(next);
            Check(PlayMiniGame(nullptr), "round " + std::to_string(played.size()) + ": its mini-game's results");
            record.Places(places);
            continue;
        }
        if (pass % 20 == 10) {
            (void)AcceptRoundStart();
            (void)AcceptButton(cFeQVEditionLeaderboardKPW::kPackage, cFeQVEditionLeaderboardKPW::kContinueButton);
        }
        Pass();
    }
    record.Note(*state);
    record.End(*state);
    record.Write(recordPath);
    Check(dealt, "counters dealt and walked");
    Check(glowSeen, "a square glowing under a falling counter");
    Check(walkSeen, "the presenter walking the squares");
    Check(state->GetCurrentState() == Vant::eVNQP_EndGame, "the game's end");
    Check(static_cast<std::int32_t>(played.size()) == rounds,
          std::to_string(played.size()) + " mini-games in " + std::to_string(rounds) + " rounds");
    program_run_support::Finish();
}

std::string ReadRecord(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(QuickPlayProgramDeathTest, FourComputerSeatsPlayTheGameThroughTheRotationsMiniGamesWhateverTheLoadsTake) {
    // A death test's child may be a fresh run of this program: the folder is handed down by name.
    constexpr const char* kRecordsVariable = "VANTOR_QUICK_PLAY_RECORDS";
    if (std::getenv(kRecordsVariable) == nullptr) {
        const std::filesystem::path mine =
            std::filesystem::temp_directory_path() / ("quick_play_records_" + std::to_string(::getpid()));
        ::setenv(kRecordsVariable, mine.c_str(), 1);
    }
    const std::filesystem::path records = std::getenv(kRecordsVariable);
    std::filesystem::create_directories(records);
    EXPECT_EXIT(PlayQuickGame(0, records / "quick.txt"), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(PlayQuickGame(20000, records / "slow.txt"), testing::ExitedWithCode(0), "");
    const std::string quick = ReadRecord(records / "quick.txt");
    EXPECT_FALSE(quick.empty());
    EXPECT_EQ(quick, ReadRecord(records / "slow.txt"));
    std::filesystem::remove_all(records);
}

}  // namespace
}  // namespace quick_program_e2e
