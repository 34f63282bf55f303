/*
 * Checks how voices are allocated, stolen, faded and positioned, and the pitch, pan, speaker and
 * priority conversions that feed the mixer. The fixture starts the engine before each test and
 * stops it afterwards, so no voice outlives its test. Sounds are placed in voices 48 to 55, eight
 * in number, because the end of the range is exclusive. Play hands back a handle whose low byte is
 * the voice number, and the tests use that byte to reach the voice record behind a handle.
 */
#include "audio/engine/core/snd_voice.h"

#include <gtest/gtest.h>

#include <vector>

#include "audio/engine/core/snd_system.h"
#include "audio/engine/platform/snd_driver.h"
#include "audio/engine/tests/engine_start.h"
#include "platform/ax/ax.h"

namespace {

constexpr int kFirstMain = 48;  // the game's 48 DSP voices come first
constexpr int kEndMain = 56;

class SndVoiceTest : public testing::Test {
protected:
    static void Start(bool stealEqual) { engine_start::Start(stealEqual); }
    void SetUp() override { Start(false); }
    void TearDown() override { engine_start::Stop(); }
    // A one-channel main-processor sound at full level.
    static int Play(int priority) {
        int handle = -1;
        const int voice = SNDVOICEI_alloc(1, priority, &handle, kFirstMain, kEndMain);
        // A refusal is passed on as its negative code, so a test can compare the code itself.
        if (voice < 0) {
            return voice;
        }
        CHANPUB& v = SNDVOICEI_voice(voice);
        engine_start::AtFullLevel(v);
        return handle;
    }
};

TEST_F(SndVoiceTest, DetuneInCentsBecomesALinearPitch) {
    // 4096 stands for unchanged pitch, and 1200 cents double it. Between octaves the figures are
    // the routine's own: 100 cents give 4336, where the exact ratio would be near 4340.
    const int cases[][2] = {
        {0, 4096},   {1200, 8192}, {-1200, 2048},      {2400, 16384}, {-2400, 1024},
        {100, 4336}, {-100, 3856}, {100000, 33488896}, {-100000, 0}};  // beyond the octaves: the ends, read in range
    for (const auto& c : cases) {
        EXPECT_EQ(iSNDdetunetolinear(c[0]), c[1]) << c[0];
    }
}

TEST_F(SndVoiceTest, PanMapsOntoAQuarterSineOfAzimuths) {
    // Azimuths take 0x10000 as a full turn, so 0xC000 is 270 degrees and 0x3FFF just short of 90.
    // Pans past 127 are held at the end.
    EXPECT_EQ(SNDI_pantoazimuth(0), 0xC000);
    EXPECT_EQ(SNDI_pantoazimuth(64), 0);
    EXPECT_EQ(SNDI_pantoazimuth(127), 0x3FFF);
    EXPECT_EQ(SNDI_pantoazimuth(500), 0x3FFF);
}

TEST_F(SndVoiceTest, RandomRangesAreBounded) {
    SNDI_randomseed(7);
    std::vector<int> wide;
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(randrange(0), 0);
    }
    SNDI_randomseed(7);
    for (int i = 0; i < 50; ++i) {
        wide.push_back(randrange(100000));
    }
    // The same seed replays the same draws, so matching results show that a range of 100000 is cut
    // to 65536.
    SNDI_randomseed(7);
    for (int i = 0; i < 50; ++i) {
        const int r = randrange(65536);
        EXPECT_EQ(r, wide[static_cast<std::size_t>(i)]);
        EXPECT_GE(r, -65536);
        EXPECT_LT(r, 65536);
    }
}

// Without equal-priority stealing (the game's choice) a full table refuses a sound of the same priority.
TEST_F(SndVoiceTest, StealingTakesTheOldestOfLowerPriorityAndNeverAnUnstealableVoice) {
    std::vector<int> handles;
    for (int i = kFirstMain; i < kEndMain; ++i) {
        handles.push_back(Play(50));
    }
    // The eight voices are full and equal priority does not steal here, so the ninth sound is
    // refused.
    EXPECT_EQ(Play(50), -9);
    const int stolen = Play(51);
    ASSERT_GE(stolen, 0);
    EXPECT_EQ(stolen & 0xFF, handles[0] & 0xFF);  // the oldest, the first on a tie
    EXPECT_EQ(SNDover(handles[0]), 1);            // its old handle is stale although the voice plays
    EXPECT_EQ(SNDvol(handles[0], 10), -8);
    EXPECT_EQ(SNDpitchmult(handles[0], 0x2000), -8);
    EXPECT_EQ(SNDover(stolen), 0);

    TearDown();
    // The stealing rule is given at engine start, hence the stop and restart inside the test; the
    // fixture's own TearDown closes this second run.
    Start(true);
    handles.clear();
    for (int i = kFirstMain; i < kEndMain; ++i) {
        handles.push_back(Play(i == kFirstMain ? 120 : 50));
    }
    const int equal = Play(50);
    ASSERT_GE(equal, 0);
    EXPECT_EQ(equal & 0xFF, handles[1] & 0xFF);  // 120 is never taken
    // Ten requests against eight voices put pressure on every voice, yet the one at 120 must still
    // be playing.
    for (int i = 0; i < 10; ++i) {
        static_cast<void>(Play(127));
    }
    EXPECT_EQ(SNDover(handles[0]), 0);
}

