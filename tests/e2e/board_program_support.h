// What the engine program's game runs share: one pass of the program's loop with remote 0, a watcher who
// presses OK on the tutorial hints a game shows its players, pictures matched with golden ones, and the
// start of a Classic game of four computer seats on the demo disc up to its fly-by.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/gx/rasteriser.h"

namespace board_program_support {

// Records a failure with its description on standard error; the run's verdict is the count.
void Check(bool ok, const std::string& what);
[[nodiscard]] int Failures();
// Removes the run's save root and ends the process, failed when any check failed.
[[noreturn]] void Finish();

// One pass of the program's loop: one 50 ms step of the game clock, remote 0 holding the buttons and
// pointing off the screen. A tutorial hint that has shown for a second is closed with the d-pad and A.
void Pass(std::uint16_t buttons = 0);
void Idle(int passes);
// Runs passes until the condition holds (the disc reads on its own thread); false when it never does.
bool RunUntil(const std::function<bool()>& done, int passes = 4000);

// The frame of the next pass, compared with the golden picture of that name in tests/e2e/golden.
Host::GXPicture MatchFrame(const char* golden);

// Starts `vantor` headless on the demo disc and has it load a Classic game of four computer seats of the
// given levels (the profile's player types) from the seed, up to the fly-by's first passes. False when the
// program never gets there.
bool StartClassicGame(std::int32_t seed, const std::array<std::int32_t, 4>& levels);
// The same for the game `setUp` leaves in the profile, as the set-up screens would.
bool StartGame(const std::function<void()>& setUp);
// Presses Start in the fly-by; false when the game never begins.
bool LeaveFlyBy();

}  // namespace board_program_support
