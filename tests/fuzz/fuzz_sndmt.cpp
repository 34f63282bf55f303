// MT block streams of both codec versions: any bytes fed with their exact size as the budget and decoded
// in requests of varying size, then fed again carrying the stream on; no read leaves the bytes, escapes
// and zero runs always end, and no more samples come out than were asked for.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/engine/codecs/snd_mt.h"
#include "tests/fuzz/sound_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3 || size > (1u << 16)) {
        return 0;
    }
    const int version = data[0] & 1;
    const int samples = 1 + data[1] * 20;
    const int request = 1 + data[2] % 500;
    const std::vector<std::uint8_t> bytes(data + 3, data + size);
    Snd::CMTBLKDecf decoder;
    decoder.SetCodecVersion(version);
    std::vector<float> out(500);
    DecodeTwice(
        samples, request, [&](int) { return decoder.Feed(bytes.data(), static_cast<int>(bytes.size()), samples); },
        [&](int n) { return decoder.Decode(out.data(), n); });
    return 0;
}
