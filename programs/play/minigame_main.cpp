// The mini-game program: one mini-game on the engine, headless, its results printed.
#include <cstdlib>
#include <string>

#include "framework/commandline/command_line.h"
#include "platform/ax/ax_output.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os_output.h"
#include "platform/os/os_report.h"
#include "platform/wpad/terminal_remote.h"
#include "programs/play/minigame_play.h"

namespace {
constexpr std::size_t kMaxRemoteScript = 1u << 20;
}

int main(int argc, char** argv) {
    Host::FlushOutputOnFatalSignals();
    std::string error;
    if (!KRELL::Framework::CommandLine::Fits(argc, argv, &error)) {
        OSReport("vantor-minigame: %s\n", error.c_str());
        return Vant::kMiniGameNotPlayed;
    }
    KRELL::Framework::CommandLine::GetSingleton().Parse(argc, argv);
    Vant::MiniGameOptions options;
    if (!Vant::ReadMiniGameOptions(options, &error)) {
        OSReport("vantor-minigame: %s\n", error.c_str());
        return Vant::kMiniGameNotPlayed;
    }
    // A disc the engine cannot read from would only be found out after its start-up's wait.
    if (!options.disc.empty()) {
        Host::Disc::ChooseRoot(options.disc.c_str());
        if (const std::string problem = Host::Disc::RootProblem(); !problem.empty()) {
            OSReport("vantor-minigame: %s; nothing to play\n", problem.c_str());
            return Vant::kMiniGameNotPlayed;
        }
    }
    // The humans play from a remote script on standard input, or from the keyboard when it is a terminal.
    if (options.HumanCount() > 0 && !Host::Wpad::TerminalRemote::ReadScript(options.script, kMaxRemoteScript) &&
        !options.script.empty()) {
        OSReport("vantor-minigame: the remote script on standard input is unreadable or longer than %u bytes\n",
                 static_cast<unsigned>(kMaxRemoteScript));
        return Vant::kMiniGameNotPlayed;
    }
    const int status = Vant::RunMiniGamePlay(options);
    // The engine's threads still run: the process ends here, without the static destructors.
    Host::Ax::StopOutput();
    Host::FlushOutput();
    std::_Exit(status);
}
