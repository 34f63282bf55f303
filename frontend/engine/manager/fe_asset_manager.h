// The front-end package assets in memory, found by file name, and the handler of the "FEngScreen" asset
// type that registers them as they arrive and drops them, with their package records, as they leave.
#pragma once
#include <cstdint>
#include <vector>

#include "framework/modules/module.h"
#include "framework/services/asset_handler.h"

class FEngine;

struct cFEngAsset {
    const void* mpData = nullptr;
    std::uint32_t mSize = 0;
    std::uint32_t mFileHash = 0;
};

class cFEngAssetManager : public iModule {
public:
    static constexpr const char* kAssetType = "FEngScreen";

    [[nodiscard]] const char* GetpModuleName() const override { return "FEngAssetManager"; }
    eCallResult PreInit(QV::Allocator::ITaggedAllocator* allocator) override;
    eCallResult Init() override;
    eCallResult DeInit() override;

    // 0 when that memory is registered already.
    int RegisterPackage(const void* data, std::uint32_t size, const cVoskFileIdentifier* id);
    void UnRegisterPackage(const cVoskFileIdentifier* id, const void* data, std::uint32_t size);
    // The first registered package whose file name (no folders, no extension, any case) matches.
    [[nodiscard]] const void* FindPackage(const char* name, std::uint32_t* size = nullptr) const;
    // The size of registered memory; false when it is not registered.
    [[nodiscard]] bool SizeOf(const void* data, std::uint32_t* size) const;
    [[nodiscard]] std::size_t Count() const { return mAssets.size(); }
    void DebugDumpFengAssets() const;

    // The engine whose packages leave with their assets.
    void SetEngine(FEngine* engine) { mpEngine = engine; }
    [[nodiscard]] FEngine* GetEngine() const { return mpEngine; }

    static cFEngAssetManager mSingleton;

private:
    QV::Allocator::ITaggedAllocator* mpAllocator = nullptr;
    FEngine* mpEngine = nullptr;
    std::vector<cFEngAsset> mAssets;
};

class cFEngAssetHandler : public cVoskAssetHandler {
public:
    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    bool DeInit(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
};
