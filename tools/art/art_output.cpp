#include "tools/art/art_output.h"

#include <png.h>

#include <fstream>

#include "tools/formats/ico_writer.h"
#include "tools/formats/indexed_texture.h"

namespace Art {

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool WritePicture(const Canvas& canvas, const std::string& path, std::string& error) {
    const Tools::RgbaImage image{canvas.Width(), canvas.Height(), canvas.Pixels()};
    if (EndsWith(path, ".png")) {
        // A picture kept through a palette is looked at in the colours its texture keeps.
        const std::vector<std::uint8_t> pixels =
            canvas.PaletteColours() != 0 ? Tools::IndexedPixels(Tools::ReduceColours(image, canvas.PaletteColours()))
                                         : canvas.Pixels();
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        png.width = canvas.Width();
        png.height = canvas.Height();
        png.format = PNG_FORMAT_RGBA;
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
    if (!powerOfTwo(canvas.Width()) || !powerOfTwo(canvas.Height())) {
        error = path + ": a texture's sides are powers of 2, not " + std::to_string(canvas.Width()) + " x " +
                std::to_string(canvas.Height()) + " (resize it)";
        return false;
    }
    const std::vector<std::uint8_t> bytes = canvas.PaletteColours() != 0
                                                ? Tools::EncodeIndexedTexture(image, canvas.PaletteColours(), error)
                                                : Tools::EncodeTexture(image, error);
    if (bytes.empty()) {
        error = path + ": " + error;
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace Art
