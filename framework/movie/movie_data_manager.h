// Movies held in memory by name (up to 8), and the "MEM" asset handler that fills the table.
#pragma once
#include <cstdint>

#include "foundation/core/singleton.h"
#include "foundation/core/start_up_object.h"
#include "framework/services/asset_handler.h"

namespace KRELL {

struct FMVAsset {
    void* m_pAsset = nullptr;  // null when the record is free
    std::uint32_t m_AssetSize = 0;
    char m_Name[32] = {};
};

class FMVDataManager : public Singleton<FMVDataManager> {
public:
    static constexpr int kMaxAssets = 8;

    // Registers the "MEM" handler with the asset manager (when one is installed).
    FMVDataManager();
    ~FMVDataManager() override;

    // Takes the first free record; the name is the part after the last '\\' when it is shorter than 32
    // characters (a longer one leaves the record's name as it was). Nothing when all are taken.
    void AddAsset(void* memory, std::uint32_t size, const char* name);
    // Clears the record holding this memory; nothing when none does.
    void RemoveAsset(const void* memory);
    void AssetLoad(void* memory, std::uint32_t size, const char* name) { AddAsset(memory, size, name); }
    void AssetUnLoad(const void* memory) { RemoveAsset(memory); }
    // The first record whose name begins with `prefix`, or null.
    [[nodiscard]] const FMVAsset* FindByPrefix(const char* prefix) const;
    [[nodiscard]] const FMVAsset& Record(int index) const { return m_Asset[index]; }

private:
    FMVAsset m_Asset[kMaxAssets];
    bool m_bRegistered = false;
};

}  // namespace KRELL

class cFMVAssetHandler final : public cVoskAssetHandler {
public:
    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    bool DeInit(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
};

extern StartUpObject<cFMVAssetHandler> gFMVAssetHandlerStartUp;  // built by the program's start-up
extern cFMVAssetHandler& gFMVAssetHandler;
