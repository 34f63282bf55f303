/*
 * Decodes VP6 frames with libavcodec and keeps the latest picture in a bordered buffer that
 * callers read in place. StartDecoder builds an instance with its codec context, a reusable packet
 * and frame, and the picture; DecodeFrameToYUV passes one chunk through them and copies the planes
 * out; StopDecoder releases it all. GetYUVConfig describes the picture by the same layout that
 * decoding writes to, so the two cannot disagree.
 */
#include "platform/vp6/vp6_libav.h"

#include <cstring>
#include <new>

#include "platform/vp6/libav_calls.h"

struct Vp6Instance {
    AVCodecContext* context = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    std::uint8_t* picture = nullptr;  // from duck_malloc
    int width = 0;
    int height = 0;
};

namespace {

constexpr int kUvBorder = kVp6Border / 2;

// For 640 x 480 the Y stride is 736 and the Y plane 736 * 576 = 423936 bytes; each chroma plane is
// 368 * 288 = 105984. The image then starts at offset 48 * 736 + 48 = 35376 for Y, 432792 for U
// and 538776 for V. The total must agree with Vp6PictureBytes, which sizes the buffer.
YUV_BUFFER_CONFIG Layout(const Vp6Instance& in) {
    YUV_BUFFER_CONFIG c;
    c.YWidth = in.width;
    c.YHeight = in.height;
    c.YStride = in.width + 2 * kVp6Border;
    c.UVWidth = in.width / 2;
    c.UVHeight = in.height / 2;
    c.UVStride = c.YStride / 2;
    const std::size_t yPlane =
        static_cast<std::size_t>(c.YStride) * static_cast<std::size_t>(in.height + 2 * kVp6Border);
    const std::size_t uvPlane =
        static_cast<std::size_t>(c.UVStride) * static_cast<std::size_t>((in.height + 2 * kVp6Border) / 2);
    c.YBufferStart = in.picture;
    c.YBuffer = in.picture + static_cast<std::size_t>(kVp6Border) * c.YStride + kVp6Border;
    c.UBuffer = in.picture + yPlane + static_cast<std::size_t>(kUvBorder) * c.UVStride + kUvBorder;
    c.VBuffer = in.picture + yPlane + uvPlane + static_cast<std::size_t>(kUvBorder) * c.UVStride + kUvBorder;
    return c;
}

// The console's decoder leaves the picture bottom row first (the movie's quad takes its texture that way
// up); libav hands it over top row first.
void CopyPlane(std::uint8_t* target, int targetStride, const std::uint8_t* source, int sourceStride, int width,
               int height) {
    // Rows are copied one by one because the two strides differ and only the image is written, not
    // the border. With a height of 480, source row 0 lands in row 479.
    for (int row = 0; row < height; ++row) {
        std::memcpy(target + static_cast<std::ptrdiff_t>(height - 1 - row) * targetStride,
                    source + static_cast<std::ptrdiff_t>(row) * sourceStride, static_cast<std::size_t>(width));
    }
}

// Only instances made with the calls loaded exist, so releasing one finds them loaded.
void Release(const LibavCalls& av, Vp6Instance* in) {
    // Also takes a half-built instance from a failed start: libav's free functions accept a
    // pointer to null. The picture is tested separately, as duck_free may lead to an installed
    // hook.
    av.freeContext(&in->context);
    av.packetFree(&in->packet);
    av.frameFree(&in->frame);
    if (in->picture != nullptr) {
        duck_free(in->picture);
    }
    delete in;
}

class LibavBackend final : public iVp6Backend {
public:
    int InitLibrary() override {
        const LibavCalls* const av = Libav();
        if (av == nullptr) {
            return -1;
        }
        av->logSetLevel(AV_LOG_QUIET);  // a rejected frame is reported by the result, not on the terminal
        return 0;
    }
    void DeInitLibrary() override {}

