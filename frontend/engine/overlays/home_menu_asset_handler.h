// The handler of the home menu's data files (asset type "WiiHomeMenuAsset"). The menu's layouts, sounds,
// messages and configuration belong to the platform's menu library and pass as they are; the ban icon,
// which the game draws itself, is checked to be the picture it reads.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/image/byte_order.h"
#include "framework/services/asset_handler.h"

namespace FE {

// A Windows bitmap's file and information headers.
struct BanBmpHeader {
    std::uint8_t magic[2];          // 0x00 "BM"
    Image::LeU32 fileSize;          // 0x02
    Image::LeU32 reserved;          // 0x06
    Image::LeU32 dataOffset;        // 0x0A
    Image::LeU32 infoSize;          // 0x0E
    Image::LeI32 width;             // 0x12
    Image::LeI32 height;            // 0x16
    Image::LeU16 planes;            // 0x1A
    Image::LeU16 bitCount;          // 0x1C
    Image::LeU32 compression;       // 0x1E
    Image::LeU32 imageSize;         // 0x22
    Image::LeI32 xPixelsPerMetre;   // 0x26
    Image::LeI32 yPixelsPerMetre;   // 0x2A
    Image::LeU32 coloursUsed;       // 0x2E
    Image::LeU32 coloursImportant;  // 0x32
};
static_assert(sizeof(BanBmpHeader) == 54);
static_assert(offsetof(BanBmpHeader, width) == 0x12 && offsetof(BanBmpHeader, bitCount) == 0x1C);

class WiiHomeMenuAssetHandler final : public cVoskAssetHandler {
public:
    static constexpr const char* kTypeName = "WiiHomeMenuAsset";

    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    // Refuses, with a report, a ban icon that is not a 56 x 56 uncompressed 24-bit bitmap whose pixels
    // follow its 54-byte header within the file; takes every other file.
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    [[nodiscard]] static bool IsBanIcon(const cVoskFileIdentifier* id);
    [[nodiscard]] static bool CheckBanIcon(const void* data, std::uint32_t size, const char** why);
};

extern WiiHomeMenuAssetHandler gWiiHomeMenuAssetHandler;

}  // namespace FE
