/*
 * Turns a fractional animation position into a pose, a movement transform or both.
 * ChrCntl_FrameSlerp first chooses two data frames and a factor, by one rule for the looping pose
 * and another for the movement, which does not loop. The pose path constructs one or two frames
 * and blends them. The movement path decodes the game-movement bone through the view's cache,
 * expresses each sample relative to data frame 0, and combines the current and previous samples.
 * GameMovementSamples must succeed before ChrCntl_GameMovement_Apply can use its four transforms.
 */
#include "animation/qrt_runtime/frame_builder.h"

#include <cmath>
#include <limits>

#include "animation/qrt_runtime/frame_construct.h"
#include "animation/qrt_runtime/frame_ops.h"
#include "animation/qrt_runtime/frame_util.h"
#include "animation/qrt_runtime/game_movement.h"
#include "foundation/maths/float_quat.h"

namespace {

// A factor this close to 0 or 1 uses the nearer data frame alone, which saves constructing and
// blending a second one.
constexpr float kSlerpTolerance = 0.05f;
// Used when the view has kFlagCheapSlerp: between two data frames, only factors in about the
// middle third are still blended.
constexpr float kCheapSlerpTolerance = 0.333f;
// Tighter than the pose tolerances, so movement samples snap to a data frame only within a
// hundredth of the interval.
constexpr float kGameMovementTolerance = 0.01f;
// The view's movement cache is split in two, one half for each of the two motions it remembers.
constexpr std::int32_t kGMHalf = ChrCntl_AnimViewInfo_s::kGMCacheEntries / 2;

}  // namespace

// Dividing by animScaleFactor converts an animation frame into a data frame position. Past the
// last data frame, the rest of the animation's length becomes the interval back to frame 0. With
// 10 data frames, 20 animation frames and a scale of 2, frame 19 gives p = 9.5; the closing
// interval is 20 / 2 - 9 = 1 long, so the pair is (9, 0) with factor 0.5.
void ChrCntl_FrameSlerp::CalcForRegularBones(float frameNum, float animFrameCount, float dataFrameCount,
                                             float animScaleFactor) {
    const float p = frameNum / animScaleFactor;
    const auto n = static_cast<std::int32_t>(dataFrameCount);
    const auto last = static_cast<float>(n - 1);
    if (n > 1 && p >= last) {
        m_left = n - 1;
        m_right = 0;
        const float numerator = p - last;
        const float denominator = animFrameCount / animScaleFactor - last;
        // A zero denominator means the animation ends exactly on the last data frame, so there is
        // no closing interval to divide by and the last frame is used as it is.
        m_factor = numerator == 0.0f || denominator == 0.0f ? 0.0f : numerator / denominator;
    } else {
        m_left = p > 0.0f ? static_cast<std::int32_t>(p) : 0;
        m_right = n > 0 ? (m_left + 1) % n : 0;
        m_factor = p - static_cast<float>(m_left);
    }
    m_wrapped = m_left > m_right;
}

// The factor may leave the range 0 to 1, because movement continues in a straight line instead of
// returning to the first frame. With 10 data frames, p = 9.5 gives the pair (8, 9) with factor
// 1.5, and p = -0.5 gives (0, 1) with factor -0.5.
void ChrCntl_FrameSlerp::CalcForGameMovement(float frameNum, float dataFrameCount, float animScaleFactor) {
    const float p = frameNum / animScaleFactor;
    const auto n = static_cast<std::int32_t>(dataFrameCount);
    // One data frame has no neighbour to extrapolate from, so both sides name frame 0.
    if (n < 2) {
        m_left = m_right = 0;
        m_factor = 0.0f;
    } else if (p < 0.0f) {
        m_left = 0;
        m_right = 1;
        m_factor = p;
    } else if (p > static_cast<float>(n - 1)) {
        m_left = n - 2;
        m_right = n - 1;
        m_factor = p - static_cast<float>(n - 2);
    } else {
        // When p equals n - 1 exactly, m_right becomes n, which is no data frame. The factor is
        // then 0, and ConstructSlerpedGM samples only the left side.
        m_left = static_cast<std::int32_t>(p);
        m_right = m_left + 1;
        m_factor = p - static_cast<float>(m_left);
    }
    m_wrapped = m_left > m_right;
}

