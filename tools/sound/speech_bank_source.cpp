/*
 * Parses a text table of spoken lines, one record a line with columns split by bars, into a list
 * with one chosen text for each id. Each line is trimmed, split and checked before it is added,
 * and the first bad line empties the list and reports its number.
 */
#include "tools/sound/speech_bank_source.h"

#include <set>

#include "foundation/strings/utf8.h"

namespace Tools {

namespace {

// Strips the carriage return as well, so text with Windows line ends parses the same way.
std::string_view Trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Gives one column more than there are bars and keeps empty ones: "a|b|" yields three, the last
// empty, which lets the caller report it. The views point into the line and copy nothing.
std::vector<std::string_view> Columns(std::string_view line) {
    std::vector<std::string_view> columns;
    for (std::size_t at = 0;;) {
        const std::size_t bar = line.find('|', at);
        columns.push_back(Trimmed(line.substr(at, bar == std::string_view::npos ? std::string_view::npos : bar - at)));
        if (bar == std::string_view::npos) {
            return columns;
        }
        at = bar + 1;
    }
}

}  // namespace

bool ParseSpokenLines(const std::string_view text, const std::string_view name, const int column,
                      std::vector<SpokenLine>& lines, std::string& error) {
    lines.clear();
    error.clear();
    if (column < 1 || column > 2) {
        error = std::string(name) + ": column " + std::to_string(column) + " is neither 1 nor 2";
        return false;
    }
    std::set<std::string, std::less<>> seen;
    std::size_t number = 0;
    for (std::size_t at = 0; at < text.size();) {
        // The last line may lack a newline; the end of the text then closes it.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = Trimmed(text.substr(at, end - at));
        at = end + 1;
        // Counts blank and comment lines too, so the number in an error matches the line in the
        // text.
        ++number;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        // Clears what was parsed so far and returns false, so a failed call never leaves a partial
        // list.
        const auto fail = [&](const std::string& reason) {
            error = std::string(name) + ":" + std::to_string(number) + ": " + reason;
            lines.clear();
            return false;
        };
        const std::vector<std::string_view> columns = Columns(line);
        if (columns.size() != 3 && columns.size() != 4) {
            return fail("a line takes an id, two texts and maybe a cut-scene, split by '|'");
        }
        const std::string_view id = columns[0];
        const std::string_view spoken = columns[static_cast<std::size_t>(column)];
        if (id.empty() || columns[1].empty() || columns[2].empty() || (columns.size() == 4 && columns[3].empty())) {
            return fail("an empty id, text or cut-scene");
        }
        // The set keeps its own copies of the ids and refuses one it already holds.
        if (!seen.emplace(id).second) {
            return fail("the id " + std::string(id) + " is given twice");
        }
        std::u16string wide;
        // Only the chosen column is decoded. The result serves to check and measure the text; the
        // line keeps its UTF-8 form.
        if (!KRELL::DecodeUtf8(spoken, wide)) {
            return fail("the text is not UTF-8");
        }
        // Counts UTF-16 units, so a character outside the basic plane counts as two.
        if (wide.size() > kSpokenLineMaxChars) {
            return fail("the text is longer than a subtitle (" + std::to_string(kSpokenLineMaxChars) + " characters)");
        }
        lines.push_back({std::string(id), std::string(spoken), std::string(columns.size() == 4 ? columns[3] : "")});
    }
    return true;
}

}  // namespace Tools
