// Layer III data segments: any bytes fed with their exact size as the budget and decoded, once from a
// reset and once carrying on, in requests of varying size; no read leaves the bytes and the sample count
// always ends the decode.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/engine/codecs/snd_layer3.h"
#include "tests/fuzz/sound_decode.h"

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
    DecodeTwice(
        samples, request,
        [&](int pass) {
            if (pass == 0) {
                decoder->Reset();
            }
            return decoder->Feed(bytes.data(), static_cast<int>(bytes.size()), samples);
        },
        [&](int n) { return decoder->Decode(outputs, n); });
    return 0;
}
