// The sound engine's small shared routines: its own sine, cosine and square-root series (the engine's
// results depend on them exactly), the prime search that sizes delay lines, rounding, two kinds of
// doubly linked list, and a buffer that grows in the sound heap.
#pragma once
#include <cstdint>

[[nodiscard]] float SNDI_sin(float x);
[[nodiscard]] float SNDI_cos(float x);
[[nodiscard]] float SNDI_rootof1plusx(float x);
// The largest k >= 0 with k (k + 1) <= a; -1 for a negative a.
[[nodiscard]] int SNDI_cheapsqrt(int a);
// The first prime at or above rate x ms / 1000 (at least 3).
[[nodiscard]] int SNDI_findprime(int rate, int ms);
[[nodiscard]] int SNDI_findmult16(int rate, int ms);
// To the nearest integer, halves away from zero.
// Big-endian fields of the engine's images (presets, maps, events), read and written byte by byte.
[[nodiscard]] constexpr std::uint32_t SNDI_be32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}
[[nodiscard]] constexpr std::uint32_t SNDI_be16(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 8) | p[1];
}
constexpr void SNDI_putbe32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

[[nodiscard]] int SNDI_ftoiround(float x);
[[nodiscard]] int SNDI_ftoifast(float x);

struct SNDLINKNODE {
    SNDLINKNODE* next;
    SNDLINKNODE* previous;
};

struct SNDLINKLIST {
    SNDLINKNODE* head;
    SNDLINKNODE* tail;
    std::int32_t count;
};

void SNDLINKI_init(SNDLINKLIST* list);
void SNDLINKI_push(SNDLINKLIST* list, SNDLINKNODE* node);
void SNDLINKI_pushtail(SNDLINKLIST* list, SNDLINKNODE* node);
// The head, or null (the count unchanged) when the list is empty.
SNDLINKNODE* SNDLINKI_pop(SNDLINKLIST* list);
// Unlinks a node known to be in the list; its own links are left as they were.
void SNDLINKI_remove(SNDLINKLIST* list, SNDLINKNODE* node);

struct CListDNode {
    CListDNode* next;
    CListDNode* previous;
};

class CListDStack {
public:
    CListDStack() = default;
    void Push(CListDNode* node);
    CListDNode* head = nullptr;
};

namespace Snd::Util {

// Copies n bytes forward.
void MemCpy(void* dst, const void* src, unsigned long n);
// Grows *buf in the sound heap to hold `needed` elements, doubling; false, with the buffer and its
// capacity as they were, when the heap has no room.
bool ReallocBuf(void** buf, int* capacity, int needed, int elementSize);

}  // namespace Snd::Util
