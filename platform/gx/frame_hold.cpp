/*
 * Rewrites a frame's commands so that they can run after memory they read has changed. HoldFrame
 * walks the words once, following the array bases through GXArrayBases::See; display lists and
 * indexed matrix and light entries found in the given memory are copied and their commands pointed
 * at the copies, while other commands pass unchanged. The held words contain raw addresses into
 * `copies`, so that vector must neither reallocate nor be destroyed before they have run.
 */
#include "platform/gx/frame_hold.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/gx/frame_skip.h"
#include "platform/gx/gx_vertex.h"

namespace Host {
namespace {

bool Inside(const std::vector<GXRasteriser::MemoryRange>& memory, std::uintptr_t at, std::size_t size) {
    return at != 0 && GXRasteriser::InRanges(memory, reinterpret_cast<const void*>(at), size);
}

// The array a load by index reads and the bytes it takes there (0: not such a load).
struct IndexedLoad {
    std::uint32_t array = 0;
    std::size_t bytes = 0;
};

IndexedLoad LoadOf(GXOp op, std::span<const std::uint32_t> args) {
    switch (op) {
        case GXOp::PosMtxIndx:
            return {GX_POS_MTX_ARRAY, 12 * sizeof(float)};
        case GXOp::NrmMtxIndx:
            return {GX_NRM_MTX_ARRAY, 9 * sizeof(float)};
        case GXOp::TexMtxIndx:
            // A 3x4 matrix takes 12 floats, 48 bytes; another type, or none given, takes 8 floats,
            // 32 bytes.
            return {GX_TEX_MTX_ARRAY, (args.size() > 2 && args[2] == GX_TG_MTX3x4 ? 12 : 8) * sizeof(float)};
        case GXOp::LightObjIndx:
            return {GX_LIGHT_ARRAY, GXRasteriser::kLightObjectBytes};
        default:
            return {};
    }
}

}  // namespace

void GXArrayBases::See(GXOp op, std::span<const std::uint32_t> args) {
    if (op == GXOp::Array && args.size() >= 4 && args[0] < mBases.size()) {
        mBases[args[0]] = Base{args[1], args[2], args[3]};
    }
}

// `arrays` must come in as the bases stood at the frame's start, since a load may use an array set
// in an earlier frame.
void HoldFrame(std::span<const std::uint32_t> frame, GXArrayBases& arrays,
               const std::vector<GXRasteriser::MemoryRange>& memory, std::vector<std::uint32_t>& held,
               std::vector<std::uint8_t>& copies) {
    held.clear();  // keeps its room
    copies.clear();
    // Where a copy's address goes in `held` (its low word; the high one follows), and where the copy starts:
    // filled in once every copy is made and `copies` no longer moves.
    struct Patch {
        std::size_t word, offset;
    };
    std::vector<Patch> patches;
    const auto copy = [&](std::uintptr_t at, std::size_t size) {
        // Rounded up to a multiple of 32: after 48 bytes the next copy starts at 64.
        const std::size_t offset = (copies.size() + 31) & ~std::size_t{31};
        copies.resize(offset + size);
        std::memcpy(copies.data() + offset, reinterpret_cast<const void*>(at), size);
        return offset;
    };
    const auto put = [&held](GXOp op, std::span<const std::uint32_t> args) {
        held.push_back(static_cast<std::uint32_t>(op) << 16 | static_cast<std::uint32_t>(args.size()));
        held.insert(held.end(), args.begin(), args.end());
    };
    ForEachCommand(frame, [&](GXOp op, std::span<const std::uint32_t> args) {
        arrays.See(op, args);
        if (op == GXOp::CallDisplayList && args.size() >= 3 &&
            Inside(memory, GXArgAddress(args[0], args[1]), args[2])) {
            const std::size_t offset = copy(GXArgAddress(args[0], args[1]), args[2]);
            // Taken before the command goes in: with 10 words held, its header becomes word 10 and
            // the address words 11 and 12.
            const std::size_t at = held.size() + 1;
            put(op, args);
            patches.push_back({at, offset});
            return;
        }
        const IndexedLoad load = LoadOf(op, args);
        if (load.bytes != 0 && args.size() >= 2) {
            const GXArrayBases::Base& base = arrays.mBases[load.array];
            const std::uintptr_t at = GXArgAddress(base.low, base.high) + std::uintptr_t{args[0]} * base.stride;
            // The base is tested by itself because a null one still gives a non-zero address for a
            // later entry: index 3 at stride 48 gives 144.
            if (GXArgAddress(base.low, base.high) != 0 && Inside(memory, at, load.bytes)) {
                // The array pointed at the copy for the load of its first entry, then back.
                const std::size_t offset = copy(at, load.bytes);
                const std::uint32_t toCopy[] = {load.array, 0, 0, base.stride};
                // One word further than for a display list, as the array number comes before the
                // address.
                patches.push_back({held.size() + 2, offset});
                put(GXOp::Array, toCopy);
                std::array<std::uint32_t, 3> first{};
                const std::size_t n = std::min(args.size(), first.size());
                std::copy_n(args.begin(), n, first.begin());
                // The copy holds a single entry, so the index becomes 0 whatever it was.
                first[0] = 0;
                put(op, std::span(first).first(n));
                const std::uint32_t back[] = {load.array, base.low, base.high, base.stride};
                put(GXOp::Array, back);
                return;
            }
        }
        put(op, args);
    });
    for (const Patch& patch : patches) {
        // An address of 0x100000020 is stored as 0x20, then 1.
        const auto at = reinterpret_cast<std::uint64_t>(copies.data() + patch.offset);
        held[patch.word] = static_cast<std::uint32_t>(at);
        held[patch.word + 1] = static_cast<std::uint32_t>(at >> 32);
    }
}

}  // namespace Host
