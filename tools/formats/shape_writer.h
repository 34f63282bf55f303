// Writes shape files: the header, the table of contents and each entry's chain of 16-byte descriptors,
// every descriptor followed by its blocks (texel levels or palette entries), each block starting on a
// 16-byte boundary. Big-endian ("SHPG") or little-endian (the magic word SHPS stored little-endian, and
// with it the count, the table offsets and the links).
#pragma once
#include <cstdint>
#include <vector>

namespace Tools {

struct ShapeItem {
    std::uint8_t type = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    // The descriptor's last word: for an image Rotated, Transposed, Twiddled, Reserved, ShapeX (12),
    // MipMaps (4), ShapeY (12); for a palette ShapeX and ShapeY.
    std::uint32_t lastWord = 0;
    std::vector<std::vector<std::uint8_t>> blocks;

    // An image whose blocks are its levels (the mip-map count follows their number).
    [[nodiscard]] static ShapeItem Image(std::uint8_t type, std::uint16_t width, std::uint16_t height,
                                         std::vector<std::vector<std::uint8_t>> levels, bool twiddled = true);
    [[nodiscard]] static ShapeItem Palette(std::uint8_t type, std::uint16_t width, std::uint16_t height,
                                           std::vector<std::uint8_t> entries);
};

class ShapeWriter {
public:
    explicit ShapeWriter(bool littleEndian = false) : mLittle(littleEndian) {}

    // One table entry: its items are chained by links in the order given.
    void AddEntry(std::vector<ShapeItem> items) { mEntries.push_back(std::move(items)); }

    [[nodiscard]] std::vector<std::uint8_t> Build() const;

private:
    bool mLittle;
    std::vector<std::vector<ShapeItem>> mEntries;
};

}  // namespace Tools