ChrCntl_FrameBuilder::ChrCntl_FrameBuilder(ChrCntl_AnimViewInfo_s* view, const ChrCntl_MotionRef_s* motionRef,
                                           const QV::QRT::SkeletonFilterRef* filterRef,
                                           const QV::QRT::SkeletonFilterRef* animatedUVFilterRef)
    : m_viewInfo(view),
      m_motionRef(motionRef),
      m_filterRef(filterRef),
      m_skeleton(ChrCntl_AnimView_Skeleton(view)),
      m_animatedUVFilterRef(animatedUVFilterRef) {}

// The bone number later indexes the frame's transform array, hence the upper bound as well as the
// test for a negative value.
bool ChrCntl_FrameBuilder::HasGameMovementBone() const {
    return m_motionRef != nullptr && m_motionRef->gameMovementBone >= 0 &&
           m_motionRef->gameMovementBone < kChrCntlFrameSlots;
}

ChrCntl_AnimFrameRef* ChrCntl_FrameBuilder::ConstructSingleFrame(const ChrCntl_Transform& init,
                                                                 std::int32_t dataFrame) {
    ChrCntl_AnimFrameRef* frame = ChrCntl_AnimFrame_ConstructFrame(m_viewInfo, m_motionRef, m_filterRef, m_skeleton,
                                                                   static_cast<float>(dataFrame),
                                                                   m_animatedUVFilterRef);
    if (frame == nullptr) {
        return nullptr;
    }
    // The mask bit depends on the filter, while the movement below is extracted whenever the
    // motion has a valid bone, even if the filter leaves that bone out.
    const bool carries = HasGameMovementBone() && m_filterRef->m_filter->Has(m_motionRef->gameMovementBone);
    frame->Mask().Assign(kChrCntlGameMovementBit, carries);
    frame->frame.gameMovement = ChrCntl_IdentityTransform();
    if (HasGameMovementBone()) {
        ChrCntl_GameMovement_Extract(&frame->frame.gameMovement, &frame->frame.transform[m_motionRef->gameMovementBone],
                                     &init, m_motionRef->gameMovementFlags);
    }
    return frame;
}

// Returns a frame that the caller owns, or null when neither side could be constructed. With a
// factor of 0.3 the normal tolerance leads to a blend, whereas the cheap one returns the left data
// frame alone.
ChrCntl_AnimFrameRef* ChrCntl_FrameBuilder::ConstructSlerpedFrame(const ChrCntl_Transform& init,
                                                                  const ChrCntl_FrameSlerp& slerp,
                                                                  std::uint32_t flags) {
    if (slerp.m_left == slerp.m_right) {
        return ConstructSingleFrame(init, slerp.m_left);
    }
    const bool cheap = m_viewInfo != nullptr && (m_viewInfo->flags & ChrCntl_AnimViewInfo_s::kFlagCheapSlerp) != 0;
    const float tolerance = cheap ? kCheapSlerpTolerance : kSlerpTolerance;
    if (std::fabs(slerp.m_factor) <= tolerance) {
        return ConstructSingleFrame(init, slerp.m_left);
    }
    if (std::fabs(1.0f - slerp.m_factor) < tolerance) {
        return ConstructSingleFrame(init, slerp.m_right);
    }
    ChrCntl_AnimFrameRef* left = ConstructSingleFrame(init, slerp.m_left);
    ChrCntl_AnimFrameRef* right = ConstructSingleFrame(init, slerp.m_right);
    if (left != nullptr && right != nullptr) {
        ChrCntl_AnimFrameRef* blended = ChrCntl_AnimFrame_SlerpFrames(m_viewInfo, left, right, slerp.m_factor, flags);
        // The blend may hand back the left frame itself, so left is released only when the result
        // is a different frame. The right frame is released in either case.
        if (blended != left) {
            ChrCntl_AnimFrame_ReleaseFrame(left);
        }
        ChrCntl_AnimFrame_ReleaseFrame(right);
        return blended;
    }
    // If only one side could be constructed, that frame is returned unblended.
    return left != nullptr ? left : right;
}

