// Region selection: the scissor, viewport and pixel format of the region drawn into.
#include "platform/gx/gx_display.h"
#include "platform/gx/gx_draw.h"
#include "render/shader/render_region.h"
#include "render/shader/scene.h"
#include "render/shader/scene_state.h"

void Scene::SetRegion(const RenderRegion* region) {
    using namespace SceneState;
    if (region == nullptr) {
        return;
    }
    if (region != LastPrim_region) {
        const auto x = static_cast<std::uint32_t>(region->x);
        const auto y = static_cast<std::uint32_t>(region->y);
        const auto w = static_cast<std::uint32_t>(region->Width);
        const auto h = static_cast<std::uint32_t>(region->Height);
        GXSetScissor(x, y, w, h);
        GXSetViewport(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h), 0.0f,
                      1.0f);
        LastPrim_region = region;
    }
    if (static_cast<std::int64_t>(region->PSM) != LastRegion_PSM) {
        GXSetPixelFmt(region->PSM == 7 ? GX_PF_RGB8_Z24 : GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
        LastRegion_PSM = static_cast<std::int64_t>(region->PSM);
    }
}
