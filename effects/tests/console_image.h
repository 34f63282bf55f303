// Effect images placed in console memory, as the asset manager places them, for the loader to walk.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/image/image_view.h"
#include "platform/os/os_arena.h"

// Successive images take successive places (until the scratch area wraps), so a test can hold several.
inline std::uint8_t* ConsoleScratch(std::uint32_t size) {
    static constexpr std::uint32_t kScratch = 4u << 20;
    static auto* const scratch = static_cast<std::uint8_t*>(OSAllocFromMEM2ArenaLo(kScratch, 32));
    static std::uint32_t next = 0;
    if (size > kScratch) {
        return nullptr;
    }
    if (size > kScratch - next) {
        next = 0;
    }
    std::uint8_t* const at = scratch + next;
    next += (size + 31) & ~31u;
    return at;
}

// A view of a copy of the bytes, or of their first `size` bytes.
inline Image::ImageView ConsoleImage(const std::vector<std::uint8_t>& bytes, std::size_t size = SIZE_MAX,
                                     const char* name = "test.peb") {
    size = size < bytes.size() ? size : bytes.size();
    std::uint8_t* const at = ConsoleScratch(static_cast<std::uint32_t>(bytes.size()));
    std::memcpy(at, bytes.data(), bytes.size());
    return Image::ImageView::InConsoleMemory(name, at, static_cast<std::uint32_t>(size));
}
