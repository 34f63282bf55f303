/*
 * Writes a finished canvas to a file, choosing the format by the path's extension. The PNG branch
 * uses libpng's simplified interface and, when a palette size is set, first sends a copy of the
 * pixels through the palette and back. The texture branch checks the sides, picks the storage from
 * that same palette size and writes the encoded bytes. The canvas is left unchanged.
 */
#include "tools/art/art_output.h"

#include <png.h>

#include <fstream>

#include "tools/formats/ico_writer.h"
#include "tools/formats/palette_image.h"

namespace Art {

namespace {

// The length is tested first because the subtraction would wrap for a shorter path. Case matters,
// so ".PNG" is refused.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool WritePicture(const Canvas& canvas, const std::string& path, std::string& error) {
    if (EndsWith(path, ".png")) {
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        png.width = canvas.Width();
        png.height = canvas.Height();
        png.format = PNG_FORMAT_RGBA;
        // A picture stored with a palette is shown in its palette's colours, as the game draws it.
        std::vector<std::uint8_t> pixels = canvas.Pixels();
        if (canvas.PaletteColours() != 0) {
            const Tools::PalettedImage paletted = Tools::QuantizeRGB5A3(
                Tools::RgbaImage{canvas.Width(), canvas.Height(), canvas.Pixels()}, canvas.PaletteColours());
            for (std::size_t i = 0; i < paletted.indices.size(); ++i) {
                const Tools::Rgba c = Tools::DecodeRGB5A3(paletted.palette[paletted.indices[i]]);
                pixels[i * 4] = c.r;
                pixels[i * 4 + 1] = c.g;
                pixels[i * 4 + 2] = c.b;
                pixels[i * 4 + 3] = c.a;
            }
        }
        // The zero after the pixels is the row stride, which lets libpng work it out from the
        // width.
        if (png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0, nullptr) == 0) {
            error = path + ": " + png.message;
            return false;
        }
        return true;
    }
    if (!EndsWith(path, ".tga")) {
        error = path + ": the output is a .png or a .tga";
        return false;
    }
    // The game replaces a texture whose sides are not powers of 2 with nothing.
    const auto powerOfTwo = [](std::uint32_t side) { return side != 0 && (side & (side - 1)) == 0; };
    // A power of 2 shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64. A
    // 96-pixel side can therefore be written as a PNG but not as a texture.
    if (!powerOfTwo(canvas.Width()) || !powerOfTwo(canvas.Height())) {
        error = path + ": a texture's sides are powers of 2, not " + std::to_string(canvas.Width()) + " x " +
                std::to_string(canvas.Height()) + " (resize it)";
        return false;
    }
    const Tools::RgbaImage image{canvas.Width(), canvas.Height(), canvas.Pixels()};
    const Tools::TextureStorage storage = canvas.PaletteColours() == 16    ? Tools::TextureStorage::kC4
                                          : canvas.PaletteColours() == 256 ? Tools::TextureStorage::kC8
                                                                           : Tools::TextureStorage::kRGB5A3;
    const std::vector<std::uint8_t> bytes = Tools::EncodeTexture(image, error, storage);
    // An empty result is the encoder's sign of failure; its message gains the path here.
    if (bytes.empty()) {
        error = path + ": " + error;
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // One test covers both steps, since writing to a stream that failed to open leaves it failed.
    if (!out) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace Art
