/*
 * Parses a shape file in place, turning its chains of tags into slots that point at texels and
 * palettes. Load works out the byte order from the magic word, checks the header and table of
 * contents, empties the slots, then follows each entry's links from tag to tag. A table indexed by
 * the type byte tells it whether a tag is an image, a palette or something to step over, and how
 * large the texels are. The caller's buffer must outlive the slots. A refusal in mid-walk returns
 * 0 with earlier slots already filled, so their content counts only when Load returns 1.
 */
#include "render/shader/shape_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "render/shader/platform_trace.h"

namespace {

// What a type byte stands for: category holds an eCategory value, bits the size of one texel, and
// psm the storage mode.
struct TypeInfo {
    std::uint8_t category;
    std::uint8_t bits;
    std::uint8_t psm;
};

// Evaluated at compile time. With 256 entries, every value of the 8-bit Type is a valid index and
// the getters need no range check. Types not set below stay at category 0, which Load reports as
// unknown.
constexpr std::array<TypeInfo, 256> MakeTypeTable() {
    std::array<TypeInfo, 256> t{};
    const auto image = [&t](std::uint32_t type, std::uint8_t bits, std::uint8_t psm) { t[type] = {1, bits, psm}; };
    image(0x01, 4, 0x14);
    image(0x02, 8, 0x13);
    image(0x03, 16, 2);
    image(0x04, 24, 1);
    image(0x05, 32, 0);
    image(0x10, 4, 0);
    image(0x11, 8, 1);
    image(0x12, 8, 2);
    image(0x13, 16, 3);
    image(0x14, 16, 4);
    image(0x15, 16, 5);
    image(0x16, 32, 6);
    image(0x18, 4, 8);
    image(0x19, 8, 9);
    image(0x1A, 16, 10);
    image(0x1E, 4, 14);
    for (const std::uint32_t type : {0x45, 0x46, 0x47, 0x60, 0x61, 0x62, 0x68, 0x7D}) {
        image(type, 32, 0);
    }
    // Zero bits make GetTextureSize return 0, so Load gives these images a texel pointer and a
    // size of 0, and checks only where the level starts.
    for (const std::uint32_t type : {0x58, 0x59, 0x5A, 0x5B}) {
        image(type, 0, 0);
    }
    for (const std::uint32_t type : {0x5C, 0x7A}) {
        image(type, 4, 0);
    }
    for (const std::uint32_t type : {0x5D, 0x64, 0x7B}) {
        image(type, 8, 0);
    }
    for (const std::uint32_t type : {0x65, 0x67, 0x6D, 0x78, 0x7E, 0x7F}) {
        image(type, 16, 0);
    }
    // Palettes leave bits at 0 because EntryBytes works out their size from psm. Of these types
    // only 0x33 has psm 6, and so four bytes an entry.
    t[0x30] = {2, 0, 3};
    t[0x31] = {2, 0, 4};
    t[0x32] = {2, 0, 5};
    t[0x33] = {2, 0, 6};
    for (const std::uint32_t type : {0x20, 0x21, 0x24, 0x2A, 0x3B}) {
        t[type] = {2, 0, 0};
    }
    // Categories 3 to 5 have no branch in Load: it takes nothing from such tags but the link to
    // the next one.
    t[0x7C] = {3, 0, 0};
    t[0x69] = {4, 0, 0};
    t[0x6F] = {4, 0, 0};
    t[0x70] = {5, 0, 0};
    t[0x80] = {1, 32, 0};
    for (std::uint32_t type = 0x81; type < 0x100; ++type) {
        t[type] = {1, 0, 0};
    }
    return t;
}

constexpr std::array<TypeInfo, 256> kTypes = MakeTypeTable();

// Building the word from single bytes works at any alignment and on any host. The bytes 00 00 00
// 10 give 16 when read big-endian and 0x10000000 when read little-endian.
[[nodiscard]] std::uint32_t ReadWord(const std::uint8_t* p, bool littleEndian) {
    if (littleEndian) {
        return static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[2]) << 16 |
               static_cast<std::uint32_t>(p[1]) << 8 | p[0];
    }
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// Little-endian files carry their magic word stored little-endian: the bytes read backwards.
constexpr std::array<const char*, 6> kLittleMagics = {"SPHS", "XPHS", "NPHS", "sPHS", "IPHS", "MPHS"};
constexpr std::uint64_t kAlign = 16;

// The mask works only while kAlign is a power of two. 33 becomes 48, and 32 stays 32.
[[nodiscard]] std::uint64_t AlignUp(std::uint64_t value) {
    return (value + kAlign - 1) & ~(kAlign - 1);
}

// The constant 0 lets Load report a problem and fail in one return statement.
int Refuse(const char* what, std::uint64_t offset) {
    PlatformTrace("cSHAPE::Load : ERROR : %s at offset 0x%llX - texture is most likely corrupt\n", what,
                  static_cast<unsigned long long>(offset));
    return 0;
}

}  // namespace

