// The program's entry: what the console's entry code does before the game's own start-up, then the
// start-up sequence and the loop, for ever. Only a reset or a power request ends it, or, headless, the
// limit on the run's length. Headless, the game runs on its own clock, as fast as the host can run it,
// with the remotes of a script; -live plays in a window in real time.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/memory/game_heap_report.h"
#include "foundation/strings/whole_number.h"
#include "framework/commandline/command_line.h"
#include "framework/loop/main_loop.h"
#include "framework/startup/frame_list.h"
#include "framework/startup/launch_edition.h"
#include "framework/startup/startup.h"
#include "game/play/program_remotes.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os_init.h"
#include "platform/os/os_report.h"
#include "platform/os/os_reset.h"
#include "platform/vi/live_video.h"
#include "platform/wpad/live_remotes.h"

namespace {

using KRELL::Framework::CommandLine;

// Every option the engine reads, wherever it reads it.
constexpr const char* kVantorOptions[] = {"live",
                                          "disc",
                                          "saveroot",
                                          "frames",
                                          "frameevery",
                                          ZTS::StartUp::kFrameAtOption,
                                          "sound",
                                          "discdata",
                                          "bigvfs",
                                          "NoStrap",
                                          "NoFMV",
                                          "AllSpells",
                                          "Language",
                                          "RandomNumberSeed",
                                          "RandomNumberSeedRandom",
                                          "theme",
                                          "NumPlayers",
                                          "GameType",
                                          "QPGameMode",
                                          "nostorage",
                                          "artistpreview",
                                          "nozonewaiting",
                                          "showfps",
                                          "memorylwm",
                                          ZTS::MainLoop::kHeapReportOption,
                                          "nowiispeaker",
                                          "nofade",
                                          "Navigation",
                                          "DbgTeleport",
                                          "audioextpath",
                                          "noaudio",
                                          "nomusic",
                                          "audiodebug",
                                          "audiodebug2d",
                                          "audiodebug3d",
                                          "audiodebugmixer",
                                          "fullaudiodebug",
                                          ZTS::StartUp::kEditionOption,
                                          Vant::kProgramRemotesOptions[0],
                                          Vant::kProgramRemotesOptions[1],
                                          Vant::kProgramRemotesOptions[2],
                                          Vant::kProgramRemotesOptions[3]};

constexpr int kBadOption = 2;
constexpr int kBadDisc = 1;

// The command line and the remote script, read whole before anything starts; 0, or the status the
// program ends with.
int ReadCommandLine(int argc, char** argv, Vant::ProgramRemotes& remotes) {
    std::string error;
    if (!CommandLine::Fits(argc, argv, &error)) {
        OSReport("vantor: %s\n", error.c_str());
        return kBadOption;
    }
    CommandLine::GetSingleton().Parse(argc, argv);
    error = CommandLine::GetSingleton().FirstUnknown(kVantorOptions);
    const char* value = nullptr;
    std::int32_t humans = 0;
    if (error.empty() && CommandLine::FindOption("NumPlayers", &value) &&
        (value == nullptr || !KRELL::ParseWholeNumber(std::string_view(value), 0, 4, humans))) {
        error = "NumPlayers needs a number from 0 to 4, the number of seats";
    }
    ZTS::StartUp::LaunchedEdition edition = ZTS::StartUp::LaunchedEdition::None;
    if (error.empty() && CommandLine::FindOption(ZTS::StartUp::kEditionOption, &value) &&
        (value == nullptr || !ZTS::StartUp::EditionFromText(value, edition))) {
        error = "edition names the edition the program opens on: tellus or richest";
    }
    std::vector<std::uint32_t> frames;
    if (error.empty() && CommandLine::FindOption(ZTS::StartUp::kFrameAtOption, &value) &&
        (value == nullptr || !ZTS::StartUp::ParseFrameList(value, frames))) {
        error = "frameat needs the numbers of the frames to write, joined by commas";
    }
    std::uint32_t heapReportFrames = 0;
    if (error.empty() && CommandLine::FindOption(ZTS::MainLoop::kHeapReportOption, &value) &&
        !ZTS::MainLoop::ParseHeapReportFrames(value, heapReportFrames)) {
        error = "heapreport takes the number of frames between reports, a whole number from 1, or no value";
    }
    if (error.empty()) {
        static_cast<void>(Vant::ReadProgramRemotes(remotes, CommandLine::FindOption("live"), &error));
    }
    if (!error.empty()) {
        OSReport("vantor: %s\n", error.c_str());
        return kBadOption;
    }
    // A disc the game cannot read from would leave it waiting for ever.
    value = nullptr;
    (void)CommandLine::FindOption("disc", &value);
    Host::Disc::ChooseRoot(value);
    if (const std::string problem = Host::Disc::RootProblem(); !problem.empty()) {
        OSReport("vantor: %s; nothing to play\n", problem.c_str());
        return kBadDisc;
    }
    return 0;
}

// -live plays in a window, with the keyboard, mouse and game controllers as remotes; without it the
// program stays headless. False when no window can be opened.
bool StartLivePlay() {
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
    static Vant::ProgramRemotes remotes;
    if (const int status = ReadCommandLine(argc, argv, remotes); status != 0) {
        return status;
    }
    const bool live = CommandLine::FindOption("live");
    if (!StartLivePlay()) {
        return 1;
    }
    if (!live) {
        Vant::StartProgramRemotes(remotes);
        // Whatever ends a headless run, its last line says how the game heap stood.
        Host::SetEndOfRunReport(&KRELL::ReportGameHeap);
    }
    OSReport("vantor: running; Ctrl-C powers off, SIGHUP resets\n");
    ZTS::StartUp::Main(argc, argv);
    if (live) {
        ZTS::StartUp::RunForever();
    }
    Vant::RunHeadless(remotes);
}
