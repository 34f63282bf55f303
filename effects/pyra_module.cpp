#include "effects/pyra_module.h"

#include "assets/manager/asset_manager.h"
#include "effects/PyraRuntime/pyra_asset_handlers.h"

eCallResult cPyraModule::PreInit(QV::Allocator::ITaggedAllocator* allocator) {
    mpAllocator = allocator;
    mTimeOverrideFlag = 0;
    return eCALL_SUCCESS;
}

eCallResult cPyraModule::Init() {
    gVoskAssetManager.AssetHandlerAdd(&gPyraPebHandler, "PEB");
    gVoskAssetManager.AssetHandlerAdd(&gPyraPefHandler, "PEF");
    return eCALL_SUCCESS;
}

eCallResult cPyraModule::DeInit() {
    gVoskAssetManager.AssetHandlerRemove(&gPyraPebHandler);
    gVoskAssetManager.AssetHandlerRemove(&gPyraPefHandler);
    return eCALL_SUCCESS;
}
