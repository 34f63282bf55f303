// The profile save image: the input becomes the image's body (from the magic on, over the default
// image), the harness seals it with the right size and checksum so that the field checks are reached.
// An accepted image is written back and read again to the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/streams/memory_input_stream.h"
#include "foundation/streams/memory_output_stream.h"
#include "save/profile/profile_manager.h"

namespace {

constexpr std::size_t kImage = 8192;

std::vector<unsigned char> Write(cVantorProfileManager& manager) {
    std::vector<unsigned char> image(kImage);
    MemoryOutputStream out(image.data(), static_cast<long>(image.size()));
    if (!manager.Serialise(out)) {
        __builtin_trap();
    }
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cVantorProfileManager manager;
    std::vector<unsigned char> image = Write(manager);
    std::copy_n(data, std::min(size, kImage - 8), image.begin() + 8);
    const std::uint32_t sum = manager.GetSlot().MakeCheckSum(image.data() + 8, kImage - 8);
    for (int i = 0; i < 4; ++i) {
        image[static_cast<std::size_t>(i)] = static_cast<unsigned char>(sum >> (24 - 8 * i));
    }
    const std::vector<unsigned char> before = Write(manager);
    MemoryInputStream in(image.data(), static_cast<long>(image.size()));
    if (!manager.Deserialise(in)) {
        if (Write(manager) != before) {
            __builtin_trap();  // a refused image changes nothing
        }
        return 0;
    }
    const std::vector<unsigned char> written = Write(manager);
    cVantorProfileManager again;
    MemoryInputStream back(written.data(), static_cast<long>(written.size()));
    if (!again.Deserialise(back) || Write(again) != written) {
        __builtin_trap();
    }
    return 0;
}