std::uint32_t sSHAPE_TAG::GetCategory() const {
    return kTypes[Type].category;
}
std::uint32_t sSHAPE_TAG::GetPSM() const {
    return kTypes[Type].psm;
}
std::uint32_t sSHAPE_TAG::GetBitsPerTexel() const {
    return kTypes[Type].bits;
}

// Bit 23 is the sign. Taking off 0x1000000 extends it to 32 bits: a raw 0xFFFFF0 becomes -16.
std::int32_t sSHAPE_TAG::GetLink(bool littleEndian) const {
    const std::uint32_t raw =
        littleEndian ? static_cast<std::uint32_t>(Link[2]) << 16 | static_cast<std::uint32_t>(Link[1]) << 8 | Link[0]
                     : static_cast<std::uint32_t>(Link[0]) << 16 | static_cast<std::uint32_t>(Link[1]) << 8 | Link[2];
    return (raw & 0x800000u) != 0 ? static_cast<std::int32_t>(raw) - 0x1000000 : static_cast<std::int32_t>(raw);
}

std::uint32_t sSHAPE_DESCRIPTOR::GetTextureSize(std::uint32_t level) const {
    // Sides are 16 bits wide, so a level of 16 or more would leave nothing; testing first also
    // avoids an over-wide shift. A 64 x 32 image of 8 bits has 32 * 16 * 8 / 8 = 512 bytes at
    // level 1.
    const std::uint64_t w = level < 16 ? Width.Get() >> level : 0;
    const std::uint64_t h = level < 16 ? Height.Get() >> level : 0;
    return static_cast<std::uint32_t>(Tag.GetBitsPerTexel() * w * h / 8);
}

std::uint64_t sSHAPE_CLUT_DESCRIPTOR::EntryBytes() const {
    // Computed in 64 bits so that two large sides cannot wrap and slip past Load's bounds check. A
    // 16 x 1 palette with psm 5 takes 32 bytes.
    return static_cast<std::uint64_t>(Width.Get()) * Height.Get() * (Tag.GetPSM() == 6 ? 4 : 2);
}

