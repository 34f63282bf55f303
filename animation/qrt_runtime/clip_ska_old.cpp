/*
 * Turns an older-layout SKA clip into bone transforms for one whole frame. SKA_LoadFromMemOld
 * reads the header and places the blocks as offsets, SKA_InitCursorOld turns those into stream
 * positions for a chosen frame, and SkaOldBone then decodes one bone per call for both expanding
 * and skipping. The streams are packed without a per-bone index, so bones can only be reached in
 * order, each call leaving the offsets where the next bone begins. The cursor carries the fault
 * mark of its reads, and it points at the animation, which in turn points at the clip bytes, so
 * both must outlive it.
 */
#include "animation/qrt_runtime/clip_ska_old.h"

#include <algorithm>

#include "animation/qrt_runtime/clip_cursor.h"
#include "animation/qrt_runtime/clip_ska.h"

namespace QV::QRT {
namespace {

// A one-byte delta can therefore lower an angle by at most 255 * 16 = 4080 units from its base.
constexpr float kSkaOldAngleStep = 16.0f;

// Callers use the returned bytes without a check, relying on a read outside the clip giving zeros
// and setting the cursor's fault.
const std::uint8_t* SkaOldAt(TAnimDataCursorS& c, std::uint32_t offset, std::uint32_t count) {
    return ClipBytesAt(c.anim->data, c.anim->size, offset, count, c.fault, c.faultAt);
}

// Leaves the offset alone; the caller steps it by 6, the size of three 16-bit angles.
void SkaOldAngles(TAnimDataCursorS& c, std::uint32_t at, float* angles) {
    for (std::uint32_t i = 0; i < 3; ++i) {
        angles[i] = static_cast<float>(ClipBeU16(SkaOldAt(c, at + 2 * i, 2)));
    }
}

// 8-bit deltas (width 1, 2-bit codes, subtracted 16 at a step) or 16-bit values (width 2, 4-bit codes,
// replacing the base). Code 1 names yaw, 2 roll, 3 pitch; any other code all three.
void SkaOldAnimatedRotation(TAnimDataCursorS& c, std::uint32_t width, float* q) {
    const bool eight = width == 1;
    // References, not copies: the advances below must land in the cursor's own streams for the
    // width in use.
    std::uint32_t& values = eight ? c.p8BitRotationDeltaAngles : c.p16BitRotationCurrAngles;
    std::uint32_t& bases = eight ? c.p8BitRotationBaseAngles : c.p16BitRotationBaseAngles;
    std::int32_t& index = eight ? c.i8BitRotationIndex : c.i16BitRotationIndex;
    const std::uint32_t code = ClipMaskCode(c, eight ? c.p8BitRotationMask : c.p16BitRotationMask, index, eight ? 2 : 4);
    float angles[3];  // yaw, pitch, roll
    // All three base angles are loaded first, so an axis the code does not name keeps its base
    // value.
    SkaOldAngles(c, bases, angles);
    // Codes follow a different order from the array: code 2 selects angles[2] (roll) and code 3
    // selects angles[1] (pitch).
    const int single = code == 1 ? 0 : code == 3 ? 1 : code == 2 ? 2 : -1;
    for (int i = 0; i < 3; ++i) {
        if (single >= 0 && single != i) {
            continue;
        }
        // Only named axes take a value from the stream, so a bone uses one or three. With 8-bit
        // code 2 and a byte of 5, one byte is consumed and roll becomes its base minus 80.
        const std::uint8_t* v = SkaOldAt(c, values, width);
        if (eight) {
            angles[i] -= kSkaOldAngleStep * static_cast<float>(v[0]);
        } else {
            angles[i] = static_cast<float>(ClipBeU16(v));
        }
        ClipAdvance(values, width);
    }
    if (q != nullptr) {
        SKA_AnglesToQuat(angles[0], angles[1], angles[2], q);
    }
    // Bases hold a full triple per bone whatever the code said, so they move by 6 even when one
    // axis changed. The index moves after the mask lookup, ready for the next bone.
    ClipAdvance(bases, 6);
    ++index;
}

void SkaOldBone(TAnimDataCursorS& c, ChrCntl_PackedTransform* transform) {
    const std::uint8_t* info = SkaOldAt(c, c.pBoneAnimInfo, kSkaOldBoneInfoBytes);
    const std::uint32_t flags = ClipBeU32(info);
    const auto numAxis = static_cast<std::int16_t>(ClipBeU16(info + 4));
    float q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float t[3];
    // Static wins if both rotation flags are set. A bone with neither flag, or an animated one
    // with no axis count above zero, keeps the identity rotation and takes nothing from the
    // rotation streams.
    if ((flags & kSkaOldRotStatic) != 0) {
        float angles[3];
        SkaOldAngles(c, c.pStaticRotationCurrAngles, angles);
        SKA_AnglesToQuat(angles[0], angles[1], angles[2], q);
        ClipAdvance(c.pStaticRotationCurrAngles, 6);
        ++c.iStaticRotationIndex;
    } else if ((flags & kSkaOldRotAnimated) != 0 && numAxis > 0) {
        SkaOldAnimatedRotation(c, (flags & kSkaOldRot8) != 0 ? 1 : 2, q);
    }
    // Exactly one translation source is used, tested in this order; a bone with none of the three
    // flags takes the static stream.
    if ((flags & kSkaOldTransFloat) != 0) {
        ClipFloats(c, c.pFloatTranslationCurrOffsets, c.iFloatTranslationIndex, t);
    } else if ((flags & kSkaOldTrans16) != 0) {
        ClipDeltaTranslation(c, c.p16BitTranslationDeltaOffsets, c.p16BitTranslationBaseOffsets, c.p16BitTranslationMask,
                     c.i16BitTranslationIndex, 2, t);
    } else if ((flags & kSkaOldTrans8) != 0) {
        ClipDeltaTranslation(c, c.p8BitTranslationDeltaOffsets, c.p8BitTranslationBaseOffsets, c.p8BitTranslationMask,
                     c.i8BitTranslationIndex, 1, t);
    } else {
        ClipFloats(c, c.pStaticTranslationCurrOffsets, c.iStaticTranslationIndex, t);
    }
    // The result is unused, but the decode has to run so that the scale streams are in place for
    // the next bone that has scale.
    if ((flags & kSkaOldScale16) != 0) {
        float scale[3];  // decoded and dropped
        ClipDeltaTranslation(c, c.p16BitScaleDeltaOffsets, c.p16BitScaleBaseOffsets, c.p16BitScaleMask, c.i16BitScaleIndex, 2,
                     scale);
    }
    // A null transform means skip: every stream has already moved by this point, and only the
    // output is left out.
    if (transform != nullptr) {
        std::copy_n(q, 4, transform->rotation);
        std::copy_n(t, 3, transform->translation);
        transform->translation[3] = 1.0f;
    }
    ClipAdvance(c.pBoneAnimInfo, kSkaOldBoneInfoBytes);
}

}  // namespace

bool SKA_LoadFromMemOld(const std::uint8_t* data, std::uint32_t size, TSkeletonAnimationS& a, std::uint32_t& badAt,
                        std::string& why) {
    // Clears results of an earlier load, so blocks not placed below stay kClipNoBlock even when
    // loading fails.
    a = TSkeletonAnimationS{};
    a.data = data;
    a.size = size;
    if (data == nullptr || size < kSkaOldHeaderBytes) {
        badAt = 0;
        why = "SKA header runs past the end of the clip";
        return false;
    }
    // These two read without a bounds check; the header size test above covers every fixed offset
    // used below.
    const auto u32 = [&](std::uint32_t at) { return ClipBeU32(data + at); };
    const auto i16 = [&](std::uint32_t at) { return static_cast<std::int16_t>(ClipBeU16(data + at)); };
    a.iTotal8BitYPRFramesBytes = u32(4);
    a.iNum16BitBones = i16(10);
    a.iNumFrames = i16(12);
    a.iNumBones = static_cast<std::int32_t>(u32(28));
    a.iBoneAnimInfoByteSize = u32(36);
    a.iTotalByteSize = u32(40);
    a.iNumStaticBones = i16(44);
    a.iNum8BitBones = i16(46);
    a.iTotal16BitYPRFramesBytes = u32(48);
    a.iTotal8BitYPRFrameBaseAngleBytes = u32(52);
    a.iTotalStaticYPRFrameBytes = u32(56);
    a.iTotalFloatTFramesBytes = u32(64);
    a.iTotalStaticTFramesBytes = u32(68);
    a.i16BitYPRFramePitch = i16(88);
    a.i8BitYPRFramePitch = i16(90);
    a.iTotal16BitYPRFrameBaseAngleBytes = u32(92);
    a.iTotal16BitBaseTFrameBytes = u32(96);
    a.iTotal8BitBaseTFrameBytes = u32(100);
    a.iTotal16BitTFrameBytes = u32(104);
    a.iTotal8BitTFrameBytes = u32(108);
    a.iNumFloatTBones = i16(114);
    a.iNum16BitTBones = i16(116);
    a.iNum8BitTBones = i16(118);
    a.i16BitTransFramePitch = i16(120);
    a.i8BitTransFramePitch = i16(122);
    a.iMaskPadBytes = static_cast<std::int32_t>(u32(124));
    a.i16BitScaleFramePitch = data[137];
    a.iNum16BitSBones = i16(138);
    a.iTotal16BitBaseSFrameBytesOn16 = i16(140);
    a.iTotal16BitSFrameBytesOn16 = i16(142);
    // Later code casts these to unsigned for sizes and strides, where a negative value would
    // become huge. The first negative one in list order is reported with its header offset.
    for (const auto& [value, at] :
         {std::pair<std::int32_t, std::uint32_t>{a.iNum16BitBones, 10}, {a.iNumFrames, 12}, {a.iNumBones, 28},
          {a.iNumStaticBones, 44}, {a.iNum8BitBones, 46}, {a.i16BitYPRFramePitch, 88}, {a.i8BitYPRFramePitch, 90},
          {a.iNumFloatTBones, 114}, {a.iNum16BitTBones, 116}, {a.iNum8BitTBones, 118},
          {a.i16BitTransFramePitch, 120}, {a.i8BitTransFramePitch, 122}, {a.iMaskPadBytes, 124},
          {a.iNum16BitSBones, 138}, {a.iTotal16BitBaseSFrameBytesOn16, 140}, {a.iTotal16BitSFrameBytesOn16, 142}}) {
        if (value < 0) {
            badAt = at;
            why = "negative SKA count " + std::to_string(value);
            return false;
        }
    }
    // Kept in 64 bits so that adding 32-bit block sizes cannot wrap past the size check.
    std::uint64_t at = kSkaOldHeaderBytes;
    const auto fail = [&](const char* what) {
        badAt = static_cast<std::uint32_t>(std::min<std::uint64_t>(at, 0xFFFFFFFFu));
        why = std::string(what) + " runs past the end of the clip";
        return false;
    };
    if (a.iNumBones > 0) {
        // Reported at 36, the header field holding the table size, because the mismatch lies in
        // the header.
        if (std::uint64_t{kSkaOldBoneInfoBytes} * static_cast<std::uint32_t>(a.iNumBones) > a.iBoneAnimInfoByteSize) {
            badAt = 36;
            why = "bone info table of " + std::to_string(a.iBoneAnimInfoByteSize) + " bytes for " +
                  std::to_string(a.iNumBones) + " bones";
            return false;
        }
        a.boneAnimInfo = kSkaOldHeaderBytes;
    }
    // Blocks start on the next 16-byte boundary: three bones with a 24-byte table end at 264, so
    // the first block goes at 272.
    at = (at + a.iBoneAnimInfoByteSize + 15u) & ~std::uint64_t{15};
    bool ok = at <= size || fail("bone info table");
    // Takes the next bytes in file order, so the order of the calls below is the layout itself. An
    // absent block uses no room. After a failure nothing more is placed, which keeps the first
    // badAt and reason.
    const auto block = [&](bool present, std::uint64_t bytes, const char* what) -> std::uint32_t {
        if (!ok || !present) {
            return kClipNoBlock;
        }
        if (at + bytes > size) {
            ok = fail(what);
            return kClipNoBlock;
        }
        const auto here = static_cast<std::uint32_t>(at);
        at += bytes;
        return here;
    };
    // Eight bytes per started group: with 8 per group, 8 bones need 8 bytes and 9 need 16. A count
    // of zero would also give 8, so callers pass a presence test alongside.
    const auto mask = [](std::int64_t n, std::int64_t perWord) {
        return static_cast<std::uint64_t>(((n - 1) / perWord + 1) * 8);
    };
    a.bone16BitRotationMask = block(a.iNum16BitBones != 0, mask(a.iNum16BitBones, 8), "16-bit rotation mask");
    a.bone8BitRotationMask = block(a.iNum8BitBones != 0, mask(a.iNum8BitBones, 16), "8-bit rotation mask");
    a.bone16BitTranslationMask = block(a.iNum16BitTBones != 0, mask(a.iNum16BitTBones, 16), "16-bit translation mask");
    a.bone8BitTranslationMask = block(a.iNum8BitTBones != 0, mask(a.iNum8BitTBones, 16), "8-bit translation mask");
    a.bone16BitScaleMask = block(a.iNum16BitSBones != 0, mask(a.iNum16BitSBones, 16), "scale mask");
    // Only the step forward matters; no one needs the padding's offset.
    static_cast<void>(block(true, static_cast<std::uint32_t>(a.iMaskPadBytes), "mask padding"));
    const auto sized = [&](std::uint64_t bytes, const char* what) { return block(bytes != 0, bytes, what); };
    a.pStaticYPRFrames = sized(a.iTotalStaticYPRFrameBytes, "static rotations");
    a.p8BITYPRFrameBaseAngle = sized(a.iTotal8BitYPRFrameBaseAngleBytes, "8-bit rotation bases");
    a.p16BITYPRFrameBaseAngle = sized(a.iTotal16BitYPRFrameBaseAngleBytes, "16-bit rotation bases");
    a.p16BITYPRFrames = block(true, a.iTotal16BitYPRFramesBytes, "16-bit rotations");
    a.p8BITYPRFrameDeltas = sized(a.iTotal8BitYPRFramesBytes, "8-bit rotation deltas");
    a.pFloatTFrames = sized(a.iTotalFloatTFramesBytes, "float translations");
    a.p16BitTFrames = sized(a.iTotal16BitTFrameBytes, "16-bit translation deltas");
    a.p8BitTFrames = sized(a.iTotal8BitTFrameBytes, "8-bit translation deltas");
    a.pStaticTFrames = sized(a.iTotalStaticTFramesBytes, "static translations");
    a.p16BitBaseTFrames = sized(a.iTotal16BitBaseTFrameBytes, "16-bit translation bases");
    a.p8BitBaseTFrames = sized(a.iTotal8BitBaseTFrameBytes, "8-bit translation bases");
    // The header counts this block in 16-byte units, so a value of 3 means 48 bytes.
    a.p16BitSFrames = sized(16ull * static_cast<std::uint32_t>(a.iTotal16BitSFrameBytesOn16), "scale deltas");
    // The header value serves only as a presence test here. The subtraction cannot wrap, since ok
    // implies at is no greater than size.
    if (ok && a.iTotal16BitBaseSFrameBytesOn16 != 0) {
        a.p16BitBaseSFrames = block(true, size - at, "scale bases");  // up to the end of the clip
    }
    return ok;
}

void SKA_InitCursorOld(TAnimDataCursorS& c, const TSkeletonAnimationS& a, std::int32_t frame) {
    c = TAnimDataCursorS{};
    c.anim = &a;
    // With 30 frames, a request for 40 reads frame 29; a clip with zero frames still resolves to
    // frame 0.
    const auto f = static_cast<std::uint64_t>(std::clamp<std::int32_t>(frame, 0, std::max(a.iNumFrames - 1, 0)));
    // Keeps an absent block absent, and gives kClipNoBlock for a sum that would reach it, so the
    // narrowing cast cannot wrap.
    const auto at = [](std::uint32_t block, std::uint64_t offset) {
        return block == kClipNoBlock || offset >= kClipNoBlock - block ? kClipNoBlock
                                                                        : block + static_cast<std::uint32_t>(offset);
    };
    const auto pitch = [](std::int16_t p) { return static_cast<std::uint64_t>(static_cast<std::uint16_t>(p)); };
    if (a.iNum8BitBones > 0) {
        // Only the per-frame data is offset by the frame; bases and masks are shared by all
        // frames. This pitch is in bytes.
        c.p8BitRotationDeltaAngles = at(a.p8BITYPRFrameDeltas, pitch(a.i8BitYPRFramePitch) * f);
        c.p8BitRotationBaseAngles = a.p8BITYPRFrameBaseAngle;
        c.p8BitRotationMask = a.bone8BitRotationMask;
        c.i8BitRotationIndex = 0;
    }
    if (a.iNum16BitBones > 0) {
        // This pitch counts 16-bit values, hence the doubling: pitch 6 at frame 10 starts 120
        // bytes in.
        c.p16BitRotationCurrAngles = at(a.p16BITYPRFrames, 2 * pitch(a.i16BitYPRFramePitch) * f);
        c.p16BitRotationBaseAngles = a.p16BITYPRFrameBaseAngle;
        c.p16BitRotationMask = a.bone16BitRotationMask;
        c.i16BitRotationIndex = 0;
    }
    if (a.iNumStaticBones > 0) {
        c.pStaticRotationCurrAngles = a.pStaticYPRFrames;
        c.iStaticRotationIndex = 0;
    }
    if (a.iNum8BitTBones > 0) {
        c.p8BitTranslationDeltaOffsets = at(a.p8BitTFrames, pitch(a.i8BitTransFramePitch) * f);
        c.p8BitTranslationBaseOffsets = a.p8BitBaseTFrames;
        c.p8BitTranslationMask = a.bone8BitTranslationMask;
        c.i8BitTranslationIndex = 0;
    }
    if (a.iNum16BitTBones > 0) {
        c.p16BitTranslationDeltaOffsets = at(a.p16BitTFrames, 2 * pitch(a.i16BitTransFramePitch) * f);
        c.p16BitTranslationBaseOffsets = a.p16BitBaseTFrames;
        c.p16BitTranslationMask = a.bone16BitTranslationMask;
        c.i16BitTranslationIndex = 0;
    }
    if (a.iNumFloatTBones > 0) {
        // No stored pitch here: each bone has three 4-byte floats per frame, so 4 bones at frame 5
        // start 240 bytes in.
        c.pFloatTranslationCurrOffsets = at(a.pFloatTFrames, 12 * pitch(a.iNumFloatTBones) * f);
        c.iFloatTranslationIndex = 0;
    }
    // Set without a count test, as this is the fallback for bones that carry no translation flag.
    c.pStaticTranslationCurrOffsets = a.pStaticTFrames;
    c.iStaticTranslationIndex = 0;
    if (a.iNum16BitSBones > 0) {
        c.p16BitScaleDeltaOffsets = at(a.p16BitSFrames, 2ull * a.i16BitScaleFramePitch * f);
        c.p16BitScaleBaseOffsets = a.p16BitBaseSFrames;
        c.p16BitScaleMask = a.bone16BitScaleMask;
        c.i16BitScaleIndex = 0;
    }
    c.pBoneAnimInfo = a.iNumBones > 0 ? a.boneAnimInfo : kClipNoBlock;
}

// Bones are not counted here, so the caller must stop after iNumBones calls, expanded and skipped
// together.
void SKA_ExpandNextBoneOld(TAnimDataCursorS& cursor, ChrCntl_PackedTransform& transform) {
    SkaOldBone(cursor, &transform);
}

// Skipping costs a full decode, because how far the rotation values move depends on each bone's
// mask code.
void SKA_SkipNextBoneOld(TAnimDataCursorS& cursor) { SkaOldBone(cursor, nullptr); }

}  // namespace QV::QRT
