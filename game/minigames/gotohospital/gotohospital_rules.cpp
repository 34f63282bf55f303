/*
 * Holds the chase's arithmetic: the ambulance's speed, the tumble's spin and size, where scrolling
 * stops and how fast the legs run. Per-tick state stays in the structs; the free functions depend
 * on their arguments alone.
 */
#include "game/minigames/gotohospital/gotohospital_rules.h"

namespace GoToHospital {

namespace {

constexpr float kBaseTopSpeed = 120.0f;
constexpr float kTopSpeedLoss = 110.0f;  // over the whole route
constexpr float kPush = 3.0f;
constexpr float kDrag = 0.5f;
constexpr float kScrollMargin = 98.0f;
constexpr float kLoopSpeedShare = 0.168f;

}  // namespace

void cAmbulance::Drive(const float playerX) {
    // Falls from 120 at the start to 10 at the hospital. With the halving below, the real speed
    // settles far lower, near 17.5 and 4.2 a tick.
    const float top = kBaseTopSpeed - kTopSpeedLoss * playerX / kHospitalX;
    mrAcceleration = (mrAcceleration + kPush) * (top - mrVelocity) / top;
    mrVelocity = (mrVelocity + mrAcceleration) * kDrag;
    mrX += mrVelocity;
}

bool cTumble::Turn(const float seconds) {
    if (Done()) {
        return false;
    }
    mrAngle += gcGTH_Internal_MrVantFallSpinSpeed * seconds;
    if (mrAngle > 360.0f) {
        while (mrAngle >= 360.0f) {
            mrAngle -= 360.0f;
        }
        // One call counts at most one spin, however far the angle ran.
        ++muSpins;
        if (Done()) {
            mrAngle = 0.0f;
            return true;
        }
    }
    return false;
}

float cTumble::Scale(const float secondsLeft) const {
    // Two seconds left give 0.75, one gives 0.875; once the spins are done it is full size at
    // once.
    const float f = Done() ? 1.0f : 1.0f - 0.5f * secondsLeft;
    return 0.75f + 0.25f * f;
}

float ScrollLimit(const float screenWidth) {
    // At a width of 1280 the view stops 640 - 98 = 542 before the hospital.
    return kHospitalX - (0.5f * screenWidth - kScrollMargin);
}

float RunLoopSeconds(const float velocity, const float maxSpeed) {
    if (velocity == 0.0f) {
        return 0.0f;
    }
    float r = velocity / (kLoopSpeedShare * maxSpeed);
    r = r < 0.0f ? 0.0f : r;
    // At a top speed of 100, speed 8.4 gives a one-second loop; above 16.8 the result would be
    // negative and becomes 0.1.
    const float seconds = 2.0f - 2.0f * r;
    return seconds < 0.0f ? 0.1f : seconds;
}

}  // namespace GoToHospital
