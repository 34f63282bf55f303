// Plants one foot of an animated character on the ground each frame: vertical casts under the ankle and the
// toe give the ground, the leg bends to it by two-bone IK, the foot tilts to the slope, a planted foot can
// be held at a world position and released smoothly, and a damped gain fades the whole effect in and out.
// Header-only: its one user, the animate plug-in, sits below physics in the library order.
#pragma once
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "animation/skeleton.h"
#include "foundation/maths/fast_trig.h"
#include "foundation/maths/matrix.h"
#include "foundation/maths/quat.h"
#include "foundation/maths/vector.h"

// One instance serves one foot, because the lock, the last ground and the gain carry over from
// call to call. A call first settles where the ankle is in the world (held, sliding back or
// animated), then finds the ground under it (remembered or cast), then moves the gain, and last
// bends the leg and tilts the ankle by that gain. Calls must follow the frames in order, and Reset
// starts the foot afresh.
class FootPlacement {
public:
    // The ground the feet stand on, as the game casts for it.
    class RayCastInterface {
    public:
        virtual ~RayCastInterface() = default;
        // Whether the segment hit something, with the fraction along it and the surface normal.
        virtual bool CastRay(const cVector& start, const cVector& end, float& hitFraction, cVector& hitNormal) = 0;
    };

    struct SetupInfo {
        SkeletonIKSetup m_TwoBoneIkSetup;  // hip, knee, ankle
        std::int16_t m_ToeIx = -1;
        float m_AnklePlantedHeight = 0.0f;  // kept with the setup; not read here
        float m_AnkleRaisedHeight = 0.0f;   // kept with the setup; not read here
        float m_AnkleHeightMax = 0.0f;      // the ground heights accepted, model space
        float m_AnkleHeightMin = 0.0f;
        // These are cosines, so a smaller value allows a larger turn: 0.866 allows about 30
        // degrees, 0.5 about 60.
        float m_CosineClockwiseMaxFootRotateAngle = 0.0f;  // largest heading turn of a locked foot each way
        float m_CosineAntiMaxFootRotateAngle = 0.0f;
    };

    struct Input {
        const cMatrix* m_pWorldFrame = nullptr;  // the character's
        // Switching off does not drop the effect at once; the gain decays over the following
        // calls.
        bool m_On = false;
        // Holds the position an earlier call stored; the first call with no stored position
        // records one instead.
        bool m_LockFoot = false;
        // Reuses the last ground height and normal in place of casting, once a cast has been made
        // since Reset.
        bool m_UsePreviousGround = false;
        bool m_LockOrientation = false;
        cVector m_Foot2dLeftDirnMS{0.0f, 0.0f, 0.0f, 0.0f};
        bool m_DriveFootRotation = false;
        // When false, the foot is kept level: the toe's ground is taken as horizontal and the
        // normal is replaced by the Y axis.
        bool m_AlignFoot = false;
        cVector m_DrivenFootWorldZVec{0.0f, 0.0f, 0.0f, 0.0f};
        // Applied per call and not per second, so the fade's duration depends on the frame rate.
        // Below 0.01 the gain cannot leave zero, because the first step is snapped back.
        float m_GainOnOff = 0.0f;  // approach rate of the damped gain per call
        float m_DesiredReleaseGain = 0.0f;
        RayCastInterface* m_pRaycastInterface = nullptr;
        bool m_Debug = false;  // not read
    };

    struct Output {
        float m_FootDisplacement = 0.0f;
        // Written only when ground is found; otherwise it keeps the value the caller passed in.
        float m_FloorHeight = 0.0f;
        bool m_FloorFound = false;
        // Left untouched while the foot is switched off; after a missed cast it holds the height
        // estimated from the last displacement.
        float m_ActualGroundHeightWS = 0.0f;
        bool m_FootTwistAngleExceededClockwise = false;
        bool m_FootTwistAngleExceededAnti = false;
        bool m_FootLockedLastFrame = false;  // not written
    };

