// The Classic text game: computer seats play a whole game on the demo board and print it.
#include <string>

#include "framework/commandline/command_line.h"
#include "game/play/classic_play.h"
#include "platform/os/os_output.h"
#include "platform/os/os_report.h"

int main(int argc, char** argv) {
    Host::FlushOutputOnFatalSignals();
    std::string error;
    if (!Vant::ClassicCommandLineFits(argc, argv, &error)) {
        OSReport("%s\n", error.c_str());
        return 2;
    }
    KRELL::Framework::CommandLine::GetSingleton().Parse(argc, argv);
    for (const std::string& name : Vant::UnknownClassicPlayOptions()) {
        OSReport("unknown option -%s ignored\n", name.c_str());
    }
    Vant::ClassicPlayOptions options;
    if (!Vant::ReadClassicPlayOptions(options, &error)) {
        OSReport("%s\n", error.c_str());
        return 2;
    }
    return Vant::RunClassicPlay(options);
}
