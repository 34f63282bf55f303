/*
 * Gives a render region its position, formats and surfaces. SetupSurfaceData places a child
 * relative to its parent and other regions through SimpleRectangleManager, then registers surfaces
 * with RenderSurfaceManager and copies their buffer addresses into the region. For an antialiased
 * region it also adds a second surface and builds one or two resolve quads with PRIMITIVE_BUILDER.
 * A parent has to be set up before its children, since they read its position and formats.
 */
#include "render/shader/render_region.h"

#include <algorithm>

#include "render/shader/platform_trace.h"
#include "render/shader/primitive_builder.h"
#include "render/shader/render_surface_manager.h"
#include "render/shader/scene.h"
#include "render/shader/simple_rectangle_manager.h"

namespace {

constexpr std::uint32_t kNoDepth = 0xFFFFFFFFu;

// Codes 0x30 and 0x31 share code 6, and 0 means no depth just as the all-ones value does.
std::uint32_t DepthCode(unsigned long zpsm) {
    const auto z = static_cast<std::uint32_t>(zpsm);
    if (z == 0x30 || z == 0x31) {
        return 6;
    }
    return z == 0 || z == kNoDepth ? kNoDepth : z;
}

PRIM_VERTEX Corner(float x, float y, std::int16_t u, std::int16_t v, std::uint32_t rgba) {
    PRIM_VERTEX p{};
    p.pos.xyz32[0] = x;
    p.pos.xyz32[1] = y;
    p.pos.xyz32[2] = -1.0f;
    p.colour.rgba32 = rgba;
    p.uv[0].uv16s = {u, v};
    return p;
}

// Null when the frame has no room or another builder is begun. Colour 0x80808080 becomes
// 0x808080FF, and format 0x1A means float positions, 32-bit colour and one 16-bit texture set.
std::uint32_t* ResolveQuad(float left, float right, float top, float bottom) {
    const GXColor c = EngineColourToGX(0x80808080u);
    const std::uint32_t rgba =
        (std::uint32_t{c.r} << 24) | (std::uint32_t{c.g} << 16) | (std::uint32_t{c.b} << 8) | c.a;
    constexpr std::int16_t kOne = 0x1000;
    PRIMITIVE_BUILDER builder;
    builder.Begin(0x1A, 0, PBT_DYNAMIC);
    builder.AddQuad(Corner(left, top, 0, 0, rgba), Corner(left, bottom, 0, kOne, rgba),
                    Corner(right, bottom, kOne, kOne, rgba), Corner(right, top, kOne, 0, rgba));
    return builder.End();
}

}  // namespace

GXColor EngineColourToGX(std::uint32_t colour) {
    // Alpha is in the top byte with 0x80 as full: 0x40 gives 128, while 0x80 gives 256, cut to 255
    // so that it does not wrap to 0.
    const auto alpha = std::min<std::uint32_t>(2 * (colour >> 24), 255);
    return GXColor{static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
                   static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(alpha)};
}

void RenderRegion::SetupSurfaceData(unsigned long psm, unsigned long zpsm, const RenderRegion* parent) {
    using namespace RegionFlags;
    memory_address = nullptr;
    const bool child = (m_dFlags & (RR_FLAG_CHILD | RR_FLAG_OVERLAY)) != 0 && parent != nullptr;
    if (child) {
        // The child's own position is relative to the parent; a second call would add the parent's
        // offset again.
        x += parent->x;
        y += parent->y;
    } else {
        if (x != 0 || y != 0) {
            PlatformTrace(
                "RenderRegionManager:: WARNING non ZERO X or Y is only allowed on a sub-region - your region "
                "probably won't work\n");
        }
        const sRectangle* placed = SimpleRectangleManager::Alloc(static_cast<int>(Width), static_cast<int>(Height));
        if (placed == nullptr) {
            PlatformTrace("RenderRegionManager:: WARNING allocation of the region FAILED\n");
        } else {
            x = placed->x;
            y = placed->y;
        }
    }
    if (child) {
        parent_region = const_cast<RenderRegion*>(parent);
        zPSM = parent->zPSM;
        // Apart from the flag's fixed 1, a child may only swap 6 and 7: parent 7 with request 6
        // gives 6, with request 2 keeps 7.
        if ((m_dFlags & RR_FLAG_CHILD_PSM1) != 0) {
            PSM = 1;
        } else if ((psm == 6 && parent->PSM == 7) || (psm == 7 && parent->PSM == 6)) {
            PSM = psm;
        } else {
            PSM = parent->PSM;
        }
    } else {
        PSM = psm;
        zPSM = zpsm;
        parent_region = nullptr;
    }
    // Cleared before the early return, so a region without scene memory keeps no earlier
    // addresses.
    MSAAresolve_primitive[0] = MSAAresolve_primitive[1] = nullptr;
    pSurfaceInfoMSAA = pSurfaceInfo = nullptr;
    overlay_memory_address = overlaysave_memory_address = nullptr;
    if (Scene::SceneMem() == nullptr) {
        return;  // no scene memory yet: the region draws into nothing
    }
    const std::uint32_t depth = DepthCode(zpsm);
    const auto colour = static_cast<std::uint32_t>(psm);
    const auto w = static_cast<std::uint32_t>(Width);
    const auto h = static_cast<std::uint32_t>(Height);
    if ((m_dFlags & (RR_FLAG_AA2 | RR_FLAG_AA4)) != 0) {
        pSurfaceInfoMSAA = RenderSurfaceManager::AddEntry(m_Name, m_dFlags, w, h, colour, depth);
        const float vw = static_cast<float>(VirtualWidth);
        const float vh = static_cast<float>(VirtualHeight);
        // Centres the scaled height: virtual height 480 with scale 0.5 gives a span of 240, from
        // 120 to 360.
        const float span = vh * Copy_YScale;
        const float top = (vh - span) / 2.0f;
        const float bottom = top + span;
        // RR_FLAG_AA2 decides even when both flags are set: at virtual width 640 the quads cover 0
        // to 320 and 320 to 640. Without it one quad covers the full width.
        const bool twoTiles = (m_dFlags & RR_FLAG_AA2) != 0;
        MSAAresolve_primitive[0] = ResolveQuad(0.0f, twoTiles ? vw / 2.0f : vw, top, bottom);
        if (twoTiles) {
            MSAAresolve_primitive[1] = ResolveQuad(vw / 2.0f, vw, top, bottom);
        }
    }
    pSurfaceInfo = RenderSurfaceManager::AddEntry(m_Name, m_dFlags, w, h, colour, depth);
    memory_address = static_cast<unsigned char*>(pSurfaceInfo->m_pColourBufferMem);
    overlay_memory_address = static_cast<unsigned char*>(pSurfaceInfo->m_pOverlayAddress);
    overlaysave_memory_address = static_cast<unsigned char*>(pSurfaceInfo->m_pOverlaySaveAddress);
}
