/*
 * Keeps a small table of movies that already sit in memory, so that one can be found by name and
 * played. Blocks come in through the "MEM" asset handler or by direct calls, and a lookup hands
 * back the record. The table only borrows the memory: removing a record frees nothing, so the
 * owner must remove it before freeing the block.
 */
#include "framework/movie/movie_data_manager.h"

#include <cstring>

constinit StartUpObject<cFMVAssetHandler> gFMVAssetHandlerStartUp{"gFMVAssetHandler"};
constinit cFMVAssetHandler& gFMVAssetHandler = gFMVAssetHandlerStartUp.Object();
namespace {
const StartUpFallback gFMVAssetHandlerOwnStartUp(gFMVAssetHandlerStartUp);
}  // namespace

namespace KRELL {

FMVDataManager::FMVDataManager() {
    if (iVoskAssetHandlerRegistry* registry = Service<iVoskAssetHandlerRegistry>::Get()) {
        registry->AssetHandlerAdd(&gFMVAssetHandler, "MEM");
        m_bRegistered = true;
    }
}

FMVDataManager::~FMVDataManager() {
    // A handler that was not added is not removed; the registry is asked for again, since it may
    // be gone by now.
    if (m_bRegistered) {
        if (iVoskAssetHandlerRegistry* registry = Service<iVoskAssetHandlerRegistry>::Get()) {
            registry->AssetHandlerRemove(&gFMVAssetHandler);
        }
    }
}

void FMVDataManager::AddAsset(void* memory, std::uint32_t size, const char* name) {
    for (FMVAsset& record : m_Asset) {
        if (record.m_pAsset != nullptr) {
            continue;
        }
        record.m_pAsset = memory;
        record.m_AssetSize = size;
        if (name != nullptr) {
            // "Movies\Intro.mem" is kept as "Intro.mem"; 31 characters is the longest name that
            // fits with its terminator.
            const char* slash = std::strrchr(name, '\\');
            const char* base = slash != nullptr ? slash + 1 : name;
            if (std::strlen(base) < sizeof record.m_Name) {
                std::strcpy(record.m_Name, base);
            }
        }
        return;
    }
}

void FMVDataManager::RemoveAsset(const void* memory) {
    for (FMVAsset& record : m_Asset) {
        if (record.m_pAsset != nullptr && record.m_pAsset == memory) {
            // The name goes too: AddAsset may leave a record's name alone, and an old one would
            // then stand for the new block.
            record = FMVAsset{};
            return;
        }
    }
}

const FMVAsset* FMVDataManager::FindByPrefix(const char* prefix) const {
    const std::size_t length = std::strlen(prefix);
    for (const FMVAsset& record : m_Asset) {
        if (record.m_pAsset != nullptr && std::strncmp(record.m_Name, prefix, length) == 0) {
            return &record;
        }
    }
    return nullptr;
}

}  // namespace KRELL

bool cFMVAssetHandler::Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) {
    if (KRELL::FMVDataManager* manager = KRELL::FMVDataManager::GetSingletonPtr()) {
        manager->AddAsset(data, size, id != nullptr ? id->mpFileName : nullptr);
    }
    // True even without a manager or with a full table: the movie is then just not found by name.
    return true;
}

bool cFMVAssetHandler::DeInit(void* data, std::uint32_t, cVoskFileIdentifier*) {
    if (KRELL::FMVDataManager* manager = KRELL::FMVDataManager::GetSingletonPtr()) {
        manager->RemoveAsset(data);
    }
    return true;
}
