/*
 * Draws two lists of registered plug-ins for a render view. Init prepares the debug materials of
 * both renderers.
 */
#include "world/presentation/string_render_manager.h"

#include "framework/clocks/clocks.h"
#include "render/framework/presentation_renderers.h"

namespace StringRender {

Manager Manager::m_Singleton;

eCallResult Manager::Init() {
    Renderer::InitDebugMaterial();
    BitmapRender::Renderer::InitDebugMaterial();
    return eCALL_SUCCESS;
}

eCallResult Manager::Render(sRenderView& view, const cTime& /*time*/) {
    // Read once before both loops, so that all plug-ins of this view see the same instant; the
    // time passed in is ignored.
    const cTime now = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_REAL];
    for (const PluginPresentationString* string : m_Strings) {
        string->Render(view, now);
    }
    for (const PluginPresentationBitmap* bitmap : m_Bitmaps) {
        bitmap->Render(view, now);
    }
    return eCALL_SUCCESS;
}

}  // namespace StringRender
