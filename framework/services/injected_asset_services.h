// The store of plain blobs a stream injects ("InjectedAsset"), as the game module uses it: registered with
// the asset manager while the module runs, and asked for a blob by file name. The asset library installs
// the implementation.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"

class iInjectedAssetServices {
public:
    virtual ~iInjectedAssetServices() = default;
    virtual void Register() = 0;    // InjectedAssetAssetHandler_Init
    virtual void Unregister() = 0;  // InjectedAssetAssetHandler_DeInit
    // InjectedAssetAssetHandler::FindByFilename: a null name gives the first blob.
    virtual bool Find(const char* name, void** data, std::uint32_t& size, std::uint32_t& nameHash) = 0;
};