// Returns a pointer into the view's cache on a hit and target on a miss, so target is not filled
// on a hit. Callers copy the result at once, since a later miss may overwrite the entry. A motion
// without a usable bone gives identity and leaves the cache and its counters alone.
const ChrCntl_Transform* ChrCntl_FrameBuilder::DecompressSingleGM(ChrCntl_Transform* target, std::int32_t dataFrame) {
    if (!HasGameMovementBone()) {
        *target = ChrCntl_IdentityTransform();
        return target;
    }
    ChrCntl_AnimViewInfo_s& view = *m_viewInfo;
    ++view.m_NumGMCacheRequests;
    std::int32_t half = 0;
    // HasGameMovementBone has ruled out a null m_motionRef, so an empty half cannot match here.
    const bool known = m_motionRef == view.m_MotionRef0 || m_motionRef == view.m_MotionRef1;
    if (known) {
        half = m_motionRef == view.m_MotionRef0 ? 0 : 1;
    } else {
        // A fresh view (both halves null) takes the second half first.
        half = view.m_LastMotionRef == view.m_MotionRef0 ? 1 : 0;
        (half == 0 ? view.m_MotionRef0 : view.m_MotionRef1) = m_motionRef;
        // Clears what another motion left in this half. Frame number -1 matches no data frame, and
        // a zero time makes these entries the first candidates for replacement.
        for (std::int32_t i = 1; i < kGMHalf; ++i) {
            view.m_GMCache[half * kGMHalf + i].m_FrameNum = -1;
            view.m_GMCache[half * kGMHalf + i].m_TimeOfLastUse = 0.0f;
        }
    }
    // Decides which half a third motion takes: the one not used last. For motions A, B, C on a
    // fresh view, A takes the second half, B the first, and C then replaces A.
    view.m_LastMotionRef = m_motionRef;
    ChrCntl_GMCacheEntry_s* entries = &view.m_GMCache[half * kGMHalf];
    ChrCntl_GMCacheEntry_s* replace = &entries[0];
    if (known) {
        float oldest = std::numeric_limits<float>::max();
        std::int32_t oldestFrame = std::numeric_limits<std::int32_t>::max();
        // One pass both looks for the frame and picks a victim: the entry with the oldest use, and
        // on equal times the one with the lower frame number. Cleared entries hold -1 and
        // therefore win such a tie against real frames.
        for (std::int32_t i = 0; i < kGMHalf; ++i) {
            ChrCntl_GMCacheEntry_s& entry = entries[i];
            if (entry.m_FrameNum == dataFrame) {
                ++view.m_NumGMCacheHits;
                entry.m_TimeOfLastUse = view.curTime;
                return &entry.m_GameMovement;
            }
            // Data frame 0 is every movement's reference: it stays.
            if (entry.m_FrameNum != 0 && (entry.m_TimeOfLastUse < oldest ||
                                          (entry.m_TimeOfLastUse == oldest && entry.m_FrameNum < oldestFrame))) {
                oldest = entry.m_TimeOfLastUse;
                oldestFrame = entry.m_FrameNum;
                replace = &entry;
            }
        }
    }
    if (ChrCntl_AnimFrame_ConstructBoneTransform(target, m_viewInfo, m_motionRef, m_filterRef,
                                                 static_cast<float>(dataFrame),
                                                 m_motionRef->gameMovementBone) == nullptr) {
        return nullptr;
    }
    // The entry is written only after the decode has succeeded, so a failed decode returns without
    // storing a sample.
    replace->m_TimeOfLastUse = view.curTime;
    replace->m_FrameNum = dataFrame;
    replace->m_GameMovement = *target;
    return target;
}

bool ChrCntl_FrameBuilder::Sample(ChrCntl_Transform* out, const ChrCntl_Transform& init, std::int32_t dataFrame) {
    ChrCntl_Transform decoded;
    const ChrCntl_Transform* bone = DecompressSingleGM(&decoded, dataFrame);
    if (bone == nullptr) {
        *out = ChrCntl_IdentityTransform();
        return false;
    }
    // bone may point into the view's cache, so Extract is given a local copy and not the cached
    // sample.
    ChrCntl_Transform src = *bone;
    *out = ChrCntl_IdentityTransform();
    if (m_motionRef != nullptr) {
        ChrCntl_GameMovement_Extract(out, &src, &init, m_motionRef->gameMovementFlags);
    }
    return true;
}

