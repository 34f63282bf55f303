/*
 * Turns a recorded GPU stream back into a memory image and a list of steps to run. LoadGXReplay
 * gunzips the file into one buffer and hands it to DecodeGXReplay, which sizes the image from the
 * header, then walks the words, keeping fills as steps and turning each command's image offset
 * into a host pointer. Those pointers lead into replay.memory, so that vector must not be resized
 * afterwards, and a copy of the replay would still point into the original's image. Fills are only
 * stored here: a player has to copy each one into the image when it reaches that step.
 */
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/gx/gx.h"
#include "platform/gx/gx_draw.h"
#include "platform/gx/gx_recording.h"
#include "platform/gx/gx_recording_format.h"

namespace Host {
namespace {

// Bits a texel and the block of texels a 32-byte tile holds, by texture or copy format.
struct ReplayTileShape {
    std::uint32_t bits, width, height;
};

// The first three shapes come to 32 bytes a block, e.g. 4 bits * 8 * 8 / 8; the 32-bit formats
// take 64 for their 4 by 4 texels. The 1 by 1 default makes the rounding in GXTextureBytes do
// nothing, which leaves plain 4 bytes a texel.
ReplayTileShape TileShapeOf(std::uint32_t format) {
    switch (format) {
        case GX_TF_I4:
        case GX_TF_C4:
        case GX_TF_CMPR:
        case 0x20:  // copy R4
        case 0x30:  // copy Z4
            return {4, 8, 8};
        case GX_TF_I8:
        case GX_TF_IA4:
        case GX_TF_C8:
        case GX_TF_Z8:
        case 0x22:  // copy RA4
        case 0x27:  // copy A8
        case 0x28:  // copy R8
        case 0x29:  // copy G8
        case 0x2A:  // copy B8
        case 0x39:  // copy Z8M
        case 0x3A:  // copy Z8L
            return {8, 8, 4};
        case GX_TF_IA8:
        case GX_TF_RGB565:
        case GX_TF_RGB5A3:
        case GX_TF_C14X2:
        case GX_TF_Z16:
        case 0x23:  // copy RA8
        case 0x2B:  // copy RG8
        case 0x2C:  // copy GB8
        case 0x3C:  // copy Z16L
            return {16, 4, 4};
        case GX_TF_RGBA8:
        case GX_TF_Z24X8:
            return {32, 4, 4};
        default:
            return {32, 1, 1};
    }
}

// Copied rather than read through a cast pointer, so p needs no alignment. The bytes are taken in
// the host's order, which matches the file on a little-endian host.
std::uint32_t ReplayWord(const std::uint8_t* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

// The result is false in every case, so a caller can give the reason and leave in one return
// statement; error may be null.
bool RefuseReplay(std::string* error, const std::string& why) {
    if (error != nullptr) {
        *error = why;
    }
    return false;
}

// Bytes from a command's address that its arguments say it reads or writes; 0 when they do not say.
std::uint64_t ReplayCommandBytes(GXOp op, const std::vector<std::uint32_t>& a, const std::array<std::uint32_t, 3>& copyDst) {
    switch (op) {
        case GXOp::LoadTexObj:
            return a.size() >= 6 ? GXTextureBytes(a[5], a[3], a[4], 1) : 0;
        case GXOp::LoadTlut:
            return a.size() >= 5 ? static_cast<std::uint64_t>(a[4]) * 2 : 0;
        case GXOp::CallDisplayList:
            return a.size() >= 3 ? a[2] : 0;
        // A texture copy's own arguments hold no size, so it comes from the latest TexCopyDst,
        // which the decoder keeps in copyDst.
        case GXOp::CopyTex:
            return GXTextureBytes(copyDst[2], copyDst[0], copyDst[1], 1);
        default:
            return 0;
    }
}

}  // namespace

std::uint64_t GXTextureBytes(std::uint32_t format, std::uint32_t width, std::uint32_t height, std::uint32_t levels) {
    const ReplayTileShape s = TileShapeOf(format);
    std::uint64_t total = 0;
    for (std::uint32_t level = 0; level < std::max(levels, 1u); ++level) {
        const std::uint64_t w = std::max(width >> level, 1u);
        const std::uint64_t h = std::max(height >> level, 1u);
        // Partly covered tiles count whole: a 10 by 4 CMPR level needs 2 * 1 tiles of 8 by 8, so
        // 64 bytes.
        const std::uint64_t tiles = (w + s.width - 1) / s.width * ((h + s.height - 1) / s.height);
        total += tiles * s.width * s.height * s.bits / 8;
        // Later levels would stay 1 by 1. Stopping also keeps the shifts below 32 whatever levels
        // says, since any 32-bit size is down to 1 by level 31.
        if (w == 1 && h == 1) {
            break;
        }
    }
    return total;
}

// Resets replay first; after a failure it may hold the steps decoded so far, so use it only on
// true. The fifth header word is not read: displayCopies is counted from the commands themselves.
bool DecodeGXReplay(const std::uint8_t* begin, const std::uint8_t* end, GXReplay& replay, std::string* error) {
    replay = GXReplay{};
    const auto words = static_cast<std::size_t>(end - begin) / 4;
    if (words < 5 || ReplayWord(begin) != kGXReplayMagic) {
        return RefuseReplay(error, "not a GPU recording");
    }
    if (ReplayWord(begin + 4) != kGXReplayVersion) {
        return RefuseReplay(error, "a GPU recording of another version");
    }
    const std::uint64_t memory = static_cast<std::uint64_t>(ReplayWord(begin + 12)) << 32 | ReplayWord(begin + 8);
    if (memory > kGXReplayMaxMemory) {
        return RefuseReplay(error, "a GPU recording whose memory is too large");
    }
    // Rounded up to whole 64-bit words. The size must be final here, because addresses inside the
    // image are taken below.
    replay.memory.assign((memory + 7) / 8, 0);
    std::array<std::uint32_t, 3> copyDst{};
    std::size_t at = 5;
    const auto word = [begin](std::size_t i) { return ReplayWord(begin + i * 4); };
    while (at < words) {
        const std::uint32_t header = word(at++);
        const std::uint32_t count = header & 0xFFFFu;
        // at never passes words, so comparing with what is left cannot wrap, as at + count might.
        if (words - at < count) {
            return RefuseReplay(error, "a GPU recording cut short");
        }
        GXReplay::Step step;
        if (header >> 16 == kGXReplayFillOp) {
            if (count != 3) {
                return RefuseReplay(error, "a GPU recording with a malformed fill");
            }
            step.fill = true;
            step.offset = static_cast<std::uint64_t>(word(at + 1)) << 32 | word(at);
            const std::uint32_t bytes = word(at + 2);
            at += 3;
            // The byte count excludes the padding: 10 bytes take 3 words, and only the 10 are kept
            // in the step.
            const std::size_t padded = (static_cast<std::size_t>(bytes) + 3) / 4;
            // The offset is tested first so that the subtraction from the memory size cannot go
            // below zero.
            if (step.offset < kGXReplayFirstOffset || step.offset > replay.MemoryBytes() ||
                bytes > replay.MemoryBytes() - step.offset) {
                return RefuseReplay(error, "a GPU recording whose fill lies outside its memory");
            }
            if (words - at < padded) {
                return RefuseReplay(error, "a GPU recording cut short");
            }
            step.bytes.assign(begin + at * 4, begin + at * 4 + bytes);
            at += padded;
            replay.steps.push_back(std::move(step));
            continue;
        }
        step.call.op = static_cast<GXOp>(header >> 16);
        for (std::uint32_t i = 0; i < count; ++i) {
            step.call.args.push_back(word(at + i));
        }
        at += count;
        std::vector<std::uint32_t>& a = step.call.args;
        if (step.call.op == GXOp::TexCopyDst && a.size() >= 3) {
            copyDst = {a[0], a[1], a[2]};
        }
        if (step.call.op == GXOp::CopyDisp) {
            ++replay.displayCopies;
        }
        const int slot = GXReplayAddressArgument(step.call.op);
        if (slot >= 0 && a.size() >= static_cast<std::size_t>(slot) + 2) {
            const std::uint64_t offset = static_cast<std::uint64_t>(a[slot + 1]) << 32 | a[slot];
            const std::uint64_t bytes = ReplayCommandBytes(step.call.op, a, copyDst);
            // Offset 0 passes as a null address. Where ReplayCommandBytes gives 0, as for Array
            // and CopyDisp, only the start is checked, and it may equal the image's end.
            if (offset != 0 && (offset < kGXReplayFirstOffset || offset > replay.MemoryBytes() ||
                                bytes > replay.MemoryBytes() - offset)) {
                return RefuseReplay(error, "a GPU recording whose command points outside its memory");
            }
            const std::uint64_t address =
                offset == 0 ? 0 : static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(replay.Memory() + offset));
            // Written back over the offset in the same low, high order, so the arguments read like
            // a live command's and GXArgAddress can join them.
            a[slot] = static_cast<std::uint32_t>(address);
            a[slot + 1] = static_cast<std::uint32_t>(address >> 32);
        }
        replay.steps.push_back(std::move(step));
    }
    return true;
}

bool LoadGXReplay(const std::string& path, GXReplay& replay, std::string* error) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        return RefuseReplay(error, "cannot open " + path);
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[1 << 16];
    int n = 0;
    while ((n = gzread(file, chunk, sizeof chunk)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
        // Bounds the unpacked size, since a small gzip file can expand to far more than its own
        // length.
        if (bytes.size() > kGXReplayMaxMemory * 2) {
            gzclose(file);
            return RefuseReplay(error, path + ": too large");
        }
    }
    // gzread gives 0 at the end of the data and a negative number on an error, so the last n tells
    // why the loop stopped.
    const bool broken = n < 0;
    gzclose(file);
    if (broken) {
        return RefuseReplay(error, path + ": not a readable gzip file");
    }
    return DecodeGXReplay(bytes.data(), bytes.data() + bytes.size(), replay, error);
}

}  // namespace Host
