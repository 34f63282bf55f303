/*
 * Provides three camera shots as hybrid plug-ins, each registering itself through
 * CameraShotBase::Init with settings copied from its seed. The generic shot shows a view held in
 * its own fields and can take over the director: EnterShot saves the current shot and ExitShot
 * puts it back, so the two calls belong in pairs. The rail shot finds two curves by GUID and maps
 * a position measured along the guide to a point on the rail. The tables at the end tie level-data
 * attributes to seed fields.
 */
#include "entities/plugins/camera/plugin_camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "entities/camera_shot_services.h"
#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/hybrids/hybrid_curves.h"

void PluginBaseCamera::Init(HybridPluginSeed* seed) {
    const auto* base = static_cast<const PluginSeedBaseCamera*>(seed);
    CameraShotBase::Init(base->mCameraName, true);
}

void PluginSeedGenericCamera_Init(HybridPluginSeed* seed) {
    auto* generic = static_cast<PluginSeedGenericCamera*>(seed);
    // Clears only what follows the common seed part, so values already set there survive. The
    // defaults must come after this.
    std::memset(reinterpret_cast<std::uint8_t*>(seed) + sizeof(HybridPluginSeed), 0,
                sizeof(PluginSeedGenericCamera) - sizeof(HybridPluginSeed));
    generic->mRadius = 5.0f;
    generic->mMinYaw = -60.0f;
    generic->mMaxYaw = 60.0f;
    generic->mMinPitch = 5.0f;
    generic->mMaxPitch = 70.0f;
}

void PluginGenericCamera::Init(HybridPluginSeed* seed) {
    const auto* generic = static_cast<const PluginSeedGenericCamera*>(seed);
    // Every generic camera asks for the same name: only the first in the world is registered.
    CameraShotBase::Init(kShotName, true);
    m_pOldCamShot = nullptr;
    m_Radius = generic->mRadius;
    m_MinYaw = generic->mMinYaw;
    m_MaxYaw = generic->mMaxYaw;
    m_MinPitch = generic->mMinPitch;
    m_MaxPitch = generic->mMaxPitch;
    // Yaw and pitch start midway between their limits: the default seed gives -60 + 60 = 0 for yaw
    // and 5 + 32.5 = 37.5 for pitch.
    m_Yaw = m_MinYaw + 0.5f * (m_MaxYaw - m_MinYaw);
    m_Pitch = m_MinPitch + 0.5f * (m_MaxPitch - m_MinPitch);
    m_YawSpeed = 0.0f;
    m_PitchSpeed = 0.0f;
    m_Target.BuildIdentity();
    // UpdateShotState passes these three on as they stand, so the shot keeps this view until
    // something rewrites them.
    mFrom = cVector(10.0f, 6.0f, 4.0f, 0.0f);
    mTo = cVector(12.0f, 10.0f, 10.0f, 0.0f);
    mFOV = 90.0f;
}

// Returns a reference to the member, so the next call overwrites what the caller holds. Only
// position, target and field of view are refreshed.
CameraShotState& PluginGenericCamera::UpdateShotState() {
    m_State.m_Position = mFrom;
    m_State.m_TargetPosition = mTo;
    m_State.m_Fov = mFOV;
    return m_State;
}

void PluginGenericCamera::EnterShot() {
    // A saved shot means this one has already taken over. Saving again would store this shot as
    // its own predecessor, and ExitShot could no longer give the earlier one back.
    if (m_pOldCamShot != nullptr) {
        return;
    }
    iCameraShotServices* const cameras = Service<iCameraShotServices>::Get();
    CameraShotBase* current = nullptr;
    if (cameras == nullptr || !cameras->GetDirectorShot(current)) {
        return;
    }
    m_pOldCamShot = current;
    cameras->SetDirectorShot(this);
}

// Call this only after EnterShot has taken over, as the director is handed whatever was saved,
// null included. The saved shot is forgotten even when there is no camera service.
void PluginGenericCamera::ExitShot() {
    if (iCameraShotServices* const cameras = Service<iCameraShotServices>::Get()) {
        cameras->SetDirectorShot(m_pOldCamShot);
    }
    m_pOldCamShot = nullptr;
}

