// The two memory arenas of the console, carved from the reserved address space.
#pragma once
#include <cstdint>

void* OSGetMEM1ArenaLo();
void* OSGetMEM1ArenaHi();
void* OSGetMEM2ArenaLo();
void* OSGetMEM2ArenaHi();
void OSSetMEM1ArenaLo(void* lo);
void OSSetMEM1ArenaHi(void* hi);
void OSSetMEM2ArenaLo(void* lo);
void OSSetMEM2ArenaHi(void* hi);

// The default arena is MEM1.
void* OSGetArenaLo();
void* OSGetArenaHi();
void OSSetArenaLo(void* lo);
void OSSetArenaHi(void* hi);

// Takes a block from the bottom of an arena: the low end is rounded up to the alignment, and the
// arena's low end moves past the block (size rounded up to the alignment). Null when it does not fit.
void* OSAllocFromMEM1ArenaLo(std::uint32_t size, std::uint32_t align);
void* OSAllocFromMEM2ArenaLo(std::uint32_t size, std::uint32_t align);

namespace Host {
// Restores both arenas to their full extent (tests).
void ResetArenas();
}  // namespace Host
