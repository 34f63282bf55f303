/*
 * Turns one frame of a motion into a blend-stack frame record, or reads one bone of it alone. A
 * whole frame passes through wrapping of the frame number, channel selection, a lookup in the
 * frame cache, expansion by the clip's encoding on a miss, and assembly into slots under the
 * record's mask. Selection leaves its result in a file-wide flags array that both the cache key
 * and the decoders read, so it has to come first, and one construction must finish before another
 * starts. The single-bone path uses neither the caches nor those flags.
 */
#include "animation/qrt_runtime/frame_construct.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "animation/qrt_runtime/clip_expand.h"
#include "animation/qrt_runtime/frame_cache.h"
#include "animation/qrt_runtime/frame_util.h"
#include "animation/qrt_runtime/skeleton_filter_cache.h"
#include "foundation/hash/elf_hash.h"
#include "foundation/image/byte_order.h"

namespace {

// One byte per stream position, rewritten by SelectChannels. A view that decodes no bones leaves
// the previous contents here, which does no harm because numEvaluated is then 0 and no byte goes
// into the key.
std::uint8_t gSkeletonDecompressionFlags[kChrCntlFrameSlots];

// The upper half of a motion's compression word is passed on as frame flags; the lower half is
// compared with kUncompressed to tell the encoding.
constexpr std::uint32_t kFlagsMask = 0xFFFF0000u;
constexpr std::uint32_t kNoScaleChannels = 0x80000000u;
// In the uncompressed path a position produces a transform only with both bits set, that is 0x3.
// One bit alone still uses up a record of the stream.
constexpr std::uint8_t kInStream = 0x1;
constexpr std::uint8_t kWanted = 0x2;

// Copied bytewise because clip data gives no alignment guarantee for a float; BeF32 then turns the
// big-endian bytes into a host value.
float ReadFloat(const std::uint8_t* at) {
    Image::BeF32 value;
    std::memcpy(&value, at, sizeof(value));
    return value.Get();
}

// The record of a bone at a whole frame, or null when the clip's data does not hold it.
const std::uint8_t* UncompressedRecord(const ChrCntl_Motion_s& motion, std::int32_t frame, std::uint32_t position) {
    // The bone count lies inside the header, so the header must be known to be there before it is
    // read.
    if (motion.compressedData == nullptr || motion.dataSize < kUncompressedHeaderBytes) {
        return nullptr;
    }
    // Held in 64 bits so that frame times bones times record size cannot wrap before the range
    // check.
    const std::uint64_t bones = motion.compressedData[kUncompressedBonesAt];
    // With 10 bones, frame 2 and position 3 this is 16 + 40 * (10 * 2 + 3) = 936, so the data must
    // hold at least 976 bytes. A negative frame is read as frame 0.
    const std::uint64_t at =
        kUncompressedHeaderBytes +
        kUncompressedRecordBytes * (bones * static_cast<std::uint64_t>(std::max(frame, 0)) + position);
    // A position at or past the bone count would otherwise land in a record of the next frame.
    if (position >= bones || at + kUncompressedRecordBytes > motion.dataSize) {
        return nullptr;
    }
    return motion.compressedData + at;
}

// Both arrays need room for four floats. The caller must pass a record that UncompressedRecord has
// already found to lie wholly inside the data.
void ReadRecord(const std::uint8_t* record, float* rotation, float* translation) {
    for (int i = 0; i < 4; ++i) {
        rotation[i] = ReadFloat(record + 4 * i);
    }
    for (int i = 0; i < 3; ++i) {
        translation[i] = ReadFloat(record + 16 + 4 * i);
    }
    translation[3] = 1.0f;
}

// Packs the wanted bones tightly: i walks the records while n counts the transforms written. With
// flags 3, 1, 3 the records 0 and 2 go to transforms 0 and 1, and record 1 is skipped.
void ExpandFrame_Uncompressed(const ChrCntl_PackedFrame& frame, const ChrCntl_Motion_s& motion,
                              const std::uint8_t* flags, float frameNum, std::int32_t numEvaluated,
                              std::int32_t numBlendShapes) {
    // The fraction is dropped, so 12.7 reads frame 12 without interpolation.
    const auto whole = static_cast<std::int32_t>(frameNum);
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < numEvaluated && i < kChrCntlFrameSlots; ++i) {
        if ((flags[i] & (kInStream | kWanted)) != (kInStream | kWanted) || n >= frame.numTransforms) {
            continue;  // the record is passed over whatever its flags
        }
        ChrCntl_PackedTransform& to = frame.transform[n++];
        const std::uint8_t* record = UncompressedRecord(motion, whole, static_cast<std::uint32_t>(i));
        if (record != nullptr) {
            ReadRecord(record, to.rotation, to.translation);
        } else {
            // A missing record still fills its transform, with identity, so that later bones keep
            // their places in the packed order.
            to = ChrCntl_PackedTransform{{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
        }
    }
    // This path reads no blend-shape weights from the clip, so each weight the view asks for is
    // set to zero.
    for (std::int32_t w = 0; w < std::clamp(numBlendShapes, 0, kChrCntlMaxBlendShapes); ++w) {
        frame.header->blendShapeWeight[w] = 0.0f;
    }
}

// Hands the frame to the decoder for the clip's encoding. The flags must already hold the
// selection for this view, and numEvaluated is the number of stream positions to walk.
void ExpandFrame(const ChrCntl_PackedFrame& packed, const ChrCntl_AnimViewInfo_s* view, const ChrCntl_Motion_s& motion,
                 float frameNum, std::int32_t numEvaluated) {
    switch (QV::QRT::ClipEncodingOf(motion)) {
        case QV::QRT::kClipSKA:
            QV::QRT::ExpandFrame_SKA(packed, view, motion, gSkeletonDecompressionFlags, frameNum, numEvaluated,
                                     view->numBlendShapes);
            break;
        case QV::QRT::kClipDiraze:
            QV::QRT::ExpandFrame_Tricky(packed, motion, gSkeletonDecompressionFlags, frameNum, numEvaluated,
                                        view->numBlendShapes);
            break;
        case QV::QRT::kClipUncompressed:
            ExpandFrame_Uncompressed(packed, motion, gSkeletonDecompressionFlags, frameNum, numEvaluated,
                                     view->numBlendShapes);
            break;
        case QV::QRT::kClipQuillmoor:
            QV::QRT::ExpandFrame_Quillmoor(packed, motion, gSkeletonDecompressionFlags, frameNum, numEvaluated);
            break;
        default:
            break;  // other encodings expand nothing
    }
}

// Not looping: held at the last frame. Looping: period numFrames - 1 (the last frame equals the first).
float NormaliseFrame(const ChrCntl_MotionRef_s& ref, float frameNum) {
    const std::int32_t frames = ref.motion.numFrames;
    // With 31 frames, 40 is held at 30. There is no lower bound here: a negative number passes
    // through.
    if (ref.isLooping == 0) {
        return frameNum >= static_cast<float>(frames - 1) ? static_cast<float>(frames - 1) : frameNum;
    }
    // A single frame would make the period 0 and the division below meaningless, so only the
    // fraction is kept: 3.25 becomes 0.25.
    if (frames == 1) {
        return frameNum - std::trunc(frameNum);
    }
    const auto length = static_cast<float>(frames - 1);
    // With 31 frames the period is 30, and 65 becomes 65 - 30 * 2 = 5. The comparison is strict,
    // so exactly 30 stays 30 rather than going to 0.
    if (frameNum > length) {
        frameNum -= length * std::trunc(frameNum / length);
    }
    return frameNum;
}

// Which stream positions the motion walks and which bones it decodes for this view, into the frame's
// mask and the decompression flags: from the skeleton-filter cache when it holds the selection.
void SelectChannels(const ChrCntl_AnimViewInfo_s* view, const QV::QRT::SkeletonFilterRef& filterRef,
                    const QV::QRT::Skeleton* skeleton, QV::QRT::SkeletonFilter& target, std::int32_t& numEvaluated,
                    std::int32_t& numExtracted) {
    using QV::QRT::SkeletonFilterCache;
    // The flags are copied to and from the cache entry by frame slot but mean stream positions, so
    // the two sizes must agree.
    static_assert(QV::QRT::kStreamPositions == kChrCntlFrameSlots);
    SkeletonFilterCache* cache = SkeletonFilterCache::GetSingleton();
    // Without a usable cache the filters are combined afresh on each call, with the same outputs.
    if (cache == nullptr || !cache->IsValid()) {
        QV::QRT::FrameUtil_CombineSkeletonFilters(numEvaluated, numExtracted, gSkeletonDecompressionFlags, &target,
                                                  skeleton, filterRef.m_filter, nullptr, 0, view);
        return;
    }
    const SkeletonFilterCache::Selection selection{filterRef.m_filter, skeleton, view->modelIndex};
    SkeletonFilterCache::CacheParms_s parms;
    // On a hit nothing below sets the two counts, so the lookup has to deliver them through these
    // pointers.
    parms.pNumEvaluated = &numEvaluated;
    parms.pNumExtracted = &numExtracted;
    std::uint32_t handle = 0;
    const bool hit = cache->CacheSkeletonFilter(filterRef.m_ID, static_cast<std::int32_t>(skeleton->nameID),
                                                skeleton->numBones, parms, handle, selection);
    SkeletonFilterCache::CacheEntry* entry = cache->Entry(handle);
    // Taken from target as the caller has sized it, so this must not be called before m_boneCount
    // is set to the filter's count.
    const std::int32_t words = target.WordCount();
    if (hit) {
        for (std::int32_t p = 0; p < kChrCntlFrameSlots; ++p) {
            gSkeletonDecompressionFlags[p] = entry->m_Flags[p].m_bits;
        }
        std::copy_n(entry->m_SkeletonFilter.bits, words, target.m_buffer);
        return;
    }
    // On a miss the selection is worked out straight into the caller's outputs, then copied into
    // the entry for later hits.
    QV::QRT::FrameUtil_CombineSkeletonFilters(numEvaluated, numExtracted, gSkeletonDecompressionFlags, &target,
                                              skeleton, filterRef.m_filter, nullptr, 0, view);
    for (std::int32_t p = 0; p < kChrCntlFrameSlots; ++p) {
        entry->m_Flags[p].m_bits = gSkeletonDecompressionFlags[p];
    }
    // Only the first words are copied next, so the whole array is cleared to keep bits of an
    // earlier selection from surviving above them.
    std::fill(std::begin(entry->m_SkeletonFilter.bits), std::end(entry->m_SkeletonFilter.bits), 0u);
    std::copy_n(target.m_buffer, words, entry->m_SkeletonFilter.bits);
    entry->m_NumEvaluated = numEvaluated;
    entry->m_NumExtracted = numExtracted;
}

}  // namespace

ChrCntl_AnimFrameRef* ChrCntl_AnimFrame_ConstructFrame(const ChrCntl_AnimViewInfo_s* view,
                                                       const ChrCntl_MotionRef_s* motionRef,
                                                       const QV::QRT::SkeletonFilterRef* filterRef,
                                                       const QV::QRT::Skeleton* skeleton, float frameNum,
                                                       const QV::QRT::SkeletonFilterRef*) {
    // Checked before a record is taken from the blend stack, so a refusal here leaves nothing to
    // release.
    if (view == nullptr || motionRef == nullptr || filterRef == nullptr || filterRef->m_filter == nullptr ||
        skeleton == nullptr || motionRef->motion.compressedData == nullptr) {
        return nullptr;
    }
    ChrCntl_AnimFrameRef* result = ChrCntl_AnimFrame_AllocateFrame();
    if (result == nullptr) {
        return nullptr;
    }
    const ChrCntl_Motion_s& motion = motionRef->motion;
    // Done before the number is used anywhere, so that the cache key and the decoder see the same
    // wrapped frame: in a looping clip of 31 frames, 65 and 5 share an entry.
    frameNum = NormaliseFrame(*motionRef, frameNum);
    // The record's whole mask is cleared (its last user's bits, the game-movement bit among them, go), then
    // sized to the motion's filter while its channels are chosen and spread, then covers the frame again.
    QV::QRT::SkeletonFilter& target = result->Mask();
    target.m_boneCount = kChrCntlFrameMaskBits;
    target.DisconnectAll();
    target.m_boneCount = std::min(filterRef->m_filter->BoneCount(), kChrCntlFrameMaskBits);
    std::int32_t numEvaluated = 0;
    std::int32_t numExtracted = 0;
    // A texture-coordinate view decodes no bones.
    if ((view->flags & QV::QRT::kViewAnimatedUV) == 0) {
        SelectChannels(view, *filterRef, skeleton, target, numEvaluated, numExtracted);
    }
    // Only points into storage, either a cache entry or headerOnly below, so it has to be consumed
    // before this function returns.
    ChrCntl_PackedFrame packed;
    // A view with animated UVs needs the header even when no bone is evaluated.
    const bool decode = numEvaluated > 0 || view->m_NumAnimatedUVs != 0;
    // Without bones the frame is its header alone (flags and blend-shape weights): no cache entry holds it.
    alignas(16) std::uint8_t headerOnly[ChrCntl_PackedFrameBytes(0)] = {};
    if (decode) {
        // Null means the storage must come from the cache; if it is still null after the lookup,
        // the construction fails.
        std::uint8_t* bytes = numExtracted > 0 ? nullptr : headerOnly;
        QV::QRT::AnimFrameCache* cache = QV::QRT::AnimFrameCache::GetSingleton();
        // Keyed on what was selected too: another filter or skeleton decodes other channels of the frame.
        const QV::QRT::AnimFrameSelection selection{
            filterRef->m_ID, reinterpret_cast<std::uintptr_t>(skeleton),
            TOLV::Common::HashMem_SDBM(gSkeletonDecompressionFlags, std::min(numEvaluated, kChrCntlFrameSlots))};
        // A frame with no extracted bones never asks the cache and so counts as a miss. The key
        // holds the whole frame number: 12.2 and 12.7 both ask for frame 12.
        const bool hit = numExtracted > 0 && cache != nullptr &&
                         cache->CacheFrame(static_cast<std::uint32_t>(motionRef->id),
                                           reinterpret_cast<std::uintptr_t>(motion.compressedData),
                                           static_cast<std::int32_t>(frameNum), numExtracted, &bytes, selection);
        if (bytes == nullptr) {
            // The record was already taken, so it must be given back before failing.
            ChrCntl_AnimFrame_ReleaseFrame(result);
            return nullptr;  // no frame cache: the runtime was not started
        }
        packed = ChrCntl_PackedFrameAt(bytes, numExtracted);
        auto compression = static_cast<std::uint32_t>(motion.compression);
        std::uint32_t frameFlags = compression & kFlagsMask;
        if ((compression & 0xFFFFu) == static_cast<std::uint32_t>(ChrCntl_Motion_s::kUncompressed)) {
            frameFlags &= ~kNoScaleChannels;
        }
        // Written on a hit as well as on a miss. With an upper half of 0x8002, an uncompressed
        // clip gives 0x00020000 and other encodings 0x80020000.
        packed.header->flags = frameFlags;
        if (!hit) {
            ExpandFrame(packed, view, motion, frameNum, numEvaluated);
        }
    }
    // Runs while the mask still has the filter's size; widening it to the whole frame comes
    // afterwards.
    QV::QRT::FrameUtil_AssembleAnimationFrame(&result->frame, decode ? &packed : nullptr, &target, numEvaluated,
                                              view->numBlendShapes);
    target.m_boneCount = kChrCntlFrameMaskBits;
    return result;
}

// The frame number is used as given, with no hold or wrap, so the caller must bring it into range.
// For null inputs it returns null and leaves out untouched.
ChrCntl_Transform* ChrCntl_AnimFrame_ConstructBoneTransform(ChrCntl_Transform* out, const ChrCntl_AnimViewInfo_s*,
                                                            const ChrCntl_MotionRef_s* motionRef,
                                                            const QV::QRT::SkeletonFilterRef* filterRef, float frameNum,
                                                            std::int32_t boneIndex) {
    if (out == nullptr || motionRef == nullptr || motionRef->motion.compressedData == nullptr || filterRef == nullptr ||
        filterRef->m_filter == nullptr) {
        return nullptr;
    }
    const ChrCntl_Motion_s& motion = motionRef->motion;
    const QV::QRT::SkeletonFilter& filter = *filterRef->m_filter;
    if (!filter.Has(boneIndex)) {
        *out = ChrCntl_IdentityTransform();
    } else if ((static_cast<std::uint32_t>(motion.compression) & 0xFFFFu) ==
               static_cast<std::uint32_t>(ChrCntl_Motion_s::kUncompressed)) {
        // The bone's record at that whole frame, addressed as the whole-frame path does: every stream
        // position below the bone has a record.
        const std::uint8_t* record =
            UncompressedRecord(motion, static_cast<std::int32_t>(frameNum), static_cast<std::uint32_t>(boneIndex));
        if (record != nullptr) {
            // Relies on x, y, z and w lying next to each other in both members.
            ReadRecord(record, &out->rotation.x, &out->translation.x);
        } else {
            *out = ChrCntl_IdentityTransform();
        }
    } else {
        // Starts from what out already holds, so the caller should fill it beforehand: if the
        // decoder returns false, those values stay, apart from translation w.
        ChrCntl_PackedTransform bone{{out->rotation.x, out->rotation.y, out->rotation.z, out->rotation.w},
                                     {out->translation.x, out->translation.y, out->translation.z, 1.0f}};
        if (QV::QRT::ExpandBone_Compressed(bone, motion, filter, frameNum, boneIndex)) {
            out->rotation = cQuat(bone.rotation[0], bone.rotation[1], bone.rotation[2], bone.rotation[3]);
            out->translation = cVector(bone.translation[0], bone.translation[1], bone.translation[2], 1.0f);
        }
    }
    out->translation.w = 1.0f;
    return out;
}
