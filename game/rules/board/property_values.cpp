// The property-values table: a comma-separated text of lines ending in a line feed, one header line,
// then one row per property: name, two unused fields, the mortgage value, six rents and the building
// cost. Every scan and number read stays within the data's size.
#include <cstdint>
#include <cstring>
#include <limits>

#include "game/rules/board/game_state.h"
#include "game/rules/random/vant_print.h"

namespace Vant {

namespace property_values_detail {

constexpr std::int32_t kRowFields = 11;
constexpr std::size_t kMaxNameLength = 127;

// One row cut into its fields: [begin, end) of each field, up to the line feed or the data's end.
struct Row {
    const char* begin[kRowFields] = {};
    const char* end[kRowFields] = {};
    std::int32_t count = 0;
    const char* next = nullptr;  // after the row's line feed, or the data's end
};

Row SplitRow(const char* p, const char* end) {
    Row row;
    const char* lineEnd = GameStateHelpers::FindNextNewLine(p, end);
    row.next = lineEnd < end ? lineEnd + 1 : end;
    while (row.count < kRowFields) {
        const char* fieldEnd = GameStateHelpers::FindNextDelimiter(p, lineEnd);
        row.begin[row.count] = p;
        row.end[row.count] = fieldEnd;
        ++row.count;
        if (fieldEnd >= lineEnd) {
            break;
        }
        p = fieldEnd + 1;  // past the comma
    }
    return row;
}

// A number as "%d" reads it: leading blanks, an optional sign, at least one digit; the read stops at
// the first other character. False for a field without digits or beyond 32 bits.
bool ReadNumber(const char* p, const char* end, std::int32_t& value) {
    while (p < end && (*p == ' ' || *p == '\t')) {
        ++p;
    }
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    std::int64_t magnitude = 0;
    bool digits = false;
    while (p < end && *p >= '0' && *p <= '9') {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) {
            return false;
        }
        digits = true;
        ++p;
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (!digits || signedValue > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    value = static_cast<std::int32_t>(signedValue);
    return true;
}

std::int32_t Clamp32(std::int64_t value) {
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace property_values_detail

bool cVNGameState::ParsePropertyValues(const char* data, std::int32_t size) {
    using namespace property_values_detail;
    if (data == nullptr) {
        VantPrint(u"Failed to parse property values; data is null");
        return false;
    }
    const char* end = data + (size > 0 ? size : 0);
    const char* header = GameStateHelpers::FindNextNewLine(data, end);
    const char* p = header < end ? header + 1 : end;
    std::int32_t matched = 0;
    while (p < end && matched < kNumProperties) {
        const Row row = SplitRow(p, end);
        p = row.next;

        char name[kMaxNameLength + 1];
        std::size_t length = static_cast<std::size_t>(row.end[0] - row.begin[0]);
        if (length > kMaxNameLength) {
            length = kMaxNameLength;
        }
        std::memcpy(name, row.begin[0], length);
        if (length > 0 && name[length - 1] == ' ') {
            --length;  // one trailing blank
        }
        name[length] = '\0';

        cVNPropertyTile* property = GameStateHelpers::FindPropertyBySceneName(name, m_PropertyTiles, kNumProperties);
        if (property == nullptr) {
            VantPrint(u"Failed to find matching property for %hs from database\n", name);
            continue;
        }
        // A row is taken whole or not at all: every number field must be present and readable.
        std::int32_t numbers[kRowFields] = {};
        bool complete = row.count == kRowFields;
        for (std::int32_t field = 3; complete && field < kRowFields; ++field) {
            complete = ReadNumber(row.begin[field], row.end[field], numbers[field]);
        }
        if (!complete) {
            VantPrint(u"Failed to parse property values for %hs: the row needs %d numeric fields\n", name,
                      kRowFields - 3);
            continue;
        }
        GameStateHelpers::SetTileNameFromDatabase(property, name);
        property->m_MortgageValue = numbers[3];
        property->m_Value = Clamp32(2 * static_cast<std::int64_t>(numbers[3]));
        const std::int32_t rents[cVNPropertyTile::kLevels] = {numbers[4], numbers[5], numbers[6],
                                                              numbers[7], numbers[8], numbers[9]};
        property->SetRentLevels(rents);
        property->SetUpgradeCost(numbers[10]);
        ++matched;
    }
    return true;
}

}  // namespace Vant