    void Init(const SetupInfo& setup);
    void Reset();
    // Needs the world frame, and the setup's bones in the skeleton; without them nothing happens.
    void ProcessFootPlacement(const Input& input, Output& output, Skeleton& skeleton);
    // The ground under a foot: the ankle's vertical ray, or the toe's ground plane where it is nearer.
    bool CastFoot(RayCastInterface* pRaycastInterface, const cVector& ankleWS, const cVector& toeWS,
                  cVector& impactPointOut, cVector& groundNormalOut, bool flatFoot) const;

    SetupInfo m_SetupInfo;
    // Between 0 and 1; weighs both the leg IK and the ankle's rotation.
    float m_DampedGain = 0.0f;
    // Refreshed only by calls that cast, so held and reused ground stays as it was last cast.
    float m_PreviousWSGroundY = 0.0f;
    cVector m_PreviousWSGroundNormal{0.0f, 1.0f, 0.0f, 0.0f};
    // Ground height in model space at the last accepted placement; the fallback target is built
    // from it.
    float m_PreviousFootDisplacement = 0.0f;
    // True once a switched-on call has stored a foot position; a missed cast or switching off
    // clears it.
    bool m_LockedFootPositionValid = false;
    // Set by a cast whether it hit or missed, and cleared only by Reset.
    bool m_PreviousRayCastValid = false;
    bool m_PreviousLockedFootPositionValid = false;
    bool m_LockedLastFrame = false;
    // How much m_FootLockDampValue falls per call during a release; 1 ends the release in a single
    // call.
    float m_ReleaseGain = 1.0f;
    // The held position, or during a release the place the foot has slid to so far.
    cVector m_FootPositionForLockingWS{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_Foot2dLeftDirnForLockingWS{0.0f, 0.0f, 0.0f, 0.0f};
    // Weight of the stored position against the animated one: 1 while held, falling to 0 as the
    // foot is released.
    float m_FootLockDampValue = 0.0f;
};

// Helpers of the definitions below.
namespace foot_placement_detail {

inline constexpr cVector kFootUp(0.0f, 1.0f, 0.0f, 0.0f);

// A world point taken into the frame's model space (the frame's axes are orthonormal).
inline cVector FootToModel(const cMatrix& frame, const cVector& p) {
    // The dot products invert the frame only while its axes are orthonormal; a scaled frame would
    // give scaled results.
    const cVector d = p - frame.wa;
    return cVector(d.Dot(frame.xa), d.Dot(frame.ya), d.Dot(frame.za), 0.0f);
}

inline cVector FootDirToModel(const cMatrix& frame, const cVector& v) {
    return cVector(v.Dot(frame.xa), v.Dot(frame.ya), v.Dot(frame.za), 0.0f);
}

inline cVector FootPosition(const cMatrix& m) {
    // Clears w so that the matrix's own w does not enter later sums.
    return cVector(m.wa.x, m.wa.y, m.wa.z, 0.0f);
}

inline cQuat FootQuatFromMatrix(const cMatrix& m) {
    cQuat q;
    q.FromMatrix(m);
    return q;
}

}  // namespace foot_placement_detail

inline void FootPlacement::Init(const SetupInfo& setup) {
    m_SetupInfo = setup;
    Reset();
}

inline void FootPlacement::Reset() {
    m_DampedGain = 0.0f;
    m_PreviousWSGroundY = 0.0f;
    m_PreviousWSGroundNormal = VectorYAxis;
    m_PreviousFootDisplacement = 0.0f;
    m_LockedFootPositionValid = false;
    m_PreviousRayCastValid = false;
    m_PreviousLockedFootPositionValid = false;
    m_LockedLastFrame = false;
    // With a full release gain, the first unlocked calls follow the animation without any slide.
    m_ReleaseGain = 1.0f;
    m_FootPositionForLockingWS = VectorZero;
    m_Foot2dLeftDirnForLockingWS = VectorZero;
    m_FootLockDampValue = 0.0f;
}

// Both rays run from one unit above their point to one unit below, so a fraction of 0.5 is the
// height of the point itself. The outputs are written only when true is returned.
inline bool FootPlacement::CastFoot(RayCastInterface* pRaycastInterface, const cVector& ankleWS, const cVector& toeWS,
                                    cVector& impactPointOut, cVector& groundNormalOut, bool flatFoot) const {
    if (pRaycastInterface == nullptr) {
        return false;
    }
    // Larger than a real fraction, so a ray that missed loses the comparison below.
    float rayFraction = 1e38f;
    cVector firstRayNormalWS = foot_placement_detail::kFootUp;
    const bool rayHit =
        pRaycastInterface->CastRay(ankleWS + foot_placement_detail::kFootUp, ankleWS - foot_placement_detail::kFootUp,
                                   rayFraction, firstRayNormalWS);

    float tp = 1e38f;
    bool toePlane = false;
    cVector secondRayNormalWS = foot_placement_detail::kFootUp;
    // When the toe coincides with the ankle, the second ray would repeat the first and is skipped.
    if ((toeWS - ankleWS).SquaredLength() > 1e-15f) {
        float secondRayFraction = 1e38f;
        if (pRaycastInterface->CastRay(toeWS + foot_placement_detail::kFootUp, toeWS - foot_placement_detail::kFootUp,
                                       secondRayFraction, secondRayNormalWS)) {
            if (flatFoot) {
                // Makes the toe's ground a level plane at the height that was hit. The length 0.99
                // cancels in the division for tp.
                secondRayNormalWS = cVector(0.0f, 0.99f, 0.0f, 0.0f);
            }
            // A vertical or downward-facing surface cannot be solved for a height under the ankle,
            // and y of 0 would divide by zero.
            if (secondRayNormalWS.y > 0.0f) {
                // The toe's ground as a plane, and where the ankle's ray meets it.
                const cVector hit =
                    toeWS + foot_placement_detail::kFootUp + cVector(0.0f, -2.0f, 0.0f) * secondRayFraction;
                const cVector& n = secondRayNormalWS;
                // Puts the plane's height at the ankle on the ankle ray's own scale. With the
                // ankle at 0 and a level toe hit at 0.2, tp is (1 - 0.2) / 2 = 0.4.
                tp = (n.Dot(ankleWS + foot_placement_detail::kFootUp) - n.Dot(hit)) / (2.0f * n.y);
                toePlane = true;
            }
        }
    }
    if (!rayHit && !toePlane) {
        return false;
    }
    float t = tp;
    groundNormalOut = secondRayNormalWS;
    // The smaller fraction is the higher ground, and it wins; a tie goes to the ankle's own ray.
    if (rayHit && rayFraction <= tp) {
        t = rayFraction;
        groundNormalOut = firstRayNormalWS;
    }
    // Turns the fraction back into a height: 0.4 gives 1 - 0.8, so 0.2 above the ankle.
    impactPointOut = ankleWS + cVector(0.0f, 1.0f - 2.0f * t, 0.0f, 0.0f);
    impactPointOut.w = 0.0f;
    return true;
}

inline void FootPlacement::ProcessFootPlacement(const Input& input, Output& output, Skeleton& skeleton) {
    // Cleared before the bone checks, so that an early return reports no floor and no exceeded
    // twist.
    output.m_FloorFound = false;
    output.m_FootTwistAngleExceededClockwise = false;
    output.m_FootTwistAngleExceededAnti = false;
    const SkeletonIKSetup& leg = m_SetupInfo.m_TwoBoneIkSetup;
    const long ankle = leg.m_PlacedBoneIndex;
    const long toe = m_SetupInfo.m_ToeIx;
    const long hip = leg.m_FixedBoneIndex;
    // The bones come from the character's data; a foot whose bones the skeleton lacks is left alone.
    if (input.m_pWorldFrame == nullptr || !skeleton.IsBone(ankle) || !skeleton.IsBone(toe) || !skeleton.IsBone(hip) ||
        !skeleton.IsBone(leg.m_UnknownBoneIndex) || !skeleton.IsBone(0)) {
        return;
    }
    const cMatrix& world = *input.m_pWorldFrame;
    const cMatrix ankleMS = skeleton.GetBoneModelSpace(ankle);
    // Replaced below by the held or sliding position, while ankleMS stays the animated pose
    // throughout.
    cVector ankleWS = world.Apply(ankleMS.wa);
    // The animated ankle height above the model's origin. It is added back onto the ground, so a
    // foot lifted by the animation stays lifted.
    const float h = ankleMS.wa.y;
    const cVector toeWS = world.Apply(skeleton.GetBoneModelSpace(toe).wa);
    bool doIK = input.m_On;
    bool groundCast = false;
    cVector normal = m_PreviousWSGroundNormal;
    cVector target = foot_placement_detail::FootPosition(ankleMS);
    float groundY = 0.0f;
    // The fallback without usable ground: the animated ankle shifted by the last accepted
    // displacement, so the fade starts from where the foot stood instead of jumping. With the
    // frame upright at 5, an ankle height of 0.1 and a displacement of 0.2, groundY is 0.2 + 5.1 -
    // 0.1 = 5.2.
    const auto keepPrevious = [&] {
        normal = m_PreviousWSGroundNormal;
        target = foot_placement_detail::FootPosition(ankleMS) + cVector(0.0f, m_PreviousFootDisplacement, 0.0f, 0.0f);
        output.m_FootDisplacement = 0.0f;
        groundY = m_PreviousFootDisplacement + ankleWS.y - h;
    };

    if (!input.m_On) {
        keepPrevious();
        m_LockedFootPositionValid = false;
        m_LockedLastFrame = false;
        m_FootPositionForLockingWS = ankleWS;
    } else {
        // While held, the stored position replaces the animated one and the weight is kept at 1,
        // so a later release begins exactly at the held place.
        if (input.m_LockFoot && m_LockedFootPositionValid) {
            ankleWS = m_FootPositionForLockingWS;
            m_FootLockDampValue = 1.0f;
            m_LockedLastFrame = true;
            m_ReleaseGain = input.m_DesiredReleaseGain;
        } else {
            cVector leftWS = world.ApplyAxes(input.m_Foot2dLeftDirnMS);
            // No stored position yet: the animated one is taken as it is, with nothing to slide
            // from.
            if (!m_LockedFootPositionValid) {
                m_LockedFootPositionValid = true;
                m_FootLockDampValue = 1.0f;
                m_ReleaseGain = 1.0f;
            } else {
                // Releasing: the foot slides from where it was held to where the animation has it.
                const cVector d = m_FootPositionForLockingWS - ankleWS;
                const cVector delta = foot_placement_detail::FootToModel(world, m_FootPositionForLockingWS) -
                                      foot_placement_detail::FootPosition(ankleMS);
                // The rate is worked out once, on the first call after the hold, and kept for the
                // rest of the release.
                if (m_LockedLastFrame) {
                    m_LockedLastFrame = false;
                    // The sideways gap in model space adds up to 0.2, reached at a gap of 0.06.
                    const float c = std::clamp(std::fabs(delta.x) / 0.3f, 0.0f, 0.2f);
                    // A larger gap gives a slower release, with the result between 0.3 and 0.8. A
                    // sideways gap of 0.03 gives c = 0.1; a total gap of 0.24 gives 0.1 + 0.4 =
                    // 0.5, so the gain is 0.5 and the weight goes 1, 0.5, 0.
                    m_ReleaseGain = 1.0f - std::max(0.2f + c, std::min(0.7f, c + d.Length() / 0.6f));
                }
                m_FootLockDampValue = std::clamp(m_FootLockDampValue - m_ReleaseGain, 0.0f, 1.0f);
                // d starts from the last stored place, not from the original hold, so the weights
                // multiply. With a gain of 0.3 and a still animation, a gap of 1 shrinks to 0.7,
                // 0.28, 0.028 and then 0.
                ankleWS = ankleWS + d * m_FootLockDampValue;
                leftWS = leftWS + (m_Foot2dLeftDirnForLockingWS - leftWS) * m_FootLockDampValue;
            }
            // Storing the slid position lets a new lock during a release hold the foot where it
            // was last shown.
            m_FootPositionForLockingWS = ankleWS;
            m_Foot2dLeftDirnForLockingWS = leftWS;
        }

        bool hit = true;
        cVector ground;
        // A held foot stays on its remembered ground without a cast. The previous call must also
        // have had a valid position, otherwise the remembered height may belong to an earlier
        // placement.
        if (input.m_LockFoot && m_LockedFootPositionValid && m_PreviousLockedFootPositionValid) {
            ground = cVector(m_FootPositionForLockingWS.x, m_PreviousWSGroundY, m_FootPositionForLockingWS.z, 0.0f);
            normal = m_PreviousWSGroundNormal;
        } else if (input.m_UsePreviousGround && m_PreviousRayCastValid) {
            ground = cVector(ankleWS.x, m_PreviousWSGroundY, ankleWS.z, 0.0f);
            normal = m_PreviousWSGroundNormal;
        } else {
            // Casts from the ankle as held or slid, but with the toe of the animated pose.
            hit = CastFoot(input.m_pRaycastInterface, ankleWS, toeWS, ground, normal, !input.m_AlignFoot);
            m_PreviousRayCastValid = true;
            groundCast = true;
        }

        // A miss falls back to the last displacement, drops the lock and lets the gain fade
        // towards zero.
        if (!hit) {
            keepPrevious();
            output.m_FloorFound = false;
            m_LockedFootPositionValid = false;
            doIK = false;
            output.m_ActualGroundHeightWS = groundY;
        } else {
            // The ground's height relative to the character's origin, in world units.
            output.m_FootDisplacement = output.m_FloorHeight = ground.y - world.wa.y;
            output.m_FloorFound = true;
            output.m_ActualGroundHeightWS = ground.y;
            groundY = ground.y;
            const cVector groundMS =
                foot_placement_detail::FootToModel(world, cVector(ground.x, groundY, ground.z, 0.0f));
            target = groundMS + cVector(0.0f, h, 0.0f, 0.0f);  // the ankle keeps its height above the ground
            // Ground out of range is treated as unusable for IK, yet m_FloorFound stays true. The
            // fallback also replaces normal and groundY, so the rejected ground is not what gets
            // remembered at the end.
            if (groundMS.y < m_SetupInfo.m_AnkleHeightMin || groundMS.y > m_SetupInfo.m_AnkleHeightMax) {
                keepPrevious();
                doIK = false;
            }
            // After a rejection this yields the previous value again, because the fallback target
            // is h plus that value.
            m_PreviousFootDisplacement = target.y - h;
        }
    }

    // Covers a fixed fraction of the remaining way per call: with a rate of 0.5 the gain goes 0,
    // 0.5, 0.75.
    m_DampedGain += input.m_GainOnOff * ((doIK ? 1.0f : 0.0f) - m_DampedGain);
    if (m_DampedGain > 1.0f || m_DampedGain < 0.0f) {
        return;
    }
    // The decay alone only approaches zero, so a small remainder is cut off to let the effect
    // really end.
    if (m_DampedGain < 0.01f) {
        m_DampedGain = 0.0f;
    }
    if (m_DampedGain == 0.0f) {
        output.m_FootDisplacement = 0.0f;
    } else {
        // Stays the identity unless orientation is locked, so multiplying by it later changes
        // nothing.
        cMatrix footRot;
        footRot.BuildIdentity();
        if (m_LockedFootPositionValid && input.m_LockOrientation) {
            const cVector& z = input.m_DrivenFootWorldZVec;
            // The driven vector counts only while its y is above 0.866, about 30 degrees from
            // vertical for a unit vector. The result is horizontal and at right angles to it;
            // otherwise the stored left direction is used.
            const cVector leftWS = input.m_DriveFootRotation && z.y > 0.866f ? cVector(z.z, 0.0f, -z.x, 0.0f)
                                                                             : m_Foot2dLeftDirnForLockingWS;
            const cVector left = Normalised(foot_placement_detail::FootDirToModel(world, leftWS));
            const cMatrix& root = skeleton.GetBoneModelSpace(0);
            const cVector a = Normalised(cVector(ankleMS.xa.x, 0.0f, ankleMS.xa.z, 0.0f));
            const float c = root.xa.Dot(left);
            const float s = root.za.Dot(left);
            float theta = 0.0f;
            // The z component tells which way the foot is turned, and a cosine below the limit
            // means too far. With a limit of 0.866, c = 0.5 and s positive, about -60 degrees is
            // cut to about -30 and the clockwise flag is set.
            if (s > 0.0f) {
                theta = -qacosf(c);
                if (c < m_SetupInfo.m_CosineClockwiseMaxFootRotateAngle) {
                    theta = -qacosf(m_SetupInfo.m_CosineClockwiseMaxFootRotateAngle);
                    output.m_FootTwistAngleExceededClockwise = true;
                }
            } else {
                theta = qacosf(c);
                if (c < m_SetupInfo.m_CosineAntiMaxFootRotateAngle) {
                    theta = qacosf(m_SetupInfo.m_CosineAntiMaxFootRotateAngle);
                    output.m_FootTwistAngleExceededAnti = true;
                }
            }
            // The animated foot's heading, signed by the same convention as theta, so the
            // difference of the two is the turn still needed.
            float phi = qacosf(root.xa.Dot(a));
            if (root.za.Dot(a) > 0.0f) {
                phi = -phi;
            }
            footRot.BuildRotateY(phi - theta);
            // Turning the hip turns the whole leg. It has to happen before the IK, which then
            // solves the leg as turned.
            cMatrix& hipLocal = skeleton.AccessBoneLocalSpace(hip);
            for (cVector* row : {&hipLocal.xa, &hipLocal.ya, &hipLocal.za}) {
                *row = footRot.ApplyAxes(*row);
            }
        }

        // A copy, so the target and gain of this call do not alter the stored setup.
        SkeletonIKSetup request = leg;
        request.m_TargetPlacedBonePositionMS = target;
        request.m_Gain = m_DampedGain;
        (void)skeleton.TwoBoneIK(request);

        if (!input.m_AlignFoot) {
            normal = VectorYAxis;
        }
        cVector n = foot_placement_detail::FootDirToModel(world, normal);
        // Keeps rounding errors out of the range where the arc cosine below is undefined.
        n.y = std::clamp(n.y, -1.0f, 1.0f);
        // Steep ground is limited by slope: scaled to y = 1, x is held to about 30 degrees and z
        // to about 60. A normal of (0.8, 0.6, 0) gives x = 1.333, cut to 0.577, and normalises to
        // about (0.5, 0.866, 0). A normal that does not point upwards counts as level.
        if (n.y < 0.9f) {
            if (n.y > 0.0f) {
                n = n / n.y;
                n.x = std::clamp(n.x, -0.577f, 0.577f);
                n.z = std::clamp(n.z, -1.737f, 1.737f);
                n = Normalised(n);
            } else {
                n = VectorYAxis;
            }
        }
        cQuat tilt;
        // The axis is horizontal and at right angles to the normal, so the tilt adds no heading of
        // its own.
        tilt.Build(cVector(n.z, 0.0f, -n.x, 0.0f), -qacosf(n.y));
        const cQuat anim = foot_placement_detail::FootQuatFromMatrix(ankleMS);
        cQuat q;
        q.Mul(anim, tilt);
        if (m_LockedFootPositionValid) {
            q.Mul(q, foot_placement_detail::FootQuatFromMatrix(footRot));
        }
        const float g = m_DampedGain;
        // Blends from the animated rotation to the placed one by the gain. The blend is shorter
        // than a unit quaternion, hence the normalising that follows.
        cQuat qb(q.x * g + anim.x * (1.0f - g), q.y * g + anim.y * (1.0f - g), q.z * g + anim.z * (1.0f - g),
                 q.w * g + anim.w * (1.0f - g));
        const float length = std::sqrt(qb.x * qb.x + qb.y * qb.y + qb.z * qb.z + qb.w * qb.w);
        if (length != 0.0f) {
            qb = cQuat(qb.x / length, qb.y / length, qb.z / length, qb.w / length);
        }
        cMatrix placed;
        qb.ToMatrix(placed);
        // Read after the IK, so the ankle keeps the solved position and only its rotation is
        // replaced.
        const cVector solved = skeleton.GetBoneModelSpace(ankle).wa;
        placed.wa = cVector(solved.x, solved.y, solved.z, 1.0f);
        skeleton.SetBoneModelSpace(ankle, placed, true);
    }

    // Stores the normal as it was used, which is the Y axis when the foot was not aligned. Held or
    // reused ground must not overwrite the cast values.
    if (groundCast) {
        m_PreviousWSGroundNormal = normal;
        m_PreviousWSGroundY = groundY;
    }
    m_PreviousLockedFootPositionValid = m_LockedFootPositionValid;
}
