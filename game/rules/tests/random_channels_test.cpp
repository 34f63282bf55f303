#include <gtest/gtest.h>

#include <vector>

#include "game/rules/random/random_channels.h"
#include "game/rules/random/vant_print.h"
#include "platform/os/os_report.h"

namespace {

TEST(RandomChannels, ASeededChannelIsReproducibleAndIndependentOfTheOthers) {
    cRandomNumberChannelManager random;
    random.SetSeed(RAND_SIM, 1);
    EXPECT_FLOAT_EQ(random.FRand(RAND_SIM), 0.24258612f);
    EXPECT_EQ(random.GetSeed(RAND_SIM), 408344269);
    EXPECT_FLOAT_EQ(random.FRand(RAND_SIM), 0.14500736f);

    std::vector<std::int32_t> first;
    random.SetSeed(RAND_SIM, 12345);
    for (int i = 0; i < 10; ++i) {
        first.push_back(random.Rand(RAND_SIM, 1, 7));
        random.FRand(RAND_DICE);  // another channel's draws change nothing here
    }
    EXPECT_EQ(first, (std::vector<std::int32_t>{2, 6, 1, 6, 4, 2, 6, 4, 5, 6}));
    random.SetSeed(RAND_SIM, 12345);
    random.SetSeed(RAND_DEALER, 99);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(random.Rand(RAND_SIM, 1, 7), first[static_cast<std::size_t>(i)]);
    }
}

TEST(RandomChannels, AGameSeedsEveryChannelFromTheDealerInOrder) {
    cRandomNumberChannelManager random;
    random.SetSeed(RAND_THEME, 77);
    random.SeedGame(5);
    cRandomNumberChannelManager reference;
    reference.SetSeed(RAND_DEALER, 5);
    for (const eRandChannels channel : {RAND_DICE, RAND_SIM, RAND_CLIENT, RAND_SCENE, RAND_MINIGAME}) {
        const std::int32_t seed = reference.Rand(RAND_DEALER, 0, 32767);
        EXPECT_EQ(random.GetSeed(channel), seed) << channel;
    }
    EXPECT_EQ(random.GetSeed(RAND_DEALER), reference.GetSeed(RAND_DEALER));
    EXPECT_EQ(random.GetSeed(RAND_THEME), 77);
}

TEST(RandomChannels, RangesExcludeTheirUpperBound) {
    cRandomNumberChannelManager random;
    random.SetSeed(RAND_CLIENT, 7);
    bool sawLow = false;
    for (int i = 0; i < 20000; ++i) {
        const std::int32_t die = random.Rand(RAND_CLIENT, 1, 7);
        ASSERT_GE(die, 1);
        ASSERT_LE(die, 6);
        const std::int32_t wide = random.Rand(RAND_CLIENT, 0, 32767);
        ASSERT_LT(wide, 32767);
        const float f = random.FRand(RAND_CLIENT, 2.0f, 3.0f);
        ASSERT_GE(f, 2.0f);
        ASSERT_LT(f, 3.0f);
        sawLow = sawLow || die == 1;
    }
    EXPECT_TRUE(sawLow);
}

// The generator's fixed point (a stored seed equal to the mask) would give 0.0 for ever; the channel
// restarts from there instead, so a dice channel can never get stuck.
TEST(RandomChannels, TheMaskValueAsSeedDoesNotStickAtZero) {
    cRandomNumberChannelManager random;
    random.SetSeed(RAND_SCENE, 0x075BD924);
    float sum = 0.0f;
    for (int i = 0; i < 5; ++i) {
        sum += random.FRand(RAND_SCENE);
    }
    EXPECT_GT(sum, 0.0f);
}

TEST(RandomSelection, NeverRepeatsItsRecentValues) {
    g_RandomNumberChannelManager.SetSeed(RAND_SCENE, 4242);
    cRandomSelection selection(8, 6, RAND_SCENE);
    std::vector<std::int32_t> history;
    for (int i = 0; i < 500; ++i) {
        const std::int32_t v = selection.Select();
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 8);
        for (std::size_t back = 1; back <= 6 && back <= history.size(); ++back) {
            ASSERT_NE(v, history[history.size() - back]) << i;
        }
        history.push_back(v);
    }
    cRandomSelection once(4, 1, RAND_SCENE);
    std::int32_t last = once.Select();
    for (int i = 0; i < 100; ++i) {
        const std::int32_t v = once.Select();
        ASSERT_NE(v, last);
        last = v;
    }
}

TEST(BubbleSort, SortsAscendingAndLeavesShortListsAlone) {
    std::int32_t values[] = {3, 1, 2};
    BubbleSort(values, 3);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(values[2], 3);
    std::int32_t one[] = {9};
    BubbleSort(one, 1);
    BubbleSort(nullptr, 0);
    EXPECT_EQ(one[0], 9);
    std::int32_t many[] = {5, -1, 5, 0, -7, 2};
    BubbleSort(many, 6);
    EXPECT_EQ((std::vector<std::int32_t>(many, many + 6)), (std::vector<std::int32_t>{-7, -1, 0, 2, 5, 5}));
}

TEST(VantPrint, FormatsWideTextIntoTheTrace) {
    Host::ReportCapture capture;
    VantPrint(u"%ls is Bankrupt!\n", u"Ann");
    VantPrint(u"%d and %hs\n", 42, "narrow");
    EXPECT_EQ(capture.Text(), "Ann is Bankrupt!\n42 and narrow\n");
    capture.Clear();
    std::u16string longText(600, u'x');
    VantPrint(u"%ls", longText.c_str());
    EXPECT_EQ(capture.Text().size(), 511u);  // cut to the 512-byte buffer
}

}  // namespace
