// Registers "WiiWAV" assets with the remote speaker under the hash of their base name.
#pragma once
#include <cstdint>

#include "framework/services/asset_handler.h"

class WiimoteAssetHandler final : public cVoskAssetHandler {
public:
    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    bool Relocate(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    bool Delocate(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    // A sample whose header points outside its data is refused (false) and not registered.
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    // False for a name never registered; voices still playing the sample are stopped first.
    bool DeInit(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
};

extern WiimoteAssetHandler g_WiimoteAssetHandler;
void WiimoteAssetHandler_Init();
