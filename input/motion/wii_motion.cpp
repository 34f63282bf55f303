/*
 * Turns the raw samples of controller 0's remote and Nunchuk into gravity-free, velocity-like
 * vectors. SimUpdate copies the agent's axes, then UpdateControllers fills the two sample
 * histories, UpdateMagnitude measures them and CalculateVelocity rewrites them with gravity taken
 * out. That order matters, because the last step overwrites the samples the earlier ones need. The
 * damped gravity estimates and velocities carry over from one update to the next, so Init has to
 * clear them before the first.
 */
#include "input/motion/wii_motion.h"

#include <algorithm>

#include "foundation/maths/geometry.h"
#include "framework/chapters/agent_manager.h"
#include "input/pad/pad_manager.h"

WiiMotion gWiiMotion;

namespace wii_motion {

const cVector kZero(0.0f, 0.0f, 0.0f, 0.0f);

// Limits x, y and z separately and sets w to 0. low must not exceed high, as std::clamp requires.
cVector Clamped(const cVector& v, float low, float high) {
    return cVector(std::clamp(v.x, low, high), std::clamp(v.y, low, high), std::clamp(v.z, low, high), 0.0f);
}

}  // namespace wii_motion

eCallResult WiiMotion::Init() {
    using wii_motion::kZero;
    mLastDataBufferIndex = 0;
    mWiimoteVelocity = kZero;
    mNunchuckVelocity = kZero;
    mWiimotePad = kZero;
    mNunchuckPad = kZero;
    mDampedValue = kZero;
    mDampedValueOld = kZero;
    mDampedNunchukValue = kZero;
    mRemote = kZero;
    mNunChuck = kZero;
    mRemoteResponsiveGravity = kZero;
    mCurrentMagnitude = 0.0f;
    mCurrentNunchuckMagnitude = 0.0f;
    ClearHistory();
    return eCALL_SUCCESS;
}

// Touches the sample histories only; gravity estimates, velocities and magnitudes keep their last
// values.
void WiiMotion::ClearHistory() {
    for (int i = 0; i < Wii::kMotionHistory; ++i) {
        mWandHistory[i] = wii_motion::kZero;
        mNunChuckHistory[i] = wii_motion::kZero;
    }
    mWandHistoryUndamped = wii_motion::kZero;
}

// Without a player agent the whole update is skipped, raw samples included, and success is still
// returned.
eCallResult WiiMotion::SimUpdate(const cTime&) {
    const AgentManager* agents = AgentManager::GetInstance();
    AgentInterface* agent = agents != nullptr ? agents->GetAgentInterfaceFromPlayerContoller() : nullptr;
    if (agent == nullptr) {
        return eCALL_SUCCESS;
    }
    const AgentInputData& input = agent->GetAIControlInput(true);
    // The agent's record carries no forward-back or third freestyle axis.
    mRemote = cVector(input.mAxes[AgentInputData::AXIS_WAND_X], input.mAxes[AgentInputData::AXIS_WAND_Y], 0.0f, 0.0f);
    mNunChuck = cVector(input.mAxes[AgentInputData::AXIS_FREESTYLE_X], input.mAxes[AgentInputData::AXIS_FREESTYLE_Y],
                        0.0f, 0.0f);
    UpdateControllers();
    return eCALL_SUCCESS;
}

void WiiMotion::UpdateControllers() {
    std::int32_t n = 0;
    std::int32_t first = 0;
    const auto* raw = static_cast<const WPADFSStatus*>(PlatformPadManager::GetAutoBufferData(0, n, first));
    // The kind must be checked before raw is read: the buffer holds WPADFSStatus only for a remote
    // with a Nunchuk. Any other kind drops the histories and ends the update.
    if (raw == nullptr || PlatformPadManager::GetPadType(0) != PlatformPadManager::kTypeFreestyle) {
        ClearHistory();
        return;
    }
    // Up to 16 samples are written below, so kMotionHistory must be at least that long.
    n = std::clamp(n, 0, PlatformPadManager::kSamplesPerFrame);
    mNewDataCount = static_cast<std::uint32_t>(n);
    // Shift before writing, since the new samples take entries 0 to n - 1.
    Wii::ShiftHistory(mWandHistory, mNewDataCount);
    Wii::ShiftHistory(mNunChuckHistory, mNewDataCount);
    for (int k = n - 1; k >= 0; --k) {
        const WPADFSStatus& b = raw[k];
        // y and z swap places.
        mWandHistory[k] = cVector(b.accX * kRawScale, b.accZ * kRawScale, b.accY * kRawScale, 0.0f);
        mNunChuckHistory[k] = cVector(b.fsAccX * kRawScale, b.fsAccZ * kRawScale, b.fsAccY * kRawScale, 0.0f);
    }
    // Taken now because CalculateVelocity subtracts gravity from entry 0 in place.
    mWandHistoryUndamped = mWandHistory[0];
    mLastDataBufferIndex = static_cast<std::uint32_t>(first);
    UpdateMagnitude();
    CalculateVelocity();
}

