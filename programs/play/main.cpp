// The text game: computer seats play a whole Classic or quick-play game on the demo board and print it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/commandline/command_line.h"
#include "platform/os/os_output.h"
#include "platform/os/os_report.h"
#include "platform/vi/live_video.h"
#include "platform/wpad/terminal_remote.h"
#include "programs/play/classic_play.h"

namespace {
constexpr std::size_t kMaxKeyScript = 1u << 20;
}

int main(int argc, char** argv) {
    Host::FlushOutputOnFatalSignals();
    std::string error;
    if (!KRELL::Framework::CommandLine::Fits(argc, argv, &error)) {
        OSReport("%s\n", error.c_str());
        return 2;
    }
    KRELL::Framework::CommandLine::GetSingleton().Parse(argc, argv);
    Vant::ClassicPlayOptions options;
    if (!Vant::ReadClassicPlayOptions(options, &error)) {
        OSReport("%s\n", error.c_str());
        return 2;
    }
    // Human seats play from a window, from the terminal's keys, or from a script of keys on standard input.
    if (options.live) {
        std::string why;
        if (!Host::LiveVideo::Open(&why)) {
            OSReport("-live needs a display and none could be opened (%s); run without -live to play at the terminal\n",
                     why.c_str());
            return 1;
        }
    } else if (options.humans > 0 && !Host::Wpad::TerminalRemote::ReadScript(options.keyScript, kMaxKeyScript) &&
               !options.keyScript.empty()) {
        OSReport("the key script on standard input is unreadable or longer than %u bytes\n",
                 static_cast<unsigned>(kMaxKeyScript));
        return 2;
    }
    const int status = Vant::RunClassicPlay(options);
    // A quick-play game leaves the engine of its mini-games running: the process ends here, without the
    // static destructors.
    Host::FlushOutput();
    std::fflush(nullptr);
    std::_Exit(status);
}
