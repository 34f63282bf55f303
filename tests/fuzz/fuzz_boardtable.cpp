// The board table of the text game, on any bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/scene/least/board_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<cVNGameSceneTile> tiles;
    std::string error;
    const bool read = Vant::ReadBoardTable(text.data(), text.size(), tiles, &error);
    // Success and an empty error must go together: a refusal without a reason traps, and so does a
    // success that left one. The square count is only checked after a successful read.
    if (read != error.empty() || (read && tiles.size() != Vant::kBoardTableSquares)) {
        __builtin_trap();
    }
    return 0;
}
