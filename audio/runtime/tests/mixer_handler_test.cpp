/*
 * Drives the mixer handler with explicit times in place of a real clock and checks fades, holds,
 * solo, snapshots and the paging of bus memory. The fixture writes a small mix to an image in
 * memory, initialises the handler with a bus list, a mixer and a counting allocator, and then
 * loads that image. Tests issue a request, step the time forward and read a fader's own position
 * or its value, which also takes in its parents and muting. Initialisation has to come before
 * loading.
 */
#include "audio/runtime/services/mixer_handler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "audio/runtime/tests/console_image.h"
#include "foundation/hash/fnv.h"
#include "tools/sound/sound_mixer_writer.h"

namespace mixer_handler_test {

class Pages final : public QV::Allocator::IAllocator {
public:
    void* Alloc(std::size_t size, const QV::TagValuePair*) override {
        ++mLive;
        // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 50
        // becomes 65, then 64 once the low four bits are cleared.
        return std::aligned_alloc(16, (size + 15) & ~std::size_t{15});
    }
    void Free(void* block, std::size_t) override {
        --mLive;
        std::free(block);
    }
    int mLive = 0;
    // The count is a dummy: the fixture holds the allocator as a member, so releasing it must not
    // destroy it.
    int AddRef() override { return 1; }
    int Release() override { return 0; }
};

// master (1) over sfx (2) over dice (3); music (4) alone; the preset 50 ducks sfx and mutes music.
Tools::MixerLayout Mix() {
    Tools::MixerLayout layout;
    layout.tree.children = {Tools::MixerTreeLayout{1, {Tools::MixerTreeLayout{2, {Tools::MixerTreeLayout{3, {}}}}}},
                          Tools::MixerTreeLayout{4, {}}};
    layout.faders = {{1, 1.0f, false}, {2, 1.0f, false}, {3, 1.0f, false}, {4, 1.0f, false}};
    layout.presets = {Tools::MixerPresetLayout{50, {{2, 0.5f, false}, {4, 0.25f, true}}}};
    return layout;
}

class MixerHandler : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mHandler.Init(&mBuses, &mMixer, &mPages));
        ASSERT_TRUE(mHandler.Load(mImage.Data(), mImage.Bytes().size()));
    }
    void TearDown() override { mHandler.Deinit(); }

    // The pointer is not checked, so the name must be that of an existing bus.
    float Value(int name) const { return mHandler.GetFader(name)->GetValue(); }
    float Position(int name) const { return mHandler.GetFader(name)->GetPosition(); }
    // Both calls get the same time, and a fade's new position is read only after the pair has run.
    void At(unsigned int now) {
        mHandler.OnUpdate(now);
        mHandler.UpdateBuses(now);
    }

    Pages mPages;
    audio::MixerManager mBuses;
    KRELL::audio::Mixer mMixer;
    audio_runtime_test::ConsoleImage mImage{"mix", Tools::WriteMixerImage(Mix())};
    // Declared last, so it is destroyed before the services it was given pointers to.
    audio::services::MixerHandler mHandler;
};

TEST_F(MixerHandler, FadersFadeLinearlyAndScaleTheirChildren) {
    EXPECT_EQ(std::distance(mBuses.begin(), mBuses.end()), 4);
    mHandler.SetFader(2, 0.5f, 1000);
    At(500);
    EXPECT_FLOAT_EQ(Position(2), 0.75f);
    EXPECT_FLOAT_EQ(Value(3), 0.75f);  // through its parent
    At(1000);
    EXPECT_FLOAT_EQ(Position(2), 0.5f);
    At(5000);
    EXPECT_FLOAT_EQ(Position(2), 0.5f);
    mHandler.SetFader(3, 0.5f, 0);
    At(5001);
    // Both levels multiply: 0.5 of its own times 0.5 from bus 2.
    EXPECT_FLOAT_EQ(Value(3), 0.25f);
    mHandler.Mutefader(2, true);
    EXPECT_EQ(Value(2), 0.0f);
    EXPECT_EQ(Value(3), 0.0f);
    mHandler.SetFader(99, 0.1f, 0);  // no such bus: nothing
}

