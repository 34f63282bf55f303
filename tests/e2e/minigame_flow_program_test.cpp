// The engine program on the demo disc, headless, with two scripted remotes: the game select's mini-games,
// the number of players, a game from the carousel, its results and back to the carousel with the front
// end's music; back out to the game select; a game paused by a remote's press and quit from the pause
// menu; then every mini-game the program registers, played the same way. The remotes press every button as a
// person's do, but the run stays in process: a person cannot unlock every game on a fresh profile nor seat only
// computers, which the test sets from here, and the checks read the flow's state and the music asked for.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/manager/fe_package_manager.h"
#include "frontend/screens/boot/game_select.h"
#include "frontend/screens/boot/opening_splash.h"
#include "frontend/screens/dialog_base.h"
#include "frontend/screens/menus/minigame_flow.h"
#include "frontend/screens/pause_menu.h"
#include "frontend/screens/vantor_feng.h"
#include "game/minigames/flow/minigame_flow_manager.h"
#include "game/minigames/framework/minigame_framework.h"
#include "game/minigames/manager/minigame_manager.h"
#include "game/rules/vantor.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os_time.h"
#include "platform/wpad/wpad_host.h"
#include "programs/startup/startup.h"
#include "render/shader/screen.h"
#include "save/profile/profile_manager.h"
#include "tests/e2e/autosave_warning.h"
#include "tests/e2e/program_run_support.h"

