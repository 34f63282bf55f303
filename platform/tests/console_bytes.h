// Test data the host GPU reads (textures, arrays, display lists, copy targets) lives in console
// memory, as it does in the game: the frame capture refuses addresses outside it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/os/os_arena.h"

namespace console_bytes {

// A block from the bottom of MEM2, holding a copy of `initial`; the arenas are restored to their
// full extent when a long run has used them up.
template <std::size_t N>
[[nodiscard]] std::span<std::uint8_t, N> ConsoleArray(const std::array<std::uint8_t, N>& initial = {}) {
    void* block = OSAllocFromMEM2ArenaLo(static_cast<std::uint32_t>(N), 32);
    if (block == nullptr) {
        Host::ResetArenas();
        block = OSAllocFromMEM2ArenaLo(static_cast<std::uint32_t>(N), 32);
    }
    auto* bytes = static_cast<std::uint8_t*>(block);
    std::memcpy(bytes, initial.data(), N);
    return std::span<std::uint8_t, N>(bytes, N);
}

}  // namespace console_bytes
