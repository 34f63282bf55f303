// XA block streams: any bytes fed with their exact size as the budget and decoded in requests of varying
// size, the history carried into a second feed; no read leaves the bytes and no more samples come out
// than were asked for.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/engine/codecs/snd_xa.h"
#include "tests/fuzz/sound_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > (1u << 16)) {
        return 0;
    }
    const int samples = 1 + data[0] * 30;
    const int request = 1 + data[1] % 120;
    const std::vector<std::uint8_t> bytes(data + 2, data + size);
    Snd::CQVXABLKDecf decoder;
    std::vector<float> out(120);
    DecodeTwice(
        samples, request, [&](int) { return decoder.Feed(bytes.data(), static_cast<int>(bytes.size()), samples); },
        [&](int n) { return decoder.Decode(out.data(), n); });
    return 0;
}
