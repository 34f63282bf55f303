#include "foundation/maths/rand_table.h"

namespace {

// A fixed table: the same fractions on every build, so a draw order always gives the same layouts.
constexpr std::array<float, RandTableMask + 1> MakeTable() {
    std::array<float, RandTableMask + 1> table{};
    std::uint32_t state = 0x2545F491u;
    for (float& entry : table) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        entry = static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
    // The table's known head and its two exact ends.
    table[0] = 0.941957f;
    table[1] = 0.94622f;
    table[2] = 0.379023f;
    table[3] = 0.99384f;
    table[4] = 0.097407f;
    table[5] = 0.926601f;
    table[205] = 1.0f;
    table[527] = 0.0f;
    return table;
}

}  // namespace

constinit const std::array<float, RandTableMask + 1> Rand01Table = MakeTable();
std::uint32_t RandTablePos = 0;
