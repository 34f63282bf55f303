/*
 * Checks the mixer's float filter nodes by their links, their coefficients and the samples they
 * give. A test creates a state, sets it with integer parameters in which frequencies and rates
 * carry eight fraction bits, then feeds it in one of two ways. Single filters have their process
 * function called directly on a block of input. Connected nodes are run from the last one, which
 * pulls from its inputs, and the source's advancing buffer pointer shows how much was taken.
 */
#include "audio/engine/filters/sfilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "audio/engine/core/snd_heap.h"

namespace {

// One static block serves the tests in turn. SetUp initialises it again each time, so nothing
// allocated in one test may be used in the next.
class SFilterTest : public testing::Test {
protected:
    void SetUp() override { SNDMEMI_init(heap, sizeof(heap)); }
    void TearDown() override { SNDMEMI_restore(); }
    alignas(16) static inline std::uint8_t heap[65536];
};

// Runs a node over input samples (a node without input processes its work buffer).
std::vector<float> Process(SFILTERNODE* node, std::vector<float> input) {
    // Both buffers get eight floats beyond the count handed to the node, so reading or writing
    // that far past the end stays inside them. Two input samples make buffers of ten and a count
    // of 2.
    std::vector<float> out(input.size() + 8, 0.0f);
    input.resize(input.size() + 8, 0.0f);
    const int count = static_cast<int>(out.size()) - 8;
    // EXPECT, since ASSERT returns without a value and cannot be used in a function that returns a
    // vector.
    EXPECT_EQ(node->process(node, count, input.data(), out.data(), 1), count);
    out.resize(static_cast<std::size_t>(count));
    return out;
}

TEST_F(SFilterTest, ChainsSortByOrderAndConnectionsRefuseATakenInput) {
    AMPLFSTATE a, b, c;
    SFILTER_createAMPLF(&a);
    SFILTER_createAMPLF(&b);
    SFILTER_createAMPLF(&c);
    a.node.order = 5;
    b.node.order = 1;
    c.node.order = 5;
    SFILTERNODE* head = nullptr;
    SFILTER_add(&head, &a.node);
    SFILTER_add(&head, &b.node);
    SFILTER_add(&head, &c.node);  // an equal key goes first
    // Order 1 leads, then the two nodes of order 5 with the later added first: b, c, a. input1
    // links down the chain and consumer1 back up, so both must be mended on removal.
    EXPECT_EQ(head, &b.node);
    EXPECT_EQ(b.node.input1, &c.node);
    EXPECT_EQ(c.node.input1, &a.node);
    EXPECT_EQ(a.node.consumer1, &c.node);
    SFILTER_remove(&head, &c.node);
    EXPECT_EQ(b.node.input1, &a.node);
    EXPECT_EQ(a.node.consumer1, &b.node);
    SFILTER_remove(&head, &c.node);  // not in the chain: nothing
    EXPECT_EQ(head, &b.node);

    MIXERSTATE mix;
    SFILTER_createMIX(&mix);
    AMPLFSTATE x, y;
    SFILTER_createAMPLF(&x);
    SFILTER_createAMPLF(&y);
    EXPECT_EQ(SFILTER_connect(&x.node, &mix.node, 1, 1), 0);
    EXPECT_EQ(mix.node.input1, &x.node);
    EXPECT_EQ(x.node.consumer1, &mix.node);
    // x already holds input 1, so the call fails and must leave y without a consumer.
    EXPECT_EQ(SFILTER_connect(&y.node, &mix.node, 2, 1), -1);
    EXPECT_EQ(y.node.consumer2, nullptr);
    EXPECT_EQ(mix.node.outputIndex, 1);
    // Input 2 is still free, so this failure comes from the 3.
    EXPECT_EQ(SFILTER_connect(&y.node, &mix.node, 3, 2), -1);
}

TEST_F(SFilterTest, FirFiltersHoldTheirEdges) {
    FIR8STATE lp;
    SFILTER_createLPFFIR8(&lp);
    EXPECT_EQ(Process(&lp.node, {1.0f, 1.0f})[0], 0.0f);  // silence until modified
    const std::int32_t half[] = {16000 * 256, 32000 * 256};
    SFILTER_modifyLPFFIR8(&lp, half);
    // A constant passes a low-pass at full level. Sample 20 is read because the first outputs
    // still mix in the silence from before the block.
    const std::vector<float> dc = Process(&lp.node, std::vector<float>(32, 1.0f));
    EXPECT_NEAR(dc[20], 1.0f, 1e-5f);

    FIR8STATE hp;
    SFILTER_createHPFFIR8(&hp);
    const std::int32_t high[] = {15000 * 256, 32000 * 256};  // 0.9375 of half the rate
    SFILTER_modifyHPFFIR8(&hp, high);
    // The 0.9375 asked for is held down to 0.8.
    EXPECT_FLOAT_EQ(hp.fir.f1, 0.8f);
    // Alternating signs make the highest frequency the rate can carry, which a high-pass must let
    // through. The filter's delay may flip the sign, hence the absolute value.
    std::vector<float> nyquist(32);
    for (std::size_t i = 0; i < nyquist.size(); ++i) {
        nyquist[i] = i % 2 == 0 ? 1.0f : -1.0f;
    }
    EXPECT_NEAR(std::fabs(Process(&hp.node, nyquist)[20]), 1.0f, 1e-5f);
    const std::vector<float> hpDc = Process(&hp.node, std::vector<float>(32, 1.0f));
    EXPECT_LT(std::fabs(hpDc[30]), 0.2f);
}

TEST_F(SFilterTest, RcLowPassTakesTheMixersParameters) {
    LPFRCSTATE rc;
    SFILTER_createLPFRC(&rc);
    // 8000 * 128 is 4000 with eight fraction bits, a quarter of half the rate, which agrees with b
    // = 0.25; a is the remaining 0.75.
    const std::int32_t p[] = {8000 * 128, 32000 * 256, 256};
    SFILTER_modifyLPFRC(&rc, p);
    EXPECT_FLOAT_EQ(rc.b, 0.25f);
    EXPECT_FLOAT_EQ(rc.a, 0.75f);
    // Each output is b times the input plus a times the last output: 0.25 * 4 = 1, then 0.75 * 1 =
    // 0.75.
    const std::vector<float> out = Process(&rc.node, {4.0f, 0.0f});
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 0.75f);
}

