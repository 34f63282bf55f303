// A lookup table from keys to values, built as static data by its users; the table does not own its array.
#pragma once
#include <cstdint>

struct sKeyValue {
    std::uint32_t mKey;
    std::uint32_t mValue;
};

class cKeyValueTable {
public:
    // The value of the first entry with that key; 0 when there is none.
    [[nodiscard]] std::uint32_t GetValue(std::uint32_t key) const;

    std::uint32_t mCount;
    const sKeyValue* mpData;
};
