#include "render/shader/console_font.h"

#include "platform/os/os_glyphs.h"

#include <array>

namespace {

constexpr std::uint32_t kCellW = 7, kCellH = 11, kPage = 128, kColumns = kPage / kCellW;
constexpr std::uint32_t kRecords = 95 + 96, kRecordBytes = 12, kCharTable = 32;
// The texture code reads texels and palette entries in place on 32-byte boundaries: each descriptor
// (16 bytes) sits 16 bytes before one, in a block that starts on one.
constexpr std::uint32_t kAlign = 32, kDescriptor = 16;
constexpr std::uint32_t AlignedDescriptor(std::uint32_t end) {
    return (end + kDescriptor + kAlign - 1) / kAlign * kAlign - kDescriptor;
}
constexpr std::uint32_t kShape = AlignedDescriptor(kCharTable + kRecords * kRecordBytes);
constexpr std::uint32_t kTexels = kPage * kPage / 2;
constexpr std::uint32_t kPaletteDescriptor = AlignedDescriptor(kShape + kDescriptor + kTexels);
constexpr std::uint32_t kSize = kPaletteDescriptor + kDescriptor + 32;
using FontBlock = std::array<std::uint8_t, kSize>;
static_assert((kRecords + kColumns - 1) / kColumns * kCellH <= kPage, "every cell fits the page");

void Put16(FontBlock& out, std::size_t at, std::uint32_t v) {
    out[at] = static_cast<std::uint8_t>(v >> 8);
    out[at + 1] = static_cast<std::uint8_t>(v);
}
void Put32(FontBlock& out, std::size_t at, std::uint32_t v) {
    Put16(out, at, v >> 16);
    Put16(out, at + 2, v & 0xFFFFu);
}

// Ink is index 15 (opaque white), the rest index 0 (transparent).
void Plot(FontBlock& out, std::uint32_t x, std::uint32_t y) {
    const std::size_t tile = (y / 8) * (kPage / 8) + x / 8;
    std::uint8_t& byte = out[kShape + 16 + tile * 32 + (y % 8) * 4 + (x % 8) / 2];
    byte = static_cast<std::uint8_t>(byte | (x % 2 == 0 ? 0xF0 : 0x0F));
}

void Build(FontBlock& out) {
    out[0] = 'F', out[1] = 'n', out[2] = 't', out[3] = 'G';
    Put32(out, 4, static_cast<std::uint32_t>(out.size()));
    Put16(out, 8, 1);
    Put16(out, 10, kRecords);
    out[18] = 12;  // ascent
    out[19] = 4;   // descent
    Put32(out, 20, kCharTable);
    Put32(out, 28, kShape);
    for (std::uint32_t i = 0; i < kRecords; ++i) {
        const std::uint32_t code = i < 95 ? 32 + i : 160 + (i - 95);
        const std::uint32_t u = (i % kColumns) * kCellW, v = (i / kColumns) * kCellH;
        const std::size_t at = kCharTable + i * kRecordBytes;
        Put16(out, at, code);
        out[at + 2] = kCellW;
        out[at + 3] = kCellH;
        Put16(out, at + 4, u);
        Put16(out, at + 6, v);
        out[at + 8] = 8;   // advance
        out[at + 10] = 1;  // the cell starts a row below the line top
        const std::uint8_t* glyph = Host::Glyph5x7(code);
        for (std::uint32_t row = 0; row < 7; ++row) {
            for (std::uint32_t col = 0; col < 5; ++col) {
                if ((glyph[row] >> (4 - col) & 1u) != 0) {
                    Plot(out, u + 1 + col, v + 2 + row);
                }
            }
        }
    }
    // The page: 4-bit indices, already tiled, linked to its palette.
    out[kShape] = 0x18;
    Put32(out, kShape, 0x18000000u | (kPaletteDescriptor - kShape));
    Put16(out, kShape + 4, kPage);
    Put16(out, kShape + 6, kPage);
    Put32(out, kShape + 12, 1u << 29);
    // The palette: IA8 entries, 0 to 7 transparent white, 8 to 15 opaque white.
    out[kPaletteDescriptor] = 0x30;
    Put16(out, kPaletteDescriptor + 4, 16);
    Put16(out, kPaletteDescriptor + 6, 1);
    for (std::uint32_t e = 0; e < 16; ++e) {
        Put16(out, kPaletteDescriptor + 16 + 2 * e, e < 8 ? 0x00FF : 0xFFFF);
    }
}

struct alignas(kAlign) AlignedFont {
    FontBlock bytes{};
    AlignedFont() { Build(bytes); }
};

}  // namespace

std::span<const std::uint8_t> ConsoleFontData() {
    static const AlignedFont font;
    return font.bytes;
}
