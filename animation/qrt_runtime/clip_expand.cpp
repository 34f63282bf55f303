/*
 * Turns a compressed clip into packed transforms and blend-shape weights for one frame, or into a
 * single bone, and tests beforehand whether a clip can be decoded. Bones lie in the stream one
 * after another, so a bone is reached only by decoding or skipping those before it; WalkPositions
 * does this for whole frames and BonesBefore gives the number to skip for one bone. Each call
 * builds its own cursor or reader, so nothing carries over between frames. ChrCntl_CheckClip runs
 * the same decoders or skips and reports where they fault, while the expand functions fall back to
 * the identity or leave their output alone.
 */
#include "animation/qrt_runtime/clip_expand.h"

#include <algorithm>

#include "animation/qrt_runtime/clip_diraze.h"
#include "animation/qrt_runtime/clip_quillmoor.h"
#include "animation/qrt_runtime/clip_ska.h"
#include "animation/qrt_runtime/clip_ska_old.h"

namespace QV::QRT {
namespace {

constexpr std::uint8_t kPositionInStream = 0x1;
constexpr std::uint8_t kPositionWanted = 0x2;

// Both w components are 1, the translation's as well as the rotation's.
ChrCntl_PackedTransform PackedIdentity() { return {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}; }

// The comparison is false for NaN too, so NaN reads frame 0 just as a negative frame does.
float FromZero(float frameNum) { return frameNum > 0.0f ? frameNum : 0.0f; }

std::int32_t WholeFrame(float frameNum) {
    // 2147483520 is the largest float below 2^31, equal to 0x7FFFFF80; converting anything larger
    // to int32 would be undefined. Below it the fraction is cut off: 7.9 becomes 7.
    return frameNum >= 2147483520.0f ? 0x7FFFFF80 : static_cast<std::int32_t>(FromZero(frameNum));
}

// The walk shared by every encoding: decode(transform) for a wanted position, skip() for one only in the
// stream; ok() false once the decoder met a fault, from which point every wanted bone is the identity.
template <class Decode, class Skip, class Ok>
void WalkPositions(const ChrCntl_PackedFrame& frame, const std::uint8_t* flags, std::int32_t numEvaluated,
                   Decode decode, Skip skip, Ok ok) {
    // i counts positions and n the transforms written. Flags 3, 0, 1, 3 put position 0 in
    // transform 0, pass position 1 without touching the stream, skip the data of position 2 and
    // put position 3 in transform 1.
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < std::min(numEvaluated, kChrCntlFrameSlots); ++i) {
        if ((flags[i] & kPositionInStream) == 0) {
            continue;
        }
        if ((flags[i] & kPositionWanted) == 0) {
            if (ok()) {
                skip();
            }
            continue;
        }
        // Keeps the writes inside the frame's transforms; later positions are then neither decoded
        // nor skipped.
        if (n >= frame.numTransforms) {
            return;
        }
        ChrCntl_PackedTransform& to = frame.transform[n++];
        // ok() is asked twice: before, so that a faulted decoder is not run again, and after, so
        // that a bone left half written by a new fault is replaced whole.
        if (ok()) {
            decode(to);
        }
        if (!ok()) {
            to = PackedIdentity();
        }
    }
}

// The offset and reason of a failed load are dropped here, since the expand functions have no way
// to report them; ChrCntl_CheckClip does its own load to pass them on.
bool NewerLayout(const ChrCntl_Motion_s& motion, SkeletonAnimationS& anim) {
    std::uint32_t badAt = 0;
    std::string why;
    return SKA_LoadFromMem(motion.compressedData, motion.dataSize, anim, badAt, why);
}

bool OlderLayout(const ChrCntl_Motion_s& motion, TSkeletonAnimationS& anim) {
    std::uint32_t badAt = 0;
    std::string why;
    return SKA_LoadFromMemOld(motion.compressedData, motion.dataSize, anim, badAt, why);
}

void SkaBlendShapes(const ChrCntl_PackedFrame& frame, const ChrCntl_AnimViewInfo_s* view, AnimDataCursorS& cursor,
                    std::int32_t numBlendShapes) {
    const ChrCntl_ChrInfo_s* character = view != nullptr ? view->character : nullptr;
    if (character != nullptr && character->version >= ChrCntl_ChrInfo_s::kBlendShapeVersion &&
        character->mNumBlendShapes > 0) {
        float weight = 0.0f;
        std::uint32_t id = 0;
        // The smallest of the three bounds both the table reads and the writes; weights from there
        // on are left as they were.
        const auto shapes = std::min<std::size_t>(
            {static_cast<std::size_t>(character->mNumBlendShapes), character->mBlendShapeHashes.size(),
             static_cast<std::size_t>(kChrCntlMaxBlendShapes)});
        // Channels and the character's table both ascend by hash.
        for (std::size_t k = 0; k < shapes; ++k) {
            const std::uint32_t hash = character->mBlendShapeHashes[k];
            // A merge of two ascending lists, in which a channel read too far is held for a later
            // hash. With table 10, 20, 30 and channels 10 and 30, hash 10 takes the first, hash 20
            // reads channel 30 and gets 0, and hash 30 takes that held channel. The loop relies on
            // the expander raising id to at least hash, also once the channels run out.
            while (id < hash) {
                SKA_ExpandNextBlendShape(cursor, weight, id);
            }
            frame.header->blendShapeWeight[k] = id == hash ? weight : 0.0f;
        }
        return;
    }
    // Without a usable character table no channel can be matched to a slot, so the caller's count
    // of weights is cleared.
    for (std::int32_t w = 0; w < std::clamp(numBlendShapes, 0, kChrCntlMaxBlendShapes); ++w) {
        frame.header->blendShapeWeight[w] = 0.0f;
    }
}

ClipReader ReaderOf(const ChrCntl_Motion_s& motion) { return ClipReader(motion.compressedData, motion.dataSize); }

bool WithoutScale(const ChrCntl_Motion_s& motion) {
    // The flag is the top bit of compression, hence the unsigned cast; ClipEncodingOf keeps only
    // the low 16 bits, so the flag does not disturb the encoding.
    return (static_cast<std::uint32_t>(motion.compression) & kClipNoScaleChannels) != 0;
}

void TrickyBone(ChrCntl_PackedTransform& to, ClipReader& reader, float t, bool withoutScale) {
    withoutScale ? TrickyDecodeNextBoneWithoutScale(to, reader, t) : TrickyDecodeNextBone(to, reader, t);
}
void TrickySkip(ClipReader& reader, bool withoutScale) {
    static_cast<void>(withoutScale ? TrickySkipNextBoneWithoutScale(reader) : TrickySkipNextBone(reader));
}

// Positions the filter holds below boneIndex: the bones of the stream before it.
std::int32_t BonesBefore(const SkeletonFilter& filter, std::int32_t boneIndex) {
    // Converts a bone index to a stream position: with a filter holding 0, 2 and 5, bone 5 has two
    // bones before it.
    std::int32_t count = 0;
    for (std::int32_t b = 0; b < boneIndex; ++b) {
        count += filter.Has(b) ? 1 : 0;
    }
    return count;
}

}  // namespace

