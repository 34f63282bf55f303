// The loop dispatcher: on each pass of the main loop it decides whether a fixed-length simulation step
// is due and whether a render is due. At most one step runs per pass and a pass counts for at most
// 100 ms, so a slow frame loses time instead of piling up steps.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "framework/clocks/time_stamp.h"

namespace KRELL::Clocks {

class Dispatcher {
public:
    class iDispatch {
    public:
        virtual ~iDispatch() = default;
        virtual void SimUpdate(const cTime& time) = 0;
        virtual void RenderUpdate(const cTime& time) = 0;
        virtual void SetDoRender(bool on) = 0;
    };

    static void AppInit(float simRate, float renderRate);
    static void SetCallbacks(iDispatch* dispatch);
    static void SetSimRate(float seconds);
    static void SetRenderRate(float seconds);
    // Render period = the display-rate cap (in refreshes) over the refresh rate.
    static void ResetRenderRate(float refreshRate);
    [[nodiscard]] static float GetSimRate();
    // True when the pass ran a simulation step or a render.
    static bool Update();

    enum : int { kRealClock = 0, kRenderClock = 1, kSimClock = 2 };
    static TimeStamp mClocks[3];
    static TimeStamp mSteps[3];  // 1 render period, 2 simulation period
    static TimeStamp mSimStamps[2];
    static std::uint32_t mSimStampIndex;
    static iDispatch* mpDispatch;

private:
    static bool sHavePrevious;
    static TimeStamp sPrevious;
};

}  // namespace KRELL::Clocks
