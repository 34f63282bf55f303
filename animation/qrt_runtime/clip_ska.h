// SKA clips, newer layout: a 208-byte header of statistics, a table of little-endian per-bone flag words
// and up to twenty data blocks (big-endian) laid out back to back from the next 16-byte boundary. The
// clip image is read-only, so preparation places the blocks as offsets into the clip instead of writing
// pointers into it; a cursor set to one whole frame walks the bones in order. Every read is bounded by
// the clip: a read that would leave it yields zeros and marks the cursor, which the registration check
// turns into a refusal naming the offset.
#pragma once
#include <cstdint>
#include <string>

#include "animation/qrt_runtime/clip_reader.h"
#include "animation/qrt_runtime/frame_util.h"

namespace QV::QRT {

inline constexpr std::uint32_t kSkaNoBlock = kClipNoBlock;
inline constexpr std::uint32_t kSkaHeaderBytes = 208;

// Rotation, translation and scale modes of the bone flag word.
enum SkaBoneFlags : std::uint16_t {
    kSkaRotStaticYPR = 0x0001,
    kSkaRotBitYPR = 0x0002,
    kSkaTransFloat = 0x0004,
    kSkaTrans16 = 0x0008,
    kSkaTrans8 = 0x0010,
    kSkaTransNone = 0x0020,
    kSkaRotQuat = 0x0040,
    kSkaRotStaticQuat = 0x0080,
    kSkaRotQuat16 = 0x0100,
    kSkaScale16 = 0x0200,
    kSkaRotBitQuat = 0x0400,
    kSkaScaleBits = 0x0800,
    kSkaScaleStatic = 0x1000,
};

struct SkeletonAnimationS {
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;

    std::uint32_t flags = 0;
    std::uint32_t iTotalStaticYPRFrameBytes = 0;
    std::uint32_t iTotalFloatTFramesBytes = 0;
    std::uint32_t iTotalStaticTFramesBytes = 0;
    std::uint32_t iTotalStaticSFramesBytes = 0;
    std::int16_t iQuatRotFramePitch = 0;
    std::uint32_t iTotal16BitYPRFrameBaseAngleBytes = 0;
    std::uint16_t iNumBones = 0;
    std::uint16_t iBoneAnimInfoByteSize = 0;
    std::uint16_t iTotal16BitBaseTFrameBytes = 0;
    std::uint16_t iTotal8BitBaseTFrameBytes = 0;
    std::uint16_t iTotal16BitTFrameBytes = 0;
    std::uint16_t iTotal8BitTFrameBytes = 0;
    std::uint16_t iNumFrames = 0;
    std::uint16_t iRotBitsOffsetsBytes = 0;
    std::uint16_t iRotBitsWords = 0;
    std::int16_t iNum16BitBones = 0;
    std::int16_t iNumStaticBones = 0;
    std::uint16_t iTotalQuatRotBytes = 0;
    std::int16_t iNumFloatTBones = 0;
    std::int16_t iNum16BitTBones = 0;
    std::int16_t iNum8BitTBones = 0;
    std::int16_t i16BitTransFramePitch = 0;
    std::int16_t i8BitTransFramePitch = 0;
    std::uint16_t i16BitScaleFramePitch = 0;
    std::int16_t iNum16BitSBones = 0;
    std::int16_t iTotal16BitBaseSFrameBytes = 0;
    std::int16_t iTotal16BitSFrameBytes = 0;
    std::uint16_t iScaleBitsOffsetsBytes = 0;
    std::uint16_t iScaleBitsWords = 0;
    std::int16_t iNumStaticSBones = 0;
    std::uint16_t iNumUVAnims = 0;
    std::uint16_t iTotalUVAnimBytes = 0;
    std::uint16_t iNumBlendShapes = 0;
    std::uint16_t iTotalBlendShapeBytes = 0;
    std::int16_t iMaskPadBytes = 0;

    // Block offsets from the clip's start; kSkaNoBlock for a block the clip does not have.
    std::uint32_t boneAnimInfo = kSkaNoBlock;
    std::uint32_t bone16BitRotationMask = kSkaNoBlock;
    std::uint32_t bone16BitTranslationMask = kSkaNoBlock;
    std::uint32_t bone8BitTranslationMask = kSkaNoBlock;
    std::uint32_t bone16BitScaleMask = kSkaNoBlock;
    std::uint32_t pStaticYPRFrames = kSkaNoBlock;
    std::uint32_t p16BITYPRFrameBaseAngle = kSkaNoBlock;
    std::uint32_t pFloatTFrames = kSkaNoBlock;
    std::uint32_t p16BitTFrames = kSkaNoBlock;
    std::uint32_t p8BitTFrames = kSkaNoBlock;
    std::uint32_t pStaticTFrames = kSkaNoBlock;
    std::uint32_t p16BitBaseTFrames = kSkaNoBlock;
    std::uint32_t p8BitBaseTFrames = kSkaNoBlock;
    std::uint32_t pRotBitsOffsets = kSkaNoBlock;
    std::uint32_t pRotBits = kSkaNoBlock;
    std::uint32_t pQuatFrames = kSkaNoBlock;
    std::uint32_t p16BitBaseSFrames = kSkaNoBlock;
    std::uint32_t p16BitSFrames = kSkaNoBlock;
    std::uint32_t pScaleBitsOffsets = kSkaNoBlock;
    std::uint32_t pScaleBits = kSkaNoBlock;
    std::uint32_t pStaticSFrames = kSkaNoBlock;
    std::uint32_t pAnimatedUVFrames = kSkaNoBlock;
    std::uint32_t pAnimatedUVOffsets = kSkaNoBlock;
    std::uint32_t pBlendShapeFrames = kSkaNoBlock;
    std::uint32_t pBlendShapeOffsets = kSkaNoBlock;
};

// A clip's first word: non-zero for the newer layout.
[[nodiscard]] bool SKA_IsNewerLayout(const std::uint8_t* data, std::uint32_t size);

// Reads the header and places the blocks. False, with the offset and reason, for a header, a negative
// count or a block that leaves the clip.
bool SKA_LoadFromMem(const std::uint8_t* data, std::uint32_t size, SkeletonAnimationS& anim, std::uint32_t& badAt,
                     std::string& why);

struct AnimDataCursorS {
    const SkeletonAnimationS* anim = nullptr;
    bool fault = false;
    std::uint32_t faultAt = 0;

