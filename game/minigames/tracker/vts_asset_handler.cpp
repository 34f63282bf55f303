/*
 * Holds loaded recordings in a fixed set of slots and finds them by the base name of their file.
 * Init takes a slot, GetStreamData serves its data to the tracker's streams, and DeInit gives it
 * back. Only pointers to the data are kept, so it must stay in memory until DeInit.
 */
#include "game/minigames/tracker/vts_asset_handler.h"

#include <cstring>

#include "platform/os/os_report.h"

void cVariableTrackerStreamAssetHandler::Reset() {
    for (std::uint32_t i = 0; i < kMaxAssets; ++i) {
        mauAssetHash[i] = 0;
        maaStreamNames[i][0] = '\0';
        mapFileData[i] = nullptr;
        mauFileSize[i] = 0;
        mabAssetHandleInUse[i] = false;
    }
}

bool cVariableTrackerStreamAssetHandler::Init(void* data, std::uint32_t size, cVoskFileIdentifier* identifier) {
    const char* path = identifier != nullptr && identifier->mpFileName != nullptr ? identifier->mpFileName : "";
    // The stream name is the file's base: after the last separator, without its four-character extension.
    const char* base = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/') {
            base = p + 1;
        }
    }
    const std::size_t baseLength = std::strlen(base);
    // "a/b/train1.vts" has the base "train1.vts" of 10 characters and gives the name "train1" of
    // 6. A base shorter than four characters is kept whole, so the subtraction cannot wrap.
    const std::size_t nameLength = baseLength >= 4 ? baseLength - 4 : baseLength;
    if (nameLength > kMaxNameLength) {
        OSReport("VTS asset %s: a name of %zu characters is longer than %u, refused\n", path, nameLength,
                 kMaxNameLength);
        return false;
    }
    for (std::uint32_t i = 0; i < kMaxAssets; ++i) {
        if (mabAssetHandleInUse[i]) {
            continue;
        }
        mabAssetHandleInUse[i] = true;
        mapFileData[i] = static_cast<const std::uint8_t*>(data);
        // Null data still takes a slot, with size 0; the streams treat it as not loaded.
        mauFileSize[i] = data != nullptr ? size : 0;
        mauAssetHash[i] = identifier != nullptr ? identifier->mNameHash : 0;
        std::memcpy(maaStreamNames[i], base, nameLength);
        maaStreamNames[i][nameLength] = '\0';
        return true;
    }
    OSReport("VTS asset %s: all %u recording slots are held, refused\n", path, kMaxAssets);
    return false;
}

bool cVariableTrackerStreamAssetHandler::DeInit(void*, std::uint32_t, cVoskFileIdentifier* identifier) {
    if (identifier == nullptr) {
        return true;
    }
    for (std::uint32_t i = 0; i < kMaxAssets; ++i) {
        // The hash alone identifies the slot, and only the first match is freed, so two loads
        // under one hash need two calls.
        if (mabAssetHandleInUse[i] && mauAssetHash[i] == identifier->mNameHash) {
            mabAssetHandleInUse[i] = false;
            mapFileData[i] = nullptr;
            mauFileSize[i] = 0;
            maaStreamNames[i][0] = '\0';
            break;
        }
    }
    return true;
}

std::span<const std::uint8_t> cVariableTrackerStreamAssetHandler::GetStreamData(const char* name) const {
    if (name == nullptr) {
        return {};
    }
    for (std::uint32_t i = 0; i < kMaxAssets; ++i) {
        // Names need not be unique: a second slot of the same name is found only after the first
        // is freed.
        if (mabAssetHandleInUse[i] && std::strcmp(maaStreamNames[i], name) == 0) {
            return {mapFileData[i], mauFileSize[i]};
        }
    }
    return {};
}

std::uint32_t cVariableTrackerStreamAssetHandler::NumAssets() const {
    std::uint32_t count = 0;
    for (const bool inUse : mabAssetHandleInUse) {
        count += inUse ? 1u : 0u;
    }
    return count;
}