// Blends two samples that are both relative to init. Returns target, or null when no needed sample
// could be decoded.
ChrCntl_Transform* ChrCntl_FrameBuilder::ConstructSlerpedGM(ChrCntl_Transform* target, const ChrCntl_Transform& init,
                                                            const ChrCntl_FrameSlerp& slerp) {
    if (slerp.m_left == slerp.m_right || std::fabs(slerp.m_factor) < kGameMovementTolerance) {
        return Sample(target, init, slerp.m_left) ? target : nullptr;
    }
    if (std::fabs(1.0f - slerp.m_factor) < kGameMovementTolerance) {
        return Sample(target, init, slerp.m_right) ? target : nullptr;
    }
    ChrCntl_Transform left;
    ChrCntl_Transform right;
    const bool hasLeft = Sample(&left, init, slerp.m_left);
    const bool hasRight = Sample(&right, init, slerp.m_right);
    if (hasLeft && hasRight) {
        const float t = slerp.m_factor;
        Quat_Slerp(t, &left.rotation.x, &right.rotation.x, &target->rotation.x);
        // The same expression interpolates and extrapolates. With x at 8 on the left, 9 on the
        // right and a factor of 1.5, the result is 8 + 1.5 * 1 = 9.5.
        target->translation = cVector(left.translation.x + t * (right.translation.x - left.translation.x),
                                      left.translation.y + t * (right.translation.y - left.translation.y),
                                      left.translation.z + t * (right.translation.z - left.translation.z), 1.0f);
        return target;
    }
    // One decodable side is enough: it is used as it stands, without the factor.
    if (hasLeft || hasRight) {
        *target = hasLeft ? left : right;
        return target;
    }
    return nullptr;
}

void ChrCntl_FrameBuilder::ConstructSingleGM(ChrCntl_Transform* target, const ChrCntl_Transform& a,
                                             const ChrCntl_Transform& b) const {
    // b is copied before target is reset, so target may be the same object as b. It must not be
    // the same object as a, which is read after the reset.
    ChrCntl_Transform src = b;
    *target = ChrCntl_IdentityTransform();
    ChrCntl_GameMovement_Extract(target, &src, &a, m_motionRef->gameMovementFlags);
}

void ChrCntl_FrameBuilder::ApplyUniformScale(ChrCntl_Transform* transform) const {
    const float scale = m_viewInfo->uniformScale;
    // A scale of exactly 1 would change nothing, so the call is skipped.
    if (scale != 1.0f) {
        ChrCntl_GameMovement_ScaleTranslation(transform, scale, scale, scale);
    }
}

// Data frame 0 is decoded first because the other samples are expressed relative to it. On failure
// some of the outputs may already be written, so callers must discard all four.
bool ChrCntl_FrameBuilder::GameMovementSamples(ChrCntl_Transform* reference, ChrCntl_Transform* start,
                                               ChrCntl_Transform* previous, ChrCntl_Transform* current,
                                               float currFrameNum, float prevFrameNum, float dataFrameCount,
                                               float animScaleFactor, std::uint32_t flags) {
    ChrCntl_FrameSlerp currentPair;
    ChrCntl_FrameSlerp previousPair;
    currentPair.CalcForGameMovement(currFrameNum, dataFrameCount, animScaleFactor);
    previousPair.CalcForGameMovement(prevFrameNum, dataFrameCount, animScaleFactor);
    ChrCntl_Transform decoded;
    const ChrCntl_Transform* first = DecompressSingleGM(&decoded, 0);
    if (first == nullptr) {
        return false;
    }
    *reference = *first;
    *start = ChrCntl_IdentityTransform();
    // start stays identity unless movement is wanted from the motion's start; then it is the
    // reference extracted relative to itself.
    if ((flags & kChrCntlTreeGmFromStart) != 0) {
        ConstructSingleGM(start, *reference, *reference);
    }
    // The previous sample comes first, and if it fails the current one is not decoded.
    return ConstructSlerpedGM(previous, *reference, previousPair) != nullptr &&
           ConstructSlerpedGM(current, *reference, currentPair) != nullptr;
}

