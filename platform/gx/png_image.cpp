#include "platform/gx/png_image.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Host {

bool WritePng(const std::string& path, const GXPicture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&image, path.c_str(), 0, picture.rgba.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "WritePng: %s: %s\n", path.c_str(), image.message);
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
    image.format = PNG_FORMAT_RGBA;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) == 0) {
        png_image_free(&image);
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
            std::uint32_t worst = 255;
            if (sameSize) {
                const GXRgba e = expected.At(x, y);
                const GXRgba a = actual.At(x, y);
                worst = std::max(
                    {static_cast<std::uint32_t>(std::abs(e.r - a.r)), static_cast<std::uint32_t>(std::abs(e.g - a.g)),
                     static_cast<std::uint32_t>(std::abs(e.b - a.b)), static_cast<std::uint32_t>(std::abs(e.a - a.a))});
                out[0] = static_cast<std::uint8_t>(a.r / 4);
                out[1] = static_cast<std::uint8_t>(a.g / 4);
                out[2] = static_cast<std::uint8_t>(a.b / 4);
            }
            out[3] = 255;
            d.largest = std::max(d.largest, worst);
            if (worst > tolerance) {
                ++d.pixels;
                out[0] = out[1] = out[2] = 255;
            }
        }
    }
    return d;
}

}  // namespace Host
