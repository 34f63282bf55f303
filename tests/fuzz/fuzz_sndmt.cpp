// MT block streams of both codec versions: any bytes fed with their exact size as the budget and decoded
// in requests of varying size, then fed again carrying the stream on; no read leaves the bytes, escapes
// and zero runs always end, and no more samples come out than were asked for.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/engine/codecs/snd_mt.h"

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
    for (int pass = 0; pass < 2; ++pass) {
        if (decoder.Feed(bytes.data(), static_cast<int>(bytes.size()), samples) != 0) {
            continue;
        }
        int total = 0;
        for (int n = decoder.Decode(out.data(), request); n > 0; n = decoder.Decode(out.data(), request)) {
            total += n;
            if (n > request || total > samples) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
