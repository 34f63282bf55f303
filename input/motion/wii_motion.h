// Controller 0's remote and Nunchuk from their raw samples, with gravity tracked and removed to give
// velocity-like values. Nothing in this game reads them; the module runs all the same.
#pragma once
#include <cstdint>

#include "foundation/maths/vector.h"
#include "framework/modules/module.h"
#include "input/motion/motion.h"

// Init must run before the first SimUpdate: the vectors have no initialiser here and get their
// zeroes from it.
class WiiMotion final : public iModule {
public:
    static constexpr float WII_MOTION_GRAVITY_RESPONSIVE_SLERP = 0.07f;
    static constexpr float WII_MOTION_GRAVITY_RESPONSIVE_DAMP = 0.2f;
    // Weight of one new sample in the gravity average; HIGH is the smaller number because it
    // applies above the threshold.
    static constexpr float WII_MOTION_GRAVITY_DAMP_LOW = 0.05f;
    static constexpr float WII_MOTION_GRAVITY_DAMP_HIGH = 0.005f;
    // Compared with the largest squared length among the new samples, not with a length.
    static constexpr float WII_MOTION_GRAVITY_DAMP_THRESHOLD = 0.5f;
    static constexpr float WII_MOTION_GRAVITY_REMOVE = 1.0f;
    // A raw reading of 512 becomes 1.0, and 256 becomes 0.5.
    static constexpr float kRawScale = 1.0f / 512.0f;

    [[nodiscard]] const char* GetpModuleName() const override { return "WiiMotion"; }
    eCallResult Init() override;
    eCallResult DeInit() override { return eCALL_SUCCESS; }
    eCallResult SimUpdate(const cTime& time) override;

    void ClearHistory();
    void UpdateControllers();
    void UpdateMagnitude();
    void CalculateVelocity();

    // The pad vectors are the negated velocities, each component kept within -1 to 1.
    cVector mWiimotePad;
    cVector mWiimoteVelocity;
    cVector mNunchuckPad;
    cVector mNunchuckVelocity;
    cVector mDampedValue;
    cVector mDampedValueOld;
    cVector mDampedNunchukValue;
    // Newly read samples go in from entry 0; after CalculateVelocity those entries hold values
    // without gravity.
    cVector mWandHistory[Wii::kMotionHistory];
    cVector mWandHistoryUndamped;
    cVector mNunChuckHistory[Wii::kMotionHistory];
    cVector mRemote;
    cVector mNunChuck;
    cVector mRemoteResponsiveGravity;
    std::uint32_t mNewDataCount = 0;
    std::uint32_t mLastDataBufferIndex = 0;
    float mCurrentMagnitude = 0.0f;
    float mCurrentNunchuckMagnitude = 0.0f;
};

extern WiiMotion gWiiMotion;
