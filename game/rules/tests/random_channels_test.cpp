/*
 * Checks the random number channels, the selections that draw from them without repeating recent
 * values, a small sort and the trace printer. The channel tests use a manager of their own, so
 * their seeds stay private. The selection tests seed g_RandomNumberChannelManager instead, since
 * the selections draw from that shared one. A channel's stored seed advances as it is drawn from,
 * so comparing seeds shows whether a channel was used and where it started.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "framework/clocks/clocks.h"
#include "game/rules/random/program_selections.h"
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
    // Seeding again restarts the sequence. This pass seeds the dealer and leaves out the dice
    // draws, so equal results show that neither touches this channel.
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
    // The reference replays what SeedGame(5) must do: seed the dealer with 5, then take one dealer
    // draw from 0 to 32766 for each channel. The list order matters, because swapping two channels
    // would swap their seeds.
    cRandomNumberChannelManager reference;
    reference.SetSeed(RAND_DEALER, 5);
    for (const eRandChannels channel : {RAND_DICE, RAND_SIM, RAND_CLIENT, RAND_SCENE, RAND_MINIGAME}) {
        const std::int32_t seed = reference.Rand(RAND_DEALER, 0, 32767);
        EXPECT_EQ(random.GetSeed(channel), seed) << channel;
    }
    // Equal dealer seeds show that SeedGame drew no more than these five times. The theme channel
    // is not in the list and keeps its 77.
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
        // Without this, a range that wrongly started at 2 would pass the checks above.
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
    // A stuck channel would return 0.0 five times and leave the sum at zero; a single positive
    // draw is enough to pass.
    for (int i = 0; i < 5; ++i) {
        sum += random.FRand(RAND_SCENE);
    }
    EXPECT_GT(sum, 0.0f);
}

TEST(RandomSelection, NeverRepeatsItsRecentValues) {
    g_RandomNumberChannelManager.SetSeed(RAND_SCENE, 4242);
    // Eight values with the last six barred leave two candidates for each draw once the history is
    // full.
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

// The board scene's shared selections: each draws from the scene channel only, within its set, and
// never one of its recent values.
TEST(RandomSelection, TheProgramWideSceneSelectionsDrawFromTheSceneChannel) {
    // Size and memory are those each selection is expected to have. With two values and a memory
    // of one, the two-way selection can only alternate, as in 0, 1, 0, 1.
    const struct {
        cRandomSelection* selection;
        std::int32_t size;
        std::size_t memory;
    } selections[] = {{&g_TransitionCutSceneSelection, 8, 6},
                      {&g_IdleAnimationSelection, 4, 1},
                      {&g_PresenterTwoWaySelection, 2, 1},
                      {&g_PresenterThreeWaySelection, 3, 1}};
    for (const auto& s : selections) {
        g_RandomNumberChannelManager.SetSeed(RAND_SCENE, 99);
        g_RandomNumberChannelManager.SetSeed(RAND_DICE, 5);
        std::vector<std::int32_t> history;
        std::vector<bool> seen(static_cast<std::size_t>(s.size), false);
        for (int i = 0; i < 200; ++i) {
            const std::int32_t v = s.selection->Select();
            ASSERT_GE(v, 0) << s.size;
            ASSERT_LT(v, s.size) << s.size;
            for (std::size_t back = 1; back <= s.memory && back <= history.size(); ++back) {
                ASSERT_NE(v, history[history.size() - back]) << s.size << " draw " << i;
            }
            history.push_back(v);
            seen[static_cast<std::size_t>(v)] = true;
        }
        // Every value has to turn up within 200 draws, so a selection that avoided repeats by
        // cycling through part of its set would fail.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true), s.size);
        EXPECT_NE(g_RandomNumberChannelManager.GetSeed(RAND_SCENE), 99);
        EXPECT_EQ(g_RandomNumberChannelManager.GetSeed(RAND_DICE), 5);
    }
}

// The property-package variant is seeded from the engine clock before each pick, yet successive picks
// in one run avoid the last four: five picks at the same instant give five different variants.
TEST(RandomSelection, PropertyPackageVariantsAvoidTheLastFourPicked) {
    cTime& clock = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_REAL];
    const cTime saved = clock;
    // Three clock units make a millisecond, so this is 123456 ms. The clock stands still during
    // the five picks, so each starts from the same seed and only the memory of earlier picks can
    // set them apart.
    clock = cTime(3 * 123456);
    std::vector<std::int32_t> picks;
    for (int i = 0; i < 5; ++i) {
        picks.push_back(SelectPropertyPackageVariant());
        ASSERT_GE(picks.back(), 0);
        ASSERT_LT(picks.back(), 6);
    }
    std::vector<std::int32_t> distinct = picks;
    // std::unique only finds neighbouring duplicates, so the copy is sorted first; picks keeps its
    // order for the comparison with the last four.
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // Each pick starts from the clock in milliseconds: the channel is a few draws past that seed, however
    // it stood before.
    g_RandomNumberChannelManager.SetSeed(RAND_THEME, 0);
    clock = cTime(3 * 123456 + 2);  // the same millisecond
    const std::int32_t pick = SelectPropertyPackageVariant();
    // The walk starts at 370370 / 3 = 123456, remainder dropped, and steps until its seed equals
    // the one the pick left behind. A match within 100 draws shows that the pick replaced the seed
    // of 0 set above. The cap ends the loop if the seeds never meet.
    cRandomNumberChannelManager walk;
    walk.SetSeed(RAND_THEME, 123456);
    std::int32_t draws = 0;
    while (walk.GetSeed(RAND_THEME) != g_RandomNumberChannelManager.GetSeed(RAND_THEME) && draws < 100) {
        walk.FRand(RAND_THEME);
        ++draws;
    }
    EXPECT_GE(draws, 1);
    EXPECT_LT(draws, 100);
    // The oldest of the five picks may come up again, so it is not compared.
    for (std::size_t back = 1; back <= 4; ++back) {
        EXPECT_NE(pick, picks[picks.size() - back]);
    }
    clock = saved;
}

TEST(BubbleSort, SortsAscendingAndLeavesShortListsAlone) {
    std::int32_t values[] = {3, 1, 2};
    BubbleSort(values, 3);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(values[2], 3);
    std::int32_t one[] = {9};
    BubbleSort(one, 1);
    // A null pointer is accepted when the count is 0.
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
    // The no-break spaces (U+00A0) in the names must come out as plain spaces in the trace.
    VantPrint(u"%ls chose %ls\n", u"Player\u00A01", u"Player\u00A02");  // names kept whole on screen
    EXPECT_EQ(capture.Text(), "Ann is Bankrupt!\n42 and narrow\nPlayer 1 chose Player 2\n");
    capture.Clear();
    // The capture was cleared so that the size counts this print alone: 600 characters shrink to
    // 511, which leaves one byte for the terminator.
    std::u16string longText(600, u'x');
    VantPrint(u"%ls", longText.c_str());
    EXPECT_EQ(capture.Text().size(), 511u);  // cut to the 512-byte buffer
}

}  // namespace
