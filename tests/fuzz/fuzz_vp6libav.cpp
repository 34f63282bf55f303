// The real movie decode: VP6 frames through libavcodec's decoder behind the movie library's calls. The first
// two bytes size the picture (8 to 256 pixels a side, as the movie's header gives it); the rest is a run of
// frames, each a two-byte length and its bytes (cut short at the end). Each frame decoded leaves the picture
// inside its bordered buffer, which is read whole; a frame refused leaves it as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/vp6/vp6.h"

namespace {

std::uint32_t SumPlane(const std::uint8_t* plane, int stride, int width, int height) {
    std::uint32_t sum = 0;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            sum += plane[static_cast<std::ptrdiff_t>(row) * stride + column];
        }
    }
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool loaded = VP6_VPInitLibrary() == 0;
    if (!loaded || size < 2 || size > 65536) {
        return 0;
    }
    const int width = 8 + (data[0] % 32) * 8;
    const int height = 8 + (data[1] % 32) * 8;
    VP6_INSTANCE decoder = nullptr;
    if (VP6_StartDecoder(&decoder, width, height) != 0 || decoder == nullptr) {
        std::abort();  // a size inside the limits is always taken
    }
    std::size_t at = 2;
    for (int frame = 0; at < size && frame < 64; ++frame) {
        std::size_t length = size - at;
        if (at + 2 <= size) {
            length = std::min<std::size_t>((std::size_t{data[at]} << 8) | data[at + 1], size - at - 2);
            at += 2;
        }
        static_cast<void>(VP6_DecodeFrameToYUV(decoder, data + at, static_cast<std::uint32_t>(length), width, height));
        at += length;
        YUV_BUFFER_CONFIG picture;
        if (VP6_GetYUVConfig(decoder, &picture) != 0 || picture.YWidth != width || picture.YHeight != height) {
            std::abort();
        }
        static_cast<void>(SumPlane(picture.YBuffer, picture.YStride, picture.YWidth, picture.YHeight) +
                          SumPlane(picture.UBuffer, picture.UVStride, picture.UVWidth, picture.UVHeight) +
                          SumPlane(picture.VBuffer, picture.UVStride, picture.UVWidth, picture.UVHeight));
    }
    // A frame of the wrong size is refused outright.
    if (VP6_DecodeFrameToYUV(decoder, data, static_cast<std::uint32_t>(size), width + 8, height) == 0) {
        std::abort();
    }
    VP6_StopDecoder(&decoder);
    return 0;
}
