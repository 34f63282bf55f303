// Layer III data segments: any bytes fed with their exact size as the budget and decoded, once from a
// reset and once carrying on, in requests of varying size; no read leaves the bytes and the sample count
// always ends the decode.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/engine/codecs/snd_layer3.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > (1u << 16)) {
        return 0;
    }
    const int samples = 1 + data[0] * 40;
    const int request = 1 + data[1] % 200;
    const std::vector<std::uint8_t> bytes(data + 2, data + size);
    auto decoder = std::make_unique<Snd::CQVLayer3DecF>();
    std::vector<float> left(200);
    std::vector<float> right(200);
    float* outputs[] = {left.data(), right.data()};
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0) {
            decoder->Reset();
        }
        if (decoder->Feed(bytes.data(), static_cast<int>(bytes.size()), samples) != 0) {
            continue;
        }
        int total = 0;
        for (int n = decoder->Decode(outputs, request); n > 0; n = decoder->Decode(outputs, request)) {
            total += n;
            if (n > request || total > samples) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
