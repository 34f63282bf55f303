/*
 * Starts the groper registry with its allocator and renderer in PreInit, then adds the two asset
 * handlers in Init; PostDeInit undoes both.
 */
#include "effects/gropers/groper_module.h"

#include "assets/manager/asset_manager.h"
#include "effects/gropers/groper_asset_handlers.h"
#include "effects/gropers/groper_render_sc.h"
#include "effects/gropers/gropers_registry.h"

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
    // The handlers go before the registry shuts down, the reverse of the start order, so no asset
    // reaches them afterwards.
    gVoskAssetManager.AssetHandlerRemove(&gGroperGpbHandler);
    gVoskAssetManager.AssetHandlerRemove(&gGroperGbbHandler);
    GROPERS::AppDeInit();
    return eCALL_SUCCESS;
}
