// Plants one foot of an animated character on the ground each frame: vertical casts under the ankle and the
// toe give the ground, the leg bends to it by two-bone IK, the foot tilts to the slope, a planted foot can
// be held at a world position and released smoothly, and a damped gain fades the whole effect in and out.
#pragma once
#include "animation/skeleton.h"
#include "foundation/maths/matrix.h"
#include "foundation/maths/vector.h"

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
        float m_CosineClockwiseMaxFootRotateAngle = 0.0f;  // largest heading turn of a locked foot each way
        float m_CosineAntiMaxFootRotateAngle = 0.0f;
    };

    struct Input {
        const cMatrix* m_pWorldFrame = nullptr;  // the character's
        bool m_On = false;
        bool m_LockFoot = false;
        bool m_UsePreviousGround = false;
        bool m_LockOrientation = false;
        cVector m_Foot2dLeftDirnMS{0.0f, 0.0f, 0.0f, 0.0f};
        bool m_DriveFootRotation = false;
        bool m_AlignFoot = false;
        cVector m_DrivenFootWorldZVec{0.0f, 0.0f, 0.0f, 0.0f};
        float m_GainOnOff = 0.0f;  // approach rate of the damped gain per call
        float m_DesiredReleaseGain = 0.0f;
        RayCastInterface* m_pRaycastInterface = nullptr;
        bool m_Debug = false;  // not read
    };

    struct Output {
        float m_FootDisplacement = 0.0f;
        float m_FloorHeight = 0.0f;
        bool m_FloorFound = false;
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
    float m_DampedGain = 0.0f;
    float m_PreviousWSGroundY = 0.0f;
    cVector m_PreviousWSGroundNormal{0.0f, 1.0f, 0.0f, 0.0f};
    float m_PreviousFootDisplacement = 0.0f;
    bool m_LockedFootPositionValid = false;
    bool m_PreviousRayCastValid = false;
    bool m_PreviousLockedFootPositionValid = false;
    bool m_LockedLastFrame = false;
    float m_ReleaseGain = 1.0f;
    cVector m_FootPositionForLockingWS{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_Foot2dLeftDirnForLockingWS{0.0f, 0.0f, 0.0f, 0.0f};
    float m_FootLockDampValue = 0.0f;
};
