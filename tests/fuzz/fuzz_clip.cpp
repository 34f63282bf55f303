// Raw clips of every encoding: byte 0 picks the encoding (low 7 bits: 0 SKA, 1 Diraze, 3 uncompressed,
// 4 Quillmoor; bit 7: no scale channels), byte 1 the stream's bones, byte 2 the frames; the rest is the
// clip. The registration check must answer with a reason when it refuses; checked or not, every frame and
// single bone decodes inside the clip.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "animation/qrt_runtime/clip_expand.h"

namespace {

void DecodeClip(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return;
    }
    const std::uint32_t encoding = data[0] & 0x7Fu;
    const std::int32_t bones = data[1] % (kChrCntlFrameSlots + 1);
    ChrCntl_Motion_s motion;
    motion.numFrames = data[2];
    motion.compression = static_cast<std::int32_t>(encoding | ((data[0] & 0x80u) != 0 ? 0x80000000u : 0u));
    std::vector<std::uint8_t> clip(data + 3, data + size);  // a clip of its own: reads past it are caught
    motion.compressedData = clip.data();
    motion.dataSize = static_cast<std::uint32_t>(clip.size());
    std::uint32_t badAt = 0;
    std::string why;
    if (!QV::QRT::ChrCntl_CheckClip(motion, bones, 4, badAt, why) && why.empty()) {
        __builtin_trap();
    }
    std::uint32_t words[kChrCntlFrameMaskWords] = {};
    QV::QRT::SkeletonFilter filter(words, bones);
    std::uint8_t flags[kChrCntlFrameSlots] = {};
    for (std::int32_t b = 0; b < bones; ++b) {
        filter.Set(b);
        flags[b] = (b % 3 == 1) ? 0x1 : 0x3;  // every third position only stepped over
    }
    std::vector<std::uint8_t> bytes(ChrCntl_PackedFrameBytes(kChrCntlFrameSlots));
    const ChrCntl_PackedFrame packed = ChrCntl_PackedFrameAt(bytes.data(), kChrCntlFrameSlots);
    ChrCntl_ChrInfo_s character;
    character.version = 26;
    character.mNumBlendShapes = 4;
    character.mBlendShapeHashes = {0, 0x100, 0x200, 0xFFFFFFFFu};
    ChrCntl_AnimViewInfo_s view;
    view.character = &character;
    view.numBlendShapes = 4;
    for (const float frame : {0.0f, 1.5f, static_cast<float>(motion.numFrames) - 0.5f, -2.0f, 1e9f}) {
        switch (encoding) {
            case QV::QRT::kClipSKA: QV::QRT::ExpandFrame_SKA(packed, &view, motion, flags, frame, bones, 4); break;
            case QV::QRT::kClipDiraze: QV::QRT::ExpandFrame_Tricky(packed, motion, flags, frame, bones, 4); break;
            case QV::QRT::kClipQuillmoor: QV::QRT::ExpandFrame_Quillmoor(packed, motion, flags, frame, bones); break;
            default: break;
        }
        ChrCntl_PackedTransform bone{};
        static_cast<void>(QV::QRT::ExpandBone_Compressed(bone, motion, filter, frame, bones - 1));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    DecodeClip(data, size);
    return 0;
}