void ExpandFrame_SKA(const ChrCntl_PackedFrame& frame, const ChrCntl_AnimViewInfo_s* view,
                     const ChrCntl_Motion_s& motion, const std::uint8_t* flags, float frameNum,
                     std::int32_t numEvaluated, std::int32_t numBlendShapes) {
    // SKA frames are whole, so the fraction is dropped here, whereas the Diraze and Quillmoor
    // paths pass it to their curves.
    const std::int32_t whole = WholeFrame(frameNum);
    if (SKA_IsNewerLayout(motion.compressedData, motion.dataSize)) {
        SkeletonAnimationS anim;
        // A clip that does not load or has no frames leaves transforms and weights as the caller
        // had them.
        if (!NewerLayout(motion, anim) || anim.iNumFrames == 0) {
            return;
        }
        AnimDataCursorS cursor;
        SKA_InitCursor(cursor, anim, whole);
        // An animated-UV view decodes no bones; its weights come from the same cursor.
        if (view == nullptr || (view->flags & kViewAnimatedUV) == 0) {
            WalkPositions(
                frame, flags, numEvaluated, [&](ChrCntl_PackedTransform& to) { SKA_ExpandNextBone(cursor, to); },
                [&] { SKA_SkipNextBone(cursor); }, [&] { return !cursor.fault; });
        }
        SkaBlendShapes(frame, view, cursor, numBlendShapes);
        return;
    }
    // The older layout fills transforms only; numBlendShapes and the view play no part on this
    // path.
    TSkeletonAnimationS anim;
    if (!OlderLayout(motion, anim) || anim.iNumFrames == 0) {
        return;
    }
    TAnimDataCursorS cursor;
    SKA_InitCursorOld(cursor, anim, whole);
    WalkPositions(
        frame, flags, numEvaluated, [&](ChrCntl_PackedTransform& to) { SKA_ExpandNextBoneOld(cursor, to); },
        [&] { SKA_SkipNextBoneOld(cursor); }, [&] { return !cursor.fault; });
}

