/*
 * Keeps a list of the package data blocks now in memory and ties their arrival and departure to
 * the rest of the front end. Init hands a handler to the asset registry; the handler then records
 * each block and asks the package manager to load it, and undoes this when the block goes. The
 * list stores pointers and sizes, not copies, so a block must stay in memory until it is
 * unregistered. Blocks are told apart by address but looked up by a hash of their file name.
 */
#include "frontend/engine/manager/fe_asset_manager.h"

#include <algorithm>
#include <cstring>

#include "foundation/core/service.h"
#include "foundation/strings/trim_name.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/manager/fe_package_manager.h"
#include "platform/os/os_report.h"

namespace {

cFEngAssetHandler gFEngAssetHandler;

// The file name without folders and extension, as the asset list hashes it.
std::uint32_t FileHash(const char* path) {
    // The buffer has room for the longest trimmed name and its terminator. "front/Main.fng" is
    // hashed as "Main", so files that differ only in folder or extension share a hash.
    char name[kTrimNameMaxChars + 1] = {};
    return FEHashUpper(TrimNameFromPath(path, name));
}

// The text after the last '/' or '\', extension kept.
const char* BaseName(const char* path) {
    // Unlike FileHash this keeps the extension: "front/Main.fng" gives "Main.fng", the form the
    // package manager and the engine are asked for.
    if (path == nullptr) {
        return "";
    }
    const char* base = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') {
            base = p + 1;
        }
    }
    return base;
}

}  // namespace

cFEngAssetManager cFEngAssetManager::mSingleton;

eCallResult cFEngAssetManager::PreInit(QV::Allocator::ITaggedAllocator* allocator) {
    mpAllocator = allocator;
    mAssets.clear();
    return eCALL_SUCCESS;
}

// Without a registry service the handler is not added, yet the call still reports success.
eCallResult cFEngAssetManager::Init() {
    if (iVoskAssetHandlerRegistry* registry = Service<iVoskAssetHandlerRegistry>::Get()) {
        registry->AssetHandlerAdd(&gFEngAssetHandler, kAssetType);
    }
    return eCALL_SUCCESS;
}

eCallResult cFEngAssetManager::DeInit() {
    if (iVoskAssetHandlerRegistry* registry = Service<iVoskAssetHandlerRegistry>::Get()) {
        registry->AssetHandlerRemove(&gFEngAssetHandler);
    }
    return eCALL_SUCCESS;
}

// Returns 1 for a new block and 0 for an address already listed, whose size and hash then stay as
// first recorded. Two blocks at different addresses may share a name hash, and both are kept.
int cFEngAssetManager::RegisterPackage(const void* data, const std::uint32_t size, const cVoskFileIdentifier* id) {
    const bool known =
        std::any_of(mAssets.begin(), mAssets.end(), [data](const cFEngAsset& a) { return a.mpData == data; });
    if (known) {
        return 0;
    }
    mAssets.push_back(cFEngAsset{data, size, FileHash(id != nullptr ? id->mpFileName : nullptr)});
    return 1;
}

void cFEngAssetManager::UnRegisterPackage(const cVoskFileIdentifier* /*id*/, const void* data,
                                          const std::uint32_t /*size*/) {
    // The address alone decides; an unknown one changes nothing.
    std::erase_if(mAssets, [data](const cFEngAsset& a) { return a.mpData == data; });
}

// If several blocks share the hash, the one registered first is returned. The size pointer may be
// null here, unlike in SizeOf.
const void* cFEngAssetManager::FindPackage(const char* name, std::uint32_t* size) const {
    const std::uint32_t hash = FileHash(name);
    const auto it =
        std::find_if(mAssets.begin(), mAssets.end(), [hash](const cFEngAsset& a) { return a.mFileHash == hash; });
    if (it == mAssets.end()) {
        return nullptr;
    }
    if (size != nullptr) {
        *size = it->mSize;
    }
    return it->mpData;
}

// Needs a valid size pointer, which is written only when the block is found.
bool cFEngAssetManager::SizeOf(const void* data, std::uint32_t* size) const {
    const auto it =
        std::find_if(mAssets.begin(), mAssets.end(), [data](const cFEngAsset& a) { return a.mpData == data; });
    if (it == mAssets.end()) {
        return false;
    }
    *size = it->mSize;
    return true;
}

void cFEngAssetManager::DebugDumpFengAssets() const {
    OSReport("### FENG ASSET DUMP ###\n");
    for (const cFEngAsset& a : mAssets) {
        OSReport("### Feng Asset: %s %x\n", "LOST", a.mFileHash);
    }
    OSReport("###                ###\n\n");
}

bool cFEngAssetHandler::Init(void* data, const std::uint32_t size, cVoskFileIdentifier* id) {
    // Recorded before the loader runs, so the block can already be found by name during loading.
    // Registering the same block twice does no harm, and the loader is called either way.
    cFEngAssetManager::mSingleton.RegisterPackage(data, size, id);
    if (cFEPackageManager::mInstance != nullptr) {
        cFEPackageManager::mInstance->Loader(BaseName(id != nullptr ? id->mpFileName : nullptr));
    }
    return true;
}

bool cFEngAssetHandler::DeInit(void* data, const std::uint32_t size, cVoskFileIdentifier* id) {
    const char* base = BaseName(id != nullptr ? id->mpFileName : nullptr);
    if (cFEPackageManager* manager = cFEPackageManager::mInstance) {
        // The record is closed and taken out of the manager before it is deleted, so the manager
        // keeps no pointer to freed memory.
        if (cFEPackageData* record = manager->FindFEPackageData(base)) {
            record->Close();
            manager->Remove(record);
            delete record;
        }
    }
    if (FEngine* engine = cFEngAssetManager::mSingleton.GetEngine()) {
        engine->UnloadPackageAsset(base);
    }
    // The list entry goes last, so the block can still be looked up while the record closes and
    // the engine unloads the package.
    cFEngAssetManager::mSingleton.UnRegisterPackage(id, data, size);
    return true;
}
