// The VP6 video decoder's calls. The decoder behind them is a backend: by default libavcodec's, which
// a test may replace. Every backend lays its picture out the same way: one buffer holding the Y plane
// of (width + 96) x (height + 96) bytes followed by the U and V planes of a quarter of that each, the
// image inside a border of 48 (Y) and 24 (U, V) pixels. The picture stays valid until the next decode.
// The picture buffer comes from duck_malloc and goes back through duck_free.
#pragma once
#include <cstddef>
#include <cstdint>

struct YUV_BUFFER_CONFIG {
    int YWidth = 0;
    int YHeight = 0;
    int YStride = 0;
    int UVWidth = 0;
    int UVHeight = 0;
    int UVStride = 0;
    std::uint8_t* YBuffer = nullptr;  // top-left pixel of the image in each plane
    std::uint8_t* UBuffer = nullptr;
    std::uint8_t* VBuffer = nullptr;
    std::uint8_t* YBufferStart = nullptr;  // the whole buffer, border included
};

struct Vp6Instance;
using VP6_INSTANCE = Vp6Instance*;

inline constexpr int kVp6Border = 48;  // Y border in pixels; U and V have half of it
// The largest picture side a decoder is started for; larger sizes are refused.
inline constexpr int kVp6MaxSide = 4096;

// Bytes of the bordered picture of a width x height movie.
[[nodiscard]] constexpr std::size_t Vp6PictureBytes(int width, int height) {
    const auto w = static_cast<std::size_t>(width + 2 * kVp6Border);
    const auto h = static_cast<std::size_t>(height + 2 * kVp6Border);
    return w * h + 2 * ((w / 2) * (h / 2));
}

// A decoder implementation behind the seven calls.
class iVp6Backend {
public:
    virtual ~iVp6Backend() = default;
    virtual int InitLibrary() = 0;
    virtual void DeInitLibrary() = 0;
    // 0 and an instance on success; nothing is created for a size outside 1 to kVp6MaxSide.
    virtual int StartDecoder(VP6_INSTANCE* instance, int width, int height) = 0;
    virtual void StopDecoder(VP6_INSTANCE* instance) = 0;
    virtual void SetPbParam(VP6_INSTANCE instance, int a, int b) = 0;
    // 0 when the frame decoded into the picture; otherwise the picture is left as it was.
    virtual int DecodeFrameToYUV(VP6_INSTANCE instance, const std::uint8_t* data, std::uint32_t size, int width,
                                 int height) = 0;
    virtual int GetYUVConfig(VP6_INSTANCE instance, YUV_BUFFER_CONFIG* config) = 0;
};

// Installs a backend (null: libavcodec's again); returns the previous one (null for the default).
iVp6Backend* VP6_SetBackend(iVp6Backend* backend);

int VP6_VPInitLibrary();
void VP6_VPDeInitLibrary();
int VP6_StartDecoder(VP6_INSTANCE* instance, int width, int height);
void VP6_StopDecoder(VP6_INSTANCE* instance);
void VP6_SetPbParam(VP6_INSTANCE instance, int a, int b);
int VP6_DecodeFrameToYUV(VP6_INSTANCE instance, const std::uint8_t* data, std::uint32_t size, int width, int height);
int VP6_GetYUVConfig(VP6_INSTANCE instance, YUV_BUFFER_CONFIG* config);

// The decoder's memory. The hooks default to the C allocation functions; the movie library installs
// its own allocator's (null restores the default).
using Vp6AllocHook = void* (*)(std::size_t size);
using Vp6FreeHook = void (*)(void* block);
void VP6_SetMemoryHooks(Vp6AllocHook alloc, Vp6FreeHook free);
[[nodiscard]] void* duck_malloc(std::size_t size);
void duck_free(void* block);