namespace minigame_flow_e2e {  // unity builds join the end-to-end tests' files
namespace {

using program_run_support::Check;
using program_run_support::Failures;
using program_run_support::Idle;
using program_run_support::Pass;
using program_run_support::Press;
using program_run_support::RunUntil;
using program_run_support::Showing;
using program_run_support::WaitFor;

[[nodiscard]] std::size_t FrontEndMusicStarts() {
    std::size_t count = 0;
    for (const SoundRecording::Event& e : gSoundRecording.Events()) {
        count +=
            e.kind == SoundRecording::Kind::PlayMusic && e.event == Sounds::Music::g_FrontendLong.mEvent.mName ? 1 : 0;
    }
    return count;
}

[[nodiscard]] std::string LastMusic() {
    std::string last;
    for (const SoundRecording::Event& e : gSoundRecording.Events()) {
        if (e.kind == SoundRecording::Kind::PlayMusic) {
            last = e.event;
        }
    }
    return last;
}

[[nodiscard]] cMiniGameFramework* RunningGame() {
    return dynamic_cast<cMiniGameFramework*>(gMiniGameManager.CurrentGame());
}

// Turns the carousel to the game with the d-pad (the carousel lit, right turns it), then down to Play and A;
// the game is launched.
bool PickGame(const eMiniGame game) {
    auto* choice = Showing<cFeSelectMiniGame>(cFeSelectMiniGame::kPackage);
    for (std::uint32_t step = 0; choice != nullptr && step < kMiniGames; ++step) {
        if (gMinigameInfo[choice->m_uCurrentIdx].id == game) {
            Press(WPAD_BUTTON_DOWN);
            Press(WPAD_BUTTON_RIGHT);
            Press(WPAD_BUTTON_A);
            return RunUntil([] { return RunningGame() != nullptr; }, 40);
        }
        Press(WPAD_BUTTON_RIGHT);
    }
    return false;
}

// Player 1 presses through the intro and the instructions; the game then plays until it has gone, or for
// at most the passes given; true when it showed its results and left.
bool PlayToTheEnd(const int passes) {
    bool results = false;
    for (int pass = 0; pass < passes && RunningGame() != nullptr; ++pass) {
        const cMiniGameFramework* game = RunningGame();
        const bool screens = game != nullptr && game->meMiniGameFrameworkState < eMiniGameFrameworkState_CountDown;
        results |= game != nullptr && game->meMiniGameFrameworkState == eMiniGameFrameworkState_WaitForExit;
        Pass(screens && pass % 10 == 0 ? WPAD_BUTTON_A : 0);
    }
    return results && RunningGame() == nullptr;
}

// The pause menu's quit, chosen while the game plays.
void QuitFromTheOpenPause(const std::string& name) {
    auto* pause = WaitFor<DialogBase>(Pause::kPackage);
    Check(pause != nullptr, name + ": the pause menu");
    if (pause != nullptr) {
        // The d-pad lights the first button, continue; quit is the next one.
        Press(WPAD_BUTTON_DOWN);
        Press(WPAD_BUTTON_DOWN);
        Press(WPAD_BUTTON_A);
    }
    Check(RunUntil([] { return RunningGame() == nullptr; }, 100), name + ": the quit game is gone");
}

// A game whose seats are all computers has no remote of its own to pause it with: the pause is called.
void QuitFromThePause(const std::string& name) {
    Check(RunUntil([] { return gMiniGameManager.CanPauseMinigame(); }, 200), name + ": a game that can pause");
    gVantor.PauseGameForController(0);  // as the game's pause press does
    QuitFromTheOpenPause(name);
}

// Player 1 presses through the intro and the instructions, waits for play and presses his remote's pause
// button; the game stands still under the pause menu until its quit.
void QuitFromThePauseByRemote(const std::string& name) {
    const auto playing = [] {
        const cMiniGameFramework* game = RunningGame();
        return game != nullptr && game->meMiniGameFrameworkState == eMiniGameFrameworkState_Update;
    };
    for (int pass = 0; pass < 600 && RunningGame() != nullptr && !playing(); ++pass) {
        const cMiniGameFramework* game = RunningGame();
        const bool screens = game != nullptr && game->meMiniGameFrameworkState < eMiniGameFrameworkState_CountDown;
        Pass(screens && pass % 10 == 0 ? WPAD_BUTTON_A : 0);
    }
    Check(playing(), name + ": playing");
    Press(WPAD_BUTTON_PLUS);
    Check(RunUntil([] { return IsPauseOpen(); }, 20), name + ": the pause press opens the pause menu");
    const cMiniGameFramework* game = RunningGame();
    Check(game != nullptr && game->mbIsPaused && gMiniGameManager.GetManager().mbIsPaused,
          name + ": the game is paused");
    const cTime stopped = game != nullptr ? game->mMiniGameTime : cTime(0);
    Idle(10);
    Check(RunningGame() == game && game != nullptr && game->mMiniGameTime.mTicks == stopped.mTicks,
          name + ": the game's clock stands while paused");
    QuitFromTheOpenPause(name);
}

// Back at the choice of game, with the front end's music started once more.
void CheckBackAtTheChoice(const std::string& name, const std::size_t musicBefore) {
    Check(WaitFor<cFeSelectMiniGame>(cFeSelectMiniGame::kPackage) != nullptr, name + ": back at the choice");
    Check(gMiniGameFlowManager.CurrentState() == eMiniGameFlowState_SelectMiniGame, name + ": the flow's state");
    Check(gVantor.m_State == Vantor::MINIGAMES_ONLY, name + ": still in the mini-games");
    Check(FrontEndMusicStarts() == musicBefore + 1 && LastMusic() == Sounds::Music::g_FrontendLong.mEvent.mName,
          name + ": the front end's music again");
}

// Boots to the game select and walks the flow; ends the process with status 0 only when every step held.
[[noreturn]] void WalkTheFlow(const std::filesystem::path& save) {
    std::vector<std::string> words = {"vantor", "-NoFMV", "-saveroot=" + save.string()};
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    Host::Clock::SetMode(Host::Clock::Mode::Simulated);
    Host::Wpad::Connect(0, WPAD_DEV_CORE);
    Host::Wpad::Connect(1, WPAD_DEV_CORE);
    gSoundRecording.Reset();  // the front end's music is counted from what the program asks for
    program_run_support::SetRemotesFed(2);
    ZTS::StartUp::Main(static_cast<int>(argv.size()), argv.data());

    Check(e2e_autosave_warning::Accept([](std::uint16_t buttons) { Pass(buttons); }), "the autosave warning");
    cFeOpeningSplashKPW* title = nullptr;
    Check(RunUntil([&title] { return (title = Showing<cFeOpeningSplashKPW>(cFeOpeningSplashKPW::kPackage)); }),
          "title");
    Check(title != nullptr && RunUntil([title] { return !title->m_HidingStartMessage; }), "the start message");
    Press(WPAD_BUTTON_A);
    const DVDDiskID* disc = DVDGetCurrentDiskID();
    const char* selectPackage = cFeOpeningSplashKPW::GameSelectPackage(disc != nullptr ? disc->gameName : nullptr,
                                                                       ::Screen::m_TVAspectType == eTVASPECT_16_9);
    const auto* select = WaitFor<cFeGameSelectKPW>(selectPackage);
    Check(select != nullptr, "the game select");
    // A fresh profile has only the first game unlocked, and a person unlocks the others only by playing them in
    // a game: the test unlocks them all in the profile, so that the choice offers every game.
    gVantorProfileManager.GetSlot().mMetaGame.mn16UnlockedMinigames = (1 << eMiniGame_NumGames) - 1;

    // In and straight out again: back twice leaves for the game select. The remote plays as a person's: the
    // d-pad lights the game select's first button, then the mini-games two below it; each count of players
    // lights its first, one player.
    const auto toTheMiniGames = [] {
        Press(WPAD_BUTTON_DOWN);
        Press(WPAD_BUTTON_DOWN);
        Press(WPAD_BUTTON_A);
        return WaitFor<cFeSelectNumPlayers>(cFeSelectNumPlayers::kPackage) != nullptr;
    };
    Check(toTheMiniGames(), "the mini-games button");
    Check(gVantor.m_State == Vantor::MINIGAMES_ONLY, "the game module in the mini-games");
    Press(WPAD_BUTTON_A);
    Check(WaitFor<cFeSelectMiniGame>(cFeSelectMiniGame::kPackage) != nullptr, "one player");
    Press(WPAD_BUTTON_B);
    WaitFor<cFeSelectNumPlayers>(cFeSelectNumPlayers::kPackage);
    Press(WPAD_BUTTON_B);
    select = WaitFor<cFeGameSelectKPW>(cMiniGameFlowManager::kLeavePackage);
    Check(select != nullptr, "back with an empty stack shows the game select");
    Check(gVantor.m_State == Vantor::FRONTEND && !gMiniGameManager.mbIsMinigameOnlyMode, "the mode left");

    // In again with two humans. One player chosen kept remote 0 alone, so the count of two is offered only once
    // the second remote is connected again, as a person's is by its press.
    Check(toTheMiniGames(), "the mini-games button again");
    Host::Wpad::Connect(1, WPAD_DEV_CORE);
    Idle(10);
    Press(WPAD_BUTTON_RIGHT);
    Press(WPAD_BUTTON_A);
    Check(WaitFor<cFeSelectMiniGame>(cFeSelectMiniGame::kPackage) != nullptr, "two players");

    std::vector<eMiniGame> games;
    for (std::int32_t g = 0; g < eMiniGame_NumGames; ++g) {
        if (cMiniGameManager::IsMiniGameRegistered(static_cast<eMiniGame>(g))) {
            games.push_back(static_cast<eMiniGame>(g));
        }
    }
    Check(!games.empty(), "mini-games in the program");
    if (games.empty()) {
        std::_Exit(1);
    }

    // The first game with the two humans, who only press through its screens: players 2 and 3 are computers.
    Check(PickGame(games.front()), "the first game launched from the carousel");
    const cMiniGameManagerData& data = gMiniGameManager.GetManager();
    Check(data.mu8NumPlayers == 4 && data.mabIsPlayerHuman[0] && data.mabIsPlayerHuman[1] &&
              !data.mabIsPlayerHuman[2] && !data.mabIsPlayerHuman[3],
          "players 2 and 3 are computers");
    std::size_t music = FrontEndMusicStarts();
    Check(PlayToTheEnd(6000), "the first game played to its results");
    CheckBackAtTheChoice("the first game", music);

    // Paused from player 1's remote while it plays again, and quit.
    Check(PickGame(games.front()), "the first game again");
    music = FrontEndMusicStarts();
    QuitFromThePauseByRemote("the first game");
    CheckBackAtTheChoice("the first game, quit", music);

    // Every game the program has, each seat a computer (idle humans would hold some games for ever; no count a
    // person can choose seats no human, so the flow is told so here): each plays to its results, or, when it
    // has not ended after two and a half minutes of play, is quit.
    std::string unfinished;
    for (const eMiniGame game : games) {
        const std::string name = "game " + std::to_string(game);
        gMiniGameManager.SetFlowNumHumanPlayers(0);
        Check(PickGame(game), name + " launched from the carousel");
        music = FrontEndMusicStarts();
        Check(RunUntil([] { return gMiniGameManager.CanPauseMinigame(); }, 200), name + " loaded");
        if (!PlayToTheEnd(3000)) {
            unfinished += " " + std::to_string(game);
            QuitFromThePause(name);
        }
        CheckBackAtTheChoice(name, music);
    }

    if (Failures() == 0) {
        std::fprintf(stderr, "The mini-game flow played %zu games; quit before their end:%s\n", games.size(),
                     unfinished.empty() ? " none" : unfinished.c_str());
    }
    std::_Exit(Failures() > 0 ? 1 : 0);
}

TEST(MiniGameFlowProgramDeathTest, RemotesPlayEveryMiniGameFromTheChoiceAndBack) {
    const std::filesystem::path save =
        std::filesystem::temp_directory_path() / ("vantor-minigame-flow-" + std::to_string(::getpid()));
    EXPECT_EXIT(WalkTheFlow(save), testing::ExitedWithCode(0), "The mini-game flow played [0-9]+ games");
    std::filesystem::remove_all(save);
}

}  // namespace
}  // namespace minigame_flow_e2e
