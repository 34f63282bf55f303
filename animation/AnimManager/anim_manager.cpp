/*
 * Registers the animation handler with the asset manager under "ANIM", takes it out again, and
 * hashes names to look up loaded animations in that handler.
 */
#include "animation/AnimManager/anim_manager.h"

AnimManager g_AnimManager;

eCallResult AnimManager::Init() {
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