void ExpandFrame_Tricky(const ChrCntl_PackedFrame& frame, const ChrCntl_Motion_s& motion, const std::uint8_t* flags,
                        float frameNum, std::int32_t numEvaluated, std::int32_t numBlendShapes) {
    const float t = FromZero(frameNum);
    const bool noScale = WithoutScale(motion);
    ClipReader reader = ReaderOf(motion);
    WalkPositions(
        frame, flags, numEvaluated, [&](ChrCntl_PackedTransform& to) { TrickyBone(to, reader, t, noScale); },
        [&] { TrickySkip(reader, noScale); }, [&] { return reader.Ok(); });
    const std::int32_t shapes = std::clamp(numBlendShapes, 0, kChrCntlMaxBlendShapes);
    // The weight channels follow the last bone in the same stream, so they can be read only after
    // the walk has consumed the bones before them.
    if (reader.Ok()) {
        TrickyDecodeBlendShapes(*frame.header, reader, t, shapes);
    }
    // Covers a fault in the bones as well as one among the weights; in the second case weights
    // already decoded are cleared too, so no partial set remains.
    if (!reader.Ok()) {
        std::fill_n(frame.header->blendShapeWeight, shapes, 0.0f);
    }
}

void ExpandFrame_Quillmoor(const ChrCntl_PackedFrame& frame, const ChrCntl_Motion_s& motion,
                           const std::uint8_t* flags, float frameNum, std::int32_t numEvaluated) {
    const float t = FromZero(frameNum);
    ClipReader reader = ReaderOf(motion);
    WalkPositions(
        frame, flags, numEvaluated, [&](ChrCntl_PackedTransform& to) { QuillmoorDecodeNextBone(to, reader, t); },
        [&] { static_cast<void>(QuillmoorSkipNextBone(reader)); }, [&] { return reader.Ok(); });
}

bool ExpandBone_Compressed(ChrCntl_PackedTransform& out, const ChrCntl_Motion_s& motion, const SkeletonFilter& filter,
                           float frameNum, std::int32_t boneIndex) {
    const std::uint32_t encoding = ClipEncodingOf(motion);
    // Decided before out is touched, so a false return leaves it as it was; uncompressed clips
    // take this exit.
    if (encoding != kClipSKA && encoding != kClipDiraze && encoding != kClipQuillmoor) {
        return false;
    }
    // A bone the filter lacks has no data in the stream. It counts as handled, with the identity
    // as its value.
    if (!filter.Has(boneIndex)) {
        out = PackedIdentity();
        return true;
    }
    const std::int32_t before = BonesBefore(filter, boneIndex);
    const float t = FromZero(frameNum);
    if (encoding == kClipSKA) {
        if (SKA_IsNewerLayout(motion.compressedData, motion.dataSize)) {
            SkeletonAnimationS anim;
            // Still counts as handled: the result is true and out keeps what the caller passed in.
            if (!NewerLayout(motion, anim) || anim.iNumFrames == 0) {
                return true;
            }
            AnimDataCursorS cursor;
            SKA_InitCursor(cursor, anim, WholeFrame(frameNum));
            // The skip loop ends early on a fault, and the check after the decode then replaces
            // out, whether the fault came from a skipped bone or from the wanted one.
            for (std::int32_t i = 0; i < before && !cursor.fault; ++i) {
                SKA_SkipNextBone(cursor);
            }
            SKA_ExpandNextBone(cursor, out);
            if (cursor.fault) {
                out = PackedIdentity();
            }
            return true;
        }
        TSkeletonAnimationS anim;
        if (!OlderLayout(motion, anim) || anim.iNumFrames == 0) {
            return true;
        }
        TAnimDataCursorS cursor;
        SKA_InitCursorOld(cursor, anim, WholeFrame(frameNum));
        for (std::int32_t i = 0; i < before && !cursor.fault; ++i) {
            SKA_SkipNextBoneOld(cursor);
        }
        SKA_ExpandNextBoneOld(cursor, out);
        if (cursor.fault) {
            out = PackedIdentity();
        }
        return true;
    }
    ClipReader reader = ReaderOf(motion);
    const bool noScale = WithoutScale(motion);
    for (std::int32_t i = 0; i < before && reader.Ok(); ++i) {
        encoding == kClipDiraze ? TrickySkip(reader, noScale)
                                : static_cast<void>(QuillmoorSkipNextBone(reader));
    }
    // Ok() is tested again after the decode because the wanted bone itself can stop the reader
    // partway through its channels.
    if (reader.Ok()) {
        encoding == kClipDiraze ? TrickyBone(out, reader, t, noScale) : QuillmoorDecodeNextBone(out, reader, t);
    }
    if (!reader.Ok()) {
        out = PackedIdentity();
    }
    return true;
}