float PluginGenericCamera::DeadZone(float x) {
    constexpr float kBand = 0.2f;
    x = std::clamp(x, -1.0f, 1.0f);
    if (std::abs(x) <= kBand) {
        return 0.0f;
    }
    // Taking the band off and rescaling lets the output grow from 0 at the edge instead of jumping
    // to 0.2, and still reach 1 at full deflection. An input of 0.6 gives 0.4 / 0.8 = 0.5, and
    // -0.6 gives -0.5.
    return x > 0.0f ? (x - kBand) / (1.0f - kBand) : (x + kBand) / (1.0f - kBand);
}

void PluginBrimboRailCamera::Init(HybridPluginSeed* seed) {
    const auto* rail = static_cast<const PluginSeedBrimboRailCamera*>(seed);
    CameraShotBase::Init(mpHybrid != nullptr ? mpHybrid->mpEntityName : nullptr, true);
    m_State.m_FarClipDistance = rail->mFarClip;
    m_State.m_NearClipDistance = rail->mNearClip;
    mFOV = rail->mFOV;
    mOffset = rail->mOffset;
    mForwardWanderLimit = rail->mForwardWanderLimit;
    mForwardWanderGuide = rail->mForwardWanderGuide;
    mGuideID = rail->mGuideBezier;
    mRailID = rail->mRailBezier;
    // Both are emptied first because SetupRailData returns early when both are set, and would then
    // ignore the new ids.
    mpRailBezier = nullptr;
    mpGuideBezier = nullptr;
    SetupRailData();
    mLookSpringStiffness = rail->mLookSpringStiffness;
    mPositionSpringStiffness = rail->mPositionSpringStiffness;
}

void PluginBrimboRailCamera::DeInit() {
    CameraShotBase::DeInit();
}

// If either curve is absent both are looked up again, so a later call can pick up curves that were
// not there during Init.
void PluginBrimboRailCamera::SetupRailData() {
    if (mpRailBezier != nullptr && mpGuideBezier != nullptr) {
        return;
    }
    mpGuideBezier = gHybridManager.GetpHybridFromGUID(mGuideID.m_Data);
    mpRailBezier = gHybridManager.GetpHybridFromGUID(mRailID.m_Data);
}

// Projects the position onto the straight line between the guide's ends and uses that fraction as
// the rail's parameter; bends in the guide play no part. For a guide from (0, 0, 0) to (10, 0, 0)
// and a position of (4, 0, 3), the ratio is 40 / 100 = 0.4. If a curve is absent or not a bezier
// the position comes back unchanged, and that check must precede the casts.
cVector PluginBrimboRailCamera::SpecifyGuidePosition(const cVector& position) const {
    if (mpRailBezier == nullptr || mpGuideBezier == nullptr || mpRailBezier->mTypeID != cHybridBezier::mBaseID ||
        mpGuideBezier->mTypeID != cHybridBezier::mBaseID) {
        return position;
    }
    const auto& guide = static_cast<const cHybridBezier&>(*mpGuideBezier);
    const auto& rail = static_cast<const cHybridBezier&>(*mpRailBezier);
    const cVector start = guide.Evaluate(0.0f);
    const cVector chord = guide.Evaluate(1.0f) - start;
    const cVector offset = position - start;
    const float chordSquared = chord.Dot(chord);
    // Positions beyond either end hold to that end of the rail, and a guide whose ends coincide
    // uses the rail's start.
    const float ratio = chordSquared > 0.0f ? std::clamp(chord.Dot(offset) / chordSquared, 0.0f, 1.0f) : 0.0f;
    const cVector onRail = rail.Evaluate(ratio);
    const cVector n = Normalised(chord);
    const cVector side(-n.z, 0.0f, n.x);
    // Only wandering towards the side vector counts; the other side clamps to 0. In the example
    // above side is (0, 0, 1), so with a guide width of 6 and a limit of 2 the wander of 3 moves
    // the rail point by 3 / 6 * 2 = 1.
    const float wander = std::clamp(side.Dot(offset), 0.0f, mForwardWanderGuide);
    // A width of 1 or less switches the sideways shift off, which also keeps zero out of the
    // division.
    if (mForwardWanderGuide > 1.0f) {
        const cVector moved = onRail + side * (wander / mForwardWanderGuide * mForwardWanderLimit);
        return cVector(moved.x, moved.y, moved.z, 0.0f);
    }
    return onRail;
}

