/*
 * Connects model files to the asset system: the handler passes relocation, set-up and tear-down to
 * the geometry relocator, and the module registers it together with the texture and shader
 * handlers. The registry receives the addresses of file-level objects, so they stay valid between
 * Init and DeInit.
 */
#include "render/framework/models/model_asset_manager.h"

#include "render/framework/memory/resources.h"
#include "render/framework/models/model_relocate.h"

cModelAssetHandler gModelAssetHandler;
cModelAssetManager cModelAssetManager::sInstance;

namespace {
SOV::TextureHandler gTextureHandler;
SOV::ShaderHandler gShaderHandler;
}  // namespace

bool cModelAssetHandler::Relocate(void* data, std::uint32_t size, cVoskFileIdentifier* id) {
    // The handler's own IsType accepts everything, so this is where data of another type is turned
    // away, before relocation can alter it.
    if (!cFileGeomRelocator::sInstance.IsType(data, size)) {
        return false;
    }
    // The fallback name covers both a missing identifier and one without a file name.
    return ModelFile::Relocate(data, size, id != nullptr && id->mpFileName != nullptr ? id->mpFileName : "model");
}

bool cModelAssetHandler::Init(void* data, std::uint32_t size, cVoskFileIdentifier*) {
    // The relocator returns a number; anything but 0 counts as success.
    return cFileGeomRelocator::sInstance.DoInit(data, size) != 0;
}

bool cModelAssetHandler::DeInit(void* data, std::uint32_t size, cVoskFileIdentifier*) {
    return cFileGeomRelocator::sInstance.DoDeInit(data, size) != 0;
}

eCallResult cModelAssetManager::PreInit(QV::Allocator::ITaggedAllocator* allocator) {
    mpAllocator = allocator;
    return eCALL_SUCCESS;
}

eCallResult cModelAssetManager::Init() {
    iVoskAssetHandlerRegistry* registry = Service<iVoskAssetHandlerRegistry>::Get();
    // With no registry service nothing is registered, and the module still reports success.
    if (registry != nullptr) {
        registry->AssetHandlerAdd(&gModelAssetHandler, "QV3");
        registry->AssetHandlerAdd(&gTextureHandler, "TGA");
        registry->AssetHandlerAdd(&gShaderHandler, "PSH");
    }
    return eCALL_SUCCESS;
}

eCallResult cModelAssetManager::DeInit() {
    iVoskAssetHandlerRegistry* registry = Service<iVoskAssetHandlerRegistry>::Get();
    if (registry != nullptr) {
        registry->AssetHandlerRemove(&gTextureHandler);
        registry->AssetHandlerRemove(&gShaderHandler);
        registry->AssetHandlerRemove(&gModelAssetHandler);
    }
    return eCALL_SUCCESS;
}
