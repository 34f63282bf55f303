// Colour maps: any bytes offered as a map, then every remap request of a few colours.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frontend/engine/colour_mapper.h"
#include "platform/os/os_report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Host::ReportCapture quiet;
    ColourMapper mapper;
    const std::vector<std::uint8_t> file(data, data + size);
    mapper.OnLoad(file.data(), file.size(), "fuzz.cmap");
    for (std::size_t at = 0; at + 3 <= size && at < 256; ++at) {
        std::uint8_t rgb[3];
        (void)mapper.RemapColour(data[at], data[at + 1], data[at + 2], &rgb[0], &rgb[1], &rgb[2]);
    }
    mapper.OnUnload(file.data());
    return 0;
}
