// Plain blobs inside a stream with no handler of their own ("InjectedAsset"): up to six are kept by
// data, size and identity, and found by file name (the rules engine takes the first as its
// property-values table).
#pragma once
#include <array>
#include <cstdint>

#include "foundation/core/start_up_object.h"
#include "framework/services/asset_handler.h"

class InjectedAssetAssetHandler : public cVoskAssetHandler {
public:
    static constexpr int kMaxAssets = 6;

    struct sData {
        void* m_pData = nullptr;  // null: a free record
        std::uint32_t m_Size = 0;
        cVoskFileIdentifier* m_pFileName = nullptr;
    };

    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    // Takes the first free record; false when all six are in use (the asset then stays unloaded).
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    // Frees the record holding that data; false when none does.
    bool DeInit(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;

    // A null name gives the first record, whatever it holds. Otherwise the first record whose file name,
    // after its last slash or backslash, equals the name ignoring case. nameHash, when not null, gets
    // the identity's name hash (not written for a null name).
    static bool FindByFilename(const char* name, void** data, std::uint32_t* size, std::uint32_t* nameHash);

    std::array<sData, kMaxAssets> m_Assets{};
};

extern StartUpObject<InjectedAssetAssetHandler> g_InjectedAssetAssetHandlerStartUp;  // built by the program's start-up
extern InjectedAssetAssetHandler& g_InjectedAssetAssetHandler;

void InjectedAssetAssetHandler_Init();
void InjectedAssetAssetHandler_DeInit();
