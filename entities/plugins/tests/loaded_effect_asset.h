// An effect asset as its handler leaves it once loaded: in console memory, its first word (big-endian) the
// console address of the definition at its own start.
#pragma once
#include <cstdint>

#include "platform/os/os_address_space.h"
#include "platform/os/os_arena.h"

struct LoadedEffectAsset {
    static constexpr std::uint32_t kSize = 16;

    LoadedEffectAsset() : mData(static_cast<std::uint8_t*>(OSAllocFromMEM2ArenaLo(kSize, 32))) {
        const std::uint32_t self = Host::AddressSpace::ToConsole(mData);
        for (int i = 0; i < 4; ++i) {
            mData[i] = static_cast<std::uint8_t>(self >> (24 - 8 * i));
        }
    }

    std::uint8_t* mData;
};
