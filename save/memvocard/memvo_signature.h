// The save file's integrity value: a CRC over the polynomial 0x04C11DB7, most significant bit first,
// that starts from the complement of the first four bytes and appends no zero bytes.
#pragma once
#include <cstddef>
#include <cstdint>

namespace MemvoIface {

// 0 for fewer than four bytes; four bytes give themselves read big-endian.
[[nodiscard]] std::uint32_t _CalcSignature(const void* data, std::size_t length);

}  // namespace MemvoIface
