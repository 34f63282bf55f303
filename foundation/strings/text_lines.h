// Walks the lines of a text table: lines end at '\n' (a '\r' before it is dropped), the last line may
// lack one. Blank lines and lines starting with '#' are skipped; the line number counts every line.
#pragma once
#include <cstddef>
#include <string_view>

namespace KRELL {

// Calls visit(line, number) for each line that holds data; stops at the first call that returns false.
// Returns the number of the last line read.
template <class Visit>
std::size_t ForEachTableLine(std::string_view text, Visit&& visit) {
    std::size_t start = 0;
    std::size_t number = 0;
    while (start < text.size()) {
        ++number;
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (!visit(line, number)) {
            break;
        }
    }
    return number;
}

}  // namespace KRELL
