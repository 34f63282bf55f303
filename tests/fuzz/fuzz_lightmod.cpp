// Light-modulation images: the header checks and the texel bounds of the modulator client, with a
// second pass through the modulator's placement so that a bad map is touched.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "entities/light_modulator_client.h"
#include "render/framework/lights/lights.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (cLights::Singleton.PreInit(nullptr), true);
    static_cast<void>(ready);
    std::vector<std::uint8_t> copy(data, data + size);  // the map points into the image's own memory
    cPluginLightModulatorClient client;
    if (client.OnLoad(copy.data(), static_cast<std::uint32_t>(copy.size()), "fuzz.tga")) {
        const cLightModulator& map = *client.GetModulator();
        // Touch the first and last texel of every row, as the renderer reads them.
        std::uint32_t sum = 0;
        for (std::int32_t y = 0; y < map.height; ++y) {
            const std::uint8_t* row = map.modmap + static_cast<std::ptrdiff_t>(y) * map.pitch;
            sum += row[0] + row[static_cast<std::ptrdiff_t>(map.width) * 4 - 1];
        }
        static_cast<void>(sum);
    }
    client.OnUnLoad();
    return 0;
}