    int StartDecoder(VP6_INSTANCE* instance, int width, int height) override {
        *instance = nullptr;
        // Checked before any allocation; the upper bound also keeps the size sums far inside an
        // int.
        if (width < 1 || height < 1 || width > kVp6MaxSide || height > kVp6MaxSide) {
            return -1;
        }
        const LibavCalls* const av = Libav();
        if (av == nullptr) {
            return -1;
        }
        const AVCodec* codec = av->findDecoder(AV_CODEC_ID_VP6);
        if (codec == nullptr) {
            return -1;
        }
        auto* in = new (std::nothrow) Vp6Instance;
        if (in == nullptr) {
            return -1;
        }
        in->width = width;
        in->height = height;
        in->context = av->allocContext(codec);
        in->packet = av->packetAlloc();
        in->frame = av->frameAlloc();
        const std::size_t bytes = Vp6PictureBytes(width, height);
        in->picture = static_cast<std::uint8_t*>(duck_malloc(bytes));
        if (in->context == nullptr || in->packet == nullptr || in->frame == nullptr || in->picture == nullptr) {
            Release(*av, in);
            return -1;
        }
        in->context->width = width;
        in->context->height = height;
        // With one thread libavcodec does not hold frames back as frame threading does.
        // DecodeFrameToYUV expects each picture right after its packet.
        in->context->thread_count = 1;
        if (av->open(in->context, codec, nullptr) < 0) {
            Release(*av, in);
            return -1;
        }
        // Black until the first picture: Y 16, U and V 128.
        const std::size_t yPlane = static_cast<std::size_t>(width + 2 * kVp6Border) * (height + 2 * kVp6Border);
        std::memset(in->picture, 16, yPlane);
        // Covers U and V together, borders included, since they follow the Y plane without a gap.
        std::memset(in->picture + yPlane, 128, bytes - yPlane);
        *instance = in;
        return 0;
    }

    void StopDecoder(VP6_INSTANCE* instance) override {
        if (*instance != nullptr) {
            Release(*Libav(), *instance);
            *instance = nullptr;
        }
    }

    void SetPbParam(VP6_INSTANCE, int, int) override {}

    int DecodeFrameToYUV(VP6_INSTANCE in, const std::uint8_t* data, std::uint32_t size, int width,
                         int height) override {
        // The size limit of 0x1000000 keeps the cast to int below positive. A frame size other
        // than the one the instance was started with is refused, because the picture buffer never
        // grows.
        if (in == nullptr || data == nullptr || size == 0 || size > 0x1000000 || width != in->width ||
            height != in->height) {
            return -1;
        }
        // The chunk lies in the stream's ring without the decoder's read-ahead padding: copy it.
        const LibavCalls& av = *Libav();
        // Allocates size bytes plus the padding libavcodec may read past the end.
        if (av.newPacket(in->packet, static_cast<int>(size)) < 0) {
            return -1;
        }
        std::memcpy(in->packet->data, data, size);
        int result = av.sendPacket(in->context, in->packet);
        // Done before the result is tested, so a refused packet gives up its data too. The codec
        // keeps its own reference to whatever it still needs.
        av.packetUnref(in->packet);
        if (result < 0) {
            return -1;
        }
        result = av.receiveFrame(in->context, in->frame);
        // A codec that merely wants more input also ends here, and the old picture stays.
        if (result < 0) {
            return -1;
        }
        const AVFrame& f = *in->frame;
        // The stream can declare its own format and size. The copies below use the instance's
        // size, so a smaller frame would be read past its end.
        const bool fits = f.format == AV_PIX_FMT_YUV420P && f.width == in->width && f.height == in->height;
        if (fits) {
            const YUV_BUFFER_CONFIG c = Layout(*in);
            CopyPlane(c.YBuffer, c.YStride, f.data[0], f.linesize[0], in->width, in->height);
            CopyPlane(c.UBuffer, c.UVStride, f.data[1], f.linesize[1], in->width / 2, in->height / 2);
            CopyPlane(c.VBuffer, c.UVStride, f.data[2], f.linesize[2], in->width / 2, in->height / 2);
        }
        // Runs whether or not the frame fitted, leaving it empty for the next decode.
        av.frameUnref(in->frame);
        return fits ? 0 : -1;
    }

    // The pointers lead into the instance's own buffer, so they end with StopDecoder; later
    // decodes rewrite the same memory.
    int GetYUVConfig(VP6_INSTANCE in, YUV_BUFFER_CONFIG* config) override {
        if (in == nullptr || config == nullptr) {
            return -1;
        }
        *config = Layout(*in);
        return 0;
    }
};

}  // namespace

iVp6Backend& Vp6LibavBackend() {
    static LibavBackend backend;
    return backend;
}
