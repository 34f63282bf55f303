// The save banner's description made from the loaded "ICO" assets: frames "icon1.ico" to "icon8.ico"
// (a missing one stays null) and the image "banner.ico".
#pragma once
#include "save/memvocard/memvo_iface.h"
#include "save/storage/memcard_icon.h"

namespace KRELL::MEMCARD {

struct SaveBannerSource {
    MemvoIface::REVIconDataInfo mIcons;
    MemvoIface::REVBannerDataInfo mBanner;
    MemvoIface::REVSaveBanner mSaveBanner;

    // Eight frames, each shown for eight frames, repeating; the comments stay the caller's.
    void FromIcons(const Icon& icons, const char16_t* comment1, const char16_t* comment2) {
        FromIcons(&icons, comment1, comment2);
    }
    // Without a list every frame and the banner image stay null.
    void FromIcons(const Icon* icons, const char16_t* comment1, const char16_t* comment2);
};

}  // namespace KRELL::MEMCARD
