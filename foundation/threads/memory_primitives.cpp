/*
 * Copies and fills memory with plain byte loops and stores that widen as alignment allows;
 * clearing is a fill with zero.
 */
#include "foundation/threads/memory_primitives.h"

#include <cstring>

void MEM_copy(void* destination, const void* source, std::uint32_t count) {
    if (count == 0 || destination == source) {
        return;
    }
    auto* to = static_cast<std::uint8_t*>(destination);
    const auto* from = static_cast<const std::uint8_t*>(source);
    for (std::uint32_t i = 0; i < count; ++i) {
        to[i] = from[i];
    }
}

void MEM_fill(void* destination, std::uint32_t value, std::uint32_t count) {
    auto* at = static_cast<std::uint8_t*>(destination);
    const auto byte = static_cast<std::uint8_t>(value);
    const auto half = static_cast<std::uint16_t>(value);
    // The count is tested before each store, so a short fill never runs past its end. Seven bytes
    // from an address ending in 1 become a byte, a half-word and a word.
    if (count >= 1 && (reinterpret_cast<std::uintptr_t>(at) & 1) != 0) {
        *at++ = byte;
        --count;
    }
    if (count >= 2 && (reinterpret_cast<std::uintptr_t>(at) & 2) != 0) {
        std::memcpy(at, &half, 2);
        at += 2;
        count -= 2;
    }
    for (; count >= 4; count -= 4, at += 4) {
        std::memcpy(at, &value, 4);
    }
    // At most three bytes remain, and the address is word-aligned if any word was written.
    if (count >= 2) {
        std::memcpy(at, &half, 2);
        at += 2;
        count -= 2;
    }
    if (count >= 1) {
        *at = byte;
    }
}

void MEM_clear(void* destination, std::uint32_t count) { MEM_fill(destination, 0, count); }
