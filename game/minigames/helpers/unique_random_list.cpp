#include "game/minigames/helpers/unique_random_list.h"

#include "foundation/maths/rand_table.h"
#include "platform/os/os_report.h"

bool GetUniqueRandomList(std::uint32_t* out, std::uint32_t count, std::uint32_t low, std::uint32_t high) {
    if (high < low || count > std::uint64_t{high} - low + 1) {
        OSReport("GetUniqueRandomList: %u distinct values asked of %u to %u\n", count, low, high);
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        for (;;) {
            const double r = NextRand01();
            // Just under one more than the width, so that a fraction of 1 still maps to high.
            const auto candidate = static_cast<std::uint32_t>(low + r * (static_cast<double>(high - low) + 0.9999));
            bool taken = false;
            for (std::uint32_t j = 0; j < i && !taken; ++j) {
                taken = out[j] == candidate;
            }
            if (!taken) {
                out[i] = candidate;
                break;
            }
        }
    }
    return true;
}