namespace {

HybridAttributeEntry gBaseCameraMetaTags[] = {
    AttrString(0, "CameraName", SeedOffset(&PluginSeedBaseCamera::mCameraName)),
    AttrEnd(),
};
HybridAttributeTable gBaseCameraAttributeTable(gBaseCameraMetaTags);
HybridPluginInfo gBaseCameraInfo("PluginBaseCamera", &PluginBaseCamera::mBaseID, PluginBaseCamera::kEnum,
                                 sizeof(PluginBaseCamera), sizeof(PluginSeedBaseCamera), &gBaseCameraAttributeTable,
                                 nullptr);

HybridAttributeEntry gGenericCameraMetaTags[] = {
    AttrU32(0, "Radius", SeedOffset(&PluginSeedGenericCamera::mRadius)),
    AttrU32(1, "MinYaw", SeedOffset(&PluginSeedGenericCamera::mMinYaw)),
    AttrU32(2, "MaxYaw", SeedOffset(&PluginSeedGenericCamera::mMaxYaw)),
    AttrU32(3, "MinPitch", SeedOffset(&PluginSeedGenericCamera::mMinPitch)),
    AttrU32(4, "MaxPitch", SeedOffset(&PluginSeedGenericCamera::mMaxPitch)),
    AttrEnd(),
};
HybridAttributeTable gGenericCameraAttributeTable(gGenericCameraMetaTags);
// The generic camera alone passes a seed initialiser here; the other two pass null, so this file
// supplies no defaults for their seeds.
HybridPluginInfo gGenericCameraInfo("PluginGenericCamera", &PluginGenericCamera::mBaseID, PluginGenericCamera::kEnum,
                                    sizeof(PluginGenericCamera), sizeof(PluginSeedGenericCamera),
                                    &gGenericCameraAttributeTable, &PluginSeedGenericCamera_Init);

// Attr16 covers the two curve ids and the look offset, AttrU32 the single floats. An entry's kind
// has to match the width of its seed field.
HybridAttributeEntry gRailCameraMetaTags[] = {
    AttrU32(0, "FOV", SeedOffset(&PluginSeedBrimboRailCamera::mFOV)),
    AttrU32(1, "NearClip", SeedOffset(&PluginSeedBrimboRailCamera::mNearClip)),
    AttrU32(2, "FarClip", SeedOffset(&PluginSeedBrimboRailCamera::mFarClip)),
    Attr16(3, "RailPath", SeedOffset(&PluginSeedBrimboRailCamera::mRailBezier)),
    Attr16(4, "GuidePath", SeedOffset(&PluginSeedBrimboRailCamera::mGuideBezier)),
    AttrU32(5, "ForwardWanderLimit", SeedOffset(&PluginSeedBrimboRailCamera::mForwardWanderLimit)),
    AttrU32(6, "ForwardWanderGuide", SeedOffset(&PluginSeedBrimboRailCamera::mForwardWanderGuide)),
    AttrU32(7, "LookSpringStiffness", SeedOffset(&PluginSeedBrimboRailCamera::mLookSpringStiffness)),
    AttrU32(8, "PositionSpringStiffness", SeedOffset(&PluginSeedBrimboRailCamera::mPositionSpringStiffness)),
    Attr16(9, "LookOffset", SeedOffset(&PluginSeedBrimboRailCamera::mOffset)),
    AttrEnd(),
};
HybridAttributeTable gRailCameraAttributeTable(gRailCameraMetaTags);
HybridPluginInfo gRailCameraInfo("PluginBrimboRailCamera", &PluginBrimboRailCamera::mBaseID,
                                 PluginBrimboRailCamera::kEnum, sizeof(PluginBrimboRailCamera),
                                 sizeof(PluginSeedBrimboRailCamera), &gRailCameraAttributeTable, nullptr);

}  // namespace
