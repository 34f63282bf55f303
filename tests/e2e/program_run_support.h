// What the engine program's runs by remote share: one pass of the program's loop with remote 0, a watcher
// who presses OK on the tutorial hints a game shows its players, screens waited for,
// pictures matched with golden ones, and the start of a game on the demo disc up to its fly-by.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "frontend/engine/manager/fe_package_manager.h"
#include "frontend/screens/fe_menu_screen.h"
#include "frontend/screens/vantor_feng.h"
#include "platform/gx/rasteriser.h"

namespace Vant {
class cVNQPGameState;
}

namespace program_run_support {

// Records a failure with its description on standard error; the run's verdict is the count.
void Check(bool ok, const std::string& what);
[[nodiscard]] int Failures();
// Removes the run's save root and ends the process, failed when any check failed.
[[noreturn]] void Finish();

// Runs a shell command line (a program started as a user starts it); its exit status (-1 when it was killed)
// and what it wrote on standard output. Its standard error is passed on to the test's.
struct CommandRun {
    int status = -1;
    std::string output;
};
[[nodiscard]] CommandRun RunCommand(const std::string& command);

// One pass of the program's loop, with the remotes' samples already pushed: the other threads and the
// alarms settle first (so a disc read ends in the same pass every run), then the pass, then one 50 ms step
// of the game clock.
void Step();
// One pass of the program's loop: one 50 ms step of the game clock, remote 0 holding the buttons and
// pointing off the screen (and the other remotes fed, idle, as set). A tutorial hint that has shown for a
// second is closed with the d-pad and A.
void Pass(std::uint16_t buttons = 0);
// How many remotes each pass gives a sample (remote 0 and the next ones); 1 unless set.
void SetRemotesFed(std::int32_t count);
void Idle(int passes);
// Runs passes until the condition holds (the disc reads on its own thread); false when it never does.
bool RunUntil(const std::function<bool()>& done, int passes = 4000);
// A press and release of the buttons.
void Press(std::uint16_t buttons);

// The screen of the package when it is pushed, else null.
template <class Screen>
Screen* Showing(const char* package);
// Waits for the screen, then lets its fades and first strings settle; null, and a failure, when it never
// comes.
template <class Screen>
Screen* WaitFor(const char* package);

// The frame of the next pass, compared with the golden picture of that name in tests/e2e/golden, and its
// texts checked against the front end's layout (none past its box, none over another of its package); the
// frame is written into the given folder, or one of this process's own.
Host::GXPicture MatchFrame(const std::filesystem::path& frames, const char* golden);
Host::GXPicture MatchFrame(const char* golden);

// Starts `vantor` headless on the demo disc and has it load a Classic game of four computer seats of the
// given levels (the profile's player types) from the seed, up to the fly-by's first passes. False when the
// program never gets there.
bool StartClassicGame(std::int32_t seed, const std::array<std::int32_t, 4>& levels);
// The same for the game `setUp` leaves in the profile, as the set-up screens would.
bool StartGame(const std::function<void()>& setUp);
// Presses Start in the fly-by; false when the game never begins.
bool LeaveFlyBy();

// What the set-up screens leave in the profile for a quick-play game of the mode on the Tellus board with its
// mini-games in the given rotation, from the seed: computer seats named "Player 1" to "Player 4", the seat
// `human` (when 0 to 3) a person.
void SetUpQuickPlay(std::int32_t mode, std::int32_t seed, const std::array<std::int32_t, 12>& rotation,
                    std::int32_t human = -1);
// Starts that game in `vantor` on the demo disc past its fly-by; ends the process, failed, when it never gets
// there.
Vant::cVNQPGameState& StartQuickPlay(std::int32_t mode, std::int32_t seed, const std::array<std::int32_t, 12>& rotation,
                                     std::int32_t human = -1);
// Whether the running mini-game is the one of that number (its class name holds the game's name).
[[nodiscard]] bool RunningGameIs(std::int32_t game);

template <class Screen>
Screen* Showing(const char* package) {
    const cFEPackageManager* manager = cFEPackageManager::mInstance;
    return VantorFEng::IsPackagePushed(package) && manager != nullptr
               ? dynamic_cast<Screen*>(manager->FindScreen(package))
               : nullptr;
}

template <class Screen>
Screen* WaitFor(const char* package) {
    Screen* screen = nullptr;
    Check(RunUntil([&] { return (screen = Showing<Screen>(package)) != nullptr; }), package);
    Idle(12);
    return screen;
}

}  // namespace program_run_support
