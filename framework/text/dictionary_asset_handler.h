// The "dictionary" asset handler of the text system. This game's disc has no dictionaries: the handler
// claims no asset, and an asset given to it anyway is refused.
#pragma once
#include <cstdint>

#include "foundation/core/start_up_object.h"
#include "framework/services/asset_handler.h"

namespace KRELL {

class cDictionaryAssetHandler final : public cVoskAssetHandler {
public:
    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return false; }
    bool Init(void*, std::uint32_t, cVoskFileIdentifier*) override { return false; }
};

extern StartUpObject<cDictionaryAssetHandler> gDictionaryAssetHandlerStartUp;  // built by the program's start-up
extern cDictionaryAssetHandler& gDictionaryAssetHandler;

}  // namespace KRELL
