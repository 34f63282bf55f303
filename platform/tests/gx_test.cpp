/*
 * Checks the command stream between the CPU and the GPU: GX calls append encoded commands to a
 * FIFO in memory, and the GPU side decodes and runs the part that has been flushed. The fixture
 * attaches a FIFO of just 64 bytes, small enough to overflow in a few calls, and tests either
 * decode what was written or run the GPU and look at the events its callbacks note in gEvents.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/gx/gx.h"
#include "platform/gx/gx_stream.h"

namespace gx_test {

using Host::GXCall;
using Host::GXOp;

std::vector<std::uint16_t> gEvents;  // tokens, 0 for a draw-done

class GXStreamTest : public testing::Test {
protected:
    void SetUp() override {
        Host::ResetGX();
        gEvents.clear();
        GXInitFifoBase(&fifo, memory.data(), static_cast<std::uint32_t>(memory.size()));
        GXSetCPUFifo(&fifo);
    }
    void TearDown() override { Host::ResetGX(); }

    std::vector<GXCall> Decode() const {
        std::vector<GXCall> calls;
        EXPECT_TRUE(Host::GXDecode(fifo.base, fifo.base + fifo.write, calls));
        return calls;
    }

    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(64);
    GXFifoObj fifo;
};

TEST_F(GXStreamTest, RecordedCallsDecodeBackAndTruncatedStreamsAreRefused) {
    GXSetDrawSync(0x8000);
    GXSetGPMetric(GX_PERF0_NONE, GX_PERF1_NONE);
    GXSetDrawDone();
    const std::vector<GXCall> expected = {
        {GXOp::DrawSync, {0x8000}}, {GXOp::SetGPMetric, {GX_PERF0_NONE, GX_PERF1_NONE}}, {GXOp::DrawDone, {}}};
    EXPECT_EQ(Decode(), expected);

    // The commands take 8, 12 and 4 bytes, so a cut falls between two of them just at 8 and 8 + 12
    // = 20; elsewhere decoding must fail.
    for (std::uint32_t cut = 1; cut < fifo.write; ++cut) {
        std::vector<GXCall> calls;
        const bool whole = Host::GXDecode(fifo.base, fifo.base + cut, calls);
        EXPECT_EQ(whole, cut == 8 || cut == 20) << cut;
        EXPECT_LE(calls.size(), 2u);
    }
}

TEST_F(GXStreamTest, ACommandThatDoesNotFitIsDroppedWholeAndCounted) {
    for (int i = 0; i < 9; ++i) {
        GXSetDrawSync(static_cast<std::uint16_t>(i));  // 8 bytes each: 8 fit in 64
    }
    GXSetGPMetric(1, 2);
    EXPECT_EQ(GXGetOverflowCount(), 2u);
    EXPECT_EQ(Decode().size(), 8u);
    EXPECT_EQ(GXResetOverflowCount(), 2u);
    EXPECT_EQ(GXGetOverflowCount(), 0u);

    // With no FIFO attached a command has nowhere to go and counts as an overflow too.
    GXSetCPUFifo(nullptr);
    GXSetDrawDone();
    EXPECT_EQ(GXGetOverflowCount(), 1u);
}

// A global because the callback is a lambda without captures.
GXFifoObj* gSecond = nullptr;

TEST_F(GXStreamTest, TheGpuReadsOnlyFlushedCommandsAndFollowsASwitchMadeInACallback) {
    std::vector<std::uint8_t> secondMemory(64);
    GXFifoObj second;
    gSecond = &second;
    GXInitFifoBase(&second, secondMemory.data(), 64);
    GXSetCPUFifo(&second);
    GXSetDrawSync(0x8003);
    GXSetDrawDone();
    GXFlush();

    GXSetCPUFifo(&fifo);
    GXSetDrawSync(0x8001);
    GXSetDrawDone();
    GXSetDrawSync(0x1234);  // written but not flushed
    GXSetDrawSyncCallback([](std::uint16_t token) { gEvents.push_back(token); });
    GXSetDrawDoneCallback([] {
        gEvents.push_back(0);
        // The second FIFO's draw-done arrives with token 0x8003, so the switch is made once.
        if (GXReadDrawSync() == 0x8001) {
            GXSetGPFifo(gSecond);
        }
    });
    GXSetGPFifo(&fifo);
    EXPECT_EQ(Host::GXRunGpu(), 0u);  // nothing flushed yet
    fifo.flushed = 16;                // the first two commands
    // Two commands from each FIFO, in a single run.
    EXPECT_EQ(Host::GXRunGpu(), 4u);
    EXPECT_EQ(gEvents, (std::vector<std::uint16_t>{0x8001, 0, 0x8003, 0}));
    EXPECT_EQ(GXReadDrawSync(), 0x8003);

    GXAbortFrame();
    GXFlush();
    EXPECT_EQ(Host::GXRunGpu(), 0u);
    EXPECT_EQ(Host::GXAbortCount(), 1u);
}

}  // namespace gx_test
