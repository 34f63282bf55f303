#include "programs/startup/startup.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "animation/animation_services.h"
#include "assets/stream/zone_streaming_services.h"
#include "foundation/core/service.h"
#include "foundation/maths/math_init.h"
#include "foundation/memory/global_allocator.h"
#include "foundation/memory/graphics_allocator.h"
#include "foundation/memory/named_new.h"
#include "foundation/strings/whole_number.h"
#include "framework/chapters/load_game.h"
#include "framework/clocks/clocks.h"
#include "framework/commandline/command_line.h"
#include "framework/commandline/frame_list.h"
#include "framework/commandline/launch_edition.h"
#include "framework/commands/command_parser.h"
#include "framework/loop/main_loop.h"
#include "framework/reset/reset_button.h"
#include "framework/services/game_render.h"
#include "framework/services/input_services.h"
#include "framework/services/level_stream_services.h"
#include "framework/services/movie_start_services.h"
#include "framework/services/render_framework_services.h"
#include "framework/services/rules_engine_services.h"
#include "framework/services/sound_start_services.h"
#include "framework/text/locale.h"
#include "platform/ax/ax_output.h"
#include "platform/dvd/dvd.h"
#include "platform/gx/frame_capture.h"
#include "platform/gx/gx.h"
#include "platform/nand/nand.h"
#include "platform/os/os_init.h"
#include "platform/os/os_report.h"
#include "platform/os/os_reset.h"
#include "platform/os/os_thread.h"
#include "platform/os/os_time.h"
#include "platform/pad/pad.h"
#include "platform/sc/sc.h"
#include "platform/vi/vi.h"
#include "platform/wpad/wpad_host.h"
#include "world/world_services.h"

