// The compressed clip encodings behind frame construction: SKA (either layout), Diraze and Quillmoor
// frames and single bones, and the check that refuses a clip whose data the decoders would read past.
#pragma once
#include <cstdint>
#include <string>

#include "animation/anim_view_info.h"
#include "animation/qrt_runtime/frame_util.h"

namespace QV::QRT {

enum ClipEncoding : std::uint32_t {
    kClipSKA = 0,
    kClipDiraze = 1,
    kClipUncompressed = 3,
    kClipQuillmoor = 4,
};
inline constexpr std::uint32_t kClipNoScaleChannels = 0x80000000u;
inline constexpr std::uint32_t kViewAnimatedUV = 0x00010000u;

[[nodiscard]] inline std::uint32_t ClipEncodingOf(const ChrCntl_Motion_s& motion) {
    return static_cast<std::uint32_t>(motion.compression) & 0xFFFFu;
}

// Walks the stream positions (flags: bit 0 in the stream, bit 1 wanted) and writes each wanted bone into
// the next packed transform; then the blend-shape weights the encoding carries. A decoder that meets a
// fault leaves the identity for the bone it was on and every later one. Negative frames read frame 0.
void ExpandFrame_SKA(const ChrCntl_PackedFrame& frame, const ChrCntl_AnimViewInfo_s* view,
                     const ChrCntl_Motion_s& motion, const std::uint8_t* flags, float frameNum,
                     std::int32_t numEvaluated, std::int32_t numBlendShapes);
void ExpandFrame_Tricky(const ChrCntl_PackedFrame& frame, const ChrCntl_Motion_s& motion, const std::uint8_t* flags,
                        float frameNum, std::int32_t numEvaluated, std::int32_t numBlendShapes);
void ExpandFrame_Quillmoor(const ChrCntl_PackedFrame& frame, const ChrCntl_Motion_s& motion,
                           const std::uint8_t* flags, float frameNum, std::int32_t numEvaluated);

// One bone of the stream: the bones the filter holds below boneIndex are stepped over. False when the
// encoding expands no single bones here (out untouched).
bool ExpandBone_Compressed(ChrCntl_PackedTransform& out, const ChrCntl_Motion_s& motion, const SkeletonFilter& filter,
                           float frameNum, std::int32_t boneIndex);

// Walks every frame and channel a clip of streamBones positions and numBlendShapes weights can be asked
// for; false with the offset and reason when a header, block, offset table, bit stream or channel walk
// leaves the clip, or a channel is invalid.
bool ChrCntl_CheckClip(const ChrCntl_Motion_s& motion, std::int32_t streamBones, std::int32_t numBlendShapes,
                       std::uint32_t& badAt, std::string& why);

}  // namespace QV::QRT
