/*
 * Records blobs loaded through the asset manager in one global handler's fixed table, and looks
 * them up again by file name. The manager's load and unload calls fill and free records, and
 * FindByFilename reads the same table. Callers elsewhere go through the iInjectedAssetServices
 * slot, which the service object fills with itself on construction; its Register adds the handler
 * to the manager.
 */
#include "assets/manager/injected_asset_handler.h"

#include <strings.h>

#include "assets/manager/asset_manager.h"
#include "framework/services/injected_asset_services.h"

constinit StartUpObject<InjectedAssetAssetHandler> g_InjectedAssetAssetHandlerStartUp{"g_InjectedAssetAssetHandler"};
constinit InjectedAssetAssetHandler& g_InjectedAssetAssetHandler = g_InjectedAssetAssetHandlerStartUp.Object();
namespace {
const StartUpFallback gInjectedAssetHandlerOwnStartUp(g_InjectedAssetAssetHandlerStartUp);

class InjectedAssetServices final : public iInjectedAssetServices {
public:
    InjectedAssetServices() { Service<iInjectedAssetServices>::Install(this); }
    void Register() override {
        InjectedAssetAssetHandler_DeInit();  // a module started twice must not list the handler twice
        InjectedAssetAssetHandler_Init();
    }
    void Unregister() override { InjectedAssetAssetHandler_DeInit(); }
    bool Find(const char* name, void** data, std::uint32_t& size, std::uint32_t& nameHash) override {
        return InjectedAssetAssetHandler::FindByFilename(name, data, &size, &nameHash);
    }
};
const InjectedAssetServices gInjectedAssetServices;
}  // namespace

void InjectedAssetAssetHandler_Init() {
    gVoskAssetManager.AssetHandlerAdd(&g_InjectedAssetAssetHandler, "InjectedAsset");
}

void InjectedAssetAssetHandler_DeInit() {
    gVoskAssetManager.AssetHandlerRemove(&g_InjectedAssetAssetHandler);
}

bool InjectedAssetAssetHandler::Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) {
    // A freed record is reused before later ones, so table order need not be load order: with
    // three blobs loaded and the second freed, the next one takes index 1.
    for (sData& record : m_Assets) {
        if (record.m_pData == nullptr) {
            record = sData{data, size, id};
            return true;
        }
    }
    return false;
}

bool InjectedAssetAssetHandler::DeInit(void* data, std::uint32_t, cVoskFileIdentifier*) {
    for (sData& record : m_Assets) {
        // Without the null test, a call with null data would match a free record and report
        // success.
        if (record.m_pData != nullptr && record.m_pData == data) {
            record = sData{};
            return true;
        }
    }
    return false;
}

bool InjectedAssetAssetHandler::FindByFilename(const char* name, void** data, std::uint32_t* size,
                                               std::uint32_t* nameHash) {
    const auto& records = g_InjectedAssetAssetHandler.m_Assets;
    // Returns true even when record 0 is free, and the caller then gets null data and size 0.
    if (name == nullptr) {
        if (data != nullptr) {
            *data = records[0].m_pData;
        }
        if (size != nullptr) {
            *size = records[0].m_Size;
        }
        return true;
    }
    for (const sData& record : records) {
        if (record.m_pData == nullptr || record.m_pFileName == nullptr || record.m_pFileName->mpFileName == nullptr) {
            continue;
        }
        const char* base = record.m_pFileName->mpFileName;
        // Each separator moves the base past it, so "maps/props\Table.bin" ends as "Table.bin"; a
        // name without separators is compared whole.
        for (const char* c = base; *c != 0; ++c) {
            if (*c == '/' || *c == '\\') {
                base = c + 1;
            }
        }
        if (strcasecmp(base, name) == 0) {
            if (data != nullptr) {
                *data = record.m_pData;
            }
            if (size != nullptr) {
                *size = record.m_Size;
            }
            if (nameHash != nullptr) {
                *nameHash = record.m_pFileName->mNameHash;
            }
            return true;
        }
    }
    return false;
}
