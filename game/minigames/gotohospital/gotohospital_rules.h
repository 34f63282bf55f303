// The chase after the ambulance, apart from what is drawn: the ambulance's drive, whose top speed falls
// as its runner gains on it, the tumbling figure's spin, and the catch and the loss.
#pragma once
#include <cstdint>

namespace GoToHospital {

inline constexpr float karGTHPlayerMaxSpeed[4] = {70.0f, 77.0f, 84.0f, 90.0f};  // by wealth, richest first
inline constexpr float kHospitalX = 3150.0f;
inline constexpr float kStartAmbulanceX = -300.0f;
inline constexpr float kIntroAmbulanceSpeed = 5.0f;
inline constexpr float kCatchReach = 128.0f;
inline constexpr float kFallSeconds = 2.0f;
inline constexpr float gcGTH_Internal_MrVantFallSpinSpeed = 720.0f;  // degrees a second
inline constexpr std::uint32_t kNumSpins = 3;
inline constexpr std::int32_t kLastRunnerFinishTicks = 0x0FFFFFFF;  // after any finish of the game clock

// The ambulance along the runner's route.
struct cAmbulance {
    float mrX = kStartAmbulanceX;
    float mrVelocity = kIntroAmbulanceSpeed;
    float mrAcceleration = 0.0f;

    // Carried on at its speed (the opening scene, the ride after a catch and after a finish).
    void Coast() { mrX += mrVelocity; }
    // A step of the chase with its runner at playerX.
    void Drive(float playerX);
    [[nodiscard]] bool Catches(const float playerX) const { return mrX - kCatchReach <= playerX; }
    [[nodiscard]] bool ReachedHospital() const { return mrX > kHospitalX; }
};

// The figure tumbling out of the ambulance: three turns, then upright.
struct cTumble {
    float mrAngle = 0.0f;  // degrees
    std::uint32_t muSpins = 0;

    [[nodiscard]] bool Done() const { return muSpins >= kNumSpins; }
    // Turns by a step of seconds; true when that completes the last turn (the angle is then 0).
    bool Turn(float seconds);
    // The figure's scale: three quarters as it falls out, growing to full as the fall ends.
    [[nodiscard]] float Scale(float secondsLeft) const;
};

// The furthest the street scrolls: the hospital then stands at the screen's edge, less a margin.
[[nodiscard]] float ScrollLimit(float screenWidth);
// The running figure's loop for a speed: faster running, shorter loop; 0 stops it.
[[nodiscard]] float RunLoopSeconds(float velocity, float maxSpeed);

}  // namespace GoToHospital