TEST_F(SndVoiceTest, VolumeAndFadesFollowTheLevel) {
    const int h = Play(40);
    ASSERT_GE(h, 0);
    EXPECT_EQ(SNDvol(h, 0), h & 0xFF);
    EXPECT_EQ(SNDover(h), 0);  // silent, still playing
    EXPECT_EQ(SNDCTRL_getprogvol(h), 0);
    SNDvol(h, 64);
    EXPECT_EQ(SNDCTRL_getprogvol(h), 64);
    CHANPUB& v = SNDVOICEI_voice(h & 0xFF);
    // Takes the voice number, not the handle. The level comes to 64 / 127, about 0.504.
    iSNDcalcvol(h & 0xFF);
    EXPECT_FLOAT_EQ(v.computedVolume, 127.0f * 127.0f * (64.0f / 127.0f) / 16129.0f);
    v.fadeRate = -0.3f;
    // A target below zero lets the level pass zero instead of settling on it: 0.504, 0.204, then
    // -0.096.
    v.fadeTarget = -1.0f;
    SNDSYS_entercritical();
    SNDVOICEI_serve();  // 0.504 -> 0.204
    EXPECT_EQ(SNDover(h), 0);
    SNDVOICEI_serve();  // below 0.0: stopped
    SNDSYS_leavecritical();
    EXPECT_EQ(SNDover(h), 1);
}

TEST_F(SndVoiceTest, PositionMovesOnlyOneChannelKeys) {
    int stereo = -1;
    const int voice = SNDVOICEI_alloc(2, 30, &stereo, kFirstMain, kEndMain);
    ASSERT_GE(voice, 0);
    SNDVOICEI_voice(voice).azimuth = 0x1234;
    SND3dpos(stereo, 0x4000, 0);
    EXPECT_EQ(SNDVOICEI_voice(voice).azimuth, 0x1234);
    const int mono = Play(30);
    SNDVOICEI_voice(mono & 0xFF).baseAzimuth = 0x100;
    SND3dpos(mono, 0x4000, 0x7000);
    // The voice's base azimuth is added to the given one, 0x100 + 0x4000, while an elevation of
    // 0x7000 is held at 0x3FFF.
    EXPECT_EQ(SNDVOICEI_voice(mono & 0xFF).azimuth, 0x4100);
    EXPECT_EQ(SNDVOICEI_voice(mono & 0xFF).elevation, 0x3FFF);
}

// Equal-power pairs: a sound in front sits between the front pair, one at a speaker only in it.
TEST_F(SndVoiceTest, SpeakerTablesPanBetweenNeighbours) {
    float gains[6] = {};
    SNDI_aztospkrvol(0, gains);  // four outputs: 45, 135, 225, 315 degrees
    // Equal power needs about 0.707 in each of the pair; the table's 0.7059 is within the
    // tolerance.
    EXPECT_NEAR(gains[0], 0.7059f, 0.01f);
    EXPECT_NEAR(gains[3], 0.7059f, 0.01f);
    EXPECT_EQ(gains[1], 0.0f);
    SNDI_aztospkrvol(32 << 8, gains);  // 45 degrees
    EXPECT_NEAR(gains[0], 1.0f, 0.01f);
    EXPECT_NEAR(gains[3], 0.0f, 0.01f);
}

// The four-channel balances: the six given entries exactly, straight lines between them.
TEST_F(SndVoiceTest, FourChannelBalancesRunBetweenTheirAnchors) {
    const auto& b = SNDDRV_dolbypl2balances;
    EXPECT_EQ(b[0].left, 23170);
    EXPECT_EQ(b[32].right, 32767);
    EXPECT_EQ(b[64].surroundLeft, 11357);
    EXPECT_EQ(b[64].surroundRight, 20196);
    EXPECT_EQ(b[128].surroundLeft, 23170);
    EXPECT_EQ(b[192].surroundLeft, 20196);
    EXPECT_EQ(b[224].left, 32768);
    EXPECT_EQ(b[16].right, (23170 + 32767) / 2);
    EXPECT_EQ(b[96].surroundLeft, (11357 + 23170) / 2);
    // The last stretch runs from entry 224 back round to entry 0, so entry 255 is 31 of 32 steps
    // along it.
    EXPECT_EQ(b[255].left, 32768 + (23170 - 32768) * 31 / 32);
}

TEST_F(SndVoiceTest, HardwarePrioritiesScaleTheSoundsPriority) {
    // Priorities above 100 share the top value 31. The others fit 1 + p * 29 / 100 rounded down: 5
    // gives 2, 50 gives 15, and 0 still gets 1.
    const int cases[][2] = {{101, 31}, {120, 31}, {0, 1}, {50, 15}, {100, 30}, {5, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(SNDDRV_axpriority(c[0]), static_cast<std::uint32_t>(c[1])) << c[0];
    }
}

}  // namespace
