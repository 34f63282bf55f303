// The property-values table read whole: a header line, then rows of comma-separated fields ending in a
// line feed: name, group (skipped), price (not used), mortgage value, six rents and the building cost.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Vant {

// The largest amount a table may give: the rules add up to 28 prices, weigh a set's prices by up to 7,
// double and multiply rents by up to 16 and add interest to mortgages in 32 bits; twenty million keeps
// every such sum clear of overflow and still holds the main board's money, 10,000 times the plain one.
inline constexpr std::int32_t kMaxPropertyTableAmount = 20000000;

struct PropertyValueRow {
    std::int32_t property = -1;  // index in property order
    std::int32_t mortgage = 0;
    std::int32_t rents[6] = {};
    std::int32_t buildingCost = 0;
    std::string name;  // the row's name field
};

struct PropertyValueTable {
    std::vector<PropertyValueRow> rows;     // in table order; a later row for a property overrides an earlier one
    std::vector<std::string> unknownNames;  // rows that named no property (ignored)
};

// Reads rows until every property is matched or 28 rows have matched. A row matches the first property,
// in property order, whose scene name starts with the row's name in any letter case (sceneNames, empty
// for a property without a scene tile). The table is refused whole, with "line N: reason" in *error,
// for a row that is cut, lacks a field, holds a number that is not whole or is beyond
// kMaxPropertyTableAmount, and when a property with a scene tile has no row.
bool ReadPropertyValueTable(const char* data, std::size_t size, std::span<const std::string_view> sceneNames,
                            PropertyValueTable& table, std::string* error);

}  // namespace Vant