bool ChrCntl_CheckClip(const ChrCntl_Motion_s& motion, std::int32_t streamBones, std::int32_t numBlendShapes,
                       std::uint32_t& badAt, std::string& why) {
    const std::uint32_t encoding = ClipEncodingOf(motion);
    streamBones = std::clamp(streamBones, 0, kChrCntlFrameSlots);
    // Returns true when there is no fault, so its result can serve directly as the check's own;
    // badAt and why are written only on a fault.
    const auto faulted = [&](bool fault, std::uint32_t at, const char* what) {
        if (fault) {
            badAt = at;
            why = what;
        }
        return !fault;
    };
    if (encoding == kClipSKA) {
        if (SKA_IsNewerLayout(motion.compressedData, motion.dataSize)) {
            SkeletonAnimationS anim;
            if (!SKA_LoadFromMem(motion.compressedData, motion.dataSize, anim, badAt, why)) {
                return false;
            }
            // Takes the larger count, since frame expansion walks the positions it is asked for
            // and not the clip's own number: a 40-bone clip checked for 52 positions is walked for
            // 52.
            const std::int32_t bones = std::max<std::int32_t>(streamBones, anim.iNumBones);
            for (std::int32_t f = 0; f < anim.iNumFrames; ++f) {
                // Every frame gets a fresh cursor because a fault may show in one frame only; the
                // cost is frames times bones, which suits loading rather than playback.
                AnimDataCursorS cursor;
                SKA_InitCursor(cursor, anim, f);
                ChrCntl_PackedTransform scratch{};
                for (std::int32_t b = 0; b < bones && !cursor.fault; ++b) {
                    SKA_ExpandNextBone(cursor, scratch);
                }
                float weight = 0.0f;
                std::uint32_t id = 0;
                // The count comes from the clip's header here; the numBlendShapes argument matters
                // only to Diraze clips.
                for (std::int32_t s = 0; s < anim.iNumBlendShapes && !cursor.fault; ++s) {
                    SKA_ExpandNextBlendShape(cursor, weight, id);
                }
                if (!faulted(cursor.fault, cursor.faultAt, "SKA frame reads past the end of the clip")) {
                    return false;
                }
            }
            return true;
        }
        TSkeletonAnimationS anim;
        if (!SKA_LoadFromMemOld(motion.compressedData, motion.dataSize, anim, badAt, why)) {
            return false;
        }
        const std::int32_t bones = std::max<std::int32_t>(streamBones, anim.iNumBones);
        for (std::int32_t f = 0; f < anim.iNumFrames; ++f) {
            TAnimDataCursorS cursor;
            SKA_InitCursorOld(cursor, anim, f);
            ChrCntl_PackedTransform scratch{};
            for (std::int32_t b = 0; b < bones && !cursor.fault; ++b) {
                SKA_ExpandNextBoneOld(cursor, scratch);
            }
            if (!faulted(cursor.fault, cursor.faultAt, "SKA frame reads past the end of the clip")) {
                return false;
            }
        }
        return true;
    }
    if (encoding == kClipDiraze || encoding == kClipQuillmoor) {
        // One walk does for all frames, as the skips take no frame number. A Diraze channel has
        // the same length at every frame, and skipping it covers its whole sample table.
        ClipReader reader = ReaderOf(motion);
        const bool noScale = WithoutScale(motion);
        for (std::int32_t b = 0; b < streamBones && reader.Ok(); ++b) {
            encoding == kClipDiraze ? TrickySkip(reader, noScale) : static_cast<void>(QuillmoorSkipNextBone(reader));
        }
        if (encoding == kClipDiraze && reader.Ok()) {
            // The weights follow the bones, so their channels are checked from where the bone walk
            // ended; a negative count is taken as 0.
            static_cast<void>(TrickySkipChannels(reader, static_cast<std::uint32_t>(std::max(numBlendShapes, 0))));
        }
        return faulted(!reader.Ok(), reader.Offset(), "channel invalid, nested too deep or past the end of the clip");
    }
    if (encoding == kClipUncompressed) {
        constexpr std::uint32_t kHeader = 16;
        constexpr std::uint32_t kBonesAt = 5;
        constexpr std::uint64_t kRecord = 40;
        if (motion.compressedData == nullptr || motion.dataSize < kHeader) {
            return faulted(true, 0, "uncompressed header runs past the end of the clip");
        }
        // One 40-byte record per bone and frame after the 16-byte header: 20 bones and 30 frames
        // need 16 + 40 * 20 * 30 = 24016 bytes. The product is formed in 64 bits because a large
        // frame count would wrap 32 bits and pass the comparison.
        const std::uint64_t bytes = kHeader + kRecord * motion.compressedData[kBonesAt] *
                                                  static_cast<std::uint64_t>(std::max(motion.numFrames, 0));
        return faulted(bytes > motion.dataSize, kHeader, "uncompressed records run past the end of the clip");
    }
    return true;
}

}  // namespace QV::QRT
