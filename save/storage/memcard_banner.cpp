#include "save/storage/memcard_banner.h"

#include <cstdio>

#include "platform/os/os_report.h"

namespace KRELL::MEMCARD {

namespace {

// The image listed under the name when it has the size its place needs; one of another size is named on
// standard error and left out.
const void* ImageOfSize(const Icon* icons, const char* name, const std::uint32_t size) {
    const SIconData* image = icons != nullptr ? icons->Find(name) : nullptr;
    if (image == nullptr) {
        return nullptr;
    }
    if (image->mIconDataSize != size) {
        OSReport("save banner: the icon asset %s is %u bytes where %u are needed and is left out\n", name,
                 image->mIconDataSize, size);
        return nullptr;
    }
    return image->mIconData;
}

}  // namespace

void SaveBannerSource::FromIcons(const Icon* icons, const char16_t* comment1, const char16_t* comment2) {
    mIcons = MemvoIface::REVIconDataInfo{};
    mIcons.numIconFrames = MemvoIface::kMaxIconFrames;
    mIcons.imageFormat = MemvoIface::REVIF_RGB5A3;
    mIcons.animationLoop = MemvoIface::REVIL_REPEAT;
    for (int i = 0; i < MemvoIface::kMaxIconFrames; ++i) {
        char name[24];
        std::snprintf(name, sizeof(name), "icon%d.ico", i + 1);
        mIcons.imageData[i] = ImageOfSize(icons, name, kIconFrameBytes);
        mIcons.animationPause[i] = MemvoIface::REVIS_8FRAMES;
    }
    mBanner.imageFormat = MemvoIface::REVIF_RGB5A3;
    mBanner.imageData = ImageOfSize(icons, "banner.ico", kBannerImageBytes);
    mSaveBanner = {comment1, comment2, &mIcons, &mBanner};
}

}  // namespace KRELL::MEMCARD