int cSHAPE_FILE::Load(std::uint8_t* buffer, std::uint32_t size) {
    if (buffer == nullptr) {
        return 0;
    }
    pBuffer = buffer;
    if (size < sizeof(sSHAPE_HEADER)) {
        return Refuse("Header is outside of ShapeData", 0);
    }
    bool little = false;
    // This magic alone marks a big-endian file. Four bytes are compared because the file holds no
    // terminator.
    if (std::memcmp(buffer, "SHPG", 4) != 0) {
        bool known = false;
        for (const char* magic : kLittleMagics) {
            known = known || std::memcmp(buffer, magic, 4) == 0;
        }
        if (!known) {
            PlatformTrace("cSHAPE::Load : ERROR : Unsupported shape file type %c%c%c%c\n", buffer[0], buffer[1],
                          buffer[2], buffer[3]);
            return 0;
        }
        little = true;
    }
    const auto* header = reinterpret_cast<const sSHAPE_HEADER*>(buffer);
    ShapeCount = ReadWord(header->ShapeCount, little);
    if (ShapeCount == 0) {
        return 0;
    }
    if (ShapeCount > kSlots) {
        ShapeCount = 0;
        return Refuse("Shape count is above the slots", 8);
    }
    // Three shapes need 16 + 3 * 8 = 40 bytes. The check comes before any entry is read, and a
    // refusal sets the count to 0.
    if (sizeof(sSHAPE_HEADER) + sizeof(sSHAPE_TOC_ENTRY) * static_cast<std::uint64_t>(ShapeCount) > size) {
        ShapeCount = 0;
        return Refuse("Table of contents is outside of ShapeData", sizeof(sSHAPE_HEADER));
    }
    // Every slot, not only the first ShapeCount: a chain of images may fill slots beyond the count, and
    // none may keep level pointers into an earlier file.
    for (std::uint32_t i = 0; i < kSlots; ++i) {
        // ShapeInfo and ClutInfo are not cleared here, so they mean something only when the slot's
        // pTexture[0] or pClut is set.
        std::fill(std::begin(pImages[i].pTexture), std::end(pImages[i].pTexture), nullptr);
        std::fill(std::begin(pImages[i].TextureSize), std::end(pImages[i].TextureSize), 0u);
        pImages[i].pClut = nullptr;
        pImages[i].ClutSize = 0;
    }

    const auto* toc = reinterpret_cast<const sSHAPE_TOC_ENTRY*>(buffer + sizeof(sSHAPE_HEADER));
    // The slot number runs on across entries, so it follows the order of the images and not the
    // table index. If entry 0 chains two images, they take slots 0 and 1, and entry 1's first
    // image takes slot 2.
    std::uint32_t slot = 0;
    bool seenImage = false;
    int result = 0;
    for (std::uint32_t entry = 0; entry < ShapeCount; ++entry) {
        // Held in 64 bits so that adding a descriptor size to an offset near the 32-bit limit
        // cannot wrap.
        std::uint64_t at = ReadWord(toc[entry].Offset, little);
        for (;;) {
            // Links are positive, so a walk only moves forward and ends at the buffer's end.
            if (at + sizeof(sSHAPE_TAG) > size) {
                PlatformTrace("cSHAPE::Load : ERROR : Tag is outside of ShapeData - texture is most likely corrupt\n");
                return 0;
            }
            const auto* tag = reinterpret_cast<const sSHAPE_TAG*>(buffer + at);
            const std::uint32_t category = tag->GetCategory();
            if (category == sSHAPE_TAG::kImage) {
                // The check above covered only the 4-byte tag; the full 16 bytes must be inside
                // before the sides and mip count are read.
                if (at + sizeof(sSHAPE_DESCRIPTOR) > size) {
                    return Refuse("Image descriptor is outside of ShapeData", at);
                }
                // The step is taken before an image is stored, not after, so that a palette
                // following an image still lands in that image's slot.
                if (seenImage) {
                    ++slot;
                }
                if (slot >= kSlots) {
                    return Refuse("More images than slots", at);
                }
                seenImage = true;
                const auto* d = reinterpret_cast<const sSHAPE_DESCRIPTOR*>(tag);
                // MipMaps counts the levels after the base one, so the loop below runs to it
                // inclusively and 6 is the most that seven level pointers can take.
                if (d->MipMaps() >= cSHAPE_IMAGE::kMaxLevels) {
                    return Refuse("More mip maps than levels", at);
                }
                cSHAPE_IMAGE& image = pImages[slot];
                image.ShapeInfo = d;
                std::uint64_t level = at + sizeof(sSHAPE_DESCRIPTOR);
                // A texel block that claims to be compressed must hold the size it states.
                if (level + 8 <= size && buffer[level] == 0x4D && buffer[level + 1] == 0x47) {
                    // The size is the upper 20 bits of a word read big-endian whatever the file's
                    // order, rounded up to 64. A word of 0x65000 gives 101, then 128.
                    const std::uint64_t packed = ((ReadWord(buffer + level + 4, false) >> 12) + 63ull) & ~63ull;
                    if (level + packed > size) {
                        return Refuse("Compressed texels are outside of ShapeData", level);
                    }
                }
                for (std::uint32_t m = 0; m <= d->MipMaps(); ++m) {
                    const std::uint32_t bytes = d->GetTextureSize(m);
                    if (level + bytes > size) {
                        return Refuse("Texels are outside of ShapeData", level);
                    }
                    image.pTexture[m] = buffer + level;
                    image.TextureSize[m] = bytes;
                    // Each level starts on a 16-byte file offset. For an 8 x 8 image of 4 bits
                    // with texels at 48, level 0 ends at 80, level 1 takes 8 bytes from there, and
                    // the next starts at 96.
                    level = AlignUp(level + bytes);
                }
                result = 1;
            } else if (category == sSHAPE_TAG::kPalette) {
                if (at + sizeof(sSHAPE_CLUT_DESCRIPTOR) > size) {
                    return Refuse("Palette descriptor is outside of ShapeData", at);
                }
                const auto* c = reinterpret_cast<const sSHAPE_CLUT_DESCRIPTOR*>(tag);
                const std::uint64_t entries = at + sizeof(sSHAPE_CLUT_DESCRIPTOR);
                if (entries + c->EntryBytes() > size) {
                    return Refuse("Palette is outside of ShapeData", entries);
                }
                // The descriptor is copied while the entries stay in the file buffer. A second
                // palette before the next image replaces the first.
                pImages[slot].ClutInfo = *c;
                pImages[slot].pClut = buffer + entries;
                pImages[slot].ClutSize = static_cast<std::uint32_t>(c->EntryBytes());
            } else if (category == sSHAPE_TAG::kNone) {
                PlatformTrace("cSHAPE_FILE::Load - WARNING UNKNOWN SHAPE CATEGORY\n");
                // Gives up this chain only; the outer loop carries on with the next table entry.
                break;
            }
            const std::int32_t link = tag->GetLink(little);
            if (link == 0) {
                break;
            }
            // A backward link could lead to a tag already visited and keep the walk going for
            // ever.
            if (link < 0) {
                PlatformTrace("cSHAPE_FILE::Load - WARNING Negative Link encountered\n");
                break;
            }
            // The link counts from the current tag's start, not from the file's.
            at += static_cast<std::uint32_t>(link);
        }
    }
    return result;
}
