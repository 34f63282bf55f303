/*
 * Lays out a whole font file first and then fills it in. WriteTtf sorts a copy of the characters,
 * works out the offset of every section from the counts, allocates the file as zeros and writes
 * each field at its place. Bytes that are not written, such as the palette entries, therefore stay
 * zero. The character loop fills the character and kerning tables together, so the pairs end up in
 * the order of the sorted characters.
 */
#include "tools/formats/ttf_writer.h"

#include <algorithm>

namespace Tools {

namespace {

// Writes in place, highest byte first, and does not grow the buffer: at + bytes must lie within
// it.
void TtfPut(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out[at + i] = static_cast<std::uint8_t>(value >> (8 * (bytes - 1 - i)));
    }
}

std::size_t TtfAlign(std::size_t n, std::size_t a) {
    return (n + a - 1) / a * a;
}

}  // namespace

std::vector<std::uint8_t> WriteTtf(const TtfFont& font) {
    std::vector<TtfCharacter> characters = font.characters;
    // The sort is stable, so characters with equal codes keep the order the caller gave them.
    std::stable_sort(characters.begin(), characters.end(),
                     [](const TtfCharacter& a, const TtfCharacter& b) { return a.code < b.code; });
    const std::size_t pairs = font.kerning.size();
    const auto kernsOf = [&font](std::uint16_t code) {
        std::vector<TtfKern> of;
        for (const TtfKern& k : font.kerning) {
            if (k.current == code) {
                of.push_back(k);
            }
        }
        return of;
    };
    const std::size_t record = font.wideRecords ? 16 : 12;
    const std::size_t table = kTtfHeaderSize;
    const std::size_t kerning = table + record * characters.size();
    // Texels and palette entries on 32-byte boundaries, as the texture manager reads them, each after its
    // 16-byte descriptor.
    const std::size_t shape = TtfAlign(kerning + 4 + 4 * pairs + 16, 32) - 16;
    const std::size_t texels = shape + 16;
    // The descriptor sits 16 bytes before a 32-byte boundary. With two wide characters, no pairs
    // and 32 bytes of texels, kerning is at 160, the shape at 176, texels at 192, the palette at
    // 240 and its entries at 256, so the file ends at 288.
    const std::size_t palette = font.palette ? TtfAlign(texels + font.texels.size() + 16, 32) - 16 : 0;
    const std::size_t end = font.palette ? palette + 16 + 16 * 2 : texels + font.texels.size();

    std::vector<std::uint8_t> out(end, 0);
    TtfPut(out, 0, 0x466E7447u, 4);  // "FntG"
    TtfPut(out, 4, static_cast<std::uint32_t>(end), 4);
    TtfPut(out, 8, 1, 2);
    TtfPut(out, 10, static_cast<std::uint32_t>(characters.size()), 2);
    TtfPut(out, 12, font.wideRecords ? kTtfWideRecords : 0, 4);
    out[16] = static_cast<std::uint8_t>(font.centerx);
    out[17] = static_cast<std::uint8_t>(font.centery);
    out[18] = static_cast<std::uint8_t>(font.ascent);
    out[19] = static_cast<std::uint8_t>(font.descent);
    TtfPut(out, 20, static_cast<std::uint32_t>(table), 4);
    TtfPut(out, 24, static_cast<std::uint32_t>(kerning), 4);
    TtfPut(out, 28, static_cast<std::uint32_t>(shape), 4);
    TtfPut(out, kTtfLineHeightOffset, static_cast<std::uint32_t>(font.lineHeight), 4);
    // Wide records index their pairs after a word the game skips; narrow ones share one counted list
    // whose pairs name their second character.
    TtfPut(out, kerning, font.wideRecords ? 0 : static_cast<std::uint32_t>(pairs), 4);
    // Counts the pairs written so far over all characters; it gives both the next pair's position
    // and a wide record's first index.
    std::size_t pair = 0;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const TtfCharacter& c = characters[i];
        const std::vector<TtfKern> kerns = kernsOf(c.code);
        const std::size_t at = table + i * record;
        TtfPut(out, at, c.code, 2);
        out[at + 2] = c.width;
        out[at + 3] = c.height;
        TtfPut(out, at + 4, c.u, 2);
        TtfPut(out, at + 6, c.v, 2);
        out[at + 8] = static_cast<std::uint8_t>(c.byte8);
        out[at + 9] = static_cast<std::uint8_t>(c.xoffset);
        out[at + 10] = static_cast<std::uint8_t>(c.yoffset);
        // A character without pairs keeps the count set by the caller, and likewise its index
        // below, so a record can carry values that the kerning table does not back.
        out[at + 11] = kerns.empty() ? c.numkern : static_cast<std::uint8_t>(kerns.size());
        if (font.wideRecords) {
            // Must be read before the loop below advances pair, since it is the index of this
            // character's first pair.
            TtfPut(out, at + 12, kerns.empty() ? c.kernindex : static_cast<std::uint32_t>(pair), 2);
            TtfPut(out, at + 14, static_cast<std::uint16_t>(c.advancex), 2);
        }
        for (const TtfKern& k : kerns) {
            const std::size_t p = kerning + 4 + 4 * pair++;
            TtfPut(out, p, k.previous, 2);
            out[p + 2] = static_cast<std::uint8_t>(k.amount);
            // Only the low byte of the code fits in a narrow pair.
            out[p + 3] = font.wideRecords ? 0 : static_cast<std::uint8_t>(c.code);
        }
    }
    // Counted from the shape, not from the file start, and held in the 24 bits below the format
    // byte; 0 stands for no palette. In a file with the shape at 176 and the palette at 240 it is
    // 64.
    const std::uint32_t paletteOffset = font.palette ? static_cast<std::uint32_t>(palette - shape) : 0;
    TtfPut(out, shape, static_cast<std::uint32_t>(font.pixelFormat) << 24 | (paletteOffset & 0xFFFFFF), 4);
    TtfPut(out, shape + 4, font.width, 2);
    TtfPut(out, shape + 6, font.height, 2);
    TtfPut(out, shape + 12, font.shapeFlags, 4);
    std::copy(font.texels.begin(), font.texels.end(), out.begin() + static_cast<std::ptrdiff_t>(texels));
    return out;
}

}  // namespace Tools
