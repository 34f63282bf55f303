// The sound engine's private heap: one block handed over at start-up, a control block at its start
// and a table of {offset, size} records growing down from its end, kept in ascending order of offset.
// Allocation is first fit in 16-byte units. Guarded by the engine's critical section.
#pragma once
#include <cstdint>

struct SNDMEMREC {
    std::uint32_t offset;  // from the data base
    std::uint32_t size;
};
static_assert(sizeof(SNDMEMREC) == 8);

// Sets the heap up in the block (cleared first); the block must be 8-byte aligned and hold at least
// 64 bytes.
void SNDMEMI_init(void* block, int size);
// Forgets the heap.
void SNDMEMI_restore();
// A block of `size` bytes rounded up to 16, not cleared; null when no gap fits.
[[nodiscard]] void* SNDMEMI_allocz(int size);
// A pointer that is not a block of the heap is ignored.
void SNDMEMI_free(void* p);
// The peak use in percent.
[[nodiscard]] int SNDMEM_gethighwater();
// The heap map: to the console with a null buffer, else into it; -6 on failure, and -6 after the text
// since the platform has no memory display of its own.
int SNDMEM_report(char* buf, int size);
// The bytes the heap takes for its own books from a block of `size`: the control block, alignment and
// one record per block (tests and the heap's sizing).
[[nodiscard]] int SNDMEM_overhead(int size, int blocks);
