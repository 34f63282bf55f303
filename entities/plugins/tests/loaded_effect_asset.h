// An effect asset as its handler leaves it once loaded: in console memory, its first word the console
// address of the definition at its own start, links relocated. Its one particle descriptor emits without
// limit, so the effect runs for as long as it is switched on; its particles live for no time after.
#pragma once
#include <cstdint>
#include <cstring>

#include "platform/os/os_address_space.h"
#include "platform/os/os_arena.h"

struct LoadedEffectAsset {
    static constexpr std::uint32_t kSize = 160;

    LoadedEffectAsset() : LoadedEffectAsset(static_cast<std::uint8_t*>(OSAllocFromMEM2ArenaLo(kSize, 32))) {}
    // Written into kSize bytes of console memory the caller holds.
    explicit LoadedEffectAsset(std::uint8_t* memory) : mData(memory) {
        std::memset(mData, 0, kSize);
        const std::uint32_t self = Host::AddressSpace::ToConsole(mData);
        Put(0, self);         // the definition
        Put(8, self + 48);    // its particle part
        Put(52, self + 64);   // the part's first descriptor
        Put(64 + 28, 1);      // emits without limit
    }

    void Put(std::uint32_t at, std::uint32_t value) {
        for (std::uint32_t i = 0; i < 4; ++i) {
            mData[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
        }
    }

    std::uint8_t* mData;
};
