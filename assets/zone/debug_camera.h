// The zone manager's debug camera: a free-flying camera that, while enabled, drives view slot 0 in
// place of the game's cameras. It moves along its own heading and turns by yaw and pitch at fixed
// rates; what moves it is set through SetControls (keys and pad axes are mapped onto that elsewhere).
#pragma once
#include <cstdint>

#include "assets/zone/camera_man_services.h"
#include "foundation/maths/time.h"
#include "foundation/maths/vector.h"

namespace SOV {

// Each axis from -1 to 1; values outside are clamped.
struct DebugCameraControls {
    float mForward = 0.0f;  // along the heading
    float mRight = 0.0f;    // sideways, level
    float mUp = 0.0f;       // straight up
    float mYaw = 0.0f;      // turn right
    float mPitch = 0.0f;    // look up
};

class DebugCamera {
public:
    static constexpr float kMetresPerSecond = 10.0f;
    static constexpr float kRadiansPerSecond = 1.5f;
    static constexpr float kPitchLimit = 1.5f;  // just short of straight up or down

    void SetControls(const DebugCameraControls& controls);
    // Places the camera and forgets the last update time, so the next update moves nothing.
    void Reset(const cVector& position, float yaw, float pitch);
    // Moves and turns by the time since the last update (nothing on the first, or when time runs back).
    void Update(const cTime& time);

    [[nodiscard]] sCameraUpdate GetUpdate() const;
    [[nodiscard]] const cVector& GetPosition() const { return mPosition; }
    [[nodiscard]] float GetYaw() const { return mYaw; }
    [[nodiscard]] float GetPitch() const { return mPitch; }

private:
    [[nodiscard]] cVector Heading() const;

    DebugCameraControls mControls;
    cVector mPosition{0.0f, 0.0f, 0.0f};
    float mYaw = 0.0f;  // about the vertical (y) axis; 0 looks along +z
    float mPitch = 0.0f;
    bool mHasTime = false;
    cTime mLastTime{0};
};

}  // namespace SOV
