/*
 * Describes a save's banner and animated icon to the card library, using images looked up by file
 * name in the game's icon set. An image that is absent or not of the exact expected size becomes
 * null.
 */
#include "save/Storage/memcard_banner.h"

#include <cstdio>

namespace KRELL::MEMCARD {

void SaveBannerSource::FromIcons(const Icon* icons, const char16_t* comment1, const char16_t* comment2) {
    mIcons = MemvoIface::REVIconDataInfo{};
    mIcons.numIconFrames = MemvoIface::kMaxIconFrames;
    mIcons.imageFormat = MemvoIface::REVIF_RGB5A3;
    mIcons.animationLoop = MemvoIface::REVIL_REPEAT;
    for (int i = 0; i < MemvoIface::kMaxIconFrames; ++i) {
        char name[24];
        std::snprintf(name, sizeof(name), "icon%d.ico", i + 1);
        const SIconData* frame = icons != nullptr ? icons->Find(name) : nullptr;
        mIcons.imageData[i] = frame != nullptr && frame->mIconDataSize == kIconFrameBytes ? frame->mIconData : nullptr;
        mIcons.animationPause[i] = MemvoIface::REVIS_8FRAMES;
    }
    const SIconData* banner = icons != nullptr ? icons->Find("banner.ico") : nullptr;
    mBanner.imageFormat = MemvoIface::REVIF_RGB5A3;
    mBanner.imageData = banner != nullptr && banner->mIconDataSize == kBannerImageBytes ? banner->mIconData : nullptr;
    // Holds the addresses of this object's own members, so a copied or moved object would still
    // point at the old one.
    mSaveBanner = {comment1, comment2, &mIcons, &mBanner};
}

}  // namespace KRELL::MEMCARD
