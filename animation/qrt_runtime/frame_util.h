// Which channels a decoded motion frame carries, and the packed frames the decoders write: only the
// selected channels, in order, which AssembleAnimationFrame spreads over the frame slots.
#pragma once
#include <cstdint>

#include "animation/qrt_runtime/anim_frame.h"

// Plain floats: packed frames sit in the frame cache's ring at 8-byte steps.
struct ChrCntl_PackedTransform {
    float rotation[4];
    float translation[4];
};
static_assert(sizeof(ChrCntl_PackedTransform) == 32);

struct ChrCntl_PackedFrameHeader {
    std::uint32_t flags;
    float blendShapeWeight[kChrCntlMaxBlendShapes];
    std::uint32_t pad;
};
static_assert(sizeof(ChrCntl_PackedFrameHeader) == 264);

// A frame of k packed transforms takes 328 + 32 k bytes (4,488 for all 130 slots).
[[nodiscard]] constexpr std::uint32_t ChrCntl_PackedFrameBytes(std::int32_t numTransforms) {
    return 328u + 32u * static_cast<std::uint32_t>(numTransforms);
}

struct ChrCntl_PackedFrame {
    ChrCntl_PackedFrameHeader* header = nullptr;
    ChrCntl_PackedTransform* transform = nullptr;
    std::int32_t numTransforms = 0;
};
// The packed frame laid over ChrCntl_PackedFrameBytes(numTransforms) bytes.
[[nodiscard]] ChrCntl_PackedFrame ChrCntl_PackedFrameAt(std::uint8_t* bytes, std::int32_t numTransforms);

// The view's skeleton (its skeletonIndex among the character's skeletons) or null.
[[nodiscard]] const QV::QRT::Skeleton* ChrCntl_AnimView_Skeleton(const ChrCntl_AnimViewInfo_s* view);
// The frame slots the view's model uses (capped at the frame's slots); 0 without a skeleton.
[[nodiscard]] std::int32_t ChrCntl_AnimView_FrameBoneCount(const ChrCntl_AnimViewInfo_s* view);

namespace QV::QRT {

// targetFlags has one byte per frame slot: bit 0 the channel is in the motion, bit 1 it is wanted.
void FrameUtil_CombineSkeletonFilters(std::int32_t& numEvaluatedBones, std::int32_t& numExtractedBones,
                                      std::uint8_t* targetFlags, SkeletonFilter* targetFilter,
                                      const Skeleton* currentSkeleton, const SkeletonFilter* primaryFilter,
                                      const SkeletonFilter* const* secondaryFilters, std::int32_t numSecondaryFilters,
                                      const ChrCntl_AnimViewInfo_s* view);

// packed may be null (every slot identity, weights and flags untouched).
void FrameUtil_AssembleAnimationFrame(ChrCntl_AnimFrame* target, const ChrCntl_PackedFrame* packed,
                                      const SkeletonFilter* filter, std::int32_t numEvaluatedBones,
                                      std::int32_t numBlendShapes);

}  // namespace QV::QRT
