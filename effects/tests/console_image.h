// Effect images placed in console memory, as the asset manager places them, for the loader to walk.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/image/image_view.h"
#include "platform/os/os_arena.h"

inline std::uint8_t* ConsoleScratch(std::uint32_t size) {
    static constexpr std::uint32_t kScratch = 1u << 20;
    static auto* const scratch = static_cast<std::uint8_t*>(OSAllocFromMEM2ArenaLo(kScratch, 32));
    return size <= kScratch ? scratch : nullptr;
}

// A view of a copy of the bytes, or of their first `size` bytes.
inline Image::ImageView ConsoleImage(const std::vector<std::uint8_t>& bytes, std::size_t size = SIZE_MAX,
                                     const char* name = "test.peb") {
    size = size < bytes.size() ? size : bytes.size();
    std::uint8_t* const at = ConsoleScratch(static_cast<std::uint32_t>(bytes.size()));
    std::memcpy(at, bytes.data(), bytes.size());
    return Image::ImageView::InConsoleMemory(name, at, static_cast<std::uint32_t>(size));
}
