/*
 * Computes the integrity value with a 256-entry table built at compile time. _CalcSignature loads
 * the first four bytes complemented, shifts in each later byte while the table folds in the byte
 * pushed out, and complements the result.
 */
#include "save/memvocard/memvo_signature.h"

#include <array>

namespace MemvoIface {

namespace {

constexpr std::uint32_t kPolynomial = 0x04C11DB7;

constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t value = i << 24;
        for (int bit = 0; bit < 8; ++bit) {
            value = (value & 0x80000000u) != 0 ? (value << 1) ^ kPolynomial : value << 1;
        }
        table[i] = value;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();
// Index 1 starts as 0x01000000; seven shifts bring it to the top bit, and the eighth leaves just
// the polynomial.
static_assert(kTable[1] == kPolynomial);

}  // namespace

std::uint32_t _CalcSignature(const void* data, std::size_t length) {
    if (data == nullptr || length < 4) {
        return 0;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::uint32_t reg = ~((std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                          (std::uint32_t{bytes[2]} << 8) | bytes[3]);
    for (std::size_t i = 4; i < length; ++i) {
        reg = ((reg << 8) | bytes[i]) ^ kTable[reg >> 24];
    }
    return ~reg;
}

}  // namespace MemvoIface