// A line of 16 x the first prime at or above 3: an impulse comes back after 48 samples.
TEST_F(SFilterTest, EchoIsAnAllPassDelayOfAPrimeLength) {
    ECHOSTATE echo;
    SFILTER_createECHO(&echo);
    const std::int32_t p[] = {127, 1000 * 256, 48 * 256};  // feedback 63 / 127
    ASSERT_TRUE(SFILTER_modifyECHO(&echo, p));
    // 48 / 16 is 3, already a prime, so the length stays at 48.
    EXPECT_EQ(echo.length, 48);
    std::vector<float> impulse(100, 0.0f);
    impulse[0] = 1.0f;
    const std::vector<float> out = Process(&echo.node, impulse);
    // g is about 0.496, so the first output is -0.496 and the one at 48 about 0.754.
    const float g = 63.0f / 127.0f;
    EXPECT_NEAR(out[0], -g, 1e-6f);             // d - g w with an empty line
    EXPECT_NEAR(out[48], 1.0f - g * g, 1e-5f);  // the impulse comes round: d = 1, w = g
    EXPECT_NEAR(out[47], 0.0f, 1e-18f);         // only the guard against denormals
    echo.node.release(&echo.node);
    EXPECT_EQ(echo.line, nullptr);
}

TEST_F(SFilterTest, AResonatorOutsideItsRangeCopiesItsInput) {
    RESONSTATE reson;
    SFILTER_createRESON(&reson);
    // 16000 is exactly half the rate, which already counts as outside the range.
    const std::int32_t above[] = {16000 * 256, 32000 * 256, 100 * 256, 256};
    SFILTER_modifyRESON(&reson, above);
    EXPECT_EQ(Process(&reson.node, {0.5f, -0.25f}), (std::vector<float>{0.5f, -0.25f}));
    const std::int32_t inside[] = {1000 * 256, 32000 * 256, 100 * 256, 256};
    SFILTER_modifyRESON(&reson, inside);
    const std::vector<float> out = Process(&reson.node, {1.0f, 0.0f, 0.0f});
    EXPECT_NE(out[1], 0.0f);  // it rings
}

