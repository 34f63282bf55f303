/*
 * Checks the random number generator against the same sequence computed in plain 64-bit
 * arithmetic, and the manager that holds two such generators. The stored seed is the generator's
 * state XORed with a mask, so the tests apply the mask again to get at the state. In the manager
 * the critical stream starts from a fixed seed and the other from the real clock. Seeds that would
 * stick at zero and very wide integer ranges are tested as edge cases.
 */
#include "framework/random/random_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "framework/clocks/clocks.h"

namespace random_number_test {

// The generator's state sequence by plain 64-bit modular arithmetic, independent of Schrage's form.
std::int64_t NextState(std::int64_t x) {
    // A 32-bit state times 16807 fits easily in 64 bits. The remainder takes the sign of x, so a
    // negative state gives a result of zero or below.
    return (x * 16807) % 2147483647;
}

TEST(RandomNumber, FollowsTheMinimalStandardSequenceThroughTheMask) {
    for (const std::int32_t seed : {1, 0, 12345, 0x7FFF, -5, 0x12345678}) {
        RandomNumber r;
        r.SetSeed(seed);
        std::int64_t x = static_cast<std::uint32_t>(seed ^ RandomNumber::kMask);
        if (x >= 0x80000000) {
            x -= 0x100000000;  // back to signed
        }
        for (int i = 0; i < 1000; ++i) {
            x = NextState(x);
            // Needed at most on the first draw, for seeds whose masked state is negative; from
            // then on the state stays positive.
            if (x < 0) {
                x += 2147483647;
            }
            const float v = r.FRand();
            ASSERT_EQ(r.GetSeed() ^ RandomNumber::kMask, x) << "seed " << seed << " draw " << i;
            ASSERT_EQ(v, static_cast<float>(x) * 0x1p-31f);
            ASSERT_GE(v, 0.0f);
            ASSERT_LT(v, 1.0f);
        }
    }
}

TEST(RandomNumber, ZeroStateIsUsableAndStuckSeedsRestartLikeIt) {
    RandomNumber zero;
    zero.SetSeed(0);
    zero.FRand();
    EXPECT_EQ(zero.GetSeed() ^ RandomNumber::kMask, static_cast<std::int32_t>((16807LL * 123459876) % 2147483647));

    // Stored seeds whose masked state is a multiple of the modulus would draw 0 for ever.
    const std::int32_t stuck[] = {
        RandomNumber::kMask, RandomNumber::kMask ^ 0x7FFFFFFF,
        static_cast<std::int32_t>(static_cast<std::uint32_t>(RandomNumber::kMask) ^ 0x80000001u)};
    for (const std::int32_t seed : stuck) {
        RandomNumber r;
        RandomNumber reference;
        r.SetSeed(seed);
        // The seed is not altered when it is set; the replacement takes place on drawing, which
        // then follows the sequence of seed 0.
        EXPECT_EQ(r.GetSeed(), seed);  // stored as given
        reference.SetSeed(0);
        for (int i = 0; i < 50; ++i) {
            const float v = r.FRand();
            EXPECT_NE(v, 0.0f);
            EXPECT_EQ(v, reference.FRand());
        }
    }
}

TEST(RandomNumber, SameSeedSameSequence) {
    RandomNumber a;
    RandomNumber b;
    a.SetSeed(5);
    b.SetSeed(5);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(a.FRand(), b.FRand());
    }
    RandomNumber fresh;  // seed 1 after construction
    EXPECT_EQ(fresh.GetSeed(), 1);
}

TEST(RandomNumberManager, CriticalStreamIsFixedAndNonCriticalFollowsTheClock) {
    RandomNumberManager m;
    EXPECT_EQ(RandomNumberManager::GetInstance(), &m);
    EXPECT_EQ(m.m_CriticalRand.GetSeed(), 0);
    EXPECT_EQ(m.m_NonCriticalRand.GetSeed(), 0);

    // 21002 units at three to the millisecond are 7000 ms, with the remainder of 2 dropped, so the
    // seed below is 7000.
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_REAL] = cTime(3000 * 7 + 2);
    m.Initialise();
    EXPECT_EQ(m.m_CriticalRand.GetSeed(), static_cast<std::int32_t>(0xFEEEFEEEu));
    EXPECT_EQ(m.m_NonCriticalRand.GetSeed(), 7000);
    RandomNumber reference;
    reference.SetSeed(static_cast<std::int32_t>(0xFEEEFEEEu));
    // The manager's FRand draws from the critical stream, so it repeats for a given number of
    // earlier draws.
    EXPECT_EQ(m.FRand(), reference.FRand());
    EXPECT_FLOAT_EQ(m.FRand(2.0f, 2.0f), 2.0f);

    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(m.NonCriticalRand(3, 3), 3);
        // The upper bound is excluded: 1 and 7 give the faces 1 to 6. Equal bounds, as above, give
        // the lower one.
        const std::int32_t die = m.NonCriticalRand(1, 7);
        EXPECT_GE(die, 1);
        EXPECT_LE(die, 6);
    }
    // The real clock is global, so it is put back for later tests.
    KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_REAL] = cTime(0);
}

// Ranges wider than 31 bits must neither overflow nor leave [min, max - 1]; a reversed range runs
// from min down to just above max.
TEST(RandomNumberManager, NonCriticalRandCoversWideRanges) {
    RandomNumberManager m;
    m.m_NonCriticalRand.SetSeed(12345);
    struct Case {
        std::int32_t min, max;
        // Limits and draws are compared in 64 bits, as a width such as 4,000,000,000 does not fit
        // in 32 signed bits.
        std::int64_t low, high;
    };
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const Case cases[] = {
        {kMin, kMax, kMin, kMax - 1},
        {-2'000'000'000, 2'000'000'000, -2'000'000'000, 1'999'999'999},
        {kMax, kMin, std::int64_t{kMin} + 1, kMax},
        {-5, 5, -5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
        bool negative = false;
        bool positive = false;
        for (int i = 0; i < 400; ++i) {
            const std::int64_t v = m.NonCriticalRand(c.min, c.max);
            ASSERT_GE(v, c.low);
            ASSERT_LE(v, c.high);
            negative = negative || v < 0;
            positive = positive || v > 0;
        }
        // Every range here reaches to both sides of zero, so a spread cut short by too few bits
        // would show as one sign missing. The fixed seed makes the outcome the same on each run.
        EXPECT_TRUE(negative && positive);  // both halves are reached
    }
}

}  // namespace random_number_test
