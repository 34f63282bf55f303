#include "audio/engine/core/snd_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/engine/core/snd_errors.h"
#include "audio/engine/core/snd_heap.h"
#include "platform/os/os_report.h"

namespace {

TEST(SndSystem, OptionsAreClampedBeforeStartUp) {
    SNDSYSOPTS opts;
    ASSERT_EQ(SNDSYS_getopts(&opts), 0);
    EXPECT_EQ(opts.maxVoices[Snd::kDeviceMainCpu], 32);
    EXPECT_EQ(opts.maxVoices[Snd::kDeviceDsp], 96);
    opts.set.voices[Snd::kDeviceMainCpu] = 40;
    opts.set.voices[Snd::kDeviceDsp] = 200;
    opts.set.streams = 50;
    opts.set.outputChannels = 9;
    opts.set.outputRate = 11025;
    ASSERT_EQ(SNDSYS_setopts(&opts), 0);
    SNDSYSOPTS read;
    SNDSYS_getopts(&read);
    EXPECT_EQ(read.set.voices[Snd::kDeviceMainCpu], 32);
    EXPECT_EQ(read.set.voices[Snd::kDeviceDsp], 96);
    EXPECT_EQ(read.set.streams, 32);
    EXPECT_EQ(read.set.outputChannels, 4);
    EXPECT_EQ(read.set.outputRate, 32000);
    EXPECT_EQ(Snd::System::SetVoices(static_cast<Snd::Device>(1), 4), Snd::kResultUnknownDevice);
    SNDSYS_getopts(&read);
    EXPECT_EQ(read.set.voices[Snd::kDeviceMainCpu], 32);
    EXPECT_EQ(Snd::Memory::SetHeap(static_cast<Snd::Device>(1), nullptr, 0), Snd::kResultUnknownDevice);
}

TEST(SndSystem, ErrorsTranslateIntoResults) {
    const int pairs[][2] = {{0, 0},   {-19, -1}, {-18, -7}, {-15, -8}, {-14, -4}, {-10, -9},
                            {-9, -2}, {-6, -2},  {-8, -10}, {-7, -11}, {-1, -6},  {3, -6}};
    for (const auto& p : pairs) {
        EXPECT_EQ(Snd::SndErrToResult(p[0]), p[1]) << p[0];
    }
}

TEST(SndSystem, TimerPeriodsAreHeldBetweenTenAndAHundred) {
    const float cases[][2] = {{5.0f, 10.0f}, {150.0f, 100.0f}, {-1.0f, 20.0f}, {33.0f, 33.0f}};
    for (const auto& c : cases) {
        Snd::SetVariableTimerPeriod(c[0]);
        EXPECT_EQ(Snd::gVariableTimerPeriod, c[1]) << c[0];
    }
}

// One server run at the first call, then 100 for every 111 calls.
TEST(SndSystem, ATimerServiceAtOneHundredAndElevenRunsTheServerAHundredTimesASecond) {
    SNDSYSI_timerservice(112);  // a new rate starts the count afresh
    for (int i = 0; i < 111; ++i) {
        SNDSYSI_timerservice(111);
    }
    EXPECT_EQ(SNDSYSI_ticks(), 101u);
    for (int i = 0; i < 111 * 9; ++i) {
        SNDSYSI_timerservice(111);
    }
    EXPECT_EQ(SNDSYSI_ticks(), 1001u);
}

TEST(SndSystem, TheVariableTimerCallsItsClientsWhenItsTickMoves) {
    static int calls = 0;
    calls = 0;
    Snd::SetVariableTimerPeriod(20.0f);  // a tick every other step
    Snd::VariableTimerClient a{nullptr, nullptr, [](void*) { ++calls; }, nullptr};
    Snd::VariableTimerClient b{nullptr, nullptr,
                               [](void* self) {
                                   ++calls;
                                   Snd::Util::RemoveVariableTimerClient(static_cast<Snd::VariableTimerClient*>(self));
                               },
                               nullptr};
    b.argument = &b;
    Snd::AddVariableTimerClient(&a);
    Snd::AddVariableTimerClient(&b);
    Snd::VariableTimerStep();  // 0.5 rounds to 1: a new tick
    EXPECT_EQ(calls, 2);
    Snd::VariableTimerStep();  // 1.0: the same tick
    EXPECT_EQ(calls, 2);
    Snd::VariableTimerStep();  // 1.5 rounds to 2
    EXPECT_EQ(calls, 3);       // b took itself out while called
    Snd::Util::RemoveVariableTimerClient(&a);
}

class SndHeapTest : public testing::Test {
protected:
    void SetUp() override { SNDMEMI_init(block, sizeof(block)); }
    void TearDown() override { SNDMEMI_restore(); }
    alignas(16) std::uint8_t block[4096] = {};
};

TEST_F(SndHeapTest, FirstFitInSixteenByteUnitsReusesFreedSpace) {
    std::uint8_t* a = static_cast<std::uint8_t*>(SNDMEMI_allocz(1));
    std::uint8_t* b = static_cast<std::uint8_t*>(SNDMEMI_allocz(16));
    std::uint8_t* c = static_cast<std::uint8_t*>(SNDMEMI_allocz(40));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(b - a, 16);  // sizes 1 and 16 take the same 16 bytes
    EXPECT_EQ(c - b, 16);
    SNDMEMI_free(b);
    EXPECT_EQ(SNDMEMI_allocz(16), b);  // the first gap that fits
    SNDMEMI_free(a);
    EXPECT_EQ(SNDMEMI_allocz(17), c + 48);  // too big for the first gap
    SNDMEMI_free(block + 5);                // not a block: ignored
    EXPECT_EQ(SNDMEMI_allocz(8), a);
}

// The books take 24 bytes of control block, alignment and 8 bytes a block: a 4096-byte heap holds one
// block of 4048 bytes or 169 blocks of 16, exactly.
TEST_F(SndHeapTest, CapacitiesAreExactAndTheTableNeverReachesABlock) {
    EXPECT_EQ(SNDMEMI_allocz(4049), nullptr);
    void* whole = SNDMEMI_allocz(4048);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(SNDMEMI_allocz(16), nullptr);
    EXPECT_EQ(SNDMEM_gethighwater(), 100);
    SNDMEMI_free(whole);
    std::vector<void*> blocks;
    while (void* p = SNDMEMI_allocz(16)) {
        std::memset(p, 0xA5, 16);
        blocks.push_back(p);
    }
    EXPECT_EQ(blocks.size(), 169u);
}

// A block placed high while the table was short must not be overwritten as the table grows again: the
// heap refuses the record that would reach it (a block 8 bytes off a 16-byte boundary shows it).
TEST(SndHeap, TheGrowingTableNeverWritesIntoABlock) {
    alignas(16) static std::uint8_t raw[4112];
    SNDMEMI_init(raw + 8, 4088);
    void* x = SNDMEMI_allocz(16);
    void* f = SNDMEMI_allocz(1984);
    auto* high = static_cast<std::uint8_t*>(SNDMEMI_allocz(2016));
    ASSERT_NE(high, nullptr);
    std::memset(high, 0x5A, 2016);
    SNDMEMI_free(x);
    SNDMEMI_free(f);
    int placed = 0;
    while (SNDMEMI_allocz(16) != nullptr) {
        ++placed;
    }
    EXPECT_EQ(placed, 5);
    for (int i = 0; i < 2016; ++i) {
        ASSERT_EQ(high[i], 0x5A) << i;
    }
    SNDMEMI_restore();
}

TEST_F(SndHeapTest, TheReportListsEveryBlockOrRefusesASmallBuffer) {
    static_cast<void>(SNDMEMI_allocz(16));
    static_cast<void>(SNDMEMI_allocz(100));
    char small[63];
    std::memset(small, 'x', sizeof(small));
    EXPECT_EQ(SNDMEM_report(small, sizeof(small)), -6);
    EXPECT_EQ(small[0], 'x');
    char buf[256] = {};
    EXPECT_EQ(SNDMEM_report(buf, sizeof(buf)), -6);  // the text, then the platform's "not supported"
    EXPECT_EQ(std::string(buf),
              "\nSND library main RAM heap map.\n------------------------------\n"
              "addr: 0      size: 16\naddr: 16     size: 112\n   Total main RAM in use: 128\n\n");
    const Host::ReportCapture console;
    EXPECT_EQ(SNDMEM_report(nullptr, 0), -6);
    EXPECT_EQ(console.Text(), std::string(buf));
}

}  // namespace