namespace ZTS::StartUp {

namespace {

StartUpArgs gArgs;

bool IsEuropeanDisc(const DVDDiskID* id) {
    return id != nullptr && (std::memcmp(id->gameName, g_ProductCode_EU1, 4) == 0 ||
                             std::memcmp(id->gameName, g_ProductCode_EU2, 4) == 0);
}

}  // namespace

const StartUpArgs& GetStartUpArgs() {
    return gArgs;
}

namespace {

// The count of an option of frames (-frameevery, -drawevery): 1 where it is missing; the command line has
// refused a value that is not a whole number from 1.
std::uint32_t FrameCount(const char* option) {
    using KRELL::Framework::CommandLine;
    std::uint32_t every = 1;
    const char* text = nullptr;
    if (CommandLine::FindOption(option, &text) && text != nullptr &&
        !KRELL::ParseWholeNumber(std::string_view(text), std::uint32_t{1}, ~std::uint32_t{0}, every)) {
        OSReport("vantor: -%s wants a whole number from 1, not \"%s\"; every frame counts\n", option, text);
    }
    return every;
}

// -frames=<dir> writes the frames shown as PNG pictures into dir; -frameevery=<n> only every nth, and
// -frameat=<n,...> only those. Without -frames, -drawevery=<n> draws every nth frame as -frameevery would
// write it, and writes none.
void StartFrameCapture() {
    using KRELL::Framework::CommandLine;
    const char* text = nullptr;
    // A run the game select launched numbers its pictures on from the frames played before it.
    std::uint32_t first = 0;
    if (CommandLine::FindOption("remotesat", &text) && text != nullptr) {
        static_cast<void>(KRELL::ParseWholeNumber(std::string_view(text), std::uint32_t{0}, ~std::uint32_t{0}, first));
    }
    const char* directory = nullptr;
    if (!CommandLine::FindOption("frames", &directory) || directory == nullptr || *directory == 0) {
        if (CommandLine::FindOption(kDrawEveryOption)) {
            const std::uint32_t every = FrameCount(kDrawEveryOption);
            Host::StartFrameDrawing(every, first);
            OSReport("vantor: drawing one frame in %u, writing none\n", every);
        }
        return;
    }
    const std::uint32_t every = FrameCount("frameevery");
    if (!Host::StartFrameCapture(directory, every, first)) {
        return;
    }
    // The command line has refused a list that does not parse.
    std::vector<std::uint32_t> only;
    if (CommandLine::FindOption(kFrameAtOption, &text) && text != nullptr && ParseFrameList(text, only)) {
        OSReport("vantor: writing %zu chosen frames into %s\n", only.size(), directory);
        Host::WriteOnlyFrames(std::move(only));
        return;
    }
    OSReport("vantor: writing frames into %s (one in %u)\n", directory, every);
}

// The audio frames follow the clock from here on; -sound=<dir> writes what they mix there, and -live plays it.
void StartSoundOutput() {
    using KRELL::Framework::CommandLine;
    Host::Ax::OutputOptions options;
    const char* directory = nullptr;
    if (CommandLine::FindOption("sound", &directory) && directory != nullptr) {
        options.directory = directory;
    }
    options.live = CommandLine::FindOption("live");
    std::string error;
    if (!Host::Ax::StartOutput(options, &error)) {
        OSReport("vantor: %s; the sound is not written\n", error.c_str());
    } else if (!options.directory.empty()) {
        OSReport("vantor: writing the sound into %s\n", directory);
    }
}

}  // namespace

void Main(int argc, char** argv) {
    using KRELL::Framework::CommandLine;
    gArgs = StartUpArgs{};

    NGCResetButton::Init();
    CommandLine::GetSingleton().Parse(argc, argv);  // on every start, also with no arguments
    const char* disc = nullptr;
    (void)CommandLine::FindOption("disc", &disc);
    Host::Disc::ChooseRoot(disc);  // -disc=<dir>, else the build's demo disc unless a test set a root
    if (const std::string problem = Host::Disc::RootProblem(); !problem.empty()) {
        OSReport("vantor: %s; the game reads nothing from it\n", problem.c_str());
    }
    const char* saveRoot = nullptr;
    (void)CommandLine::FindOption("saveroot", &saveRoot);
    Host::Flash::ChooseRoot(saveRoot);  // -saveroot=<dir>, else "vantor-save" unless a test set a root
    ReadLaunchedEdition();
    StartFrameCapture();
    StartSoundOutput();
    gArgs.discData = CommandLine::FindOption("discdata");
    gArgs.archives = gArgs.discData || CommandLine::FindOption("bigvfs");
    DVDInit();
    gArgs.mode = IsEuropeanDisc(DVDGetCurrentDiskID()) ? &s_VideoModeInfos[0] : &s_VideoModeInfos[1];
    gArgs.location = gArgs.discData ? Location_Disc : Location_Host;
    gArgs.discType = gArgs.discData ? DiscType_DVD : DiscType_Unknown;
    if (DVDConvertPathToEntrynum("data.big") != -1) {
        gArgs.archives = true;
    }
    if (gArgs.archives) {
        gArgs.flags |= kStartUpFlagBigArchives;
    }
    iZoneStreamingServices* streaming = Service<iZoneStreamingServices>::Get();
    void* bigVfsBuffer = nullptr;
    if (gArgs.archives && streaming != nullptr) {
        const QV::TagValuePair name{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>("sBigVFSBuffer")};
        bigVfsBuffer =
            KRELL::GlobalAllocator::GetSingleton()->Alloc(static_cast<std::size_t>(streaming->GetBigVfsSize()), &name);
    }

    OSInit();
    SCInit();
    OSSetResetCallback(&Reset_Callback);
    GXSetMisc(GX_MT_XF_FLUSH, 8);
    VIInit();
    VISetBlack(true);

    PreOpen(gArgs.mode->screenWidth, gArgs.mode->screenHeight, gArgs.mode->tvMode, nullptr);
    if (streaming != nullptr) {
        streaming->Init("", gArgs.flags, gArgs.location, gArgs.discType, bigVfsBuffer);
    }
    PADInit();
    SISetSamplingRate(0);
    if (streaming != nullptr) {
        streaming->StartErrorHandler();
    }
    if (iRenderFrameworkServices* render = Service<iRenderFrameworkServices>::Get()) {
        render->StartScreenNext();
    }
    NGCResetButton::CheckResetStatus();  // a press that came during the steps above
    PostOpen(gArgs.mode->screenWidth, gArgs.mode->screenHeight);

    VISetBlack(false);
    LoadGame();
    DVDSetAutoFatalMessaging(false);
}

void RunOnePass() {
    // The disc-error thread holds the main thread here, between two passes, while an error lasts.
    OSSafePoint();
    // The remotes' completions (speaker, pointer sensor, information) the console raised as interrupts
    // come in here, before the frame reads the remotes.
    Host::Wpad::RunCallbacks();
    (void)MainLoop::Poll();
    // Off the console the fixed busy wait becomes a short pause, so an idle loop does not spin.
    Host::Clock::Pause();
    NGCResetButton::CheckResetStatus();
}

void RunForever() {
    for (;;) {
        RunOnePass();
    }
}

std::uint32_t PreOpen(int width, int height, int tvMode, void*) {
    // Without a root the parser registers nothing; a failed allocation leaves no parser.
    if (KRELL::Modules::CLI::cCommandParser::GetSingletonPtr() == nullptr) {
        (void)new ("CLI__CommandParser") KRELL::Modules::CLI::cCommandParser;
    }
    // The game heap and the graphics heap exist from here on.
    KRELL::GlobalAllocator::GetSingleton()->InitAlloc();
    KRELL::GraphicsAllocator::GetSingleton()->InitAlloc();
    KRELL::Clocks::PreOpen();
    if (iRenderFrameworkServices* render = Service<iRenderFrameworkServices>::Get()) {
        render->HeapManagerInit();
    }
    if (iShaderCoreServices* shader = Service<iShaderCoreServices>::Get()) {
        shader->ScreenOpen(width, height, static_cast<eTvSystemType>(tvMode));
    }
    if (GAMERENDER != nullptr) {
        GAMERENDER->AppInit(0, nullptr);
    }
    return 0;
}

std::uint32_t PostOpen(int width, int height) {
    KRELL::Runtime_Init();
    if (iShaderCoreServices* shader = Service<iShaderCoreServices>::Get()) {
        shader->SceneSetMaxDisplayRate(true, 2);
    }
    MainLoop::Open(width, height);
    return 1;
}

bool LoadGame() {
    if (iLevelStreamServices* streams = Service<iLevelStreamServices>::Get()) {
        streams->SetGameDatabaseLoader(&LoadGameDatabaseFile);
        (void)streams->SlotLoad(0, "Game.str");
    }
    if (KRELL::Framework::CommandLine::FindOption("NoStrap")) {
        if (iRulesEngineServices* rules = Service<iRulesEngineServices>::Get()) {
            rules->LoadLanguageSelect();
        }
    } else if (iWorldServices* world = Service<iWorldServices>::Get()) {
        world->RunCommandString("TriggerBootupFlow");
    }
    return true;
}

}  // namespace ZTS::StartUp

namespace KRELL {

void Runtime_Init() {
    Math_InitOnce();
    if (iInputServices* input = Service<iInputServices>::Get()) {
        input->InputManagerInit();
    }
    if (KRELL::Modules::Locale::GetSingletonPtr() == nullptr) {
        if (auto* locale = new ("RuntimeInit::Locale") KRELL::Modules::Locale) {
            locale->Initialise();
        }
    }
    if (iAnimationServices* animation = Service<iAnimationServices>::Get()) {
        animation->QRTInitialise(nullptr);
        animation->QRTUtilsInit();
    }
    // The engine before the movie player: the boot's movies stream their soundtracks through it.
    if (iSoundStartServices* sound = Service<iSoundStartServices>::Get()) {
        if (!sound->StartEngine()) {
            OSReport("vantor: the sound engine did not start; the game plays silent\n");
        }
    }
    if (iMovieStartServices* movies = Service<iMovieStartServices>::Get()) {
        movies->CreateController();
    }
}

}  // namespace KRELL
