/*
 * Blends, adds, subtracts, overlays and scales blend-stack frames, and applies pose adjustments.
 * The two-frame operations differ only in a FrameOp: one routine combines bone slots and
 * blend-shape weights into a new record, and a second then treats the game movement, which has its
 * own mask bit and flags. The blended overlay runs the first routine alone. Inputs are not
 * released here, and when no record can be had the first input itself comes back, so a caller must
 * compare pointers before releasing.
 */
#include "animation/qrt_runtime/frame_ops.h"

#include <algorithm>

#include "animation/qrt_runtime/frame_util.h"
#include "foundation/maths/float_quat.h"

namespace {

// Only kSlerp reads the ratio; the other three are run with 0.
enum class FrameOp { kSlerp, kAdd, kSubtract, kOverlay };

// Combines a channel that both frames have; CombineChannel settles the other cases.
ChrCntl_Transform CombineBoth(FrameOp op, const ChrCntl_Transform& a, const ChrCntl_Transform& b, float t) {
    ChrCntl_Transform out;
    switch (op) {
        case FrameOp::kSlerp:
            Quat_Slerp(t, &a.rotation.x, &b.rotation.x, &out.rotation.x);
            // For x of 2 and 6 and t of 0.25 this gives 2 + 0.25 * 4 = 3. The ratio is not
            // clamped, so 1.5 runs past b to 8.
            out.translation = cVector(a.translation.x + t * (b.translation.x - a.translation.x),
                                      a.translation.y + t * (b.translation.y - a.translation.y),
                                      a.translation.z + t * (b.translation.z - a.translation.z), 1.0f);
            break;
        case FrameOp::kAdd:
            // Quaternion products depend on order, so swapping the frames changes the rotation
            // although the translation sum stays the same.
            Quat_Multiply(&a.rotation.x, &b.rotation.x, &out.rotation.x);
            out.translation = cVector(a.translation.x + b.translation.x, a.translation.y + b.translation.y,
                                      a.translation.z + b.translation.z, 1.0f);
            break;
        case FrameOp::kSubtract: {
            float inverse[4];
            Quat_Invert(&b.rotation.x, inverse);
            // The inverse of b stands first so that adding undoes it: kAdd with b as first operand
            // and this result as second gives a back, for rotation and translation alike.
            Quat_Multiply(inverse, &a.rotation.x, &out.rotation.x);
            out.translation = cVector(a.translation.x - b.translation.x, a.translation.y - b.translation.y,
                                      a.translation.z - b.translation.z, 1.0f);
            break;
        }
        case FrameOp::kOverlay:
            // The later frame replaces the channel outright; nothing of a is mixed in.
            out = b;
            break;
    }
    return out;
}

// One channel by the table: both present combine, one present is copied, none is identity.
void CombineChannel(FrameOp op, const ChrCntl_Transform& a, bool hasA, const ChrCntl_Transform& b, bool hasB,
                    float t, ChrCntl_Transform& out, QV::QRT::SkeletonFilter& mask, std::int32_t bit) {
    if (hasA && hasB) {
        out = CombineBoth(op, a, b, t);
    } else if (hasA) {
        out = a;
    } else if (hasB) {
        // Copied as it stands for each operation: a subtraction does not invert it, and a blend
        // does not weigh it by t.
        out = b;
    } else {
        // Written although the channel is absent, so that the slot does not keep whatever the
        // record held before.
        out = ChrCntl_IdentityTransform();
    }
    mask.Assign(bit, hasA || hasB);
}

// Weights have no presence bit, so both sides count each time. Adding 0.7 and 0.6 is held at 1,
// subtracting 0.5 from 0.2 is held at 0, and an overlay keeps the larger. A blend is not clamped.
float CombineWeight(FrameOp op, float a, float b, float t) {
    switch (op) {
        case FrameOp::kSlerp:
            return a + t * (b - a);
        case FrameOp::kAdd:
            return std::min(a + b, 1.0f);
        case FrameOp::kSubtract:
            return std::max(a - b, 0.0f);
        case FrameOp::kOverlay:
            return std::max(a, b);
    }
    return a;
}

// Forgets the bone slots but keeps the game-movement bit, which a later step or the caller
// decides. The bit must be read first because DisconnectAll clears it too.
void ClearSlotBits(QV::QRT::SkeletonFilter& mask) {
    const bool gm = mask.Has(kChrCntlGameMovementBit);
    mask.DisconnectAll();
    mask.Assign(kChrCntlGameMovementBit, gm);
}

// A missing view counts as no blend shapes, and the clamp keeps the loops over weights within the
// limit.
std::int32_t BlendShapes(const ChrCntl_AnimViewInfo_s* view) {
    return std::clamp<std::int32_t>(view != nullptr ? view->numBlendShapes : 0, 0, kChrCntlMaxBlendShapes);
}

// The slots and weights of a two-frame operation; the game movement is the caller's.
ChrCntl_AnimFrameRef* CombineFrames(FrameOp op, const ChrCntl_AnimViewInfo_s* view, ChrCntl_AnimFrameRef* a,
                                    ChrCntl_AnimFrameRef* b, float t, std::uint32_t flags, bool alwaysWeights) {
    // Null if either input is null; the other one is neither returned nor released, so it remains
    // the caller's.
    if (a == nullptr || b == nullptr) {
        return nullptr;
    }
    ChrCntl_AnimFrameRef* r = ChrCntl_AnimFrame_AllocateFrame();
    if (r == nullptr) {
        // The first input stands in for the result, and CombineGameMovement recognises this by
        // comparing pointers.
        return a;
    }
    ChrCntl_AnimFrame& out = r->frame;
    QV::QRT::SkeletonFilter& mask = r->Mask();
    // A flag survives only if both frames carry it: 0x80010000 with 0x80020000 leaves 0x80000000.
    out.flags = a->frame.flags & b->frame.flags;
    ClearSlotBits(mask);
    // When the slots are skipped their mask bits stay cleared, so the result reports no bones
    // whatever its transforms contain.
    if ((flags & kChrCntlTreeGmOnly) == 0) {
        const std::int32_t slots = ChrCntl_AnimView_FrameBoneCount(view);
        // Equal masks give A's mask back, which the table does slot by slot as well.
        for (std::int32_t s = 0; s < slots; ++s) {
            const bool hasA = a->Mask().Has(s);
            const bool hasB = b->Mask().Has(s);
            CombineChannel(op, a->frame.transform[s], hasA, b->frame.transform[s], hasB, t, out.transform[s], mask, s);
        }
    }
    if ((flags & kChrCntlTreeGmOnly) == 0 || alwaysWeights) {
        for (std::int32_t w = 0; w < BlendShapes(view); ++w) {
            out.blendShapeWeight[w] = CombineWeight(op, a->frame.blendShapeWeight[w], b->frame.blendShapeWeight[w], t);
        }
    }
    return r;
}

void CombineGameMovement(FrameOp op, ChrCntl_AnimFrameRef* r, const ChrCntl_AnimFrameRef* a,
                         const ChrCntl_AnimFrameRef* b, float t, std::uint32_t flags) {
    // If r is a, no new record was had, and writing would alter the caller's input. With
    // kChrCntlTreeNoGm the movement and its bit stay as the allocated record had them.
    if (r == a || (flags & kChrCntlTreeNoGm) != 0) {
        return;
    }
    const bool hasA = a->Mask().Has(kChrCntlGameMovementBit);
    const bool hasB = b->Mask().Has(kChrCntlGameMovementBit);
    // Honoured for blends alone. A's movement and the ratio then play no part, and if B has none
    // the result has none either.
    if (op == FrameOp::kSlerp && (flags & kChrCntlTreeCopyGmOfB) != 0) {
        r->frame.gameMovement = b->frame.gameMovement;
        r->Mask().Assign(kChrCntlGameMovementBit, hasB);  // the movement taken is B's, with B's presence
        return;
    }
    // Otherwise the movement follows the same presence table as a bone slot, under its own bit.
    CombineChannel(op, a->frame.gameMovement, hasA, b->frame.gameMovement, hasB, t, r->frame.gameMovement, r->Mask(),
                   kChrCntlGameMovementBit);
}

// Slots and weights first, then game movement. The result is null only for a null input; otherwise
// it is a new record or a itself.
ChrCntl_AnimFrameRef* TwoFrameOp(FrameOp op, const ChrCntl_AnimViewInfo_s* view, ChrCntl_AnimFrameRef* a,
                                 ChrCntl_AnimFrameRef* b, float t, std::uint32_t flags) {
    ChrCntl_AnimFrameRef* r = CombineFrames(op, view, a, b, t, flags, false);
    if (r != nullptr) {
        CombineGameMovement(op, r, a, b, t, flags);
    }
    return r;
}

// Scale: a spherical blend from the identity rotation, translation times the factor.
ChrCntl_Transform ScaleTransform(const ChrCntl_Transform& a, float s) {
    static constexpr float kIdentityRotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ChrCntl_Transform out;
    // Identity is the first end of the blend, so a factor of 0 gives no rotation and 1 gives a's
    // own. A translation of 4 at 0.25 becomes 1.
    Quat_Slerp(s, kIdentityRotation, &a.rotation.x, &out.rotation.x);
    out.translation = cVector(a.translation.x * s, a.translation.y * s, a.translation.z * s, 1.0f);
    return out;
}

}  // namespace

