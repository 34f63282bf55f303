/*
 * Unpacks skeletal clips stored as one big-endian header followed by tightly packed blocks.
 * SKA_LoadFromMem computes where each block starts, SKA_InitCursor points a cursor at one frame
 * within those blocks, and each expand or skip call then consumes one bone and moves the streams
 * its flags name. Bones therefore have to be visited in stored order, and a new frame needs a new
 * cursor. The animation keeps the caller's data pointer and the cursor keeps a pointer to the
 * animation, so both must outlive the cursor. Reads outside the clip give zeros and set the
 * cursor's fault instead of failing the call.
 */
#include "animation/qrt_runtime/clip_ska.h"

#include <algorithm>

#include "animation/qrt_runtime/clip_cursor.h"
#include "foundation/maths/float_quat.h"

namespace QV::QRT {
namespace {

// A stored 4096 is 1.0, so signed 16-bit components reach from -8 to just under 8.
constexpr float kSkaQuatScale = 1.0f / 4096.0f;
// One code step is 1/512, eight times the step of the base it is added to.
constexpr float kSkaBitQuatScale = 1.0f / 512.0f;
constexpr float kSkaAngleStep = 16.0f;

// Places the blocks one after another; the first failure is kept.
class SkaLayout {
public:
    SkaLayout(std::uint32_t size, std::uint32_t start) : mSize(size), mAt(start) {}
    // An absent block takes no space and leaves the position alone. A block that does not fit
    // leaves it alone too, so later blocks may still be placed, but Ok stays false.
    std::uint32_t Block(bool present, std::int64_t bytes, const char* what) {
        if (!present) {
            return kSkaNoBlock;
        }
        // The sum is done in 64 bits, so a 32-bit length near the maximum fails here instead of
        // wrapping to a small offset.
        if (bytes < 0 || mAt + static_cast<std::uint64_t>(bytes) > mSize) {
            Fail(what);
            return kSkaNoBlock;
        }
        const auto at = static_cast<std::uint32_t>(mAt);
        mAt += static_cast<std::uint64_t>(bytes);
        return at;
    }
    // Moves on like Block but gives no offset, since nothing reads the padding.
    void Pad(std::int64_t bytes) {
        if (bytes < 0 || mAt + static_cast<std::uint64_t>(bytes) > mSize) {
            Fail("mask padding");
            return;
        }
        mAt += static_cast<std::uint64_t>(bytes);
    }
    void Fail(const char* what) {
        // The text doubles as the failure flag that Ok tests, so it must never be set to an empty
        // string.
        if (mWhy.empty()) {
            mWhy = std::string(what) + " runs past the end of the clip";
            mBadAt = static_cast<std::uint32_t>(std::min<std::uint64_t>(mAt, 0xFFFFFFFFu));
        }
    }
    [[nodiscard]] bool Ok() const { return mWhy.empty(); }
    std::string mWhy;
    std::uint32_t mBadAt = 0;

private:
    std::uint64_t mSize;
    std::uint64_t mAt;
};

// Rounds up to whole 8-byte words: at 8 a word, 8 bones take 8 bytes and 9 take 16. Zero bones
// would also give 8, so callers must mark the block absent themselves.
std::int64_t SkaMaskBytes(std::int64_t n, std::int64_t perWord) { return ((n - 1) / perWord + 1) * 8; }

// The result is never null but may point at a shared block of zeros, so the cursor's fault is the
// only sign of a bad read. At most 16 bytes can be asked for.
const std::uint8_t* SkaAt(AnimDataCursorS& c, std::uint32_t offset, std::uint32_t count) {
    return ClipBytesAt(c.anim->data, c.anim->size, offset, count, c.fault, c.faultAt);
}

float SkaI16(AnimDataCursorS& c, std::uint32_t at) {
    // The cast to a signed type has to come before the one to float, or 0xFFFF would read as 65535
    // instead of -1.
    return static_cast<float>(static_cast<std::int16_t>(ClipBeU16(SkaAt(c, at, 2))));
}
float SkaU16(AnimDataCursorS& c, std::uint32_t at) { return static_cast<float>(ClipBeU16(SkaAt(c, at, 2))); }

// The byte offset of frame f's codes in a bit stream, from its offset table.
std::uint32_t SkaBitFrame(AnimDataCursorS& c, std::uint32_t table, std::uint32_t stream, std::int32_t f,
                          bool averaged) {
    if (stream == kSkaNoBlock) {
        return kSkaNoBlock;
    }
    // Entry 0 can serve as the average frame size instead of an offset, so it is read for
    // whichever frame is wanted.
    const std::uint32_t first = ClipBeU16(SkaAt(c, table, 2));
    const std::uint32_t entry = ClipBeU16(SkaAt(c, table + 2 * static_cast<std::uint32_t>(f), 2));
    std::int64_t offset = entry;
    if (averaged && first != 0) {
        // The entry is then a signed correction to an even spacing: average 100, frame 3 and entry
        // -4 give byte 296. Frame 0 starts at 0, because its entry holds the average.
        offset = f == 0 ? 0 : std::int64_t{first} * f + static_cast<std::int16_t>(entry);
    }
    // A large negative correction would point before the stream, so it is reported at the table
    // entry that caused it.
    if (offset < 0) {
        c.fault = true;
        c.faultAt = table + 2 * static_cast<std::uint32_t>(f);
        return kSkaNoBlock;
    }
    return stream + static_cast<std::uint32_t>(offset);
}

// Reads one variable-length code and hands the byte and bit position back through at and bitPos,
// so the next call continues in mid-byte.
std::uint32_t SkaCursorCode(AnimDataCursorS& c, std::uint32_t& at, std::uint8_t& bitPos) {
    if (at == kSkaNoBlock || at > c.anim->size) {
        // Called only for the fault it records; the returned bytes are not used.
        SkaAt(c, kSkaNoBlock, 1);
        return 0;
    }
    SkaBitStream bits{c.anim->data, c.anim->size, at, bitPos, false};
    const std::uint32_t code = SKA_ReadCode(bits);
    // The first fault is kept, so faultAt names where the trouble began.
    if (bits.fault && !c.fault) {
        c.fault = true;
        c.faultAt = bits.byte;
    }
    // The position is stored even after a fault; it then stays at the end of the data and further
    // codes fault again.
    at = bits.byte;
    bitPos = bits.bitPos;
    return code;
}

// Angles are unsigned with 65536 to the full turn, so 16384 is a quarter turn.
void SkaStaticAngles(AnimDataCursorS& c, std::uint32_t at, float* angles) {
    for (int i = 0; i < 3; ++i) {
        angles[i] = SkaU16(c, at + 2 * static_cast<std::uint32_t>(i));
    }
}

void SkaQuat(AnimDataCursorS& c, std::uint32_t at, float* q) {
    for (int i = 0; i < 4; ++i) {
        q[i] = SkaI16(c, at + 2 * static_cast<std::uint32_t>(i)) * kSkaQuatScale;
    }
}

// One bone's rotation; q null steps over it. Both forms move the streams alike.
void SkaRotation(AnimDataCursorS& c, std::uint16_t flags, float* q) {
    float scratch[4];
    // Stepping over runs the same reads into scratch, so bit positions and faults come out the
    // same as when decoding.
    float* out = q != nullptr ? q : scratch;
    // The first matching flag wins, so the order of these tests decides what a bone with several
    // rotation flags reads.
    if ((flags & kSkaRotStaticQuat) != 0) {
        SkaQuat(c, c.pStaticRotationCurrAngles, out);
        ClipAdvance(c.pStaticRotationCurrAngles, 8);
        ++c.iStaticRotationIndex;
    } else if ((flags & kSkaRotStaticYPR) != 0) {
        float angles[3];
        SkaStaticAngles(c, c.pStaticRotationCurrAngles, angles);
        // The conversion moves no stream, so stepping over can leave it out.
        if (q != nullptr) {
            SKA_AnglesToQuat(angles[0], angles[1], angles[2], q);
        }
        ClipAdvance(c.pStaticRotationCurrAngles, 6);
        ++c.iStaticRotationIndex;
    } else if ((flags & kSkaRotQuat16) != 0) {
        const std::uint32_t mask = ClipMaskCode(c, c.p16BitRotationMask, c.i16BitRotationIndex, 4);
        SkaQuat(c, c.p16BitRotationBaseAngles, out);
        // Mask bits choose which components have a stored delta: mask 5 adds to x and z and
        // consumes 4 bytes. Mask 0 leaves the base as it is, unlike in the bit-packed quaternion
        // branch.
        for (int i = 0; i < 4; ++i) {
            if ((mask >> i & 1u) != 0) {
                out[i] += SkaU16(c, c.pQuatRotations) * kSkaQuatScale;
                ClipAdvance(c.pQuatRotations, 2);
            }
        }
        ClipAdvance(c.p16BitRotationBaseAngles, 8);
        ++c.i16BitRotationIndex;
    } else if ((flags & kSkaRotBitYPR) != 0) {
        const std::uint32_t mask = ClipMaskCode(c, c.p16BitRotationMask, c.i16BitRotationIndex, 4);
        float angles[3];  // yaw, pitch, roll
        SkaStaticAngles(c, c.p16BitRotationBaseAngles, angles);
        // Masks 1, 3 and 2 mean only yaw, pitch or roll changes. Any other mask, 0 included, means
        // all three have a code.
        const int single = mask == 1 ? 0 : mask == 3 ? 1 : mask == 2 ? 2 : -1;
        for (int i = 0; i < 3; ++i) {
            if (single < 0 || single == i) {
                // Codes count down from the base in steps of 16, so code 10 takes off 160. The
                // read must happen even when stepping over, as a code's length is known only by
                // reading it.
                angles[i] -= kSkaAngleStep * static_cast<float>(SkaCursorCode(c, c.pBitRotationCurrAngles, c.iBitPos));
            }
        }
        if (q != nullptr) {
            SKA_AnglesToQuat(angles[0], angles[1], angles[2], q);
        }
        ClipAdvance(c.p16BitRotationBaseAngles, 6);
        ++c.i16BitRotationIndex;
    } else if ((flags & kSkaRotQuat) != 0) {
        // A full quaternion for this frame, taken from the same stream as the 16-bit deltas above,
        // so the two kinds of bone must be consumed in bone order.
        SkaQuat(c, c.pQuatRotations, out);
        ClipAdvance(c.pQuatRotations, 8);
        // The index moves although no mask was read, which skips this bone's place in the rotation
        // mask.
        ++c.i16BitRotationIndex;
    } else if ((flags & kSkaRotBitQuat) != 0) {
        const std::uint32_t mask = ClipMaskCode(c, c.p16BitRotationMask, c.i16BitRotationIndex, 4);
        SkaQuat(c, c.p16BitRotationBaseAngles, out);
        for (int i = 0; i < 4; ++i) {
            // Mask 0 means all four components have a code; otherwise only those whose bit is set
            // do.
            if (mask == 0 || (mask >> i & 1u) != 0) {
                out[i] += static_cast<float>(SkaCursorCode(c, c.pBitRotationCurrAngles, c.iBitPos)) * kSkaBitQuatScale;
            }
        }
        ClipAdvance(c.p16BitRotationBaseAngles, 8);
        ++c.i16BitRotationIndex;
    } else {
        // No known rotation flag: the bone gets the identity and no stream moves.
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = 1.0f;
    }
}

// t null steps over; x, y, z of t are left for a bone without translation.
void SkaTranslation(AnimDataCursorS& c, std::uint16_t flags, float* t) {
    float scratch[3];
    float* out = t != nullptr ? t : scratch;
    // As with rotation, the first matching flag wins.
    if ((flags & kSkaTrans8) != 0) {
        ClipDeltaTranslation(c, c.p8BitTranslationDeltaOffsets, c.p8BitTranslationBaseOffsets, c.p8BitTranslationMask,
                            c.i8BitTranslationIndex, 1, out);
    } else if ((flags & kSkaTrans16) != 0) {
        ClipDeltaTranslation(c, c.p16BitTranslationDeltaOffsets, c.p16BitTranslationBaseOffsets,
                            c.p16BitTranslationMask, c.i16BitTranslationIndex, 2, out);
    } else if ((flags & kSkaTransFloat) != 0) {
        ClipFloats(c, c.pFloatTranslationCurrOffsets, c.iFloatTranslationIndex, out);
    } else if ((flags & kSkaTransNone) == 0) {
        // Static is the default: a bone with no translation flag at all still consumes an entry
        // here, and only kSkaTransNone prevents it.
        ClipFloats(c, c.pStaticTranslationCurrOffsets, c.iStaticTranslationIndex, out);
    }
}

// No scale is handed out, but the scale streams still have to move so that the next scaled bone
// finds its own entries.
void SkaScale(AnimDataCursorS& c, std::uint16_t flags) {
    if ((flags & kSkaScale16) != 0) {
        const std::uint32_t axis = ClipMaskCode(c, c.p16BitScaleMask, c.i16BitScaleIndex, 2);
        // A non-zero axis code means a single 2-byte delta; 0 means three, 6 bytes.
        ClipAdvance(c.p16BitScaleDeltaOffsets, axis != 0 ? 2 : 6);
        ClipAdvance(c.p16BitScaleBaseOffsets, 6);
        ++c.i16BitScaleIndex;
    } else if ((flags & kSkaScaleBits) != 0) {
        const std::uint32_t axis = ClipMaskCode(c, c.p16BitScaleMask, c.i16BitScaleIndex, 2);
        for (int i = 0; i < (axis != 0 ? 1 : 3); ++i) {
            // The value is dropped, but reading it is the only way to find where the next code
            // starts.
            static_cast<void>(SkaCursorCode(c, c.pBitScaleCurrDeltas, c.iScaleBitPos));
        }
        ClipAdvance(c.p16BitScaleBaseOffsets, 6);
        ++c.i16BitScaleIndex;
    } else if ((flags & kSkaScaleStatic) != 0) {
        ClipAdvance(c.pStaticScale, 6);
        ++c.iStaticScaleIndex;
    }
}

// The one path for both expanding and skipping; a null transform means skip. Sharing it keeps the
// two from moving the streams differently.
void SkaBone(AnimDataCursorS& c, ChrCntl_PackedTransform* transform) {
    const std::uint8_t* word = SkaAt(c, c.pBoneAnimInfo, 2);
    // The flag word is little-endian, unlike the big-endian header and 16-bit samples, so it must
    // not be read with the same helper.
    const auto flags = ClipLeU16(word);
    SkaRotation(c, flags, transform != nullptr ? transform->rotation : nullptr);
    SkaTranslation(c, flags, transform != nullptr ? transform->translation : nullptr);
    if (transform != nullptr) {
        // Set for each expanded bone, including one whose translation x, y and z are left alone.
        transform->translation[3] = 1.0f;
    }
    SkaScale(c, flags);
    ClipAdvance(c.pBoneAnimInfo, 2);
    ++c.iBoneIndex;
}

}  // namespace

bool SKA_IsNewerLayout(const std::uint8_t* data, std::uint32_t size) {
    // The word tested is the one SKA_LoadFromMem reads as flags, so a clip with all flags clear is
    // not recognised. The loader does not make this test itself.
    return data != nullptr && size >= 4 && ClipBeU32(data) != 0;
}

bool SKA_LoadFromMem(const std::uint8_t* data, std::uint32_t size, SkeletonAnimationS& a, std::uint32_t& badAt,
                     std::string& why) {
    // Everything is reset first, so a reused animation keeps no old offsets. After a failure it is
    // only partly filled and must not be given to a cursor; badAt and why are written only then.
    a = SkeletonAnimationS{};
    a.data = data;
    a.size = size;
    // The readers below do no bounds checks of their own and depend on this one.
    if (data == nullptr || size < kSkaHeaderBytes) {
        badAt = 0;
        why = "SKA header runs past the end of the clip";
        return false;
    }
    const auto u32 = [&](std::uint32_t at) { return ClipBeU32(data + at); };
    const auto u16 = [&](std::uint32_t at) { return ClipBeU16(data + at); };
    const auto i16 = [&](std::uint32_t at) { return static_cast<std::int16_t>(ClipBeU16(data + at)); };
    a.flags = u32(0);
    a.iTotalStaticYPRFrameBytes = u32(4);
    a.iTotalFloatTFramesBytes = u32(8);
    a.iTotalStaticTFramesBytes = u32(12);
    a.iTotalStaticSFramesBytes = u32(16);
    a.iQuatRotFramePitch = i16(20);
    a.iTotal16BitYPRFrameBaseAngleBytes = u32(24);
    a.iNumBones = u16(28);
    a.iBoneAnimInfoByteSize = u16(30);
    a.iTotal16BitBaseTFrameBytes = u16(32);
    a.iTotal8BitBaseTFrameBytes = u16(34);
    a.iTotal16BitTFrameBytes = u16(36);
    a.iTotal8BitTFrameBytes = u16(38);
    a.iNumFrames = u16(40);
    a.iRotBitsOffsetsBytes = u16(42);
    a.iRotBitsWords = u16(44);
    a.iNum16BitBones = i16(46);
    a.iNumStaticBones = i16(48);
    a.iTotalQuatRotBytes = u16(50);
    a.iNumFloatTBones = i16(52);
    a.iNum16BitTBones = i16(54);
    a.iNum8BitTBones = i16(56);
    a.i16BitTransFramePitch = i16(58);
    a.i8BitTransFramePitch = i16(60);
    a.i16BitScaleFramePitch = u16(62);
    a.iNum16BitSBones = i16(64);
    a.iTotal16BitBaseSFrameBytes = i16(66);
    a.iTotal16BitSFrameBytes = i16(68);
    a.iScaleBitsOffsetsBytes = u16(70);
    a.iScaleBitsWords = u16(72);
    a.iNumStaticSBones = i16(74);
    a.iNumUVAnims = u16(76);
    a.iTotalUVAnimBytes = u16(78);
    a.iNumBlendShapes = u16(80);
    a.iTotalBlendShapeBytes = u16(82);
    a.iMaskPadBytes = i16(84);
    // These fields are stored signed and later cast to unsigned, where -1 would become 4294967295
    // and send a stream far away. Each is paired with its header offset so that badAt can name the
    // field.
    for (const auto& [value, at] : {std::pair{a.iQuatRotFramePitch, 20}, {a.iNum16BitBones, 46},
                                    {a.iNumStaticBones, 48}, {a.iNumFloatTBones, 52}, {a.iNum16BitTBones, 54},
                                    {a.iNum8BitTBones, 56}, {a.i16BitTransFramePitch, 58},
                                    {a.i8BitTransFramePitch, 60}, {a.iNum16BitSBones, 64},
                                    {a.iTotal16BitBaseSFrameBytes, 66}, {a.iTotal16BitSFrameBytes, 68},
                                    {a.iNumStaticSBones, 74}, {a.iMaskPadBytes, 84}}) {
        if (value < 0) {
            badAt = static_cast<std::uint32_t>(at);
            why = "negative SKA count " + std::to_string(value);
            return false;
        }
    }
    SkaLayout layout(size, kSkaHeaderBytes);
    a.boneAnimInfo = layout.Block(a.iNumBones != 0, a.iBoneAnimInfoByteSize, "bone flag table");
    // Each bone needs a 2-byte flag word: 10 bones in an 18-byte table are refused here, even if
    // the table fits in the clip.
    if (a.iNumBones != 0 && 2u * a.iNumBones > a.iBoneAnimInfoByteSize) {
        badAt = 30;
        why = "bone flag table of " + std::to_string(a.iBoneAnimInfoByteSize) + " bytes for " +
              std::to_string(a.iNumBones) + " bones";
        return false;
    }
    // The blocks begin at the next 16-byte boundary after the flag table.
    const std::uint32_t blocks = (kSkaHeaderBytes + a.iBoneAnimInfoByteSize + 15u) & ~15u;
    SkaLayout b(size, blocks);
    // Rounding up can pass the end although the table itself fits. Failing here, before any block
    // is placed, makes the message name the flag table.
    if (blocks > size) {
        b.Fail("bone flag table");
    }
    // The order of these calls is the order of the blocks in the clip, and no start offset is
    // stored. Moving a call shifts each block after it. Mask sizes come from bone counts, the
    // later ones mostly from byte totals.
    a.bone16BitRotationMask = b.Block(a.iNum16BitBones != 0, SkaMaskBytes(a.iNum16BitBones, 8), "rotation mask");
    a.bone16BitTranslationMask =
        b.Block(a.iNum16BitTBones != 0, SkaMaskBytes(a.iNum16BitTBones, 16), "16-bit translation mask");
    a.bone8BitTranslationMask =
        b.Block(a.iNum8BitTBones != 0, SkaMaskBytes(a.iNum8BitTBones, 16), "8-bit translation mask");
    a.bone16BitScaleMask = b.Block(a.iNum16BitSBones != 0, SkaMaskBytes(a.iNum16BitSBones, 16), "scale mask");
    b.Pad(a.iMaskPadBytes);
    // A zero length means the block is absent, so its offset becomes kSkaNoBlock rather than the
    // start of the next block.
    const auto sized = [&](std::int64_t bytes, const char* what) { return b.Block(bytes != 0, bytes, what); };
    a.pStaticYPRFrames = sized(a.iTotalStaticYPRFrameBytes, "static rotations");
    a.p16BITYPRFrameBaseAngle = sized(a.iTotal16BitYPRFrameBaseAngleBytes, "rotation bases");
    a.pFloatTFrames = sized(a.iTotalFloatTFramesBytes, "float translations");
    a.p16BitTFrames = sized(a.iTotal16BitTFrameBytes, "16-bit translation deltas");
    a.p8BitTFrames = sized(a.iTotal8BitTFrameBytes, "8-bit translation deltas");
    a.pStaticTFrames = sized(a.iTotalStaticTFramesBytes, "static translations");
    a.p16BitBaseTFrames = sized(a.iTotal16BitBaseTFrameBytes, "16-bit translation bases");
    a.p8BitBaseTFrames = sized(a.iTotal8BitBaseTFrameBytes, "8-bit translation bases");
    a.pRotBitsOffsets = sized(a.iRotBitsOffsetsBytes, "rotation offset table");
    // The length is in 4-byte words, and whether the stream exists is decided by its offset table,
    // without which no frame in it could be found.
    a.pRotBits = b.Block(a.iRotBitsOffsetsBytes != 0, 4ll * a.iRotBitsWords, "rotation bit stream");
    // Flag bit 1 changes the unit from bytes to 16-byte groups, so a stored 100 means 1600 bytes
    // and the total can exceed what 16 bits hold.
    a.pQuatFrames = b.Block(a.iTotalQuatRotBytes != 0,
                            (a.flags & 2u) != 0 ? 16ll * a.iTotalQuatRotBytes : a.iTotalQuatRotBytes, "quaternions");
    a.p16BitBaseSFrames = sized(a.iTotal16BitBaseSFrameBytes, "scale bases");
    a.p16BitSFrames = sized(a.iTotal16BitSFrameBytes, "scale deltas");
    a.pScaleBitsOffsets = sized(a.iScaleBitsOffsetsBytes, "scale offset table");
    a.pScaleBits = b.Block(a.iScaleBitsOffsetsBytes != 0, 4ll * a.iScaleBitsWords, "scale bit stream");
    a.pStaticSFrames = b.Block(a.iNumStaticSBones != 0, a.iTotalStaticSFramesBytes, "static scales");
    a.pAnimatedUVFrames = b.Block(a.iNumUVAnims != 0, a.iTotalUVAnimBytes, "animated UVs");
    a.pAnimatedUVOffsets = b.Block(a.iNumUVAnims != 0, 2ll * a.iNumUVAnims, "animated-UV offsets");
    a.pBlendShapeFrames = b.Block(a.iNumBlendShapes != 0, a.iTotalBlendShapeBytes, "blend shapes");
    // One offset more than there are shapes, because a shape's size is the distance to the next
    // offset.
    a.pBlendShapeOffsets = b.Block(a.iNumBlendShapes != 0, 2ll * (a.iNumBlendShapes + 1), "blend-shape offsets");
    // The flag table's layout is checked first, so its failure is reported ahead of any failure in
    // the blocks behind it.
    for (const SkaLayout* l : {&layout, &b}) {
        if (!l->Ok()) {
            badAt = l->mBadAt;
            why = l->mWhy;
            return false;
        }
    }
    return true;
}

void SKA_InitCursorAnimatedUV(AnimDataCursorS& c, const SkeletonAnimationS& a, std::int32_t frame) {
    c.anim = &a;
    // The inner max keeps the upper bound at 0 for a clip without frames, as std::clamp needs
    // bounds in order.
    c.iFrameIndex = std::clamp<std::int32_t>(frame, 0, std::max(a.iNumFrames - 1, 0));
    // Touches only the frame, the animation and the UV fields, so used alone it leaves the rest of
    // the cursor as it was.
    c.pAnimatedUV = a.iNumUVAnims != 0 ? a.pAnimatedUVFrames : kSkaNoBlock;
    c.pAnimatedUVOffsets = a.iNumUVAnims != 0 ? a.pAnimatedUVOffsets : kSkaNoBlock;
    c.iUVIndex = a.iNumUVAnims != 0 ? 0 : -1;
}

void SKA_InitCursor(AnimDataCursorS& c, const SkeletonAnimationS& a, std::int32_t frame) {
    // The reset has to precede the UV setup, which fills in the clamped frame index used by the
    // rest of this function.
    c = AnimDataCursorS{};
    SKA_InitCursorAnimatedUV(c, a, frame);
    const auto f = static_cast<std::uint32_t>(c.iFrameIndex);
    const auto at = [](std::uint32_t block, std::uint64_t offset) {
        // A missing block stays missing, and an offset that would wrap 32 bits becomes missing
        // too. Comparing against the room left avoids the overflow in the test itself.
        return block == kSkaNoBlock || offset >= kSkaNoBlock - block ? kSkaNoBlock
                                                                      : block + static_cast<std::uint32_t>(offset);
    };
    // Codes are read from the highest bit down, so a fresh byte starts at bit 7.
    c.iBitPos = 7;
    c.iScaleBitPos = 7;
    if (a.iNum16BitBones > 0) {
        // Rotation tables may use the average-and-correction form, hence true; the scale table
        // below holds plain offsets.
        c.pBitRotationCurrAngles = SkaBitFrame(c, a.pRotBitsOffsets, a.pRotBits, c.iFrameIndex, true);
        c.p16BitRotationBaseAngles = a.p16BITYPRFrameBaseAngle;
        c.p16BitRotationMask = a.bone16BitRotationMask;
        c.i16BitRotationIndex = 0;
    }
    if (a.iNumStaticBones > 0) {
        c.pStaticRotationCurrAngles = a.pStaticYPRFrames;
        c.iStaticRotationIndex = 0;
    }
    if (a.iNum8BitTBones > 0) {
        // The 8-bit pitch counts bytes, whereas the 16-bit pitch below counts 2-byte values and is
        // doubled.
        c.p8BitTranslationDeltaOffsets = at(a.p8BitTFrames, std::uint64_t{f} * static_cast<std::uint32_t>(a.i8BitTransFramePitch));
        c.p8BitTranslationBaseOffsets = a.p8BitBaseTFrames;
        c.p8BitTranslationMask = a.bone8BitTranslationMask;
        c.i8BitTranslationIndex = 0;
    }
    if (a.iNum16BitTBones > 0) {
        c.p16BitTranslationDeltaOffsets =
            at(a.p16BitTFrames, 2ull * f * static_cast<std::uint32_t>(a.i16BitTransFramePitch));
        c.p16BitTranslationBaseOffsets = a.p16BitBaseTFrames;
        c.p16BitTranslationMask = a.bone16BitTranslationMask;
        c.i16BitTranslationIndex = 0;
    }
    if (a.iNumFloatTBones > 0) {
        // Each float translation is 12 bytes, so frame 3 with 5 such bones starts 180 bytes in.
        c.pFloatTranslationCurrOffsets =
            at(a.pFloatTFrames, 12ull * static_cast<std::uint32_t>(a.iNumFloatTBones) * f);
        c.iFloatTranslationIndex = 0;
    }
    // Static data has no frame term, as the same values serve the whole clip.
    c.pStaticTranslationCurrOffsets = a.pStaticTFrames;
    c.iStaticTranslationIndex = 0;
    c.pBoneAnimInfo = a.iNumBones != 0 ? a.boneAnimInfo : kSkaNoBlock;
    c.iBoneIndex = 0;
    // Not tied to a bone count, since both full quaternions and 16-bit rotation deltas come from
    // this stream. The pitch is in bytes.
    c.pQuatRotations = at(a.pQuatFrames, std::uint64_t{f} * static_cast<std::uint32_t>(a.iQuatRotFramePitch));
    if (a.iNum16BitSBones > 0) {
        c.pBitScaleCurrDeltas = SkaBitFrame(c, a.pScaleBitsOffsets, a.pScaleBits, c.iFrameIndex, false);
        // A pitch of 0 means there are no 16-bit scale deltas per frame, so the stream is marked
        // missing.
        c.p16BitScaleDeltaOffsets =
            a.i16BitScaleFramePitch != 0 ? at(a.p16BitSFrames, std::uint64_t{f} * a.i16BitScaleFramePitch) : kSkaNoBlock;
        c.p16BitScaleBaseOffsets = a.p16BitBaseSFrames;
        c.p16BitScaleMask = a.bone16BitScaleMask;
        c.i16BitScaleIndex = 0;
    }
    c.pStaticScale = a.pStaticSFrames;
    c.iStaticScaleIndex = 0;
    c.iBlendShapeIndex = 0;
    c.iNumAnimBlendShapes = a.iNumBlendShapes;
    if (a.iNumBlendShapes != 0) {
        c.pBlendShape = a.pBlendShapeFrames;
        c.pBlendShapeOffsets = a.pBlendShapeOffsets;
        c.iBlendShapeTotalBytes = a.iTotalBlendShapeBytes;
    }
}

void SKA_ExpandNextBone(AnimDataCursorS& cursor, ChrCntl_PackedTransform& transform) { SkaBone(cursor, &transform); }

void SKA_SkipNextBone(AnimDataCursorS& cursor) { SkaBone(cursor, nullptr); }

void SKA_ExpandNextBlendShape(AnimDataCursorS& c, float& weight, std::uint32_t& id) {
    // Calls beyond the last shape are harmless to the cursor: they give weight 0 and an id of all
    // ones, and record no fault.
    if (c.iBlendShapeIndex >= c.iNumAnimBlendShapes) {
        weight = 0.0f;
        id = 0xFFFFFFFFu;
        return;
    }
    const auto i = static_cast<std::uint32_t>(c.iBlendShapeIndex);
    const std::uint32_t from = ClipBeU16(SkaAt(c, c.pBlendShapeOffsets + 2 * i, 2));
    const std::uint32_t to = ClipBeU16(SkaAt(c, c.pBlendShapeOffsets + 2 * i + 2, 2));
    // Signed, so that offsets in falling order give a negative size, which ends the key loop at
    // once.
    std::int64_t size = std::int64_t{to} - from;
    std::uint32_t base = c.pBlendShape == kSkaNoBlock ? kSkaNoBlock : c.pBlendShape + from;
    std::uint32_t type = SkaAt(c, base, 1)[0];
    id = 0;
    // Types 2 and 3 are types 0 and 1 with a 4-byte id after the type byte. Moving base on by 4
    // puts the payload back at base + 1, so the code below serves both forms.
    if (type == 2 || type == 3) {
        id = ClipLeU32(SkaAt(c, base + 1, 4));
        ClipAdvance(base, 4);
        size -= 4;
        type -= 2;
    }
    const auto signedAt = [&](std::uint32_t k) {
        // 127 maps to 1.0, and -128 falls slightly below -1.
        return static_cast<float>(static_cast<std::int8_t>(SkaAt(c, base + k, 1)[0])) / 127.0f;
    };
    const auto frame = static_cast<float>(c.iFrameIndex);
    if (type == 1) {
        // One weight byte per frame follows the type byte, so frame 0 is at offset 1.
        weight = signedAt(1 + static_cast<std::uint32_t>(c.iFrameIndex));
    } else {
        const float w = signedAt(1);
        float startFrame = 0.0f;
        float endFrame = 0.0f;
        float startWeight = w;
        float endWeight = w;
        // Keys follow the type byte and the starting weight, as pairs of a duration in frames and
        // the weight reached at its end.
        std::int64_t read = 2;
        // Durations add up until a key reaches the frame. With starting weight 0 and a first key
        // of 10 frames to 127, frame 5 lies halfway and gives 0.5.
        while (endFrame < frame) {
            startFrame = endFrame;
            startWeight = endWeight;
            // Out of keys: start and end are already equal at this point, so the last weight is
            // held.
            if (read >= size) {
                break;
            }
            endFrame += static_cast<float>(SkaAt(c, base + static_cast<std::uint32_t>(read), 1)[0]);
            endWeight = signedAt(static_cast<std::uint32_t>(read) + 1);
            read += 2;
        }
        weight = startWeight;
        // Guards the division when no interval was entered, as at frame 0, or when the keys ran
        // out.
        if (endFrame - startFrame > 0.0f) {
            weight = startWeight + (frame - startFrame) / (endFrame - startFrame) * (endWeight - startWeight);
        }
    }
    ++c.iBlendShapeIndex;
}

std::uint32_t SKA_ReadCode(SkaBitStream& bits) {
    const auto bit = [&bits]() -> std::uint32_t {
        // Past the end a bit reads as 0 and the position stays, so a truncated code still finishes
        // and the caller sees the fault.
        if (bits.byte >= bits.size) {
            bits.fault = true;
            return 0;
        }
        const std::uint32_t value = bits.data[bits.byte] >> bits.bitPos & 1u;
        if (bits.bitPos == 0) {
            bits.bitPos = 7;
            ++bits.byte;
        } else {
            --bits.bitPos;
        }
        return value;
    };
    const std::uint32_t prefix = bit() << 1 | bit();
    static constexpr int kPayloadBits[4] = {12, 8, 4, 0};  // by prefix 00, 01, 10, 11
    std::uint32_t value = 0;
    // The payload comes highest bit first, so 0101 gives 5. With no payload bits the value stays
    // 0, making zero the shortest code at two bits.
    for (int i = 0; i < kPayloadBits[prefix]; ++i) {
        value = value << 1 | bit();
    }
    return value;
}

void SKA_AnglesToQuat(float yaw, float pitch, float roll, float* q) {
    constexpr float k = std::bit_cast<float>(0x38C90FDBu);  // 2 pi / 65536
    // The angles go in negated and in the order pitch, roll, yaw, which differs from this
    // function's own parameter order.
    Quat_BuildFromEulerAnglesPYR(-pitch * k, -roll * k, -yaw * k, q);
}

}  // namespace QV::QRT
