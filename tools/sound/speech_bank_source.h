// The presenter's spoken text: one line per speech line, "ID | English | French [| CUTSCENE]", '#'
// comments, where CUTSCENE names a cut-scene source beside the file that runs with the line. A streamed
// speech bank is made from one column: each line becomes a section named by the id's hash, carrying its
// text as a subtitle.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tools {

struct SpokenLine {
    std::string id;
    std::string text;      // UTF-8
    std::string cutscene;  // a file name; empty: none
};

// The longest subtitle the game shows, in 16-bit characters.
inline constexpr std::size_t kSpokenLineMaxChars = 300;

// The lines of `column` (1: English, 2: French); false with "name:line: reason" for a line without every
// column, an empty id, text or cut-scene, an id given twice, text that is not UTF-8 or longer than a subtitle.
[[nodiscard]] bool ParseSpokenLines(std::string_view text, std::string_view name, int column,
                                    std::vector<SpokenLine>& lines, std::string& error);

}  // namespace Tools
