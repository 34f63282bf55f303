#include "animation/anim_manager/anim_manager.h"

AnimManager g_AnimManager;

eCallResult AnimManager::Init() {
    // A second start-up without a shut-down between must not link the handler into its list twice.
    gVoskAssetManager.AssetHandlerRemove(&g_AnimAssetHandler);
    gVoskAssetManager.AssetHandlerAdd(&g_AnimAssetHandler, "ANIM");
    return eCALL_SUCCESS;
}

eCallResult AnimManager::DeInit() {
    gVoskAssetManager.AssetHandlerRemove(&g_AnimAssetHandler);
    return eCALL_SUCCESS;
}

AnimAssetClient* AnimManager::GetAnimData(const char* name) {
    return name != nullptr ? g_AnimAssetHandler.Find(cVoskFileIdentifier::NameHashOf(name)) : nullptr;
}
