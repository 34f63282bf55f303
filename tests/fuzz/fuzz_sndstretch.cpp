// Time-stretch analysis data: any bytes as the analysis (padded past what the frames can reach), any
// ratio, pulled slice by slice over a silent source; every slice comes back whole and the filter always
// gets through its input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/engine/core/snd_heap.h"
#include "audio/engine/filters/snd_timestretch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > 4096) {
        return 0;
    }
    alignas(16) static std::uint8_t heap[1 << 16];
    SNDMEMI_init(heap, sizeof(heap));
    const int ratio = 1024 + (data[0] << 6);  // 0.25 to 4.2
    std::vector<std::uint8_t> analysis(data + 1, data + size);
    analysis.resize(1 << 14, 0);  // more than 40 slices can reach at any frame length
    SRCSTATE source{};
    SFILTER_createSOURCE(&source);
    SFILTER_initSOURCE(&source, nullptr);
    TIMESTRETCHSTATE stretch{};
    SFILTER_timestretchinit(&stretch.node, analysis.data(), -1);
    SFILTER_timestretchsetratio(&stretch.node, ratio);
    SFILTER_connect(&source.node, &stretch.node, 1, 1);
    std::vector<float> work(4096);
    float out[96];
    for (int slice = 0; slice < 40; ++slice) {
        if (SFILTER_run(&stretch.node, 96, work.data(), out) != 96) {
            __builtin_trap();
        }
    }
    SFILTER_timestretchrestore(&stretch.node);
    SNDMEMI_restore();
    return 0;
}
