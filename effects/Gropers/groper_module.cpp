#include "effects/Gropers/groper_module.h"

#include "assets/manager/asset_manager.h"
#include "effects/Gropers/groper_asset_handlers.h"
#include "effects/Gropers/groper_render_sc.h"
#include "effects/Gropers/gropers_registry.h"
#include "effects/gropers.h"
#include "render/framework/render_scene.h"

cGroperModule gGroperModule;

eCallResult cGroperModule::PreInit(QV::Allocator::ITaggedAllocator* allocator) {
    mpAllocator = allocator;
    GROPERS::AppInit(allocator);
    GROPERS::SetpRenderer(&gGroperRender_SC);
    return eCALL_SUCCESS;
}

eCallResult cGroperModule::Init() {
    gVoskAssetManager.AssetHandlerAdd(&gGroperGpbHandler, "GPR");
    gVoskAssetManager.AssetHandlerAdd(&gGroperGbbHandler, "GBS");
    return eCALL_SUCCESS;
}

eCallResult cGroperModule::DeInit() {
    return eCALL_SUCCESS;
}

eCallResult cGroperModule::PostDeInit() {
    gVoskAssetManager.AssetHandlerRemove(&gGroperGpbHandler);
    gVoskAssetManager.AssetHandlerRemove(&gGroperGbbHandler);
    GROPERS::AppDeInit();
    return eCALL_SUCCESS;
}

eCallResult cGroperModule::RenderUpdate(sRenderScene&, const cTime& time) {
    if (iGropers* gropers = Service<iGropers>::Get(); gropers != nullptr) {
        gropers->SetTime(time);
    }
    return eCALL_SUCCESS;
}

eCallResult cGroperModule::Render(sRenderView& view, const cTime&) {
    if (iGropers* gropers = Service<iGropers>::Get(); gropers != nullptr) {
        gropers->SetTime(view.mTime);
    }
    return eCALL_SUCCESS;
}
