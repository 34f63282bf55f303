// Stream images: loading (check, relocate, collect, hand over) and the two unload passes, on any bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "assets/stream/stream_reader.h"

namespace fuzz_stream {

class TouchingReader : public SOV::OOPChunkedStreamReaderBase {
protected:
    // Reads every byte a handler would be given, so that a pointer outside the image shows, and then
    // rewrites the data in place as some handlers do, so that data covering a later record shows.
    void OnResource(SOV::GroupHeader* group, SOV::ResourceHeader* header) override {
        volatile std::uint32_t sum = 0;
        std::byte* data = DataOf(*header);
        for (std::uint32_t i = 0; i < header->mDataSize.Get(); ++i) {
            sum = sum + std::to_integer<std::uint32_t>(data[i]);
            data[i] = std::byte{0xFF};
        }
        sum = sum + static_cast<std::uint32_t>(std::strlen(FileNameOf(*header)));
        if (const std::byte* extra = ExtraDataOf(*header)) {
            sum = sum + std::to_integer<std::uint32_t>(*extra);
        }
        if (group != nullptr) {
            sum = sum + static_cast<std::uint32_t>(std::strlen(TypeNameOf(*group)));
        }
    }
};

class TouchingUnloader : public SOV::OOPChunkedStreamUnloaderBase {
public:
    explicit TouchingUnloader(std::uint32_t pass) : OOPChunkedStreamUnloaderBase(pass) {}

protected:
    void OnResource(SOV::GroupHeader*, SOV::ResourceHeader* header) override {
        volatile std::size_t length = std::strlen(FileNameOf(*header));
        (void)length;
        (void)UnloadsInThisPass(*header);
    }
};

}  // namespace fuzz_stream

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto reader = std::make_unique<fuzz_stream::TouchingReader>();
    static auto unloader0 = std::make_unique<fuzz_stream::TouchingUnloader>(0);
    static auto unloader1 = std::make_unique<fuzz_stream::TouchingUnloader>(1);
    if (size > 0xFFFFFF) {
        return 0;
    }
    // An exact-size copy, so that a read past the image is a read past the allocation.
    std::vector<std::byte> image(size);
    if (size != 0) {
        std::memcpy(image.data(), data, size);
    }
    const Image::ImageView view("fuzz.str", image.data(), static_cast<std::uint32_t>(size), 0x00100000);
    if (reader->ParseData(view, true)) {
        int count = 0;
        while (!reader->ProcessAssets(1000, (size & 1) != 0, &count)) {
        }
        // The relocated image unloads cleanly.
        if (!unloader0->ParseData(view, false) || !unloader1->ParseData(view, false)) {
            __builtin_trap();
        }
    }
    return 0;
}
