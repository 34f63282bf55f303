// Feeds "TX" string tables from the asset manager into the localised string database. Created once by
// the game services; constructing it registers the handler, destroying it removes the handler.
#pragma once
#include <cstdint>

#include "foundation/core/singleton.h"
#include "foundation/core/start_up_object.h"
#include "framework/services/asset_handler.h"

namespace KRELL {

class cStringTableAssetHandler final : public cVoskAssetHandler {
public:
    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    bool DeInit(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
};

extern StartUpObject<cStringTableAssetHandler> gStringTableAssetHandlerStartUp;  // built by the program's start-up
extern cStringTableAssetHandler& gStringTableAssetHandler;

class StringTableDataManager : public Singleton<StringTableDataManager> {
public:
    StringTableDataManager();
    ~StringTableDataManager() override;

    void AssetLoad(void* data, std::uint32_t size, const char* name);
    void AssetUnLoad(const void* data);
};

}  // namespace KRELL
