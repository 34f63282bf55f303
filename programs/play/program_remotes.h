// The engine program's remotes when it runs headless: a remote script (remote_script.h has the grammar)
// from the file of "-remotes=<file>", else from standard input when it is not a terminal, played on the
// simulated clock from the program's first frame, one frame a step of the game's simulation. Without a
// script remote 0 is plugged in and rests. "-MaxFrames=<n>" limits the run; "-remotesat=<n>" starts the
// script n frames in, or where "-remotesstep=<position>" says (a launch of the program by itself carries
// the frames played and the script's position over). The script's until steps hear the console's output.
#pragma once
#include <cstdint>
#include <string>

#include "programs/play/remote_script.h"

namespace Vant {

struct ProgramRemotes {
    static constexpr std::size_t kMaxScriptBytes = 1u << 20;

    RemoteScript script;
    std::string text;            // the script as read
    bool fromInput = false;      // read from standard input
    std::int64_t maxFrames = 0;  // 0: no limit
    std::int64_t frame = 0;      // frames played, with those of the runs before a launch
};

// The option names the headless remotes read.
inline constexpr const char* kProgramRemotesOptions[] = {"remotes", "MaxFrames", "remotesat", "remotesstep"};

// Reads the options and the script from the parsed command line and standard input. False, with the
// reason (a script line's number among it), for an option or a script the run cannot use; live: the
// program plays in a window, where only the keyboard and pads play.
bool ReadProgramRemotes(ProgramRemotes& remotes, bool live, std::string* error);

// Puts the simulated clock in place and plugs in the remotes the script plays (remote 0 always), as a
// person's are plugged in before the game listens; a launch of the program carries the script on.
void StartProgramRemotes(ProgramRemotes& remotes);

// The console's output reaches a script's until steps from now on; PassHeardOn hands each frame's on, and
// names the until steps that gave up waiting.
void HearTheConsole();
void PassHeardOn(RemoteScript& script);

// One frame: the game's other threads settle (the disc reads what the last frame asked for), each remote
// gets its next sample, the loop makes one pass and the clock moves one simulation step.
void RunHeadlessFrame(ProgramRemotes& remotes);

// Frames for ever, or up to the limit, which ends the run with status 1.
[[noreturn]] void RunHeadless(ProgramRemotes& remotes);

}  // namespace Vant
