// Reading one texel of a texture in the console's tiled layout, as the GPU's texture unit does.
#pragma once
#include <cstddef>
#include <cstdint>

namespace Host {

struct GXRgba {
    std::uint8_t r, g, b, a;
    bool operator==(const GXRgba&) const = default;
};

// A palette for the colour-index formats: big-endian 16-bit entries of the given palette format.
struct GXPaletteView {
    const std::uint8_t* entries = nullptr;
    std::uint32_t format = 0;  // GXTlutFmt
    std::uint32_t count = 0;
};

// Bytes of a tiled image of the format; 0 for a format the host does not decode.
[[nodiscard]] std::uint32_t GXTiledSize(std::uint32_t format, std::uint32_t width, std::uint32_t height);
// Texel (x, y) of an image (x < width, y < height). An index outside the palette, or a format the host
// does not decode (compressed images), reads as opaque magenta.
[[nodiscard]] GXRgba GXReadTexel(std::uint32_t format, const std::uint8_t* image, std::uint32_t width, std::uint32_t x,
                                 std::uint32_t y, const GXPaletteView& palette);
// Every texel of an image, rows top to bottom, as GXReadTexel reads them one by one.
void GXReadImage(std::uint32_t format, const std::uint8_t* image, std::uint32_t width, std::uint32_t height,
                 const GXPaletteView& palette, GXRgba* out);
// Row y of an image (width texels), as GXReadImage reads it.
void GXReadImageRow(std::uint32_t format, const std::uint8_t* image, std::uint32_t width, std::uint32_t y,
                    const GXPaletteView& palette, GXRgba* out);
// True when the host reads (and, but for the colour-index formats, writes) images of the format.
[[nodiscard]] bool GXDecodes(std::uint32_t format);
// Stores texel (x, y) of an image `width` texels wide in the format, as a copy from the frame buffer does:
// intensity formats take the colour's luminance, depth formats the depth's bytes from red down. False for a
// format a copy cannot write.
bool GXWriteTexel(std::uint32_t format, std::uint8_t* image, std::uint32_t width, std::uint32_t x, std::uint32_t y,
                  GXRgba colour);
// GXWriteTexel of texels 0 to count - 1 of row y.
bool GXWriteRow(std::uint32_t format, std::uint8_t* image, std::uint32_t width, std::uint32_t y,
                const GXRgba* colours, std::uint32_t count);
[[nodiscard]] GXRgba GXDecodeEntry(std::uint32_t tlutFormat, std::uint16_t entry);

}  // namespace Host
