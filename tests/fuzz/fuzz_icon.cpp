// The save banner's "ICO" assets: one asset, named by the input, whose pixels are the rest, handed to the
// handler as a stream loads it; then the save banner is made from what was listed, its images read whole,
// and the asset unloaded. A name of 32 characters or more, or pixels of another size than a frame's or the
// banner's, is refused; an image of the other place's size is left out of the banner.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "framework/services/asset_handler.h"
#include "save/storage/memcard_banner.h"
#include "save/storage/memcard_icon.h"

namespace {

std::uint32_t Sum(const void* image, std::uint32_t size) {
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < size; ++i) {
        sum += static_cast<const std::uint8_t*>(image)[i];
    }
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace KRELL::MEMCARD;
    static Icon icons;
    if (size == 0 || size > kBannerImageBytes + 64) {
        return 0;
    }
    const std::size_t nameLength = std::min<std::size_t>(data[0] % 48, size - 1);
    const std::string path = "Save\\" + std::string(reinterpret_cast<const char*>(data + 1), nameLength);
    const auto pixelCount = static_cast<std::uint32_t>(size - 1 - nameLength);
    const std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[pixelCount + 1]);  // never empty
    std::copy(data + 1 + nameLength, data + size, pixels.get());

    cVoskFileIdentifier id;
    id.SetFileName(path.c_str(), "ICO");
    const bool listed = gICOAssetHandler.Init(pixels.get(), pixelCount, &id);
    if (listed != (icons.Count() == 1) ||
        (listed && pixelCount != kIconFrameBytes && pixelCount != kBannerImageBytes)) {
        std::abort();
    }
    SaveBannerSource banner;
    banner.FromIcons(icons, u"first", u"second");
    std::uint32_t sum = 0;
    for (const void* frame : banner.mIcons.imageData) {
        sum += frame != nullptr ? Sum(frame, kIconFrameBytes) : 0;
    }
    sum += banner.mBanner.imageData != nullptr ? Sum(banner.mBanner.imageData, kBannerImageBytes) : 0;
    static_cast<void>(sum);
    static_cast<void>(gICOAssetHandler.DeInit(pixels.get(), pixelCount, &id));
    if (icons.Count() != 0) {
        std::abort();  // the unloaded asset is still listed
    }
    return 0;
}
