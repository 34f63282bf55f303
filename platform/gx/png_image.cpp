/*
 * Encodes, writes and reads 8-bit RGBA pictures as PNG through libpng, and compares two pictures
 * pixel by pixel. WritePng has EncodePng build the whole file in memory before it opens the path,
 * so a picture that cannot be encoded leaves an existing file untouched. ReadPng goes through
 * libpng's simplified interface, which needs no callbacks or long jumps. ComparePictures works on
 * decoded pixels alone and returns a map to look at along with its figures.
 */
#include "platform/gx/png_image.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Host {

namespace {

// The I/O pointer is the vector EncodePng registered with png_set_write_fn; libpng hands over the
// file in pieces, in order.
void AppendPngBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// Does nothing, but must be passed: given a null flush function, libpng uses its default, which
// treats the I/O pointer as a FILE.
void FlushPngBytes(png_structp) {}

}  // namespace

// On false, png is left empty, never half written. Pixels beyond width * height * 4 bytes are
// accepted and ignored.
bool EncodePng(const GXPicture& picture, std::vector<std::uint8_t>& png) {
    png.clear();
    if (picture.width == 0 || picture.height == 0 ||
        picture.rgba.size() < static_cast<std::size_t>(picture.width) * picture.height * 4) {
        return false;
    }
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = writer != nullptr ? png_create_info_struct(writer) : nullptr;
    // One test covers both failures, since info is also null when the writer could not be made.
    if (info == nullptr) {
        png_destroy_write_struct(&writer, nullptr);
        return false;
    }
    // libpng reports its errors by a long jump back here.
    if (setjmp(png_jmpbuf(writer)) != 0) {
        png_destroy_write_struct(&writer, &info);
        png.clear();
        return false;
    }
    png_set_write_fn(writer, &png, &AppendPngBytes, &FlushPngBytes);
    // Frames are written while the game runs: the fastest deflate level with the cheapest useful row
    // filter costs a few milliseconds a frame, at about a third more bytes than the default.
    png_set_compression_level(writer, 1);
    png_set_filter(writer, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(writer, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer, info);
    const std::size_t stride = static_cast<std::size_t>(picture.width) * 4;
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        png_write_row(writer, picture.rgba.data() + y * stride);
    }
    png_write_end(writer, nullptr);
    png_destroy_write_struct(&writer, &info);
    return true;
}

bool WritePng(const std::string& path, const GXPicture& picture) {
    std::vector<std::uint8_t> png;
    if (!EncodePng(picture, png)) {
        std::fprintf(stderr, "WritePng: %s: no picture to write\n", path.c_str());
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file != nullptr && std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // Closed in its own statement so that a short write still releases the file. The result
    // matters too, because buffered bytes may fail to reach the disk only at the close.
    const bool closed = file != nullptr && std::fclose(file) == 0;
    if (!written || !closed) {
        std::fprintf(stderr, "WritePng: %s: cannot write the file\n", path.c_str());
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, GXPicture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return false;
    }
    // Set between the two libpng calls: it asks for conversion to 8-bit RGBA whatever the file
    // holds, and PNG_IMAGE_SIZE depends on it. A 3 by 2 picture needs 24 bytes.
    image.format = PNG_FORMAT_RGBA;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        // A failure here empties the picture, while one in the first step leaves the caller's as
        // it was.
        picture = GXPicture{};
        return false;
    }
    return true;
}

PictureDifference ComparePictures(const GXPicture& expected, const GXPicture& actual, std::uint32_t tolerance) {
    PictureDifference d;
    d.map.width = std::max(expected.width, actual.width);
    d.map.height = std::max(expected.height, actual.height);
    d.map.rgba.assign(static_cast<std::size_t>(d.map.width) * d.map.height * 4, 0);
    const bool sameSize = expected.width == actual.width && expected.height == actual.height;
    for (std::uint32_t y = 0; y < d.map.height; ++y) {
        for (std::uint32_t x = 0; x < d.map.width; ++x) {
            std::uint8_t* out = &d.map.rgba[(static_cast<std::size_t>(y) * d.map.width + x) * 4];
            // Stays at 255 when the sizes differ, so at any tolerance below 255 every pixel of the
            // larger extent counts as different.
            std::uint32_t worst = 255;
            if (sameSize) {
                const GXRgba e = expected.At(x, y);
                const GXRgba a = actual.At(x, y);
                worst = std::max(
                    {static_cast<std::uint32_t>(std::abs(e.r - a.r)), static_cast<std::uint32_t>(std::abs(e.g - a.g)),
                     static_cast<std::uint32_t>(std::abs(e.b - a.b)), static_cast<std::uint32_t>(std::abs(e.a - a.a))});
                // The actual picture is dimmed to a quarter, at most 63, so that the white marks
                // stand out. Alpha counts towards worst but is not shown.
                out[0] = static_cast<std::uint8_t>(a.r / 4);
                out[1] = static_cast<std::uint8_t>(a.g / 4);
                out[2] = static_cast<std::uint8_t>(a.b / 4);
            }
            out[3] = 255;
            d.largest = std::max(d.largest, worst);
            // A difference equal to the tolerance passes: with a tolerance of 2, a channel off by
            // 2 is accepted and one off by 3 is marked.
            if (worst > tolerance) {
                ++d.pixels;
                out[0] = out[1] = out[2] = 255;
            }
        }
    }
    return d;
}

}  // namespace Host
