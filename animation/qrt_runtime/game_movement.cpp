/*
 * Splits a root transform into the movement that drives the character and the remainder that stays
 * in the pose, and computes the movement between two root transforms. Extraction first takes the
 * ignored part of the first-frame transform out, then moves the flagged rotation angles and
 * translation axes from the source into the target. Its source is therefore both input and output.
 * Single angles are handled by converting to Euler angles and back.
 */
#include "animation/qrt_runtime/game_movement.h"

#include "foundation/maths/float_quat.h"

namespace {

struct EulerAngles {
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
};

// Passes the address of x as an array of four floats, so cQuat must keep x, y, z and w next to
// each other. QuatOf and Rotate rely on the same layout.
EulerAngles AnglesOf(const cQuat& q) {
    EulerAngles a;
    Quat_ExtractEulerAngles(&q.x, &a.yaw, &a.pitch, &a.roll);
    return a;
}

cQuat QuatOf(const EulerAngles& a) {
    cQuat q;
    Quat_BuildFromEulerAnglesRPY(a.yaw, a.pitch, a.roll, &q.x);
    return q;
}

cVector Rotate(const float* q, const cVector& v) {
    cVector out;
    Quat_RotateVector4(q, &v.x, &out.x);
    return out;
}

cVector Minus(const cVector& a, const cVector& b) {
    return cVector(a.x - b.x, a.y - b.y, a.z - b.z, 1.0f);
}

float& Axis(cVector& v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

}  // namespace

ChrCntl_Transform* ChrCntl_GameMovement_Extract(ChrCntl_Transform* trg, ChrCntl_Transform* src,
                                                const ChrCntl_Transform* init, std::int32_t flags) {
    const auto f = static_cast<std::uint32_t>(flags);
    // ign collects the part of the first-frame transform to be ignored, and base.translation
    // becomes what is left of it. With an initial x of 5 and a current x of 8, ignoring and
    // extracting x makes base 0, the movement 3 and the remaining x 0. Without the ignore bit the
    // movement is still 3, but 5 remains.
    ChrCntl_Transform ign = ChrCntl_IdentityTransform();
    ChrCntl_Transform base = *init;
    const std::uint32_t ignoreTrans[3] = {kChrCntlGmIgnoreInitX, kChrCntlGmIgnoreInitY, kChrCntlGmIgnoreInitZ};
    const bool transFilter = (f & (kChrCntlGmIgnoreInitX | kChrCntlGmIgnoreInitY | kChrCntlGmIgnoreInitZ)) != 0;
    if (transFilter) {
        cVector initTranslation = init->translation;
        for (int axis = 0; axis < 3; ++axis) {
            if ((f & ignoreTrans[axis]) != 0) {
                Axis(ign.translation, axis) = Axis(initTranslation, axis);
            }
        }
    }
    bool rotFilter = false;
    // A unit quaternion with w of exactly 1 is the identity, so there is no initial angle to
    // ignore.
    if (init->rotation.w != 1.0f) {
        if ((f & (kChrCntlGmIgnoreInitPitch | kChrCntlGmIgnoreInitYaw | kChrCntlGmIgnoreInitRoll)) != 0) {
            const EulerAngles initial = AnglesOf(init->rotation);
            EulerAngles kept;
            kept.pitch = (f & kChrCntlGmIgnoreInitPitch) != 0 ? initial.pitch : 0.0f;
            kept.yaw = (f & kChrCntlGmIgnoreInitYaw) != 0 ? initial.yaw : 0.0f;
            kept.roll = (f & kChrCntlGmIgnoreInitRoll) != 0 ? initial.roll : 0.0f;
            ign.rotation = QuatOf(kept);
            rotFilter = true;
        }
    }
    if (rotFilter) {
        float u[4];
        Quat_Invert(&ign.rotation.x, u);
        Quat_Multiply(u, &src->rotation.x, &src->rotation.x);
        if (transFilter) {
            // The offset is subtracted before rotating, so both translations end up in the frame
            // of the ignored rotation. w is put back to 1 after each rotation.
            src->translation = Rotate(u, Minus(src->translation, ign.translation));
            src->translation.w = 1.0f;
            base.translation = Rotate(u, Minus(init->translation, ign.translation));
            base.translation.w = 1.0f;
        }
    } else if (transFilter) {
        src->translation = Minus(src->translation, ign.translation);
        base.translation = Minus(init->translation, ign.translation);
    }

    const std::uint32_t rotationBits = f & (kChrCntlGmPitch | kChrCntlGmYaw | kChrCntlGmRoll);
    if (rotationBits == 0) {
        trg->rotation = cQuat(0.0f, 0.0f, 0.0f, 1.0f);
    } else if (rotationBits == (kChrCntlGmPitch | kChrCntlGmYaw | kChrCntlGmRoll)) {
        // With all three angles wanted the quaternion moves over whole, which spares the trip
        // through Euler angles.
        trg->rotation = src->rotation;
        src->rotation = cQuat(0.0f, 0.0f, 0.0f, 1.0f);
    } else {
        // Each flagged angle gives its change since the first frame to the movement and falls back
        // to the first-frame value in the source: a pitch of 0.5 against 0.2 gives 0.3 and leaves
        // 0.2. Unflagged angles stay in the source and are 0 in the movement.
        EulerAngles s = AnglesOf(src->rotation);
        const EulerAngles b = AnglesOf(base.rotation);
        EulerAngles t;
        if ((f & kChrCntlGmPitch) != 0) {
            t.pitch = s.pitch - b.pitch;
            s.pitch = b.pitch;
        }
        if ((f & kChrCntlGmYaw) != 0) {
            t.yaw = s.yaw - b.yaw;
            s.yaw = b.yaw;
        }
        if ((f & kChrCntlGmRoll) != 0) {
            t.roll = s.roll - b.roll;
            s.roll = b.roll;
        }
        trg->rotation = QuatOf(t);
        src->rotation = QuatOf(s);
    }
    const std::uint32_t extractTrans[3] = {kChrCntlGmTransX, kChrCntlGmTransY, kChrCntlGmTransZ};
    for (int axis = 0; axis < 3; ++axis) {
        // Axes without their bit are not written in trg, so the caller must have set its
        // translation beforehand.
        if ((f & extractTrans[axis]) != 0) {
            Axis(trg->translation, axis) = Axis(src->translation, axis) - Axis(base.translation, axis);
            Axis(src->translation, axis) = Axis(base.translation, axis);
        }
    }
    return trg;
}

ChrCntl_Transform* ChrCntl_GameMovement_Apply(ChrCntl_Transform* trg, const ChrCntl_Transform* curr,
                                              const ChrCntl_Transform* prev, const ChrCntl_Transform* first,
                                              bool withFirst) {
    ChrCntl_Transform d;
    float inversePrev[4];
    Quat_Invert(&prev->rotation.x, inversePrev);
    // Multiplying by the inverse from the left gives the turn relative to prev, so that prev
    // followed by d is curr again. The same turn can then be put after first.
    Quat_Multiply(inversePrev, &curr->rotation.x, &d.rotation.x);
    d.translation = Minus(curr->translation, prev->translation);
    ChrCntl_Transform target = d;
    if (withFirst) {
        Quat_Multiply(&first->rotation.x, &d.rotation.x, &target.rotation.x);
        target.translation =
            cVector(first->translation.x + d.translation.x, first->translation.y + d.translation.y,
                    first->translation.z + d.translation.z, 1.0f);
    }
    float inverseCurr[4];
    Quat_Invert(&curr->rotation.x, inverseCurr);
    // Nothing is read from curr, prev or first after this point, so trg may be the same object as
    // one of them.
    trg->translation = Rotate(inverseCurr, target.translation);
    trg->rotation = target.rotation;
    return trg;
}

// Scales in place and leaves the rotation and the translation's w as they are.
ChrCntl_Transform* ChrCntl_GameMovement_ScaleTranslation(ChrCntl_Transform* transform, float x, float y, float z) {
    transform->translation.x *= x;
    transform->translation.y *= y;
    transform->translation.z *= z;
    return transform;
}

void ChrCntl_GameMovement_SetFromFrame(ChrCntl_Transform& out, const ChrCntl_AnimFrame& frame) {
    out = frame.gameMovement;
}
