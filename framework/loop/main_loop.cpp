/*
 * Opens the loop and turns clock callbacks into simulation steps and drawn frames. Open sets up
 * the dispatcher, registers messages, draws twice and then creates the game services; the order
 * matters because a message is registered before it is sent. Afterwards each Poll updates the
 * dispatcher, which calls back into SimUpdate and RenderUpdate. Drawing can be held off by a flag
 * and a countdown that SetDoRender and RenderUpdate share.
 */
#include "framework/loop/main_loop.h"

#include <string_view>

#include "foundation/memory/game_heap_report.h"
#include "foundation/memory/global_allocator.h"
#include "foundation/strings/whole_number.h"
#include "framework/commandline/command_line.h"
#include "framework/loop/loop_messages.h"
#include "framework/loop/tick_messages.h"
#include "framework/services/game_render.h"
#include "framework/services/game_services.h"
#include "framework/services/shader_core_services.h"

cLoopDispatcher gLoopDispatch;

namespace ZTS::MainLoop {

bool g_EnableGameGSCTick = true;

bool g_ShowFps = false;
bool g_RecordMemoryLowWaterMark = false;
std::uint32_t g_HeapReportFrames = 0;

namespace {

std::uint32_t gFramesSinceHeapReport = 0;

}  // namespace

bool ParseHeapReportFrames(const char* value, std::uint32_t& frames) {
    // An option given without a value asks for the default of 600 steps.
    if (value == nullptr) {
        frames = kHeapReportDefaultFrames;
        return true;
    }
    // Zero is refused because 0 in g_HeapReportFrames stands for no reports; the range ends at
    // 4294967295.
    return KRELL::ParseWholeNumber(std::string_view(value), std::uint32_t{1}, ~std::uint32_t{0}, frames);
}

void Open(int, int) {
    const iShaderCoreServices* shader = Service<iShaderCoreServices>::Get();
    // Without a shader service the refresh rate falls back to 59.94.
    KRELL::Clocks::Dispatcher::AppInit(20.0f, shader != nullptr ? shader->ScreenRefreshRate() : 59.94f);
    KRELL::Clocks::Dispatcher::SetCallbacks(&gLoopDispatch);

    CEventHandler::RegisterMsg(iMsgDeleteEventHandler, "iMsgDeleteEventHandler", nullptr);
    CEventHandler::RegisterMsg(iMsgDeleteEntity, "iMsgDeleteEntity", nullptr);
    CEventHandler::RegisterMsg(iMsgOnDeleteEntity, "iMsgOnDeleteEntity", "CEventHandler*");
    Logic::Open();
    // Needs Logic::Open first, which registers this message.
    SendMsg(iMsgSetRunningMode);
    SelectActiveTriple(g_EnableGameGSCTick);
    // Has to precede the two polls below, which send the render messages registered here.
    Render::Open();
    Render::RegisterStreamChunkHandlers();
    // Two frames are drawn before any module has been initialised.
    Render::Poll();
    Render::Poll();
    CEventHandler::RegisterMsg(iMsgStartSystem, "iMsgStartSystem", nullptr);
    CEventHandler::RegisterMsg(iMsgStopSystem, "iMsgStopSystem", nullptr);
    if (GAMERENDER != nullptr) {
        GAMERENDER->GameInit();
    }
    KRELL::GameServices_Create();
    KRELL::GameServices_Open();
    g_ShowFps = KRELL::Framework::CommandLine::FindOption("showfps");  // kept; nothing shows it
    g_RecordMemoryLowWaterMark = KRELL::Framework::CommandLine::FindOption("memorylwm");
    const char* value = nullptr;
    // Cleared first, so opening again without the option turns the reports off.
    g_HeapReportFrames = 0;
    gFramesSinceHeapReport = 0;
    if (KRELL::Framework::CommandLine::FindOption(kHeapReportOption, &value) &&
        !ParseHeapReportFrames(value, g_HeapReportFrames)) {
        g_HeapReportFrames = 0;  // the program's command line refuses such a value before the loop opens
    }
}

bool Poll() {
    const bool updated = KRELL::Clocks::Dispatcher::Update();
    // Sampled on every pass, even one in which nothing ran.
    if (g_RecordMemoryLowWaterMark) {
        KRELL::GlobalAllocator::GetSingleton()->TrackLargestFreeLowTide();
    }
    return updated;
}

namespace {

// Counted in simulation steps, the game's frames: a window's loop passes far more often than it steps
// while it waits for the next step or refresh.
void CountHeapReportFrame() {
    // While reports are off the second test is skipped and the counter stands still. With a period
    // of 600, the 600th step reports and restarts the count.
    if (g_HeapReportFrames != 0 && ++gFramesSinceHeapReport >= g_HeapReportFrames) {
        gFramesSinceHeapReport = 0;
        KRELL::ReportGameHeap();
    }
}

}  // namespace

void Reset() {
    cLoopDispatcher::sDoRender = true;
    cLoopDispatcher::sDoRenderCount = 0;
    Logic::ResetFrameNumber();
    Render::ResetStatics();
}

}  // namespace ZTS::MainLoop

void cLoopDispatcher::SimUpdate(const cTime&) {
    ZTS::MainLoop::Logic::Poll();
    // Counted after the step, so a report shows the heap with that step's deferred deletions done.
    ZTS::MainLoop::CountHeapReportFrame();
}

void cLoopDispatcher::RenderUpdate(const cTime&) {
    // After SetDoRender(true) five callbacks return from here, counting 5 down to 0. The fifth
    // raises the flag and the sixth draws.
    if (sDoRenderCount != 0) {
        --sDoRenderCount;
        sDoRender = sDoRenderCount == 0;
        return;
    }
    if (sDoRender) {
        ZTS::MainLoop::Render::Poll();
    }
}

void cLoopDispatcher::SetDoRender(bool on) {
    if (on) {
        sDoRenderCount = 5;
    }
    // Cleared when switching on as well, because RenderUpdate raises it at the end of the
    // countdown. Switching on again during the countdown restarts it from five.
    sDoRender = false;
}
