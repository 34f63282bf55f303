/*
 * Scans linearly, so a stored value of 0 reads like a missing key.
 */
#include "foundation/hash/key_value_table.h"

std::uint32_t cKeyValueTable::GetValue(std::uint32_t key) const {
    for (std::uint32_t i = 0; i < mCount; ++i) {
        if (mpData[i].mKey == key) {
            return mpData[i].mValue;
        }
    }
    return 0;
}
