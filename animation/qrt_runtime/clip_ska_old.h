// SKA clips, older layout: a 240-byte header (first word 0), 8-byte bone records and up to eighteen
// blocks of angles, translations and scales, all big-endian. Rotations are yaw, pitch and roll angles
// (static, 16-bit per frame, or 8-bit deltas from a base); scale is decoded and dropped. As with the newer
// layout, the blocks are placed as offsets into the read-only clip and every read is bounded by it.
#pragma once
#include <cstdint>
#include <string>

#include "animation/qrt_runtime/clip_reader.h"
#include "animation/qrt_runtime/frame_util.h"

namespace QV::QRT {

inline constexpr std::uint32_t kSkaOldHeaderBytes = 240;
inline constexpr std::uint32_t kSkaOldBoneInfoBytes = 8;

enum SkaOldBoneFlags : std::uint32_t {
    kSkaOldRotStatic = 0x0010,
    kSkaOldRotAnimated = 0x0020,
    kSkaOldTransFloat = 0x0040,
    kSkaOldTrans16 = 0x0080,
    kSkaOldTrans8 = 0x0100,
    kSkaOldRot8 = 0x0200,
    kSkaOldScale16 = 0x0800,
};

struct TSkeletonAnimationS {
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;

    std::uint32_t iTotal8BitYPRFramesBytes = 0;
    std::int16_t iNum16BitBones = 0;
    std::int16_t iNumFrames = 0;
    std::int32_t iNumBones = 0;
    std::uint32_t iBoneAnimInfoByteSize = 0;
    std::uint32_t iTotalByteSize = 0;
    std::int16_t iNumStaticBones = 0;
    std::int16_t iNum8BitBones = 0;
    std::uint32_t iTotal16BitYPRFramesBytes = 0;
    std::uint32_t iTotal8BitYPRFrameBaseAngleBytes = 0;
    std::uint32_t iTotalStaticYPRFrameBytes = 0;
    std::uint32_t iTotalFloatTFramesBytes = 0;
    std::uint32_t iTotalStaticTFramesBytes = 0;
    std::int16_t i16BitYPRFramePitch = 0;
    std::int16_t i8BitYPRFramePitch = 0;
    std::uint32_t iTotal16BitYPRFrameBaseAngleBytes = 0;
    std::uint32_t iTotal16BitBaseTFrameBytes = 0;
    std::uint32_t iTotal8BitBaseTFrameBytes = 0;
    std::uint32_t iTotal16BitTFrameBytes = 0;
    std::uint32_t iTotal8BitTFrameBytes = 0;
    std::int16_t iNumFloatTBones = 0;
    std::int16_t iNum16BitTBones = 0;
    std::int16_t iNum8BitTBones = 0;
    std::int16_t i16BitTransFramePitch = 0;
    std::int16_t i8BitTransFramePitch = 0;
    std::int32_t iMaskPadBytes = 0;
    std::uint8_t i16BitScaleFramePitch = 0;
    std::int16_t iNum16BitSBones = 0;
    std::int16_t iTotal16BitBaseSFrameBytesOn16 = 0;
    std::int16_t iTotal16BitSFrameBytesOn16 = 0;

    std::uint32_t boneAnimInfo = kClipNoBlock;
    std::uint32_t bone16BitRotationMask = kClipNoBlock;
    std::uint32_t bone8BitRotationMask = kClipNoBlock;
    std::uint32_t bone16BitTranslationMask = kClipNoBlock;
    std::uint32_t bone8BitTranslationMask = kClipNoBlock;
    std::uint32_t bone16BitScaleMask = kClipNoBlock;
    std::uint32_t pStaticYPRFrames = kClipNoBlock;
    std::uint32_t p8BITYPRFrameBaseAngle = kClipNoBlock;
    std::uint32_t p16BITYPRFrameBaseAngle = kClipNoBlock;
    std::uint32_t p16BITYPRFrames = kClipNoBlock;
    std::uint32_t p8BITYPRFrameDeltas = kClipNoBlock;
    std::uint32_t pFloatTFrames = kClipNoBlock;
    std::uint32_t p16BitTFrames = kClipNoBlock;
    std::uint32_t p8BitTFrames = kClipNoBlock;
    std::uint32_t pStaticTFrames = kClipNoBlock;
    std::uint32_t p16BitBaseTFrames = kClipNoBlock;
    std::uint32_t p8BitBaseTFrames = kClipNoBlock;
    std::uint32_t p16BitSFrames = kClipNoBlock;
    std::uint32_t p16BitBaseSFrames = kClipNoBlock;
};

// False, with the offset and reason, for a header, a negative count or a block that leaves the clip.
bool SKA_LoadFromMemOld(const std::uint8_t* data, std::uint32_t size, TSkeletonAnimationS& anim,
                        std::uint32_t& badAt, std::string& why);

struct TAnimDataCursorS {
    const TSkeletonAnimationS* anim = nullptr;
    bool fault = false;
    std::uint32_t faultAt = 0;

    std::uint32_t p8BitRotationDeltaAngles = kClipNoBlock;
    std::uint32_t p8BitRotationBaseAngles = kClipNoBlock;
    std::uint32_t p8BitRotationMask = kClipNoBlock;
    std::int32_t i8BitRotationIndex = -1;
    std::uint32_t p16BitRotationCurrAngles = kClipNoBlock;
    std::uint32_t p16BitRotationBaseAngles = kClipNoBlock;
    std::uint32_t p16BitRotationMask = kClipNoBlock;
    std::int32_t i16BitRotationIndex = -1;
    std::uint32_t pStaticRotationCurrAngles = kClipNoBlock;
    std::int32_t iStaticRotationIndex = -1;
    std::uint32_t p8BitTranslationDeltaOffsets = kClipNoBlock;
    std::uint32_t p8BitTranslationBaseOffsets = kClipNoBlock;
    std::uint32_t p8BitTranslationMask = kClipNoBlock;
    std::int32_t i8BitTranslationIndex = -1;
    std::uint32_t p16BitTranslationDeltaOffsets = kClipNoBlock;
    std::uint32_t p16BitTranslationBaseOffsets = kClipNoBlock;
    std::uint32_t p16BitTranslationMask = kClipNoBlock;
    std::int32_t i16BitTranslationIndex = -1;
    std::uint32_t pFloatTranslationCurrOffsets = kClipNoBlock;
    std::int32_t iFloatTranslationIndex = -1;
    std::uint32_t pStaticTranslationCurrOffsets = kClipNoBlock;
    std::int32_t iStaticTranslationIndex = -1;
    std::uint32_t p16BitScaleDeltaOffsets = kClipNoBlock;
    std::uint32_t p16BitScaleBaseOffsets = kClipNoBlock;
    std::uint32_t p16BitScaleMask = kClipNoBlock;
    std::int32_t i16BitScaleIndex = -1;
    std::uint32_t pBoneAnimInfo = kClipNoBlock;
};

// Negative frames read frame 0, frames past the last the last.
void SKA_InitCursorOld(TAnimDataCursorS& cursor, const TSkeletonAnimationS& anim, std::int32_t frame);
// Expanding and stepping over a bone move every stream alike.
void SKA_ExpandNextBoneOld(TAnimDataCursorS& cursor, ChrCntl_PackedTransform& transform);
void SKA_SkipNextBoneOld(TAnimDataCursorS& cursor);

}  // namespace QV::QRT
