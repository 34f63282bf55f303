// The operating system's own heaps, carved from an arena: a table of heaps set up once over the arena,
// each heap a first-fit region whose blocks are 32-byte aligned.
#pragma once
#include <cstdint>

using OSHeapHandle = std::int32_t;
inline constexpr OSHeapHandle kOSNoHeap = -1;

// Sets up the heap table for at most maxHeaps heaps at the arena's start; returns the new arena start
// (past the table).
void* OSInitAlloc(void* arenaStart, void* arenaEnd, int maxHeaps);
// A heap over [start, end) (both ends aligned inward to 32 bytes), or kOSNoHeap.
[[nodiscard]] OSHeapHandle OSCreateHeap(void* start, void* end);
void OSDestroyHeap(OSHeapHandle heap);
// Makes a heap current; returns the previous one.
OSHeapHandle OSSetCurrentHeap(OSHeapHandle heap);
[[nodiscard]] OSHeapHandle OSGetCurrentHeap();
// Null when the heap has no room.
[[nodiscard]] void* OSAllocFromHeap(OSHeapHandle heap, std::uint32_t size);
void OSFreeToHeap(OSHeapHandle heap, void* block);

namespace Host {
// Forgets the heap table and every heap (tests).
void ResetOSHeaps();
}  // namespace Host
