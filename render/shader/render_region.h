// One render region: a named rectangle of the 640 x 528 embedded frame buffer that one view or pass
// draws into during a frame, with its surfaces, virtual 2D space and fog defaults.
#pragma once
#include <cstdint>

#include "platform/gx/gx.h"

struct sRenderSurfaceEntry;

enum FogType : std::int32_t { RR_FT_LINEAR = 0, RR_FT_EXP = 1, RR_FT_EXP2 = 2, RR_FT_INVEXP = 3, RR_FT_INVEXP2 = 4 };

namespace RegionFlags {
inline constexpr std::uint32_t RR_FLAG_CHILD = 0x1;
inline constexpr std::uint32_t RR_FLAG_CLEAR_DEPTH = 0x2;
inline constexpr std::uint32_t RR_FLAG_CLEAR_COLOUR = 0x4;
inline constexpr std::uint32_t RR_FLAG_DISPLAY = 0x10;
inline constexpr std::uint32_t RR_FLAG_VIRTUAL_SIZE = 0x20;
inline constexpr std::uint32_t RR_FLAG_CHILD_PSM1 = 0x40;
inline constexpr std::uint32_t RR_FLAG_GREYSCALE = 0x80;
inline constexpr std::uint32_t RR_FLAG_TINT = 0x100;
inline constexpr std::uint32_t RR_FLAG_AA2 = 0x400;
inline constexpr std::uint32_t RR_FLAG_AA4 = 0x800;
inline constexpr std::uint32_t RR_FLAG_OVERLAY = 0x4000;
}  // namespace RegionFlags

// An engine colour word (alpha, blue, green, red from the top byte; alpha 0x80 is opaque) as the
// graphics library's RGBA bytes.
[[nodiscard]] GXColor EngineColourToGX(std::uint32_t colour);

struct RenderRegion {
    long x, y;  // absolute, in pixels
    long Width, Height;
    float Qvalue;
    unsigned long PSM;
    unsigned long zPSM;
    sRenderSurfaceEntry* pSurfaceInfoMSAA;
    sRenderSurfaceEntry* pSurfaceInfo;
    std::uint32_t* MSAAresolve_primitive[2];
    unsigned char* memory_address;
    unsigned char* overlay_memory_address;
    unsigned char* overlaysave_memory_address;
    unsigned char p2w, p2h;  // smallest n with 2^n not below the size
    std::uint32_t m_dFlags : 20;
    std::uint32_t m_Refcount : 12;
    unsigned long m_Col;
    long VirtualWidth, VirtualHeight;
    unsigned long RenderCopyTarget_rgba;
    float Virtual_xs, Virtual_ys;  // pixels per virtual unit
    float zoom;
    RenderRegion* parent_region;
    bool fog_enable;
    FogType fog_type;
    float fog_near, fog_far;
    unsigned long fog_colour;
    char m_Name[65];

    // Places the region (a top-level one through the rectangle manager, a child inside its parent),
    // settles its formats and finds or makes its surfaces; an anti-aliased region also gets the quads
    // that resolve its surface back into it.
    void SetupSurfaceData(unsigned long psm, unsigned long zpsm, const RenderRegion* parent);
};

// The vertical scale of copies.
inline float Copy_YScale = 1.0f;
