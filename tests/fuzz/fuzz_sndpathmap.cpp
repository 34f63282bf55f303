// Music path map images: any bytes registered as a project (copied to 4-byte alignment, as the player
// reads them in place), then the player shut down; a map either is refused or registers whole.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "audio/engine/music/path_player.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 65536) {
        return 0;
    }
    std::vector<std::uint32_t> words((size + 3) / 4 + 1, 0);
    auto* image = reinterpret_cast<std::uint8_t*>(words.data());
    if (size > 0) {
        std::memcpy(image, data, size);
    }
    const int id = PATH_addmapfile(image, static_cast<int>(size));
    if (id >= 0 && (Path::Project(0) == nullptr || Path::Project(0)->counts.projectId != id)) {
        __builtin_trap();
    }
    if (!PATH_shutdown()) {
        __builtin_trap();
    }
    return 0;
}
