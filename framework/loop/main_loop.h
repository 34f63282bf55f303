// The main loop: the clock dispatcher calls a simulation step (the tick messages) and a render pass
// (the render messages). The loop knows nothing of the game; everything happens in the handlers.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "framework/clocks/dispatcher.h"

namespace ZTS::MainLoop {

void Open(int width, int height);
// True when anything ran in this pass.
bool Poll();

namespace Logic {
void Open();
void Poll();
[[nodiscard]] std::uint32_t GetFrameNumber();
}  // namespace Logic

namespace Render {
void Open();
void Poll();
void RegisterStreamChunkHandlers();
}  // namespace Render

// Chooses the GSC triple (true) or the running triple (false) when the loop opens.
extern bool g_EnableGameGSCTick;

// The options "showfps" (kept, shown nowhere) and "memorylwm" (record the game heap's low-water mark).
extern bool g_ShowFps;
extern bool g_RecordMemoryLowWaterMark;

// -heapreport[=<frames>]: the game heap's figures on standard error every so many simulation steps (0:
// never).
inline constexpr char kHeapReportOption[] = "heapreport";
inline constexpr std::uint32_t kHeapReportDefaultFrames = 600;
extern std::uint32_t g_HeapReportFrames;
// The option's period: the default without a value; false for a value that is not a whole number from 1.
[[nodiscard]] bool ParseHeapReportFrames(const char* value, std::uint32_t& frames);

// Puts the loop back to its state before Open (tests).
void Reset();

}  // namespace ZTS::MainLoop

// The dispatcher's receiver in the main loop.
class cLoopDispatcher final : public KRELL::Clocks::Dispatcher::iDispatch {
public:
    void SimUpdate(const cTime& time) override;
    void RenderUpdate(const cTime& time) override;
    // Switching rendering on skips five render callbacks before drawing resumes; off stops at once.
    void SetDoRender(bool on) override;

    static inline bool sDoRender = true;
    static inline std::int32_t sDoRenderCount = 0;
};

extern cLoopDispatcher gLoopDispatch;
