// Reset and power. On the host a power request is SIGINT or SIGTERM and a reset request is SIGHUP
// (a press and release of the reset button); both arrive through the callbacks below.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

using OSResetCallback = void (*)();
using OSPowerCallback = void (*)();

// Install a callback and return the previous one.
OSResetCallback OSSetResetCallback(OSResetCallback callback);
// A second power request to the same callback powers off at once (the game has not acted on the first);
// installing a callback starts its count afresh.
OSPowerCallback OSSetPowerCallback(OSPowerCallback callback);

// True while the reset button is down.
[[nodiscard]] bool OSGetResetButtonState();

// Restarts the program (the host runs it again with the same arguments).
[[noreturn]] void OSRestart(std::uint32_t resetCode);
// Powers off: the process ends with status 0.
[[noreturn]] void OSShutdownSystem();
// Leaves for the console's menu; on the host the run is logged as left and ends with status 0.
[[noreturn]] void OSReturnToMenu();
// Hands the console over to another executable of the disc, by its root path, with an argument (an
// option word, or null). Where a launch neither replaces nor restarts the program, it is logged and the
// run ends with status 0. Where it does, this program's own disc executable starts the program again with its
// arguments, the launch's argument and the launch hook's words in place of earlier options of their names;
// any other path returns, logged, since the host has nothing to run. Does not return when it succeeds.
void OSExecl(const char* path, const char* argument);

namespace Host {

// The program's arguments, used to start it again on a restart.
void SetRestartArguments(int argc, char** argv);
// Whether a launch replaces the program (play in a window, where a person answers the game) or ends the
// run (the default).
void SetLaunchReplacesProgram(bool replaces);
// A headless run of the program itself: a launch starts it again as in play, while nobody answers.
void SetLaunchRestartsProgram(bool restarts);
// The words of a program's command line (the program's path first, kept whatever it is) with each
// option of `replacing` in place of the options of its name (up to '=', in any letter case), appended.
[[nodiscard]] std::vector<std::string> ReplaceOptions(const std::vector<std::string>& words,
                                                      const std::vector<std::string>& replacing);
// Called as a launch replaces the program, to add option words the next run reads; null for none.
using LaunchHook = void (*)(std::vector<std::string>& words);
void SetLaunchHook(LaunchHook hook);
// Called once as a restart or power-off ends the process (static objects are not torn down), for
// reports of the whole run; null for none.
void SetEndOfRunReport(void (*report)());
// Called once as a restart or power-off ends the process, before the report, to finish the files the
// run writes as it goes (the sound output); null for none.
void SetEndOfRunOutput(void (*finish)());
[[nodiscard]] bool LaunchReplacesProgram();
// The disc's root path of this program's own executable (a launch of it starts the program again).
void SetOwnExecutable(const char* discPath);

// Turns SIGINT, SIGTERM and SIGHUP into power and reset requests, delivered on a thread of their own
// as the console delivers them from interrupt context. Call before any other thread starts.
void ListenForSignals();

// Ends a run that cannot go on and that nobody can answer (headless): the message on standard error,
// then the process ends with status 1.
[[noreturn]] void EndRunFailed(const char* message);

// What the signals do; tests call them directly. The callbacks run with interrupts masked.
void RaisePowerRequest();
void RaiseResetRequest();

}  // namespace Host
