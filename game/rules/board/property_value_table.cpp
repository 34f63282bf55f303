/*
 * Turns the text of a comma-separated table into rows keyed by property index. The reader clears
 * the result, skips the header, then cuts each line into fields, ties its name to a scene name and
 * parses the amounts. A last pass checks that the named properties were covered. A refusal can
 * leave earlier rows and unknown names in the table, so the return value must be checked before
 * the rows are used.
 */
#include "game/rules/board/property_value_table.h"

namespace Vant {

namespace {

constexpr std::size_t kValueFields = 11;
// Longer name fields are cut to this length before matching, not refused.
constexpr std::size_t kMaxValueNameLength = 127;
constexpr std::size_t kMaxValueMatches = 28;

// Returns false in every case, so a caller can report and leave in one statement; a null error
// only drops the message.
bool ValueTableFail(std::string* error, std::size_t line, const std::string& reason) {
    if (error != nullptr) {
        *error = "line " + std::to_string(line) + ": " + reason;
    }
    return false;
}

[[nodiscard]] bool IsBlank(char c) {
    // The carriage return counts as blank so that the last field of a row ending in CR LF, such as
    // "150\r", still reads as 150.
    return c == ' ' || c == '\t' || c == '\r';
}

// A whole number from 0 to kMaxPropertyTableAmount, blanks allowed around it.
[[nodiscard]] bool ReadAmount(std::string_view field, std::int32_t& value) {
    while (!field.empty() && IsBlank(field.front())) {
        field.remove_prefix(1);
    }
    while (!field.empty() && IsBlank(field.back())) {
        field.remove_suffix(1);
    }
    if (field.empty()) {
        return false;
    }
    std::int64_t amount = 0;
    for (const char c : field) {
        // Signs, decimal points and inner blanks all end here: "-5", "1.5" and "1 000" are
        // refused.
        if (c < '0' || c > '9') {
            return false;
        }
        amount = amount * 10 + (c - '0');
        // Checked after each digit, so the amount is at most 20,000,000 before the next
        // multiplication and 64 bits cannot overflow, however long the field is.
        if (amount > kMaxPropertyTableAmount) {
            return false;
        }
    }
    value = static_cast<std::int32_t>(amount);
    return true;
}

// Folds ASCII letters only; other bytes are compared unchanged.
[[nodiscard]] char FoldCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// The name must not be empty: it would match the first property that has a scene name. The caller
// refuses empty names before it gets here.
[[nodiscard]] std::int32_t MatchProperty(std::string_view name, std::span<const std::string_view> sceneNames) {
    for (std::size_t i = 0; i < sceneNames.size(); ++i) {
        const std::string_view scene = sceneNames[i];
        // The length test also keeps scene[c] in range in the loop below.
        if (scene.empty() || scene.size() < name.size()) {
            continue;
        }
        bool same = true;
        for (std::size_t c = 0; c < name.size() && same; ++c) {
            same = FoldCase(scene[c]) == FoldCase(name[c]);
        }
        if (same) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

}  // namespace

bool ReadPropertyValueTable(const char* data, std::size_t size, std::span<const std::string_view> sceneNames,
                            PropertyValueTable& table, std::string* error) {
    table = PropertyValueTable{};
    const std::string_view text(data != nullptr ? data : "", data != nullptr ? size : 0);
    if (text.empty()) {
        return ValueTableFail(error, 1, "the table is empty");
    }
    std::size_t at = text.find('\n');
    // A header without a line feed puts the position at the end, so no row is read and the
    // coverage check decides the result.
    at = at == std::string_view::npos ? text.size() : at + 1;  // past the header
    std::size_t line = 1;
    std::vector<bool> matched(sceneNames.size(), false);
    std::size_t matches = 0;
    // Counts matched rows, not distinct properties: a repeated property uses up another of the 28,
    // an unknown name does not.
    while (at < text.size() && matches < kMaxValueMatches) {
        ++line;
        const std::size_t feed = text.find('\n', at);
        // The last row needs its line feed too. Without this test, a table cut inside its final
        // number, 150 down to 15, would pass as complete.
        if (feed == std::string_view::npos) {
            return ValueTableFail(error, line, "the row is cut: it has no line feed");
        }
        std::string_view row = text.substr(at, feed - at);
        // Moved on before the row is examined, so the continue for an unknown name cannot read the
        // same row again.
        at = feed + 1;

        std::string_view fields[kValueFields];
        std::size_t count = 0;
        // Stops at eleven fields and ignores whatever follows. Quotes have no special meaning, so
        // a comma inside them still splits.
        while (count < kValueFields) {
            const std::size_t comma = row.find(',');
            fields[count++] = row.substr(0, comma);
            if (comma == std::string_view::npos) {
                break;
            }
            row.remove_prefix(comma + 1);
        }
        std::string_view name = fields[0].substr(0, kMaxValueNameLength);
        if (!name.empty() && name.back() == ' ') {
            name.remove_suffix(1);  // one trailing blank
        }
        // An empty line ends up here and refuses the table.
        if (name.empty()) {
            return ValueTableFail(error, line, "the row has no name");
        }
        const std::int32_t property = MatchProperty(name, sceneNames);
        if (property < 0) {
            table.unknownNames.emplace_back(name);
            continue;
        }
        // Tested after the name lookup, so a short row with an unknown name is noted and skipped,
        // not refused.
        if (count < kValueFields) {
            return ValueTableFail(
                error, line, std::to_string(kValueFields) + " fields are needed, the row has " + std::to_string(count));
        }
        PropertyValueRow values;
        values.property = property;
        values.name = std::string(name);
        static constexpr const char* kFieldNames[kValueFields] = {"name",
                                                                  "group",
                                                                  "price",
                                                                  "mortgage value",
                                                                  "rent",
                                                                  "rent with one house",
                                                                  "rent with two houses",
                                                                  "rent with three houses",
                                                                  "rent with four houses",
                                                                  "rent with a hotel",
                                                                  "building cost"};
        // Pairs each column with its destination inside values. The first three are null and must
        // not be written through, which is why the loop below starts at 3.
        std::int32_t* const targets[kValueFields] = {nullptr,
                                                     nullptr,
                                                     nullptr,
                                                     &values.mortgage,
                                                     &values.rents[0],
                                                     &values.rents[1],
                                                     &values.rents[2],
                                                     &values.rents[3],
                                                     &values.rents[4],
                                                     &values.rents[5],
                                                     &values.buildingCost};
        for (std::size_t field = 3; field < kValueFields; ++field) {
            if (!ReadAmount(fields[field], *targets[field])) {
                return ValueTableFail(error, line,
                                      std::string("the ") + kFieldNames[field] + " must be a whole number from 0 to " +
                                          std::to_string(kMaxPropertyTableAmount));
            }
        }
        matched[static_cast<std::size_t>(property)] = true;
        table.rows.push_back(std::move(values));
        ++matches;
    }
    for (std::size_t i = 0; i < sceneNames.size(); ++i) {
        // Properties with an empty scene name need no row. The line reported is the last one read.
        if (!sceneNames[i].empty() && !matched[i]) {
            return ValueTableFail(error, line, "no row for the property " + std::string(sceneNames[i]));
        }
    }
    return true;
}

}  // namespace Vant
