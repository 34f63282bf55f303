/*
 * Pins down the small routines under the sound engine: integer and rounding helpers, sine, cosine
 * and root series, linked lists, and buffer growth in the sound heap. The expected figures are the
 * routines' own, even where exact arithmetic differs, so swapping one for a library call can fail
 * here. The tests share no state; only the buffer test needs the heap, which it sets up over its
 * own static block and restores at the end.
 */
#include "audio/engine/core/snd_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/engine/core/snd_heap.h"

namespace {

TEST(SndUtil, IntegerRoutinesGiveTheirFigures) {
    struct Case {
        const char* what;
        int got;
        int expected;
    };
    // The calls run while the table is built. cheapsqrt is not an exact root (4 gives 1, 9 gives
    // 2), and ftoiround takes halves away from zero.
    const Case cases[] = {
        {"findprime 48000 0", SNDI_findprime(48000, 0), 3},
        {"findprime 1000 24", SNDI_findprime(1000, 24), 29},
        {"findmult16 32000 50", SNDI_findmult16(32000, 50), 1552},
        {"cheapsqrt 0", SNDI_cheapsqrt(0), 0},
        {"cheapsqrt 2", SNDI_cheapsqrt(2), 1},
        {"cheapsqrt 4", SNDI_cheapsqrt(4), 1},
        {"cheapsqrt 6", SNDI_cheapsqrt(6), 2},
        {"cheapsqrt 9", SNDI_cheapsqrt(9), 2},
        {"cheapsqrt -1", SNDI_cheapsqrt(-1), -1},
        {"ftoiround -2.5", SNDI_ftoiround(-2.5f), -3},
        {"ftoiround 2.5", SNDI_ftoiround(2.5f), 3},
        {"ftoiround 2.49", SNDI_ftoiround(2.49f), 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.what;
    }
}

// Angles above two pi are brought down; negative ones are taken as they are.
TEST(SndUtil, SeriesFollowTheLibraryAndReduceOnlyUpward) {
    for (const float x : {0.0f, 0.5f, 1.5f, 3.0f}) {  // the series holds near zero
        EXPECT_NEAR(SNDI_sin(x), std::sin(x), 2e-3) << x;
        EXPECT_NEAR(SNDI_cos(x), std::cos(x), 2e-3) << x;
    }
    EXPECT_NEAR(SNDI_sin(6.2831855f + 0.25f), std::sin(0.25f), 1e-4);
    EXPECT_GT(std::fabs(SNDI_sin(-7.0f) - std::sin(-7.0f)), 0.01);  // not reduced: the series runs off
    EXPECT_NEAR(SNDI_rootof1plusx(0.1f), std::sqrt(1.1f), 1e-6);
}

TEST(SndUtil, LinkedListsKeepHeadTailAndCount) {
    SNDLINKLIST list;
    SNDLINKI_init(&list);
    EXPECT_EQ(SNDLINKI_pop(&list), nullptr);
    EXPECT_EQ(list.count, 0);
    SNDLINKNODE a{}, b{}, c{};
    // Two pushes at the head and one at the tail give the order a, b, c.
    SNDLINKI_push(&list, &b);
    SNDLINKI_push(&list, &a);
    SNDLINKI_pushtail(&list, &c);
    EXPECT_EQ(list.head, &a);
    EXPECT_EQ(list.tail, &c);
    EXPECT_EQ(list.count, 3);
    SNDLINKI_remove(&list, &c);
    EXPECT_EQ(list.tail, &b);
    EXPECT_EQ(b.next, nullptr);
    EXPECT_EQ(SNDLINKI_pop(&list), &a);
    // Popping a must also cut the back link of b, the new head.
    EXPECT_EQ(list.head->previous, nullptr);
    EXPECT_EQ(SNDLINKI_pop(&list), &b);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.count, 0);

    CListDStack stack;
    CListDNode x{}, y{};
    stack.Push(&x);
    stack.Push(&y);
    EXPECT_EQ(stack.head, &y);
    EXPECT_EQ(x.previous, &y);
}

TEST(SndUtil, ReallocBufDoublesInTheHeapAndKeepsItsContents) {
    alignas(16) static std::uint8_t block[4096];
    SNDMEMI_init(block, sizeof(block));
    void* buf = SNDMEMI_allocz(3 * 4);
    // Index 2 is the last of the three old elements, so its survival shows the copy reached the
    // end.
    static_cast<std::int32_t*>(buf)[2] = 77;
    int capacity = 3;
    // Capacity doubles until 13 elements fit: 3, 6, 12, 24.
    ASSERT_TRUE(Snd::Util::ReallocBuf(&buf, &capacity, 13, 4));
    EXPECT_EQ(capacity, 24);
    EXPECT_EQ(static_cast<std::int32_t*>(buf)[2], 77);
    void* const kept = buf;
    EXPECT_FALSE(Snd::Util::ReallocBuf(&buf, &capacity, 5000, 4));  // no room: as it was
    EXPECT_EQ(buf, kept);
    EXPECT_EQ(capacity, 24);
    SNDMEMI_restore();
}

}  // namespace
