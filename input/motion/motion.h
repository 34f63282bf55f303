// Accelerometer histories of all four remotes and their Nunchuks, reduced to a shake magnitude: the
// squared length of the largest recent acceleration. The board treats a magnitude above 4.0 (a length
// of 2 g) as shaking the dice.
#pragma once
#include <cstdint>

#include "foundation/maths/vector.h"
#include "framework/modules/module.h"

namespace Wii {

inline constexpr int kMotionHistory = 300;
inline constexpr int kMotionMagnitudeWindow = 50;

// The largest x² + y² + z² among the newest max(newCount, 50) entries.
[[nodiscard]] float LargestSquaredLength(const cVector* history, std::uint32_t newCount);
// Moves the history n places toward the end; the newest n entries are then overwritten by the caller.
void ShiftHistory(cVector* history, std::uint32_t n);

class Motion final : public iModule {
public:
    struct Data {
        cVector remoteHistory[kMotionHistory];
        cVector nunChuckHistory[kMotionHistory];
        cVector remote;
        cVector nunChuck;
        std::uint32_t newDataCount = 0;
        std::uint32_t lastDataBufferIndex = 0;
        float currentMagnitude = 0.0f;
        float currentNunchuckMagnitude = 0.0f;
    };

    [[nodiscard]] const char* GetpModuleName() const override { return "Motion"; }
    eCallResult Init() override;
    eCallResult DeInit() override { return eCALL_SUCCESS; }
    eCallResult SimUpdate(const cTime& time) override;

    void ClearHistory(int c);
    void UpdateMagnitude(int c);
    void UpdateControllers();

    Data mData[4];
};

extern Motion gMotion;
extern bool gDEBUG_WII_MOTION;  // the debug drawing draws nothing

}  // namespace Wii