    std::uint8_t iBitPos = 7;
    std::uint32_t pBitRotationCurrAngles = kSkaNoBlock;
    std::uint32_t p16BitRotationBaseAngles = kSkaNoBlock;
    std::uint32_t p16BitRotationMask = kSkaNoBlock;
    std::int32_t i16BitRotationIndex = -1;
    std::uint32_t pStaticRotationCurrAngles = kSkaNoBlock;
    std::int32_t iStaticRotationIndex = -1;
    std::uint32_t p8BitTranslationDeltaOffsets = kSkaNoBlock;
    std::uint32_t p8BitTranslationBaseOffsets = kSkaNoBlock;
    std::uint32_t p8BitTranslationMask = kSkaNoBlock;
    std::int32_t i8BitTranslationIndex = -1;
    std::uint32_t p16BitTranslationDeltaOffsets = kSkaNoBlock;
    std::uint32_t p16BitTranslationBaseOffsets = kSkaNoBlock;
    std::uint32_t p16BitTranslationMask = kSkaNoBlock;
    std::int32_t i16BitTranslationIndex = -1;
    std::uint32_t pFloatTranslationCurrOffsets = kSkaNoBlock;
    std::int32_t iFloatTranslationIndex = -1;
    std::uint32_t pStaticTranslationCurrOffsets = kSkaNoBlock;
    std::int32_t iStaticTranslationIndex = -1;
    std::uint32_t p16BitScaleDeltaOffsets = kSkaNoBlock;
    std::uint32_t p16BitScaleBaseOffsets = kSkaNoBlock;
    std::uint32_t p16BitScaleMask = kSkaNoBlock;
    std::int32_t i16BitScaleIndex = -1;
    std::uint32_t pBitScaleCurrDeltas = kSkaNoBlock;
    std::uint8_t iScaleBitPos = 7;
    std::uint32_t pStaticScale = kSkaNoBlock;
    std::int32_t iStaticScaleIndex = -1;
    std::uint32_t pBoneAnimInfo = kSkaNoBlock;
    std::int32_t iBoneIndex = 0;
    std::uint32_t pQuatRotations = kSkaNoBlock;
    std::int32_t iUVIndex = -1;
    std::uint32_t pAnimatedUV = kSkaNoBlock;
    std::uint32_t pAnimatedUVOffsets = kSkaNoBlock;
    std::int32_t iNumAnimBlendShapes = 0;
    std::int32_t iBlendShapeIndex = 0;
    std::int32_t iBlendShapeTotalBytes = 0;
    std::uint32_t pBlendShape = kSkaNoBlock;
    std::uint32_t pBlendShapeOffsets = kSkaNoBlock;
    std::int32_t iFrameIndex = 0;
};

// The cursor at the first bone of a whole frame (negative frames read frame 0).
void SKA_InitCursor(AnimDataCursorS& cursor, const SkeletonAnimationS& anim, std::int32_t frame);
void SKA_InitCursorAnimatedUV(AnimDataCursorS& cursor, const SkeletonAnimationS& anim, std::int32_t frame);
// Expanding and stepping over a bone move every stream alike, the scale streams included.
void SKA_ExpandNextBone(AnimDataCursorS& cursor, ChrCntl_PackedTransform& transform);
void SKA_SkipNextBone(AnimDataCursorS& cursor);
// Weight 0 and id 0xFFFFFFFF once the channels are used up.
void SKA_ExpandNextBlendShape(AnimDataCursorS& cursor, float& weight, std::uint32_t& id);

// The variable-length code at a bit position (7, 5, 3 or 1, most significant first); moves past it.
struct SkaBitStream {
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    std::uint32_t byte = 0;
    std::uint8_t bitPos = 7;
    bool fault = false;
};
[[nodiscard]] std::uint32_t SKA_ReadCode(SkaBitStream& bits);

// A 16-bit angle triple (yaw, pitch, roll) as a rotation.
void SKA_AnglesToQuat(float yaw, float pitch, float roll, float* q);

}  // namespace QV::QRT
