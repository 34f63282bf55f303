// The icon and banner images of the save banner, as the asset manager loads "ICO" assets: raw RGB5A3
// pixels used in place, listed by name.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/core/start_up_object.h"
#include "framework/services/asset_handler.h"

namespace KRELL::MEMCARD {

inline constexpr std::uint32_t kIconFrameBytes = 0x1200;    // 48 x 48
inline constexpr std::uint32_t kBannerImageBytes = 0x6000;  // 192 x 64
inline constexpr std::size_t kIconNameSize = 32;            // the terminator included

struct SIconData {
    char mName[kIconNameSize] = {};
    const void* mIconData = nullptr;
    std::uint32_t mIconDataSize = 0;
};

// The one list of loaded icon images; it registers the "ICO" handler while it exists.
class Icon {
public:
    Icon();
    ~Icon();
    Icon(const Icon&) = delete;
    Icon& operator=(const Icon&) = delete;

    [[nodiscard]] static Icon* GetSingletonPtr();

    // Lists an image under the part of `path` after its last backslash. Refused (false, not listed):
    // a name of 32 characters or more, or a size that is neither an icon frame nor a banner image.
    bool Add(const void* data, std::uint32_t size, const char* path);
    // Unlists the first image with these bytes.
    void Remove(const void* data);
    // The first image listed under exactly this name, or null.
    [[nodiscard]] const SIconData* Find(const char* name) const;
    [[nodiscard]] std::size_t Count() const { return mList.size(); }

private:
    std::vector<SIconData> mList;
};

class cICOAssetHandler final : public cVoskAssetHandler {
public:
    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier* file) override;
    bool DeInit(void* data, std::uint32_t size, cVoskFileIdentifier* file) override;
};

extern StartUpObject<cICOAssetHandler> gICOAssetHandlerStartUp;  // built by the program's start-up
extern cICOAssetHandler& gICOAssetHandler;

}  // namespace KRELL::MEMCARD