TEST_F(MixerHandler, HoldsRememberWhereTheyCameFrom) {
    mHandler.HoldFader(2, 0.2f, 500);
    mHandler.SetFader(2, 0.7f, 0);  // held: only the value to return to changes
    At(250);
    // Halfway from 1.0 to 0.2; the 0.7 set meanwhile plays no part yet.
    EXPECT_FLOAT_EQ(Position(2), 0.6f);
    At(500);
    EXPECT_FLOAT_EQ(Position(2), 0.2f);
    mHandler.ReleaseFader(2, 500);
    At(750);
    // Halfway from the held 0.2 back to 0.7.
    EXPECT_FLOAT_EQ(Position(2), 0.45f);
    At(1000);
    EXPECT_FLOAT_EQ(Position(2), 0.7f);
    mHandler.ReleaseFader(2, 500);  // not held any more: nothing
    At(1200);
    EXPECT_FLOAT_EQ(Position(2), 0.7f);
}

TEST_F(MixerHandler, SoloTogglesBusesAndTheirPaths) {
    mHandler.SoloFader(3);
    EXPECT_GT(Value(3), 0.0f);  // dice and everything above it
    EXPECT_GT(Value(1), 0.0f);
    EXPECT_EQ(Value(4), 0.0f);
    mHandler.SoloFader(3);
    EXPECT_EQ(Value(3), 0.0f);  // out of the group again, solo mode stays on
    EXPECT_FALSE(mHandler.GetFaderSoloState(mHandler.GetFader(4)));
    // The hash of "off" is passed in place of a bus name and ends solo mode, so buses outside the
    // group sound again.
    mHandler.SoloFader(static_cast<int>(Hash::Fnv1Folded("off")));
    EXPECT_GT(Value(3), 0.0f);
    EXPECT_GT(Value(4), 0.0f);
}

TEST_F(MixerHandler, SnapshotsApplyHoldAndReleasePresets) {
    mHandler.SetSnapshot(77, 100);  // no such preset
    At(200);
    EXPECT_FLOAT_EQ(Position(2), 1.0f);
    mHandler.HoldSnapshot(50, 0);
    At(300);
    EXPECT_FLOAT_EQ(Position(2), 0.5f);
    EXPECT_EQ(Value(4), 0.0f);  // muted by the preset
    mHandler.ReleaseSnapshot(50, 0);
    At(400);
    EXPECT_FLOAT_EQ(Position(2), 1.0f);
    EXPECT_FLOAT_EQ(Position(4), 1.0f);
    mHandler.Unload();
    EXPECT_TRUE(mBuses.empty());
}

// Buses come in pages of 50: the 51st takes a second page, which trimming gives back once they are gone.
TEST_F(MixerHandler, TheFiftyFirstBusTakesAPageThatTrimmingGivesBack) {
    mHandler.Unload();
    EXPECT_EQ(mPages.mLive, 1);
    for (int name = 1; name <= 51; ++name) {
        // Each bus hangs under the one before it, so the value of bus 51 is a product over the
        // whole chain.
        mHandler.AddFader(name, name - 1, 1.0f, false);
    }
    EXPECT_EQ(mPages.mLive, 2);
    EXPECT_FLOAT_EQ(Value(51), 1.0f);
    mHandler.TrimMemory();
    // Both pages still hold buses, so trimming frees neither.
    EXPECT_EQ(mPages.mLive, 2);
    mHandler.RemoveAll();
    mHandler.TrimMemory();
    // Trimming keeps one page even with no buses left; only Deinit returns it.
    EXPECT_EQ(mPages.mLive, 1);
    mHandler.Deinit();
    EXPECT_EQ(mPages.mLive, 0);
}

TEST(MixerHandlerInit, RefusesMissingServices) {
    audio::services::MixerHandler handler;
    KRELL::audio::Mixer mixer;
    audio::MixerManager buses;
    EXPECT_FALSE(handler.Init(nullptr, &mixer, nullptr));
    handler.AddFader(1, 0, 1.0f, false);  // before Init: nothing
    EXPECT_EQ(handler.GetFader(1), nullptr);
    EXPECT_FALSE(handler.Load(nullptr, 0));
}

}  // namespace mixer_handler_test
