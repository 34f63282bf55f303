// The program's entry: what the console's entry code does before the game's own start-up, then the
// start-up sequence and the loop, for ever. Only a reset or a power request ends it.
#include <string>

#include "framework/commandline/command_line.h"
#include "framework/startup/startup.h"
#include "platform/os/os_init.h"
#include "platform/os/os_report.h"
#include "platform/os/os_reset.h"
#include "platform/vi/live_video.h"
#include "platform/wpad/live_remotes.h"

namespace {

// -live plays in a window, with the keyboard, mouse and game controllers as remotes; without it the
// program stays headless. False when no window can be opened.
bool StartLivePlay(int argc, char** argv) {
    using KRELL::Framework::CommandLine;
    CommandLine::GetSingleton().Parse(argc, argv);
    if (!CommandLine::FindOption("live")) {
        return true;
    }
    std::string error;
    if (!Host::LiveVideo::Open(&error)) {
        OSReport("vantor: -live needs a display and none could be opened (%s); run without -live to play headless\n",
                 error.c_str());
        return false;
    }
    static_cast<void>(Host::Wpad::StartLiveRemotes());
    Host::SetLaunchReplacesProgram(true);
    OSReport("vantor: playing in a window; closing it powers off\n");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    OSInit();
    Host::SetRestartArguments(argc, argv);
    Host::ListenForSignals();
    if (!StartLivePlay(argc, argv)) {
        return 1;
    }
    OSReport("vantor: running; Ctrl-C powers off, SIGHUP resets\n");
    ZTS::StartUp::Main(argc, argv);
    ZTS::StartUp::RunForever();
}
