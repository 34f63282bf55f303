/*
 * Turns the text of a board table into a list of squares. ReadBoardTable hands each line to
 * ReadBoardTableLine, which takes the header first and then appends one checked square per line to
 * a local list. The caller's list is replaced only once exactly 40 squares have been read, so a
 * refused table leaves it as it was.
 */
#include "game/scene/least/board_table.h"

#include <cstdint>
#include <string_view>

#include "foundation/strings/text_lines.h"
#include "foundation/strings/whole_number.h"
#include "game/rules/board/tile.h"

namespace Vant {

namespace {

constexpr std::string_view kBoardTableHeader = "kind,value,property,group,key";
// A name's index here is stored as the square's kind and compared with eTT_Property, so the order
// must follow the tile type enum.
constexpr std::string_view kBoardTableKinds[eTT_NumTileTypes] = {
    "Property", "Ziruru", "ZevaderizOdive", "Free", "GoTo", "Jail", "Tax", "Go"};
// The index becomes the square's property kind, so this order must follow its enum too.
constexpr std::string_view kBoardTablePropertyKinds[ePT_NumPropertyTypes] = {"Site", "Utility", "Station"};
constexpr std::int32_t kBoardTableMaxValue = 1000000000;
constexpr std::int32_t kBoardTableMaxGroup = 99;
constexpr std::size_t kBoardTableMaxKey = 63;

// The result is false in every case, so a caller can report and refuse in one return statement. A
// null error drops the text.
bool BoardTableFail(std::string* error, std::size_t line, const std::string& reason) {
    if (error != nullptr) {
        *error = "line " + std::to_string(line) + ": " + reason;
    }
    return false;
}

// The match is exact, case included: "Tax" gives 6 among the square kinds, "tax" gives -1.
template <std::size_t N>
int BoardTableIndexOf(const std::string_view (&names)[N], std::string_view name) {
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool BoardTableKey(std::string_view key) {
    if (key.empty() || key.size() > kBoardTableMaxKey) {
        return false;
    }
    // The ranges are spelled out so that the answer does not depend on the locale.
    for (const char c : key) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// One line of the table: the header first, then a square.
bool ReadBoardTableLine(std::string_view line, std::size_t number, bool& header, std::vector<cVNGameSceneTile>& read,
                        std::string* error) {
    if (!header) {
        if (line != kBoardTableHeader) {
            return BoardTableFail(error, number, "the header must be \"" + std::string(kBoardTableHeader) + "\"");
        }
        header = true;
        return true;
    }
    std::vector<std::string_view> fields;
    // Empty fields are kept: "Tax,200,-,0," splits into five, the last one empty, and is then
    // refused by the key check rather than by the field count.
    for (std::size_t from = 0;;) {
        const std::size_t comma = line.find(',', from);
        if (comma == std::string_view::npos) {
            fields.push_back(line.substr(from));
            break;
        }
        fields.push_back(line.substr(from, comma - from));
        from = comma + 1;
    }
    if (fields.size() != 5) {
        return BoardTableFail(error, number, "five fields are needed");
    }
    // Tested before the append, so a 41st square is refused at its own line instead of after the
    // whole table.
    if (read.size() == kBoardTableSquares) {
        return BoardTableFail(error, number, "more than 40 squares");
    }
    const int kind = BoardTableIndexOf(kBoardTableKinds, fields[0]);
    if (kind < 0) {
        return BoardTableFail(error, number, "unknown kind \"" + std::string(fields[0]) + "\"");
    }
    std::int32_t value = 0;
    std::int32_t group = 0;
    if (!KRELL::ParseWholeNumber<std::int32_t>(fields[1], 0, kBoardTableMaxValue, value)) {
        return BoardTableFail(error, number, "the value must be a number from 0 to 1000000000");
    }
    // Squares that are not properties keep 0, the same number as Site, so this value means
    // something only when the kind is eTT_Property.
    int propertyKind = 0;
    if (kind == eTT_Property) {
        propertyKind = BoardTableIndexOf(kBoardTablePropertyKinds, fields[2]);
        if (propertyKind < 0) {
            return BoardTableFail(error, number, "a property needs the kind Site, Utility or Station");
        }
    } else if (fields[2] != "-") {
        return BoardTableFail(error, number, "only properties have a property kind");
    }
    if (!KRELL::ParseWholeNumber<std::int32_t>(fields[3], 0, kBoardTableMaxGroup, group)) {
        return BoardTableFail(error, number, "the group must be a number from 0 to 99");
    }
    if (!BoardTableKey(fields[4])) {
        return BoardTableFail(error, number, "the key must be 1 to 63 letters, digits or '_'");
    }
    // The fields are views into the line, so the key is copied into a string of its own.
    read.emplace_back(kind, value, propertyKind, group, std::string(fields[4]));
    return true;
}

}  // namespace

bool ReadBoardTable(const char* data, std::size_t size, std::vector<cVNGameSceneTile>& tiles, std::string* error) {
    std::vector<cVNGameSceneTile> read;
    bool header = false;
    bool ok = true;
    // Null data is read as an empty text and ends as "no header". The line number returned here
    // places the errors that show only after the last line.
    const std::size_t lineNumber =
        KRELL::ForEachTableLine(std::string_view(data != nullptr ? data : "", data != nullptr ? size : 0),
                                [&](std::string_view line, std::size_t number) {
                                    return ok = ReadBoardTableLine(line, number, header, read, error);
                                });
    if (!ok) {
        return false;
    }
    if (!header) {
        return BoardTableFail(error, lineNumber, "no header");
    }
    if (read.size() != kBoardTableSquares) {
        return BoardTableFail(error, lineNumber, "40 squares are needed, the table has " + std::to_string(read.size()));
    }
    tiles = std::move(read);
    return true;
}

}  // namespace Vant
