// String tables: the tree check, the text conversion and lookups, on any bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/text/tx_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    std::vector<std::uint8_t> table(data, data + size);  // converted in place, so a copy
    KRELL::TxData tx;
    tx.OnLoad(table.data(), static_cast<std::uint32_t>(size), "fuzz\\Fuzz.tx");
    const bool taken = tx.Resource(0).HasTree();
    // Look up every 32-bit word of the input as an id: each text found lies inside the table.
    for (std::size_t at = 0; at + 4 <= size; at += 2) {
        const std::uint32_t id = static_cast<std::uint32_t>(data[at]) << 24 |
                                 static_cast<std::uint32_t>(data[at + 1]) << 16 |
                                 static_cast<std::uint32_t>(data[at + 2]) << 8 | data[at + 3];
        const char16_t* text = tx.FindString(id);
        if (text == nullptr) {
            continue;
        }
        const auto* begin = reinterpret_cast<const std::uint8_t*>(table.data());
        const auto* p = reinterpret_cast<const std::uint8_t*>(text);
        if (!taken || p < begin || p >= begin + size) {
            __builtin_trap();
        }
        std::size_t n = 0;
        while (text[n] != 0) {
            ++n;
        }
        if (p + (n + 1) * 2 > begin + size) {
            __builtin_trap();  // the terminator lies inside the table
        }
    }
    tx.OnUnload(table.data());
    return 0;
}
