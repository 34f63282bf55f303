// The property-values table, on any bytes, against a board of 28 properties P01 to P28.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/rules/board/property_value_table.h"

namespace {

// The reader is handed these names whole, and the row check and the seen array below both count on
// 28 of them, so the three change together.
constexpr std::string_view kValueNames[28] = {"P01", "P02", "P03", "P04", "P05", "P06", "P07", "P08", "P09", "P10",
                                              "P11", "P12", "P13", "P14", "P15", "P16", "P17", "P18", "P19", "P20",
                                              "P21", "P22", "P23", "P24", "P25", "P26", "P27", "P28"};

bool InRange(std::int32_t amount) {
    return amount >= 0 && amount <= Vant::kMaxPropertyTableAmount;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    Vant::PropertyValueTable table;
    std::string error;
    const bool read = Vant::ReadPropertyValueTable(text.data(), text.size(), kValueNames, table, &error);
    // Traps when the two answers disagree: a table taken with a message left in error gives true
    // == true, and one refused without a message gives false == false.
    if (read == !error.empty()) {
        __builtin_trap();
    }
    if (!read) {
        return 0;
    }
    // A taken table gives every property, within the amounts the rules can carry.
    bool seen[28] = {};
    for (const Vant::PropertyValueRow& row : table.rows) {
        // The property number is checked before it is used as an index into seen.
        if (row.property < 0 || row.property >= 28 || !InRange(row.mortgage) || !InRange(row.buildingCost)) {
            __builtin_trap();
        }
        for (const std::int32_t rent : row.rents) {
            if (!InRange(rent)) {
                __builtin_trap();
            }
        }
        // A property given twice just sets its flag again, so this loop does not notice
        // duplicates; the next one catches a property left out.
        seen[row.property] = true;
    }
    for (const bool property : seen) {
        if (!property) {
            __builtin_trap();
        }
    }
    return 0;
}