// The ratio is B's share: in channels both frames have, 0 gives A's translation and 1 gives B's.
ChrCntl_AnimFrameRef* ChrCntl_AnimFrame_SlerpFrames(const ChrCntl_AnimViewInfo_s* view,
                                                    ChrCntl_AnimFrameRef* frameRefA, ChrCntl_AnimFrameRef* frameRefB,
                                                    float ratioAB, std::uint32_t flags) {
    return TwoFrameOp(FrameOp::kSlerp, view, frameRefA, frameRefB, ratioAB, flags);
}

ChrCntl_AnimFrameRef* ChrCntl_AnimFrame_AddFrames(const ChrCntl_AnimViewInfo_s* view, ChrCntl_AnimFrameRef* frameRefA,
                                                  ChrCntl_AnimFrameRef* frameRefB, std::uint32_t flags) {
    return TwoFrameOp(FrameOp::kAdd, view, frameRefA, frameRefB, 0.0f, flags);
}

// Takes B away from A, so the order of the frames matters.
ChrCntl_AnimFrameRef* ChrCntl_AnimFrame_SubtractFrames(const ChrCntl_AnimViewInfo_s* view,
                                                       ChrCntl_AnimFrameRef* frameRefA,
                                                       ChrCntl_AnimFrameRef* frameRefB, std::uint32_t flags) {
    return TwoFrameOp(FrameOp::kSubtract, view, frameRefA, frameRefB, 0.0f, flags);
}

