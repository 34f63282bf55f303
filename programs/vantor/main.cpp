// The program's entry: what the console's entry code does before the game's own start-up, then the
// start-up sequence and the loop, for ever. Only a reset or a power request ends it, or, headless, the
// limit on the run's length. Headless, the game runs on its own clock, as fast as the host can run it,
// with the remotes of a script; -live plays in a window in real time.
#include <strings.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "animation/qrt_runtime/anim_trace.h"
#include "audio/runtime/services/audio_module.h"
#include "foundation/memory/game_heap_report.h"
#include "foundation/strings/whole_number.h"
#include "framework/commandline/command_line.h"
#include "framework/commandline/frame_list.h"
#include "framework/commandline/launch_edition.h"
#include "framework/commandline/option_rules.h"
#include "framework/loop/main_loop.h"
#include "game/rules/vantor_packages.h"
#include "platform/ax/ax_output.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os_init.h"
#include "platform/os/os_report.h"
#include "platform/os/os_reset.h"
#include "platform/vi/live_video.h"
#include "platform/wpad/live_remotes.h"
#include "programs/play/program_remotes.h"
#include "programs/startup/startup.h"

namespace {

using KRELL::Framework::CommandLine;

using KRELL::Framework::OptionRule;
using KRELL::Framework::OptionValue;

bool KnownLanguage(std::string_view code) {
    return VantorPackages::IsKnownLanguage(std::string(code).c_str());
}

bool OneOf(std::string_view text, std::initializer_list<const char*> words) {
    for (const char* word : words) {
        if (text.size() == std::strlen(word) && strncasecmp(text.data(), word, text.size()) == 0) {
            return true;
        }
    }
    return false;
}

bool KnownTheme(std::string_view name) {
    for (std::int32_t theme = 0; theme < VantorPackages::kThemes; ++theme) {
        if (OneOf(name, {VantorPackages::ThemeStreamName(theme)})) {
            return true;
        }
    }
    return false;
}

bool FrameList(std::string_view text) {
    std::vector<std::uint32_t> frames;
    return ZTS::StartUp::ParseFrameList(text, frames);
}

bool Edition(std::string_view text) {
    ZTS::StartUp::LaunchedEdition edition = ZTS::StartUp::LaunchedEdition::None;
    return ZTS::StartUp::EditionFromText(text, edition);
}

bool SoundDirectory(std::string_view text) {
    return Host::Ax::IsOutputDirectory(std::string(text));
}

bool ExternalAudioPath(std::string_view text) {
    return audio::AudioModule::IsAcceptableExternalPath(std::string(text).c_str());
}

// Every option the engine reads, wherever it reads it, and what its value must be.
constexpr OptionRule kVantorOptions[] = {
    {"live"},
    {"disc", OptionValue::Text, "a directory"},
    {"saveroot", OptionValue::Text, "a directory"},
    {"frames", OptionValue::Text, "a directory"},
    {"frameevery", OptionValue::Whole, "a whole number from 1", 1, UINT32_MAX},
    {ZTS::StartUp::kDrawEveryOption, OptionValue::Whole, "a whole number from 1", 1, UINT32_MAX},
    {ZTS::StartUp::kFrameAtOption, OptionValue::Checked, "the numbers of the frames to write, joined by commas", 0, 0,
     &FrameList},
    {"sound", OptionValue::Checked, "a directory that exists", 0, 0, &SoundDirectory},
    {"discdata"},
    {"bigvfs"},
    {"NoStrap"},
    {"NoFMV"},
    {"AllSpells"},
    {"Language", OptionValue::Checked,
     "a language the game knows: EN-GB, FR-FR, NL-NL, FI-FI, EN-US, DE-DE, ES-ES, ES-MX or SV-SE", 0, 0,
     &KnownLanguage},
    {"RandomNumberSeed", OptionValue::Whole, "a whole number from -2147483648 to 2147483647", INT32_MIN, INT32_MAX},
    {"RandomNumberSeedRandom"},
    {"theme", OptionValue::Checked, "the name of a board's theme", 0, 0, &KnownTheme},
    {"NumPlayers", OptionValue::Whole, "a number from 0 to 4, the number of seats", 0, 4},
    {"GameType", OptionValue::Checked, "Classic or QuickPlay", 0, 0,
     [](std::string_view text) {
         return OneOf(text, {"Classic", "QuickPlay"});
     }},
    {"QPGameMode", OptionValue::Checked, "SuperQuick, Fast or Richest", 0, 0,
     [](std::string_view text) {
         return OneOf(text, {"SuperQuick", "Fast", "Richest"});
     }},
    {"nostorage"},
    {"artistpreview"},
    {"nozonewaiting"},
    {"showfps"},
    {"memorylwm"},
    {ZTS::MainLoop::kHeapReportOption, OptionValue::Any},  // a value or none: checked after the table
    {QV::QRT::kAnimTraceOption},
    {"nowiispeaker"},
    {"nofade"},
    {"Navigation"},
    {"DbgTeleport"},
    {"audioextpath", OptionValue::Checked, "a relative folder inside the disc, without \"..\"", 0, 0,
     &ExternalAudioPath},
    {"noaudio"},
    {"nomusic"},
    {"audiodebug"},
    {"audiodebug2d"},
    {"audiodebug3d"},
    {"audiodebugmixer"},
    {"fullaudiodebug"},
    {ZTS::StartUp::kEditionOption, OptionValue::Checked, "the edition the program opens on: tellus or richest", 0, 0,
     &Edition},
    // Read and refused by the remotes' own reader.
    {Vant::kProgramRemotesOptions[0], OptionValue::Any},
    {Vant::kProgramRemotesOptions[1], OptionValue::Any},
    {Vant::kProgramRemotesOptions[2], OptionValue::Any},
    {Vant::kProgramRemotesOptions[3], OptionValue::Any}};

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
    error = KRELL::Framework::CheckOptions(CommandLine::GetSingleton(), kVantorOptions);
    const char* value = nullptr;
    std::uint32_t heapReportFrames = 0;
    if (error.empty() && CommandLine::FindOption(ZTS::MainLoop::kHeapReportOption, &value) &&
        !ZTS::MainLoop::ParseHeapReportFrames(value, heapReportFrames)) {
        error = "-heapreport takes the number of frames between reports, a whole number from 1, or no value";
    }
    if (error.empty() && CommandLine::FindOption(ZTS::StartUp::kDrawEveryOption) && CommandLine::FindOption("frames")) {
        error = "-drawevery draws frames without writing them: with -frames, -frameevery chooses the frames";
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
