// Tagged patch headers: any bytes parsed timbre by timbre and described as a patch; every table an item
// points at lies inside the image, and a refused header says where.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/engine/banks/snd_patch_header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    std::vector<std::uint8_t> bytes(data, data + size);
    const Image::ImageView image("fuzz.hdr", reinterpret_cast<std::byte*>(bytes.data()),
                                 static_cast<std::uint32_t>(bytes.size()), 0);
    std::uint32_t at = 4;
    SNDIPATCHHEADER header;
    for (int timbres = 0; timbres < 64 && at < bytes.size(); ++timbres) {
        const int more = SNDI_parsetimbre(image, &at, &header);
        if (more < 0) {
            if (image.Ok()) {
                __builtin_trap();  // a refusal always says why
            }
            break;
        }
        if (header.envelope != nullptr) {
            volatile std::uint8_t last = header.envelope[static_cast<std::size_t>(header.envelopeSegments) * 8 - 1];
            static_cast<void>(last);
        }
        if (more == 0) {
            break;
        }
    }
    SNDSAMPLEFORMAT format;
    SNDSAMPLEATTR attr;
    SNDSAMPLEDESC desc;
    const Image::ImageView again("fuzz.hdr", reinterpret_cast<std::byte*>(bytes.data()),
                                 static_cast<std::uint32_t>(bytes.size()), 0);
    static_cast<void>(SNDI_patchtohdr(again, 0, nullptr, &format, &attr, &desc, nullptr));
    return 0;
}