ChrCntl_AnimFrameRef* ChrCntl_FrameBuilder::ConstructFullAnimationFrame(float currFrameNum, float prevFrameNum,
                                                                        float animFrameCount, float dataFrameCount,
                                                                        float animScaleFactor, std::uint32_t flags) {
    if (m_viewInfo == nullptr || m_motionRef == nullptr) {
        return nullptr;
    }
    ChrCntl_FrameSlerp bones;
    bones.CalcForRegularBones(currFrameNum, animFrameCount, dataFrameCount, animScaleFactor);
    // Without game movement, nothing is sampled through the movement cache, and the frame keeps
    // the movement that its construction gave it, relative to identity.
    if ((flags & kChrCntlTreeNoGm) != 0) {
        return ConstructSlerpedFrame(ChrCntl_IdentityTransform(), bones, flags);
    }
    ChrCntl_Transform reference;
    ChrCntl_Transform start;
    ChrCntl_Transform previous;
    ChrCntl_Transform current;
    // Sampling the movement before building the pose means that a failure here leaves no frame to
    // release.
    if (!GameMovementSamples(&reference, &start, &previous, &current, currFrameNum, prevFrameNum, dataFrameCount,
                             animScaleFactor, flags)) {
        return nullptr;
    }
    ChrCntl_AnimFrameRef* frame = ConstructSlerpedFrame(reference, bones, flags);
    if (frame == nullptr) {
        return nullptr;
    }
    // Replaces the movement that ConstructSlerpedFrame left in the frame with the one between the
    // previous and current positions.
    ChrCntl_GameMovement_Apply(&frame->frame.gameMovement, &current, &previous, &start,
                               (flags & kChrCntlTreeGmFromStart) != 0);
    // This stores the previous sample unscaled; the uniform scale below applies to gameMovement
    // only.
    frame->frame.absoluteGM = previous;
    ApplyUniformScale(&frame->frame.gameMovement);
    return frame;
}

// The unnamed parameter is the animation's frame count, which only the looping pose pair needs.
// The samples go into locals, so target keeps its old value when sampling fails.
ChrCntl_Transform* ChrCntl_FrameBuilder::ConstructGameMovement(ChrCntl_Transform* target, float currFrameNum,
                                                               float prevFrameNum, float, float dataFrameCount,
                                                               float animScaleFactor, std::uint32_t flags) {
    if (target == nullptr || m_viewInfo == nullptr || m_motionRef == nullptr) {
        return nullptr;
    }
    ChrCntl_Transform reference;
    ChrCntl_Transform start;
    ChrCntl_Transform previous;
    ChrCntl_Transform current;
    if (!GameMovementSamples(&reference, &start, &previous, &current, currFrameNum, prevFrameNum, dataFrameCount,
                             animScaleFactor, flags)) {
        return nullptr;
    }
    ChrCntl_GameMovement_Apply(target, &current, &previous, &start, (flags & kChrCntlTreeGmFromStart) != 0);
    ApplyUniformScale(target);
    return target;
}

ChrCntl_AnimFrameRef* ChrCntl_FrameBuilder::ConstructGameMovementFrame(float currFrameNum, float prevFrameNum,
                                                                       float animFrameCount, float dataFrameCount,
                                                                       float animScaleFactor, std::uint32_t flags) {
    // The movement is computed before a frame is allocated, so a failed sample needs no release.
    ChrCntl_Transform movement = ChrCntl_IdentityTransform();
    if (ConstructGameMovement(&movement, currFrameNum, prevFrameNum, animFrameCount, dataFrameCount, animScaleFactor,
                              flags) == nullptr) {
        return nullptr;
    }
    ChrCntl_AnimFrameRef* frame = ChrCntl_AnimFrame_AllocateFrame();
    if (frame == nullptr) {
        return nullptr;
    }
    // As in ConstructSingleFrame, the filter decides only the mask bit; the movement is stored in
    // the frame either way.
    const bool carries = HasGameMovementBone() && m_filterRef != nullptr && m_filterRef->m_filter != nullptr &&
                         m_filterRef->m_filter->Has(m_motionRef->gameMovementBone);
    frame->Mask().Assign(kChrCntlGameMovementBit, carries);
    frame->frame.gameMovement = movement;
    return frame;
}