// B's channel wins wherever B has one, and A shows through elsewhere; weights take the larger of
// the two.
ChrCntl_AnimFrameRef* ChrCntl_AnimFrame_OverlayFrames(const ChrCntl_AnimViewInfo_s* view,
                                                      ChrCntl_AnimFrameRef* frameRefA,
                                                      ChrCntl_AnimFrameRef* frameRefB, std::uint32_t flags) {
    return TwoFrameOp(FrameOp::kOverlay, view, frameRefA, frameRefB, 0.0f, flags);
}

ChrCntl_AnimFrameRef* ChrCntl_AnimFrame_BlendedOverlayFrames(const ChrCntl_AnimViewInfo_s* view,
                                                             ChrCntl_AnimFrameRef* frameRefA,
                                                             ChrCntl_AnimFrameRef* frameRefB, float ratioAB) {
    // Per channel like a blend of differing masks; game movement left to the caller.
    return CombineFrames(FrameOp::kSlerp, view, frameRefA, frameRefB, ratioAB, 0, true);
}

// Scales one frame into a new record and leaves the input as it was. If no record can be had, the
// input comes back unscaled.
ChrCntl_AnimFrameRef* ChrCntl_AnimFrame_ScaleFrame(const ChrCntl_AnimViewInfo_s* view, ChrCntl_AnimFrameRef* frameRef,
                                                   float scaleFactor, std::uint32_t flags) {
    if (frameRef == nullptr) {
        return nullptr;
    }
    ChrCntl_AnimFrameRef* r = ChrCntl_AnimFrame_AllocateFrame();
    if (r == nullptr) {
        return frameRef;
    }
    const ChrCntl_AnimFrame& a = frameRef->frame;
    ChrCntl_AnimFrame& out = r->frame;
    out.flags = a.flags;
    ClearSlotBits(r->Mask());
    // Shared by the bone slots and the game movement. Presence is read from the input's mask and
    // carried over unchanged, so scaling by 0 leaves a channel present at rest, not absent.
    const auto scaleChannel = [&](const ChrCntl_Transform& from, ChrCntl_Transform& to, std::int32_t bit) {
        const bool has = frameRef->Mask().Has(bit);
        to = has ? ScaleTransform(from, scaleFactor) : ChrCntl_IdentityTransform();
        r->Mask().Assign(bit, has);
    };
    if ((flags & kChrCntlTreeGmOnly) == 0) {
        const std::int32_t slots = ChrCntl_AnimView_FrameBoneCount(view);
        for (std::int32_t s = 0; s < slots; ++s) {
            scaleChannel(a.transform[s], out.transform[s], s);
        }
        for (std::int32_t w = 0; w < BlendShapes(view); ++w) {
            // Held at 1 from above only: 0.8 scaled by 2 gives 1, while a negative factor gives a
            // negative weight.
            out.blendShapeWeight[w] = std::min(scaleFactor * a.blendShapeWeight[w], 1.0f);
        }
    }
    // Independent of the slot test above: with kChrCntlTreeGmOnly the movement is the only thing
    // scaled.
    if ((flags & kChrCntlTreeNoGm) == 0) {
        scaleChannel(a.gameMovement, out.gameMovement, kChrCntlGameMovementBit);
    }
    return r;
}