// At ratio 2 the resampler takes 2 x count new samples a call once primed: output k is sample 2k of the
// kept four followed by the new ones.
TEST_F(SFilterTest, TheResamplerAtRatioTwoTakesEveryOtherSample) {
    SRCSTATE source;
    std::vector<float> ramp(200);
    for (std::size_t i = 0; i < ramp.size(); ++i) {
        ramp[i] = static_cast<float>(i);
    }
    SFILTER_initSOURCE(&source, ramp.data());
    RSFSTATE rsf;
    SFILTER_rsfinit(&rsf);
    // The pitch has sixteen fraction bits, so 0x20000 is 2.0.
    SFILTER_rsfsetpitch(&rsf, 0x20000);
    ASSERT_EQ(SFILTER_connect(&source.node, &rsf.node, 1, 1), 0);
    std::vector<float> work(64), out(64);
    ASSERT_EQ(SFILTER_run(&rsf.node, 8, work.data(), out.data()), 8);  // primes with 16 + 4
    EXPECT_EQ(source.buffer, ramp.data() + 20);
    EXPECT_EQ(out[1], 2.0f);
    // Output 2 of the next call is the first new sample, 20, so the oldest kept sample must be 16
    // and the outputs run 16, 18, up to 30.
    const float kept = rsf.history[0];
    ASSERT_EQ(SFILTER_run(&rsf.node, 8, work.data(), out.data()), 8);
    EXPECT_EQ(source.buffer, ramp.data() + 36);  // 2 x 8 new
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(out[static_cast<std::size_t>(k)], kept + 2.0f * static_cast<float>(k)) << k;
    }
}

TEST_F(SFilterTest, ASplitterPullsOnEveryOtherCallAndAMixerAddsItsInputs) {
    SRCSTATE source;
    const std::vector<float> data = {1, 2, 3, 4, 5, 6, 7, 8};
    SFILTER_initSOURCE(&source, data.data());
    SPLITSTATE split;
    SFILTER_createSPLIT(&split);
    ASSERT_EQ(SFILTER_connect(&source.node, &split.node, 1, 1), 0);
    std::vector<float> work(8), out(8);
    // Calls 0 and 1 both give 1, 2 from a single pull, and calls 2 and 3 give 3, 4. Four samples
    // leave the source, not eight.
    for (int call = 0; call < 4; ++call) {
        ASSERT_EQ(SFILTER_run(&split.node, 2, work.data(), out.data()), 2);
        EXPECT_EQ(out[0], call < 2 ? 1.0f : 3.0f) << call;
    }
    EXPECT_EQ(source.buffer, data.data() + 4);  // pulled at the first and third calls
    split.node.release(&split.node);

    SRCSTATE a, b;
    SFILTER_initSOURCE(&a, data.data());
    SFILTER_initSOURCE(&b, data.data() + 4);
    MIXERSTATE mix;
    SFILTER_createMIX(&mix);
    ASSERT_EQ(SFILTER_connect(&a.node, &mix.node, 1, 1), 0);
    ASSERT_EQ(SFILTER_connect(&b.node, &mix.node, 2, 2), 0);
    ASSERT_EQ(SFILTER_run(&mix.node, 4, work.data(), out.data()), 4);
    // Sums of the two halves of data: 1 + 5 = 6 and 4 + 8 = 12.
    EXPECT_EQ(out[0], 6.0f);
    EXPECT_EQ(out[3], 12.0f);
    mix.node.release(&mix.node);
}

TEST_F(SFilterTest, TheConverterTruncatesAndLimits) {
    FT24_32STATE convert;
    SFILTER_ft24_32init(&convert);
    // A filter that a bad preset drives to NaN gives silence, not an undefined conversion.
    std::vector<float> in = {1.9f, -1.9f, 40000.0f, -40000.0f, std::numeric_limits<float>::quiet_NaN()};
    std::vector<float> out(5);
    ASSERT_EQ(convert.node.process(&convert.node, 5, in.data(), out.data(), 0), 5);
    // The limits are symmetric: -40000 stops at -32767, not -32768.
    const std::int32_t expected[] = {1, -1, 32767, -32767, 0};
    for (int i = 0; i < 5; ++i) {
        std::int32_t got = 0;
        // The converter leaves integers in the float buffer, so their bits are copied out; a cast
        // would convert the value instead.
        std::memcpy(&got, &out[static_cast<std::size_t>(i)], sizeof(got));
        EXPECT_EQ(got, expected[i]) << i;
    }
}

}  // namespace
