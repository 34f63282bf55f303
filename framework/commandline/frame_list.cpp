/*
 * Reads comma-separated frame numbers into a local list, then sorts it and removes repeats, so
 * "9,3,9" gives 3 and 9. The caller's list is replaced only after every entry has parsed.
 */
#include "framework/commandline/frame_list.h"

#include <algorithm>

#include "foundation/strings/whole_number.h"

namespace ZTS::StartUp {

bool ParseFrameList(std::string_view text, std::vector<std::uint32_t>& frames) {
    std::vector<std::uint32_t> numbers;
    while (true) {
        // Without a further comma, substr takes all the remaining text as the last entry.
        const std::size_t comma = text.find(',');
        std::uint32_t number = 0;
        if (!KRELL::ParseWholeNumber(text.substr(0, comma), std::uint32_t{0}, ~std::uint32_t{0}, number)) {
            return false;
        }
        numbers.push_back(number);
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    frames = std::move(numbers);
    return true;
}

}  // namespace ZTS::StartUp
