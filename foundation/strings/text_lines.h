// Walks the lines of a text table: lines end at '\n' (a '\r' before it is dropped), the last line may
// lack one. Blank lines and lines starting with '#' are skipped; the line number counts every line. A
// line's words are split at spaces, tabs and carriage returns.
#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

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

// The words of a line, in order; runs of blanks separate them.
[[nodiscard]] inline std::vector<std::string_view> SplitWords(std::string_view line) {
    const auto blank = [](const char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && blank(line[at])) {
            ++at;
        }
        const std::size_t start = at;
        while (at < line.size() && !blank(line[at])) {
            ++at;
        }
        if (at > start) {
            words.push_back(line.substr(start, at - start));
        }
    }
    return words;
}

}  // namespace KRELL