void WiiMotion::UpdateMagnitude() {
    mCurrentMagnitude = Wii::LargestSquaredLength(mWandHistory, mNewDataCount);
    mCurrentNunchuckMagnitude = Wii::LargestSquaredLength(mNunChuckHistory, mNewDataCount);
}

// Follows gravity with a slow running average, subtracts it from each new sample and adds the rest
// to the velocity.
void WiiMotion::CalculateVelocity() {
    if (mNewDataCount == 0) {
        return;
    }
    // Strong movement makes the average follow ten times more slowly, so that a swing hardly
    // shifts the gravity estimate. From an estimate of 0, a sample of 1.0 moves it to 0.05 at the
    // low setting but only to 0.005 at the high one.
    const float dW = mCurrentMagnitude > WII_MOTION_GRAVITY_DAMP_THRESHOLD ? WII_MOTION_GRAVITY_DAMP_HIGH
                                                                           : WII_MOTION_GRAVITY_DAMP_LOW;
    const float dN = mCurrentNunchuckMagnitude > WII_MOTION_GRAVITY_DAMP_THRESHOLD ? WII_MOTION_GRAVITY_DAMP_HIGH
                                                                                   : WII_MOTION_GRAVITY_DAMP_LOW;
    mDampedValueOld = mDampedValue;
    for (std::uint32_t i = 0; i < mNewDataCount; ++i) {
        const cVector w(mWandHistory[i].x, mWandHistory[i].y, mWandHistory[i].z);
        const cVector u(mNunChuckHistory[i].x, mNunChuckHistory[i].y, mNunChuckHistory[i].z);
        mDampedValue = mDampedValue * (1.0f - dW) + w * dW;
        mDampedNunchukValue = mDampedNunchukValue * (1.0f - dN) + u * dN;
        // A second, quicker estimate that plays no part in the velocity: it loses a fifth of its
        // length per sample, then turns 7% of the way towards the sample.
        const cVector shrunk = mRemoteResponsiveGravity * (1.0f - WII_MOTION_GRAVITY_RESPONSIVE_DAMP);
        mRemoteResponsiveGravity = shrunk;
        Slerp(shrunk, w, WII_MOTION_GRAVITY_RESPONSIVE_SLERP, mRemoteResponsiveGravity);
        mWandHistory[i] = w - mDampedValue * WII_MOTION_GRAVITY_REMOVE;
        mNunChuckHistory[i] = u - mDampedNunchukValue * WII_MOTION_GRAVITY_REMOVE;
        mWiimoteVelocity = mWiimoteVelocity + mWandHistory[i];
        mNunchuckVelocity = mNunchuckVelocity + mNunChuckHistory[i];
    }
    // The factor never exceeds 0.5, so old velocity at least halves on each update with data. A
    // sum of 0.8 becomes 0.16 at magnitude 0.2, and 0.4 at magnitude 3.
    mWiimoteVelocity = mWiimoteVelocity * std::clamp(mCurrentMagnitude, -0.5f, 0.5f);
    mNunchuckVelocity = mNunchuckVelocity * std::clamp(mCurrentNunchuckMagnitude, -0.5f, 0.5f);
    mWiimoteVelocity = wii_motion::Clamped(mWiimoteVelocity, -1.0f, 1.0f);
    mNunchuckVelocity = wii_motion::Clamped(mNunchuckVelocity, -1.0f, 1.0f);
    mWiimotePad = wii_motion::Clamped(-mWiimoteVelocity, -1.0f, 1.0f);
    mNunchuckPad = wii_motion::Clamped(-mNunchuckVelocity, -1.0f, 1.0f);
}
