/*
 * Keeps a low and a high end for each of the two arenas as console addresses, and converts to and
 * from host pointers where callers pass them in or get them back. An allocation only raises the
 * low end, so a single block cannot be given back. Space returns when a caller moves the low end
 * down again or ResetArenas restores the full ranges. The four functions without a MEM number
 * forward to MEM1.
 */
#include "platform/os/os_arena.h"

#include <mutex>

#include "platform/os/os_address_space.h"

namespace {

struct Arena {
    Host::ConsoleAddress lo;
    Host::ConsoleAddress hi;
};

// These starting ranges are repeated in ResetArenas, so a change to one must be made in the other.
struct Arenas {
    Arena mem1{Host::kMem1Base + Host::kReservedPage, Host::kMem1Base + Host::kMem1Size};
    Arena mem2{Host::kMem2Base, Host::kMem2Base + Host::kMem2Size};
    std::mutex lock;
};

Arenas& GetArenas() {
    static Arenas arenas;
    return arenas;
}

void* HostPointer(Host::ConsoleAddress address) {
    // The high end of an arena is one past its last byte, which ToHost would refuse.
    return Host::AddressSpace::Base() + address;
}

// The pointer must lie in the reserved address space (or one past an arena's end), since the
// result is just its distance from Base().
Host::ConsoleAddress ConsoleAddressOf(void* pointer) {
    return static_cast<Host::ConsoleAddress>(static_cast<std::byte*>(pointer) - Host::AddressSpace::Base());
}

void* AllocFromLo(Arena& arena, std::uint32_t size, std::uint32_t align) {
    std::lock_guard guard(GetArenas().lock);
    // Zero would divide by zero below, so it counts as no alignment.
    if (align == 0) {
        align = 1;
    }
    // Dividing instead of masking lets align be other than a power of two. With lo 0x1010, size 40
    // and align 32, start is 0x1020, rounded is 64 and the new low end is 0x1060.
    const std::uint64_t start = (std::uint64_t{arena.lo} + align - 1) / align * align;
    const std::uint64_t rounded = (std::uint64_t{size} + align - 1) / align * align;
    // The sums are 64-bit so that a large size cannot wrap and seem to fit. A block ending exactly
    // at hi fits; on failure the low end stays where it was.
    if (start + rounded > arena.hi) {
        return nullptr;
    }
    arena.lo = static_cast<Host::ConsoleAddress>(start + rounded);
    return HostPointer(static_cast<Host::ConsoleAddress>(start));
}

}  // namespace

void* OSGetMEM1ArenaLo() { return HostPointer(GetArenas().mem1.lo); }
void* OSGetMEM1ArenaHi() { return HostPointer(GetArenas().mem1.hi); }
void* OSGetMEM2ArenaLo() { return HostPointer(GetArenas().mem2.lo); }
void* OSGetMEM2ArenaHi() { return HostPointer(GetArenas().mem2.hi); }
void OSSetMEM1ArenaLo(void* lo) { GetArenas().mem1.lo = ConsoleAddressOf(lo); }
void OSSetMEM1ArenaHi(void* hi) { GetArenas().mem1.hi = ConsoleAddressOf(hi); }
void OSSetMEM2ArenaLo(void* lo) { GetArenas().mem2.lo = ConsoleAddressOf(lo); }
void OSSetMEM2ArenaHi(void* hi) { GetArenas().mem2.hi = ConsoleAddressOf(hi); }

void* OSGetArenaLo() { return OSGetMEM1ArenaLo(); }
void* OSGetArenaHi() { return OSGetMEM1ArenaHi(); }
void OSSetArenaLo(void* lo) { OSSetMEM1ArenaLo(lo); }
void OSSetArenaHi(void* hi) { OSSetMEM1ArenaHi(hi); }

void* OSAllocFromMEM1ArenaLo(std::uint32_t size, std::uint32_t align) {
    return AllocFromLo(GetArenas().mem1, size, align);
}

void* OSAllocFromMEM2ArenaLo(std::uint32_t size, std::uint32_t align) {
    return AllocFromLo(GetArenas().mem2, size, align);
}

namespace Host {
void ResetArenas() {
    Arenas& arenas = GetArenas();
    std::lock_guard guard(arenas.lock);
    arenas.mem1 = {kMem1Base + kReservedPage, kMem1Base + kMem1Size};
    arenas.mem2 = {kMem2Base, kMem2Base + kMem2Size};
}
}  // namespace Host
