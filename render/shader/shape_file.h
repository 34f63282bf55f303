// Shape files: small containers of images (texels with their mip levels) and palettes, each behind a
// 16-byte descriptor. Loading copies nothing: the slots point into the file buffer.
#pragma once
#include <cstdint>

#include "foundation/image/byte_order.h"

// A descriptor's first word: its type and a signed 24-bit link to the next tag of the same entry, the
// link in the file's byte order.
struct sSHAPE_TAG {
    std::uint8_t Type;
    std::uint8_t Link[3];

    enum eCategory : std::uint32_t { kNone = 0, kImage = 1, kPalette = 2, kSkipped3 = 3, kSkipped4 = 4, kSkipped5 = 5 };

    [[nodiscard]] std::uint32_t GetCategory() const;
    [[nodiscard]] std::uint32_t GetPSM() const;  // the texture images' storage mode
    [[nodiscard]] std::uint32_t GetBitsPerTexel() const;
    [[nodiscard]] std::int32_t GetLink(bool littleEndian) const;
};
static_assert(sizeof(sSHAPE_TAG) == 4);

struct sSHAPE_HEADER {
    std::uint8_t Type[4];        // 0x00
    Image::BeU32 FileLength;     // 0x04, not read
    std::uint8_t ShapeCount[4];  // 0x08, in the file's byte order
    Image::BeU32 Creator;        // 0x0C, not read
};
static_assert(sizeof(sSHAPE_HEADER) == 16);

struct sSHAPE_TOC_ENTRY {
    std::uint8_t ID[4];      // 0x00, not read
    std::uint8_t Offset[4];  // 0x04, from the file start to the entry's first tag, in the file's byte order
};
static_assert(sizeof(sSHAPE_TOC_ENTRY) == 8);

struct sSHAPE_DESCRIPTOR {
    sSHAPE_TAG Tag;        // 0x00
    Image::BeU16 Width;    // 0x04
    Image::BeU16 Height;   // 0x06
    Image::BeU16 CentreX;  // 0x08
    Image::BeU16 CentreY;  // 0x0A
    Image::BeU32 Bits;     // 0x0C: Rotated, Transposed, Twiddled, Reserved, ShapeX (12), MipMaps (4), ShapeY (12)

    [[nodiscard]] bool Twiddled() const { return (Bits.Get() >> 29 & 1u) != 0; }
    [[nodiscard]] std::uint32_t MipMaps() const { return Bits.Get() >> 12 & 0xFu; }
    // Bytes of mip level m.
    [[nodiscard]] std::uint32_t GetTextureSize(std::uint32_t level) const;
};
static_assert(sizeof(sSHAPE_DESCRIPTOR) == 16);

struct sSHAPE_CLUT_DESCRIPTOR {
    sSHAPE_TAG Tag;        // 0x00
    Image::BeU16 Width;    // 0x04
    Image::BeU16 Height;   // 0x06
    Image::BeU16 CentreX;  // 0x08
    Image::BeU16 CentreY;  // 0x0A
    Image::BeU16 ShapeX;   // 0x0C
    Image::BeU16 ShapeY;   // 0x0E

    // Bytes of the entries: two a entry, four for 32-bit entries.
    [[nodiscard]] std::uint64_t EntryBytes() const;
};
static_assert(sizeof(sSHAPE_CLUT_DESCRIPTOR) == 16);

struct cSHAPE_IMAGE {
    static constexpr std::uint32_t kMaxLevels = 7;

    const sSHAPE_DESCRIPTOR* ShapeInfo = nullptr;
    sSHAPE_CLUT_DESCRIPTOR ClutInfo{};
    std::uint8_t* pTexture[kMaxLevels] = {};
    std::uint32_t TextureSize[kMaxLevels] = {};  // bytes of each level, all inside the file
    std::uint8_t* pClut = nullptr;
    std::uint32_t ClutSize = 0;
};

struct cPLATFORMRESOURCEDATA {
    void* m_Resource = nullptr;
    void* m_param = nullptr;
};

class cSHAPE_FILE {
public:
    static constexpr std::uint32_t kSlots = 160;

    // 1 when at least one image was found; 0 for no image or a bad file (the message says which). Every
    // descriptor, level and palette a slot points at lies wholly inside [buffer, buffer + size).
    int Load(std::uint8_t* buffer, std::uint32_t size);

    std::uint32_t ShapeCount = 0;
    cSHAPE_IMAGE pImages[kSlots];
    std::uint8_t* pBuffer = nullptr;
    cPLATFORMRESOURCEDATA Resource;
};
