/*
 * Passes "TX" assets from the asset registry to TxData. The registry calls the handler object,
 * which looks up the manager singleton at each call and forwards the load or unload to it; the
 * manager's lifetime decides how long the handler is registered.
 */
#include "framework/text/string_table_data_manager.h"

#include "framework/text/tx_data.h"

namespace KRELL {

constinit StartUpObject<cStringTableAssetHandler> gStringTableAssetHandlerStartUp{"KRELL::gStringTableAssetHandler"};
constinit cStringTableAssetHandler& gStringTableAssetHandler = gStringTableAssetHandlerStartUp.Object();
namespace {
const StartUpFallback gStringTableAssetHandlerOwnStartUp(gStringTableAssetHandlerStartUp);
}  // namespace

bool cStringTableAssetHandler::Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) {
    // With no manager the asset is still reported as accepted, but its texts are not loaded.
    if (StringTableDataManager* manager = StringTableDataManager::GetSingletonPtr()) {
        manager->AssetLoad(data, size, id != nullptr ? id->mpFileName : nullptr);
    }
    return true;
}

bool cStringTableAssetHandler::DeInit(void* data, std::uint32_t, cVoskFileIdentifier*) {
    if (StringTableDataManager* manager = StringTableDataManager::GetSingletonPtr()) {
        manager->AssetUnLoad(data);
    }
    return true;
}

StringTableDataManager::StringTableDataManager() {
    // The registry must already exist here; without one the handler is not added, and nothing in
    // this class tries again later.
    if (iVoskAssetHandlerRegistry* assets = Service<iVoskAssetHandlerRegistry>::Get()) {
        assets->AssetHandlerAdd(&gStringTableAssetHandler, "TX");
    }
}

StringTableDataManager::~StringTableDataManager() {
    if (iVoskAssetHandlerRegistry* assets = Service<iVoskAssetHandlerRegistry>::Get()) {
        assets->AssetHandlerRemove(&gStringTableAssetHandler);
    }
}

void StringTableDataManager::AssetLoad(void* data, std::uint32_t size, const char* name) {
    TxData::Instance().OnLoad(data, size, name);
}

void StringTableDataManager::AssetUnLoad(const void* data) {
    TxData::Instance().OnUnload(data);
}

}  // namespace KRELL
