// Frame construction: one data frame of a motion decoded (through the frame cache) into a blend-stack
// frame in slot order, and one bone of a motion decoded alone. Uncompressed clips are decoded here.
#pragma once
#include <cstdint>

#include "animation/qrt_runtime/anim_frame.h"

// Null for a missing filter, skeleton or motion data, or an exhausted blend stack.
[[nodiscard]] ChrCntl_AnimFrameRef* ChrCntl_AnimFrame_ConstructFrame(const ChrCntl_AnimViewInfo_s* view,
                                                                     const ChrCntl_MotionRef_s* motionRef,
                                                                     const QV::QRT::SkeletonFilterRef* filterRef,
                                                                     const QV::QRT::Skeleton* skeleton, float frameNum,
                                                                     const QV::QRT::SkeletonFilterRef* uvFilterRef);
// boneIndex is a position of the motion's stream (a frame slot); a bone the filter lacks is identity.
ChrCntl_Transform* ChrCntl_AnimFrame_ConstructBoneTransform(ChrCntl_Transform* out, const ChrCntl_AnimViewInfo_s* view,
                                                            const ChrCntl_MotionRef_s* motionRef,
                                                            const QV::QRT::SkeletonFilterRef* filterRef,
                                                            float frameNum, std::int32_t boneIndex);

// Uncompressed clip data: bones per frame at byte 5, then 40-byte bone records from byte 16, frame after
// frame (rotation x, y, z, w, translation x, y, z, three unread floats), big-endian.
inline constexpr std::uint32_t kUncompressedHeaderBytes = 16;
inline constexpr std::uint32_t kUncompressedBonesAt = 5;
inline constexpr std::uint32_t kUncompressedRecordBytes = 40;
