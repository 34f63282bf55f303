/*
 * Checks the fill, copy and clear primitives byte by byte on small buffers, then the bytes a
 * signal is left with after its destruction. The fill value has four different bytes, so the
 * buffer shows which store widths ran and in which order. The expected bytes are those of a
 * little-endian host.
 */
#include "foundation/threads/memory_primitives.h"
#include "foundation/threads/thread_signal.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace threads_memory_test {

// Each store shows its width: a byte store leaves 44, a half-word 44 33, a word 44 33 22 11 (the
// host's byte order).
TEST(MemoryPrimitives, FillAlignsWithByteHalfWordAndWordStores) {
    struct Case {
        std::size_t offset;
        std::uint32_t count;
        std::array<std::uint8_t, 12> expected;
    };
    const Case cases[] = {
        {1, 7, {0, 0x44, 0x44, 0x33, 0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0}},  // byte, half-word, word
        {3, 7, {0, 0, 0, 0x44, 0x44, 0x33, 0x22, 0x11, 0x44, 0x33, 0, 0}},  // byte, word, half-word
        {0, 7, {0x44, 0x33, 0x22, 0x11, 0x44, 0x33, 0x44, 0, 0, 0, 0, 0}},  // word, half-word, byte
        {2, 1, {0, 0, 0x44, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1, 2, {0, 0x44, 0x44, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {5, 0, {}},
    };
    for (const Case& c : cases) {
        // The buffer's own alignment of 8 lets the offset alone decide the low address bits, on
        // which the choice of stores depends.
        alignas(8) std::array<std::uint8_t, 12> buffer{};
        MEM_fill(buffer.data() + c.offset, 0x11223344, c.count);
        EXPECT_EQ(buffer, c.expected) << "offset " << c.offset << " count " << c.count;
    }
}

TEST(MemoryPrimitives, CopyAndClear) {
    const std::uint8_t source[6] = {1, 2, 3, 4, 5, 6};
    std::uint8_t target[6] = {9, 9, 9, 9, 9, 9};
    MEM_copy(target, source, 0);
    // Neither a zero count nor equal addresses may change anything, so the first byte is still 9.
    MEM_copy(target, target, 6);
    EXPECT_EQ(target[0], 9);
    // One byte on each side stays 9 and would reveal a write outside the range.
    MEM_copy(target + 1, source, 4);
    EXPECT_EQ(std::memcmp(target, "\x09\x01\x02\x03\x04\x09", 6), 0);
    MEM_clear(target + 1, 3);
    EXPECT_EQ(std::memcmp(target, "\x09\x00\x00\x00\x04\x09", 6), 0);
}

TEST(MemoryPrimitives, DestroyedSignalHoldsTheFillPattern) {
    SIGNAL signal;
    ASSERT_TRUE(SIGNAL_create(&signal));
    SIGNAL_destroy(&signal);
    // The signal's bytes are copied into words because reading the object through an integer
    // pointer would break the aliasing rules.
    std::uint32_t words[sizeof(SIGNAL) / 4];
    std::memcpy(words, &signal, sizeof words);
    for (const std::uint32_t word : words) {
        EXPECT_EQ(word, 0xDEADBEEFu);
    }
}

}  // namespace threads_memory_test
