/*
 * Checks a board's property data in three steps, each feeding the next. ReadBoardPropertyKeys
 * takes the property keys from the board table, CheckPropertyValues holds the values table against
 * those keys and gives back the row names, and AddDeedNames looks up a text for each name and
 * hands it to the writer. A step stops at its first failure and returns false with the reason in
 * error, so a caller should go on only after true.
 */
#include "tools/formats/property_values_source.h"

#include <map>

#include "foundation/strings/text_lines.h"
#include "game/rules/board/property_value_table.h"
#include "tools/formats/tx_source.h"

namespace Tools {

namespace property_values_source {

constexpr std::string_view kBoardHeader = "kind,value,property,group,key";
constexpr std::size_t kBoardFields = 5;
constexpr std::size_t kKeyField = 4;
// Used only in the error text; the check itself goes by how many rows the table reader matched.
constexpr std::size_t kRowsRead = 28;  // the game stops once this many rows have matched
constexpr const char* kDeedSuffix = "a";

// The fields are views into line and last only as long as its text. Empty fields are kept, so
// "a,,b" gives three and an empty line gives one; quotes have no special meaning.
[[nodiscard]] std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t from = 0;;) {
        const std::size_t comma = line.find(',', from);
        fields.push_back(line.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
        if (comma == std::string_view::npos) {
            return fields;
        }
        from = comma + 1;
    }
}

// The number of the line a row starting with name is on (the header is line 1); 0 for none.
[[nodiscard]] std::size_t LineOfRow(std::string_view text, std::string_view name) {
    std::size_t number = 1;
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
        ++number;
        if (text.substr(at + 1).starts_with(name)) {
            return number;
        }
    }
    return 0;
}

}  // namespace property_values_source

bool ReadBoardPropertyKeys(std::string_view board, std::vector<std::string>& keys, std::string& error) {
    using namespace property_values_source;
    keys.clear();
    bool header = false;
    bool ok = true;
    // The walk returns a line number, not success, so the callback also leaves its verdict in ok.
    const std::size_t last = KRELL::ForEachTableLine(board, [&](std::string_view line, std::size_t number) {
        if (!header) {
            header = line == kBoardHeader;
            if (!header) {
                error = "line " + std::to_string(number) + ": the header must be \"" + std::string(kBoardHeader) + "\"";
            }
            return ok = header;
        }
        const std::vector<std::string_view> fields = SplitFields(line);
        if (fields.size() != kBoardFields) {
            error = "line " + std::to_string(number) + ": five fields are needed";
            return ok = false;
        }
        // Rows of other kinds are passed over, but they too must have had five fields.
        if (fields[0] == "Property") {
            keys.emplace_back(fields[kKeyField]);
        }
        return true;
    });
    // Reached only when no line came to the callback at all: a first line either sets header or
    // clears ok.
    if (ok && !header) {
        error = "line " + std::to_string(last) + ": no header";
        return false;
    }
    return ok;
}

bool CheckPropertyValues(std::string_view values, const std::vector<std::string>& keys, std::vector<std::string>& names,
                         std::string& error) {
    using namespace property_values_source;
    names.clear();
    // These are views into keys, which must stay unchanged while the table is read.
    const std::vector<std::string_view> sceneNames(keys.begin(), keys.end());
    Vant::PropertyValueTable table;
    if (!Vant::ReadPropertyValueTable(values.data(), values.size(), sceneNames, table, &error)) {
        return false;
    }
    // The game skips such a row with no more than a trace: a misspelt name would leave its property unpriced.
    if (!table.unknownNames.empty()) {
        // Only the first unknown name is reported, even if there are more.
        const std::string& name = table.unknownNames.front();
        error = "line " + std::to_string(LineOfRow(values, name)) + ": \"" + name + "\" names no property of the board";
        return false;
    }
    // Rows the game never reads: the header, the rows it matched, then the first it leaves.
    std::size_t rows = 0;
    KRELL::ForEachTableLine(values, [&rows](std::string_view, std::size_t) { return ++rows, true; });
    if (rows > table.rows.size() + 1) {
        error = "line " + std::to_string(table.rows.size() + 2) + ": the game reads no more than " +
                std::to_string(kRowsRead) + " rows";
        return false;
    }
    // Reached only when every check has passed; after a failure names is empty.
    for (const Vant::PropertyValueRow& row : table.rows) {
        names.push_back(row.name);
    }
    return true;
}

bool AddDeedNames(std::string_view strings, const std::vector<std::string>& names, TxWriter& writer,
                  std::string& error) {
    std::map<std::string, std::u16string> texts;
    // If a key comes twice, emplace keeps the first text.
    if (!ReadTxSourceEntries(
            strings, [&texts](const std::string& key, std::u16string text) { texts.emplace(key, std::move(text)); },
            error)) {
        return false;
    }
    for (const std::string& name : names) {
        const std::string key = name + property_values_source::kDeedSuffix;
        const auto found = texts.find(key);
        // An empty text counts as missing. A row named "abc" needs a text under "abca".
        if (found == texts.end() || found->second.empty()) {
            error = "no deed text \"" + key + "\" for the property " + name;
            return false;
        }
        // Added as the loop goes, so on a later failure the writer already holds the earlier
        // names.
        writer.Add(key, found->second);
    }
    return true;
}

}  // namespace Tools
