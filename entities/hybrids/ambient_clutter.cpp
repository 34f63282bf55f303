/*
 * Makes a small object ride on whatever hybrid lies beneath its starting place. After a short
 * countdown one ray looks down, and the starting transform is stored relative to the hybrid it
 * hits. Each later tick rebuilds the wanted transform from that host's current matrix and picks a
 * state: lifted and trailing while the host moves, sinking back once it is still, or rising,
 * shrinking and hiding when it is tilted. The tracking height drives the lift, the delay and the
 * sway together, and the previous tick's mPosition decides whether the object has caught up.
 */
#include "entities/hybrids/ambient_clutter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/plugins/plugin_values.h"
#include "foundation/maths/float_convert.h"
#include "framework/clocks/dispatcher.h"
#include "physics/dynamics/physics_helper.h"

namespace {

constexpr float kRayLength = 2.0f;
constexpr float kDisturbance = 0.01f;
constexpr float kUpright = 0.93f;
constexpr float kSettle = 0.05f;
constexpr float kRise = 0.04f;
// After a long disturbance the counter stands at 8, so the object can settle on the eighth calm
// tick at the earliest.
constexpr std::int32_t kMaxLag = 8;

[[nodiscard]] cVector Row(const cVector& v, float w) {
    return {v.x, v.y, v.z, w};
}

// v expressed in the frame's axes.
[[nodiscard]] cVector IntoFrame(const cVector& v, const cMatrix& frame, float w) {
    // Projecting onto the axes undoes the frame's rotation only while they are perpendicular and
    // of unit length. OutOfFrame relies on the same condition to give back the original vector.
    return {v.Dot(frame.xa), v.Dot(frame.ya), v.Dot(frame.za), w};
}

// v carried back from the frame's axes.
[[nodiscard]] cVector OutOfFrame(const cVector& v, const cMatrix& frame) {
    return Row(frame.xa * v.x + frame.ya * v.y + frame.za * v.z, 0.0f);
}

[[nodiscard]] float Dot4(const cVector& a, const cVector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

}  // namespace

bool cHybridAmbientClutter::Init(HybridSeed* seed) {
    Hybrid::Init(seed);
    m_StartingPos = mPosition;
    m_SinTime = 0.0f;
    m_MaxDistance = 40.0f;
    m_TimeStep = KRELL::Clocks::Dispatcher::GetSimRate();
    m_TestTimeCountDown = 1.0f;
    m_ObjectAssociated = 0;
    m_AssociatedHybrid = nullptr;
    // A height of 0 would divide by zero when the history is read: it takes the tweak's minimum.
    m_HeightOffset = std::max(static_cast<const HybridSeedAmbientClutter*>(seed)->mHeightOffset, kMinHeightOffset);
    m_TrackingHeight = 0.0f;
    // A full history of the starting point lets the delayed read in SimUpdate use any slot from
    // the first tick.
    for (cVector& old : m_OldPos) {
        old = m_StartingPos.wa;
    }
    m_LagArray = 0;
    mbLanded = false;
    return true;
}

int cHybridAmbientClutter::DeInit() {
    m_AssociatedRef.UnRegister();
    return 1;
}

void cHybridAmbientClutter::Tweak(std::uint32_t attribute, const void* value) {
    // Attribute 0 is HeightOffset's index in the table below. The minimum is applied here as well
    // because SimUpdate divides by the height.
    if (attribute == 0) {
        m_HeightOffset = std::max(TweakFloat(value), kMinHeightOffset);
    }
}

// The sound goes out only on the change from not landed to landed, so SimUpdate may report a
// landing every tick without repeating it.
void cHybridAmbientClutter::SetLandedState(bool landed) {
    if (!mbLanded && landed && m_AssociatedRef.IsBound()) {
        HybridRef entity;
        entity.Register(m_AssociatedRef.GetHybrid());
        mCollisionAudio.Send(entity, cVector(0.0f, 1.0f, 0.0f, 0.0f), 0.5f, true);
    }
    mbLanded = landed;
}

void cHybridAmbientClutter::LookDown() {
    const cVector from = m_StartingPos.wa;
    const cVector to(from.x, from.y - kRayLength, from.z, from.w);
    float fraction = 1.0f;
    cVector normal(0.0f, 1.0f, 0.0f, 0.0f);
    Hybrid* hit = nullptr;
    const bool found = PhysicsHelper::CastRay(from, to, false, PhysicsHelper::GetCollisionFilter(2, 0, 0, 0), fraction,
                                              normal, nullptr, &hit);
    // Without a hit, m_ObjectAssociated stays 0 and the object keeps its starting transform.
    if (!found || hit == nullptr) {
        return;
    }
    m_ObjectAssociated = 1;
    m_AssociatedHybrid = hit;
    m_AssociatedRef.Register(hit);
    // Storing the host's matrix now makes the first comparison in SimUpdate read as no movement.
    m_AssociatedMatrix = hit->mPosition;
    const cMatrix& entity = m_AssociatedMatrix;
    m_DesiredLocation.xa = IntoFrame(m_StartingPos.xa, entity, 0.0f);
    m_DesiredLocation.ya = IntoFrame(m_StartingPos.ya, entity, 0.0f);
    m_DesiredLocation.za = IntoFrame(m_StartingPos.za, entity, 0.0f);
    // The host's origin is removed before the projection. With an unrotated host at (10, 0, 0) and
    // the object at (12, 1, 0) this stores (2, 1, 0); when the host moves to (20, 0, 0), SimUpdate
    // rebuilds (22, 1, 0).
    m_DesiredLocation.wa = IntoFrame(m_StartingPos.wa - entity.wa, entity, 1.0f);
}

void cHybridAmbientClutter::SimUpdate(const cTime& time) {
    cMatrix out = m_StartingPos;
    // The window is one step wide, so the ray is cast on a single tick. With a step of 0.25 the
    // countdown reads 1, 0.75, 0.5, 0.25, 0, then -0.25, and the sixth tick casts.
    if (-m_TimeStep <= m_TestTimeCountDown && m_TestTimeCountDown < 0.0f) {
        LookDown();
    }
    m_TestTimeCountDown -= m_TimeStep;

    if (m_ObjectAssociated != 0) {
        // The old matrix must be saved before the refresh, since the difference between the two is
        // the host's movement. Once the host is gone both stay equal, and the calm branch runs.
        m_PreviousAssociatedMatrix = m_AssociatedMatrix;
        if (const Hybrid* entity = m_AssociatedRef.GetHybrid()) {
            m_AssociatedMatrix = entity->mPosition;
        } else {
            m_AssociatedHybrid = nullptr;  // gone: ride on where it was last seen
        }
        const cMatrix& frame = m_AssociatedMatrix;
        cMatrix desired;
        desired.xa = OutOfFrame(m_DesiredLocation.xa, frame);
        desired.ya = OutOfFrame(m_DesiredLocation.ya, frame);
        desired.za = OutOfFrame(m_DesiredLocation.za, frame);
        desired.wa = Row(OutOfFrame(m_DesiredLocation.wa, frame) + frame.wa, 1.0f);

        const float moved = (frame.wa - m_PreviousAssociatedMatrix.wa).Length();
        // Only the up axis is compared, so a host spinning about that axis does not count as
        // turning.
        const float turned = (frame.ya - m_PreviousAssociatedMatrix.ya).Length();
        if (std::max(moved, turned) > kDisturbance) {
            // Closes a fifth of the remaining distance each tick: with a height offset of 1, it
            // goes from 0 to 0.2, 0.36, 0.488.
            m_TrackingHeight = 0.8f * m_TrackingHeight + 0.2f * m_HeightOffset;
            if (m_LagArray < kMaxLag) {
                ++m_LagArray;
            }
            SetLandedState(false);
        } else {
            if (m_LagArray > 0) {
                --m_LagArray;
            }
            if (Dot4(m_StartingPos.ya, desired.ya) > kUpright) {
                // This is still the previous tick's result, because mPosition is not written until
                // the end.
                const cVector& now = mPosition.wa;
                // The object takes the host's orientation and sinks only after its delayed,
                // swaying position has come within 0.05 on both horizontal axes. Until then it
                // keeps its starting axes.
                if (std::fabs(now.x - desired.wa.x) < kSettle && std::fabs(now.z - desired.wa.z) < kSettle &&
                    m_LagArray == 0) {
                    out.xa = desired.xa;
                    out.ya = desired.ya;
                    out.za = desired.za;
                    m_TrackingHeight *= 0.8f;
                    mRender.SetHiddenFlag(false);
                }
                if (now.y < desired.wa.y + kSettle) {
                    SetLandedState(true);
                }
            } else {
                m_TrackingHeight += kRise;
                const float top = 3.0f + m_HeightOffset;
                if (m_TrackingHeight >= 1.0f + m_HeightOffset) {
                    if (m_TrackingHeight < top) {
                        // Falls from 1 to 0 over the last 2 units of the rise: with a height
                        // offset of 1, a tracking height of 2 gives 1, 3 gives 0.5, and at 4 the
                        // object is hidden instead.
                        const float scale = 0.5f * (top - m_TrackingHeight);
                        out.xa = out.xa * scale;
                        out.ya = out.ya * scale;
                        out.za = out.za * scale;
                    } else {
                        mRender.SetHiddenFlag(true);
                    }
                }
            }
        }

        const cVector target(desired.wa.x, desired.wa.y + m_TrackingHeight, desired.wa.z, 1.0f);
        // Shifts the history down by one, so index 0 is the oldest target and the last index the
        // newest.
        for (int i = 0; i + 1 < kHistory; ++i) {
            m_OldPos[i] = m_OldPos[i + 1];
        }
        m_OldPos[kHistory - 1] = target;
        // A higher lift picks an older target: at the full height offset the index is 0, at half
        // of it 9 - 4 = 5, and at rest 9, clamped to the newest slot. Heights beyond the offset go
        // negative and clamp to 0.
        const std::int32_t lag = 9 - TruncateToInt32(9.0f * m_TrackingHeight / m_HeightOffset);
        const cVector& lagged = m_OldPos[std::clamp(lag, 0, kHistory - 1)];
        // The sway grows with the lift, from none at rest to 0.1 at the full height offset.
        const float amplitude = (0.1f / m_HeightOffset) * m_TrackingHeight;
        // Only x and z trail behind; y uses the current target, so the lift itself is not delayed.
        // The different divisors keep the three axes from swaying in step.
        out.wa = cVector(lagged.x + amplitude * std::sin(m_SinTime / 0.275f),
                         target.y + amplitude * std::sin(m_SinTime / 0.175f),
                         lagged.z + amplitude * std::sin(m_SinTime / 0.375f), 1.0f);
    }

    m_SinTime += m_TimeStep;
    mPosition = out;
    Hybrid::SimUpdate(time);
}

namespace {

void HybridSeedAmbientClutter_Init(HybridSeed* seed) {
    HybridSeed_Init(seed);
    // Must follow HybridSeed_Init, which zeroes the fields after the header. Level data that
    // leaves out HeightOffset then gets 1.
    static_cast<HybridSeedAmbientClutter*>(seed)->mHeightOffset = 1.0f;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// HybridInfo's constructor walks this array up to its end entry, giving render index 0 and
// collision audio index 1.
HybridPluginOffset gHybridAmbientClutterOffsetEntries[] = {
    HybridPluginOffset::Entry(offsetof(cHybridAmbientClutter, mRender), PluginRender::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridAmbientClutter, mCollisionAudio), PluginCollisionAudio::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
HybridAttributeEntry gHybridAmbientClutterMetaTags[] = {
    AttrU32(0, "HeightOffset", SeedOffset(&HybridSeedAmbientClutter::mHeightOffset)),
    AttrEnd(),
};
HybridAttributeTable gHybridAmbientClutterAttributeTable(gHybridAmbientClutterMetaTags);
HybridInfo gHybridAmbientClutterInfo("HybridAmbientClutter", &ConstructHybrid<cHybridAmbientClutter>,
                                     gHybridAmbientClutterOffsetEntries, &cHybridAmbientClutter::mBaseID,
                                     sizeof(cHybridAmbientClutter), sizeof(HybridSeedAmbientClutter),
                                     &gHybridAmbientClutterAttributeTable, &HybridSeedAmbientClutter_Init);

}  // namespace
