// What the GPU recordings' writer and reader share: the file's constants, the commands that carry a
// host address, and the sizes of the vertex attributes a display list holds.
#pragma once
#include <cstdint>

#include "platform/gx/gx_stream.h"
#include "platform/gx/gx_vertex.h"

namespace Host {

inline constexpr std::uint32_t kGXReplayMagic = 0x31525847;  // "GXR1"
inline constexpr std::uint32_t kGXReplayVersion = 1;
inline constexpr std::uint32_t kGXReplayFillOp = 0xFFFF;
// Offset 0 stands for a null address, so the memory's first bytes are never used.
inline constexpr std::uint64_t kGXReplayFirstOffset = 32;
// The largest memory and fill a recording may ask for.
inline constexpr std::uint64_t kGXReplayMaxMemory = std::uint64_t{1} << 30;

// The argument holding the low word of a command's host address (the high word follows), or -1.
[[nodiscard]] constexpr int GXReplayAddressArgument(GXOp op) {
    switch (op) {
        case GXOp::LoadTexObj:
        case GXOp::LoadTlut:
        case GXOp::Array:
            return 1;
        case GXOp::CallDisplayList:
        case GXOp::CopyTex:
        case GXOp::CopyDisp:
            return 0;
        default:
            return -1;
    }
}

[[nodiscard]] constexpr std::uint32_t GXVertexComponentBytes(std::uint32_t comp) {
    return comp == GX_U8 || comp == GX_S8 ? 1 : (comp == GX_U16 || comp == GX_S16 ? 2 : 4);
}

[[nodiscard]] constexpr std::uint32_t GXVertexColourBytes(std::uint32_t comp) {
    return comp == GX_RGB565 || comp == GX_RGBA4 ? 2 : (comp == GX_RGB8 || comp == GX_RGBA6 ? 3 : 4);
}

[[nodiscard]] constexpr std::uint32_t GXVertexComponents(std::uint32_t attr, std::uint32_t count) {
    if (attr == GX_VA_POS) {
        return count == GX_POS_XY ? 2 : 3;
    }
    if (attr == GX_VA_NRM || attr == GX_VA_NBT) {
        return count == GX_NRM_NBT || attr == GX_VA_NBT ? 9 : 3;
    }
    return count == GX_TEX_S ? 1 : 2;
}

}  // namespace Host
