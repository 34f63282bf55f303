/*
 * Collects the save banner's icon assets as they are loaded. An Icon registers the handler for
 * "ICO" assets; the asset system then calls Init and DeInit, which add to and remove from the
 * current Icon's list. Find looks a record up by file name. The list holds pointers to the asset
 * data, not copies, so a record must go before its data does.
 */
#include "save/storage/memcard_icon.h"

#include <cstring>

#include "foundation/core/service.h"
#include "platform/os/os_report.h"

namespace KRELL::MEMCARD {

// Constant initialisation binds the reference below before any dynamic initialiser runs, so the
// order of source files does not matter to it.
constinit StartUpObject<cICOAssetHandler> gICOAssetHandlerStartUp{"KRELL::MEMCARD::gICOAssetHandler"};
constinit cICOAssetHandler& gICOAssetHandler = gICOAssetHandlerStartUp.Object();
namespace {
const StartUpFallback gICOAssetHandlerOwnStartUp(gICOAssetHandlerStartUp);
}  // namespace

namespace {

Icon* gIconSingleton = nullptr;

}  // namespace

Icon::Icon() {
    // The newest Icon takes over as the one that receives assets.
    gIconSingleton = this;
    if (iVoskAssetHandlerRegistry* assets = Service<iVoskAssetHandlerRegistry>::Get()) {
        assets->AssetHandlerAdd(&gICOAssetHandler, "ICO");
    }
}

Icon::~Icon() {
    if (iVoskAssetHandlerRegistry* assets = Service<iVoskAssetHandlerRegistry>::Get()) {
        assets->AssetHandlerRemove(&gICOAssetHandler);
    }
    // An older Icon destroyed after a newer one was made must not clear the newer one's pointer.
    if (gIconSingleton == this) {
        gIconSingleton = nullptr;
    }
}

Icon* Icon::GetSingletonPtr() {
    return gIconSingleton;
}

bool Icon::Add(const void* data, std::uint32_t size, const char* path) {
    if (data == nullptr || path == nullptr) {
        return false;
    }
    // Size is the only check on the content: it must be exactly that of a frame or of the banner
    // image.
    if (size != kIconFrameBytes && size != kBannerImageBytes) {
        OSReport("save banner: the icon asset %s is damaged (%u bytes; a frame has %u, the banner %u) and is left out\n",
                 path, size, kIconFrameBytes, kBannerImageBytes);
        return false;
    }
    // Keeps what follows the last backslash, so "art\icon0.ico" is stored as "icon0.ico". Forward
    // slashes are not treated as separators.
    const char* const slash = std::strrchr(path, '\\');
    const char* const name = slash != nullptr ? slash + 1 : path;
    // The count stops at kIconNameSize, so reaching it means there is no room for the terminating
    // zero.
    const std::size_t length = ::strnlen(name, kIconNameSize);
    if (length >= kIconNameSize) {
        OSReport("save banner: the icon asset %s has a name of %zu characters or more and is left out\n", path,
                 kIconNameSize);
        return false;
    }
    SIconData record;
    std::memcpy(record.mName, name, length);
    record.mName[length] = 0;
    record.mIconData = data;
    record.mIconDataSize = size;
    mList.push_back(record);
    return true;
}

// Matches by data address, not name, and does nothing if the address is unknown.
void Icon::Remove(const void* data) {
    for (auto it = mList.begin(); it != mList.end(); ++it) {
        if (it->mIconData == data) {
            mList.erase(it);
            return;
        }
    }
}

// The comparison is case-sensitive, and the first of several equal names wins. The result points
// into the list and must not be used after its record is removed.
const SIconData* Icon::Find(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    for (const SIconData& record : mList) {
        if (std::strcmp(record.mName, name) == 0) {
            return &record;
        }
    }
    return nullptr;
}

bool cICOAssetHandler::Init(void* data, std::uint32_t size, cVoskFileIdentifier* file) {
    Icon* const icons = Icon::GetSingletonPtr();
    if (icons == nullptr || file == nullptr) {
        return false;
    }
    return icons->Add(data, size, file->mpFileName);
}

bool cICOAssetHandler::DeInit(void* data, std::uint32_t, cVoskFileIdentifier*) {
    if (Icon* const icons = Icon::GetSingletonPtr()) {
        icons->Remove(data);
    }
    // Reports success even when no Icon is left, as there is then no record to remove.
    return true;
}

}  // namespace KRELL::MEMCARD