// Changes the given frame itself and returns the same pointer, so there is no second record to
// release. Calling it twice applies the deltas twice.
ChrCntl_AnimFrameRef* ChrCntl_AnimFrame_AdjustPose(const ChrCntl_AnimViewInfo_s* view, ChrCntl_AnimFrameRef* frameRef,
                                                   std::int32_t adjustmentId) {
    if (frameRef == nullptr || view == nullptr || view->character == nullptr) {
        return frameRef;
    }
    const auto& adjustments = view->character->poseAdjustments;
    const auto found = std::find_if(adjustments.begin(), adjustments.end(), [&](const ChrCntl_PoseAdjustment_s& p) {
        return p.adjustmentId == adjustmentId;
    });
    // An unknown id is no error; the frame comes back as it was.
    if (found == adjustments.end()) {
        return frameRef;
    }
    for (const ChrCntl_PoseDelta_s& delta : found->poseDeltas) {
        if (delta.boneIdx < 0 || delta.boneIdx >= kChrCntlFrameSlots) {
            continue;  // refused when the character is read; never written outside the frame
        }
        // The mask is neither consulted nor changed, so a delta on an absent slot alters its
        // transform but does not make it present.
        ChrCntl_Transform& slot = frameRef->frame.transform[delta.boneIdx];
        // A unit quaternion with w of exactly 1 is the identity, so the product can be skipped.
        if (delta.rotation[3] != 1.0f) {
            // The delta is the first operand, and the slot's rotation is both second operand and
            // output, so Quat_Multiply must allow its output to overlap an input.
            Quat_Multiply(delta.rotation, &slot.rotation.x, &slot.rotation.x);
        }
        // Added to the slot's own translation without being turned by the delta rotation; w is
        // left alone.
        slot.translation.x += delta.translation[0];
        slot.translation.y += delta.translation[1];
        slot.translation.z += delta.translation[2];
    }
    return frameRef;
}
