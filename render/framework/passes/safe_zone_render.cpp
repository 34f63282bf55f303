/*
 * Looks up safe-zone sizes per platform and television type, and prepares the overlay's material
 * and default settings. Init applies the defaults through Reset, so initialising again discards
 * changed settings.
 */
#include "render/framework/passes/safe_zone_render.h"

#include "render/framework/layer_manager.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"

namespace {

cSafeZoneRender gSafeZoneRender;

// Checks both indices before touching the table: platform must lie in 0 to kPlatforms - 1 and type
// must be 0 or 1. Anything else gives null, which the two getters turn into a size of 0.
const cSafeZoneRender::TVSetting* SafeZoneSetting(long platform, cSafeZoneRender::TV_TYPE type) {
    if (platform < 0 || platform >= cSafeZoneRender::kPlatforms || type < 0 || type > 1) {
        return nullptr;
    }
    return &cSafeZoneRender::PLATFORM_INFO[platform].Setting[type];
}

}  // namespace

cSafeZoneRender& cSafeZoneRender::GetMe() {
    return gSafeZoneRender;
}

eCallResult cSafeZoneRender::PreInit(QV::Allocator::ITaggedAllocator* /*allocator*/) {
    return eCALL_SUCCESS;  // the debug console commands: none in this program
}

eCallResult cSafeZoneRender::Init() {
    Reset();
    m_SafeZoneMaterial =
        LayerManager::_Register_Material(EngineTextureManager::NOTEXTURE_HANDLE, LayerManager::GROUP_DEFAULT_FEDEBUG,
                                         111, 0, 0, LayerManager::LT_TRANSPARENT, __FILE__, __LINE__);
    // These calls need the handle registered just above.
    EngineMaterialManager::SetTexturingEnable(m_SafeZoneMaterial, false);
    EngineMaterialManager::SetZCompareEnable(m_SafeZoneMaterial, true);
    return eCALL_SUCCESS;
}

float cSafeZoneRender::GetPlatformWidth(long platform, TV_TYPE type) {
    const TVSetting* s = SafeZoneSetting(platform, type);
    return s != nullptr ? s->width : 0.0f;
}

float cSafeZoneRender::GetPlatformHeight(long platform, TV_TYPE type) {
    const TVSetting* s = SafeZoneSetting(platform, type);
    return s != nullptr ? s->height : 0.0f;
}

// Restores the size, colour and draw mode only; the material handle is kept, so this can be called
// at any time after Init.
void cSafeZoneRender::Reset() {
    m_SafeZone_Width = 0;
    m_SafeZone_Height = 0;
    m_SafeZone_Colour = 0x60000080;
    m_DrawMode = 1;
}
