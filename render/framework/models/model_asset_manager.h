// The model asset type "QV3": the handler that relocates model files as they arrive, and the module
// that registers it with the texture and shader handlers.
#pragma once
#include "framework/modules/module.h"
#include "framework/services/asset_handler.h"

class cModelAssetHandler final : public cVoskAssetHandler {
public:
    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    bool Relocate(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    bool Delocate(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }  // never turned back
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    bool DeInit(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
};

extern cModelAssetHandler gModelAssetHandler;

class cModelAssetManager final : public iModule {
public:
    [[nodiscard]] const char* GetpModuleName() const override { return "ModelAssetManager"; }
    eCallResult PreInit(QV::Allocator::ITaggedAllocator* allocator) override;
    eCallResult PostDeInit() override { return eCALL_SUCCESS; }
    eCallResult Init() override;
    eCallResult DeInit() override;

    QV::Allocator::ITaggedAllocator* mpAllocator = nullptr;

    static cModelAssetManager sInstance;
};
