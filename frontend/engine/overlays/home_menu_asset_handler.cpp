/*
 * Vets the ban icon's bitmap, so that code drawing its pixels straight from the file can rely on
 * their size, format and position. Init lets a file of another name through unread; the icon goes
 * to CheckBanIcon, and a failure is reported with its reason.
 */
#include "frontend/engine/overlays/home_menu_asset_handler.h"

#include <cstring>

#include "frontend/engine/overlays/home_menu_controller.h"
#include "platform/os/os_report.h"

namespace FE {

WiiHomeMenuAssetHandler gWiiHomeMenuAssetHandler;

bool WiiHomeMenuAssetHandler::IsBanIcon(const cVoskFileIdentifier* id) {
    // Hashed once, on the first call; a null id counts as some other file.
    static const std::uint32_t kBanIconName =
        cVoskFileIdentifier::NameHashOf(WiiHomeMenuController::AssetFileName(WiiHomeMenuController::kBanBmp));
    return id != nullptr && id->mNameHash == kBanIconName;
}

// On return why holds a string literal after a failure and null after a success; callers may pass
// null for it.
bool WiiHomeMenuAssetHandler::CheckBanIcon(const void* data, const std::uint32_t size, const char** why) {
    const char* reason = nullptr;
    if (data == nullptr || size < sizeof(BanBmpHeader)) {
        reason = "shorter than its header";
    } else {
        BanBmpHeader h{};
        // The size test above keeps this copy within the file, and copying asks no alignment of
        // data.
        std::memcpy(&h, data, sizeof h);
        if (h.magic[0] != 'B' || h.magic[1] != 'M') {
            reason = "not a bitmap";
        } else if (h.width != WiiHomeMenuController::kBanIconSide || h.height != WiiHomeMenuController::kBanIconSide ||
                   h.bitCount != 24 || h.compression != 0) {
            reason = "not a 56 x 56 uncompressed 24-bit picture";
        } else if (h.dataOffset != WiiHomeMenuController::kBanBmpHeader) {
            // The pixels need 54 + 56 * 168 = 9462 bytes in all; a longer file is accepted.
            reason = "its pixels do not follow the header";
        } else if (size < WiiHomeMenuController::kBanBmpSize) {
            reason = "its pixels run past the end of the file";
        }
    }
    if (why != nullptr) {
        *why = reason;
    }
    return reason == nullptr;
}

bool WiiHomeMenuAssetHandler::Init(void* data, const std::uint32_t size, cVoskFileIdentifier* id) {
    if (!IsBanIcon(id)) {
        return true;
    }
    const char* why = nullptr;
    if (!CheckBanIcon(data, size, &why)) {
        OSReport("WiiHomeMenuAsset %s of %u bytes refused: %s\n", id->mpFileName != nullptr ? id->mpFileName : "",
                 static_cast<unsigned>(size), why);
        return false;
    }
    return true;
}

}  // namespace FE
