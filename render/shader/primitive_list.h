// The entries of the frame's deferred primitive lists, written into the frame buffer by the adders and
// drawn by the draw loop at the frame's end.
#pragma once
#include <cstddef>
#include <cstdint>

// Entry flags.
enum : std::uint32_t {
    PPFLAG_SKINNED = 0x1,
    PPFLAG_LIT = 0x4,
    PPFLAG_FLAT_COLOUR = 0x8,
    PPFLAG_NO_CLIP = 0x10,
    PPFLAG_NO_CULL = 0x20,
    PPFLAG_TEXGEN_POS = 0x40,
    PPFLAG_TEXGEN_NRM = 0x80,
    PPFLAG_TEXMTX = 0x100,
    PPFLAG_ENV_REFLECTION = 0x200,
    PPFLAG_CULL_FRONT = 0x400,
    PPFLAG_TINT = 0x800,
    PPFLAG_OUTSIDE_TILE0 = 0x20000,  // tile t: PPFLAG_OUTSIDE_TILE0 << 2t
    PPFLAG_CALLBACK = 0x02000000,
    PPFLAG_RESOLVE = 0x04000000,
    PPFLAG_IMMEDIATE = 0x10000000,
    PPFLAG_PROJECTED_TEXGEN = 0x20000000,
    PPFLAG_2D = 0x40000000,
    PPFLAG_BINDING_RESET = 0x80000000,
};
// An entry whose flags hold nothing outside these needs only the short part.
inline constexpr std::uint32_t kShortEntryFlags = 0x40008430;

using PrimitiveCallback = void (*)(std::int16_t value, const std::uint32_t* prim);

struct IMMParams_ChangePSM {
    std::uint32_t psm;
    bool copybuffer;
};

struct PrimitiveParameters {
    // Short part.
    const std::uint8_t* matref1;  // position matrix in the frame buffer; for a callback entry the function
    std::uint32_t flags;
    const std::uint32_t* prim;  // the primitive header
    PrimitiveParameters* next;
    // Long part.
    std::uint32_t rgba;  // the command of an immediate entry
    union {
        const std::uint8_t* litref1;  // light set
        IMMParams_ChangePSM immparams;
    };
    std::uintptr_t matref2;       // texture matrix; a callback's argument in its low 16 bits
    const std::uint8_t* matref3;  // matrix palette
    const std::uint8_t* matref4;  // bone list: a count byte, the palette's block, then the bones
};

struct UnsortedPrimitiveParameters : PrimitiveParameters {
    std::int16_t material;
    std::uint16_t mipmapmask;
    std::int32_t region;
};

inline constexpr std::size_t kShortEntryBytes = offsetof(PrimitiveParameters, rgba);
inline constexpr std::size_t kEntryAlignment = 16;
