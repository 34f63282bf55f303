// The Classic text game: computer seats play a whole game on the demo board and print it.
#include <string>

#include "framework/commandline/command_line.h"
#include "game/play/classic_play.h"
#include "platform/os/os_output.h"
#include "platform/os/os_report.h"

int main(int argc, char** argv) {
    Host::FlushOutputOnFatalSignals();
    KRELL::Framework::CommandLine::GetSingleton().Parse(argc, argv);
    Vant::ClassicPlayOptions options;
    std::string error;
    if (!Vant::ReadClassicPlayOptions(options, &error)) {
        OSReport("%s\n", error.c_str());
        return 2;
    }
    return Vant::RunClassicPlay(options);
}
