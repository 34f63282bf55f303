// The particle statistics: off until switched on, budgets from the pools' sizes, values from what runs, and the
// allocator that counts the bytes passing through it.
#include "effects/pyra_runtime/particle_stats.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <deque>
#include <limits>
#include <vector>

#include "effects/pyra_instance.h"
#include "effects/pyra_runtime/particle_bucket.h"
#include "effects/pyra_runtime/pyra_asset_handlers.h"
#include "effects/pyra_runtime/pyra_fx.h"
#include "effects/tests/console_image.h"
#include "effects/tests/no_draw_particle_render.h"
#include "effects/tests/test_allocator.h"
#include "tools/formats/effect_writer.h"

namespace {

// The wrapper asks the heap for 16 bytes more than requested, writes the requested size at the
// start of that header and returns the address just past it. Free can then work from the pointer
// alone.
TEST(ParticleStatsAllocator, EachBlockCarriesItsSizeAheadOfItAndTheBytesAreCounted) {
    EffectsTestAllocator heap;
    cParticleStatsAllocator stats;
    EXPECT_EQ(stats.Alloc(8, static_cast<const QV::TagValuePair*>(nullptr)), nullptr) << "nothing wrapped";
    stats.SetAllocator(&heap);

    auto* const a = static_cast<std::uint8_t*>(stats.Alloc(100, static_cast<const QV::TagValuePair*>(nullptr)));
    auto* const b = static_cast<std::uint8_t*>(stats.Alloc(28, static_cast<const QV::TagValuePair*>(nullptr)));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The heap records blocks by the address it handed out, so the lookup uses a - 16. The 100
    // requested bytes and the 16 of the header make the 116 recorded there.
    ASSERT_EQ(heap.mLive.count(a - 16), 1u);
    EXPECT_EQ(heap.mLive[a - 16], 116u);
    std::uint32_t stored = 0;
    std::memcpy(&stored, a - 16, sizeof(stored));
    EXPECT_EQ(stored, 100u);
    EXPECT_EQ(stats.mAllocCount, 2u);
    // Only the requested bytes are counted: 100 + 28 = 128, without the two headers.
    EXPECT_EQ(stats.mAllocBytes, 128u);

    stats.Free(a, 0);  // the size comes from the block
    stats.Free(nullptr, 0);
    // 128 - 100 leaves b's 28. Freeing null changes neither the count nor the heap.
    EXPECT_EQ(stats.mAllocBytes, 28u);
    EXPECT_EQ(heap.mLive.count(a - 16), 0u);
    // The wrapper must step back to a - 16 before freeing. Passing a itself would give the heap an
    // address it had not handed out.
    EXPECT_EQ(heap.mForeignFrees, 0);

    // The untagged entries give nothing; a size whose header would not fit and a refusal give null, uncounted.
    EXPECT_EQ(stats.Alloc(8, "x", 0), nullptr);
    EXPECT_EQ(stats.Alloc(8, "x", 0, 16, 0), nullptr);
    // Adding the 16-byte header to this size would wrap round to 7, so the sum has to be checked
    // before the heap is asked, or a tiny block would come back for a huge request.
    EXPECT_EQ(stats.Alloc(std::numeric_limits<std::size_t>::max() - 8, static_cast<const QV::TagValuePair*>(nullptr)),
              nullptr);
    heap.mRefuse = true;
    EXPECT_EQ(stats.Alloc(8, static_cast<const QV::TagValuePair*>(nullptr)), nullptr);
    // The count still stands at 2 although a has been freed, so it tells how many allocations
    // succeeded and not how many blocks are live.
    EXPECT_EQ(stats.mAllocCount, 2u);
    heap.mRefuse = false;
    stats.Free(b, 0);
    EXPECT_EQ(stats.mAllocBytes, 0u);
}

class ParticleStatsTest : public testing::Test {
protected:
    // The order matters: the instances refer to definitions in the loaded images, so they go
    // before the images, and the runtime that serves both goes last.
    void TearDown() override {
        for (cPyraInstance& fx : mInstances) {
            fx.DeInit();
        }
        for (Image::ImageView& view : mViews) {
            (void)gPyraPefHandler.DeInit(view.Data(), view.Size(), nullptr);
        }
        // The manager is a singleton that outlives the test, so a switch left on would carry over
        // into the next one.
        cParticleStatsManager::mSingleton.SetEnabled(false);
        cPyraFX::DeInit();
    }
    // One loaded effect of one descriptor with two keyframes, emitting for as long as it is on.
    const void* Spark() {
        Tools::Effect::Effect effect;
        Tools::Effect::Descriptor& d = effect.mDescriptors.emplace_back();
        d.mRecord.mEmitterLifeInfiniteFlag.Set(1);
        // Two keyframes under one descriptor give the behaviour and descriptor counters different
        // expected values, 2 and 1, so swapping them would show.
        for (int i = 0; i < 2; ++i) {
            Pyra::Bin::cParticleBehaviour& b = d.mBehaviours.emplace_back().mRecord;
            b.mEmissionRateBase.Set(20.0f);
            b.mLifeBase.Set(10.0f);
            b.mTimeScale.Set(1.0f);
            b.mScale.Set(1.0f);
        }
        d.mMaterial.emplace();
        mViews.push_back(ConsoleImage(Tools::Effect::WriteEffectImage(effect)));
        // This reference holds until the next push_back, which may move the vector's elements.
        Image::ImageView& view = mViews.back();
        EXPECT_TRUE(gPyraPefHandler.Init(view.Data(), view.Size(), nullptr));
        return Pyra::LoadedDefinition(view.Data(), view.Size());
    }
    // Brings one instance up in the order it needs: the definition is set before
    // EffectInstantiate, and the locator has a place before the trigger goes on. A failed ASSERT
    // leaves only this function, not the calling test.
    void Start(const void* definition) {
        cPyraInstance& fx = mInstances.emplace_back();
        fx.Init();
        fx.mpDef = definition;
        ASSERT_NE(fx.EffectInstantiate(), nullptr);
        cMatrix m;
        m.BuildIdentity();
        fx.mpLocator->Update(m, cTime{0});
        cPyraFX::TriggerUpdate(fx.mpTrigger, 1, cTime{0});
    }
    static void Frame(std::int32_t at) {
        cPyraFX::Update(cTime{at}, 0);
        cPyraFX::Render(cTime{at}, 0, 0, 63);
    }

    // The runtime is given pointers to the heap and the renderer. Both stay alive until TearDown
    // has shut it down, since members are destroyed after TearDown.
    EffectsTestAllocator mHeap;
    NoDrawParticleRender mRenderer;
    // A deque keeps the earlier instances at their addresses as more are added.
    std::deque<cPyraInstance> mInstances;
    std::vector<Image::ImageView> mViews;
};

TEST_F(ParticleStatsTest, BudgetsComeFromThePoolsTheModuleAsksFor) {
    cPyraFX::Init(&mHeap, &mRenderer, 512, 9600, 2048);  // 300 buckets, 64 of them with matrix storage
    const cParticleStatsManager& stats = cParticleStatsManager::mSingleton;
    EXPECT_FALSE(stats.IsEnabled());
    // 9600 / 32 gives the 300 buckets and 2048 / 32 the 64 matrix blocks. Each matrix block is 32
    // * 64 = 2048 bytes, room for four vector blocks of 512, hence 256 vector buckets with 32 *
    // 256 particles. The fourth entry adds up item size times pool size for each pool.
    const std::uint32_t budgets[cParticleStatsManager::kStatCount] = {
        0,       0,   1572864,  160 * 512 + 180 * 300 + 64 * 32 * 64 + 40 * 512 + 176 * 1024 + 4 * 1024 + 16 * 1024,
        512,     512, 512,      512,
        512,     300, 64,       32 * 300,
        32 * 64, 256, 32 * 256, 64,
        32 * 64};
    for (std::uint32_t i = 0; i < cParticleStatsManager::kStatCount; ++i) {
        EXPECT_EQ(stats.GetStat(i).mBudget, budgets[i]) << "counter " << i;
    }
}

TEST_F(ParticleStatsTest, OffNothingIsCountedOnEveryUpdateSetsWhatRuns) {
    cPyraFX::Init(&mHeap, &mRenderer, 8, 32 * 16, 32 * 4);
    cParticleStatsManager& stats = cParticleStatsManager::mSingleton;
    const void* spark = Spark();
    Start(spark);
    Start(spark);
    // Taken while the statistics are off, yet its 100 bytes are expected in kAllocatedBytes later:
    // the allocator keeps its own count whatever the switch says.
    void* const block = stats.StatsAllocator().Alloc(100, static_cast<const QV::TagValuePair*>(nullptr));

    Frame(300);
    for (std::uint32_t i = 0; i < cParticleStatsManager::kStatCount; ++i) {
        EXPECT_EQ(stats.GetStat(i).mHits, 0u) << "counter " << i;
    }
    stats.StatUpdate(cParticleStatsManager::kEmitters, 5);
    EXPECT_EQ(stats.GetStat(cParticleStatsManager::kEmitters).mHits, 0u);

    stats.SetEnabled(true);
    stats.StatUpdate(cParticleStatsManager::kStatCount, 5);  // past the last: ignored
    // Five frames, at ticks 600 to 1800. Each one updates and renders once, which gives both time
    // counters 5 hits.
    for (int step = 2; step <= 6; ++step) {
        Frame(300 * step);
    }
    const auto value = [&](cParticleStatsManager::Stat s) { return stats.GetStat(s).mValue; };
    EXPECT_EQ(stats.GetStat(cParticleStatsManager::kUpdateTime).mHits, 5u);
    EXPECT_EQ(stats.GetStat(cParticleStatsManager::kRenderTime).mHits, 5u);
    EXPECT_EQ(value(cParticleStatsManager::kAllocatedBytes), 100u);
    EXPECT_EQ(value(cParticleStatsManager::kDefinitions), 1u);
    EXPECT_EQ(value(cParticleStatsManager::kDescriptors), 1u);
    EXPECT_EQ(value(cParticleStatsManager::kBehaviours), 2u);
    EXPECT_EQ(value(cParticleStatsManager::kEffectInstances), 2u);
    EXPECT_EQ(value(cParticleStatsManager::kEmitters), 2u);

    // The buckets, counted here from the bucket list.
    std::uint32_t used = 0, live = 0, liveBuckets = 0, storage = 0, vectorLive = 0, matrixLive = 0;
    for (const cParticleBucket* b = cParticleBucketManager::mSingleton.Used(); b != nullptr; b = b->mpManagerNext) {
        ++used;
        // Each set bit of mActiveBits is one live slot, so the bit count is the bucket's number of
        // live particles.
        const auto n = static_cast<std::uint32_t>(std::popcount(b->mActiveBits));
        live += n;
        // A bucket may be on the used list with no live particle, so used and liveBuckets are
        // counted apart.
        liveBuckets += n != 0 ? 1 : 0;
        // Storage for 32 slots is 2048 bytes as matrices and 512 as vectors. A bucket with neither
        // adds nothing.
        storage += b->mpMatrices != nullptr ? 2048 : (b->mpVectors != nullptr ? 512 : 0);
        vectorLive += b->mpVectors != nullptr ? n : 0;
        matrixLive += b->mpMatrices != nullptr ? n : 0;
    }
    // Without this check, counters stuck at 0 would agree with an empty bucket list and the
    // comparisons below would prove nothing.
    ASSERT_GT(live, 0u) << "the effects emitted nothing";
    EXPECT_EQ(value(cParticleStatsManager::kLiveParticles), live);
    EXPECT_EQ(value(cParticleStatsManager::kLiveBuckets), liveBuckets);
    EXPECT_EQ(value(cParticleStatsManager::kVectorParticles), vectorLive);
    EXPECT_EQ(value(cParticleStatsManager::kMatrixParticles), matrixLive);
    EXPECT_EQ(value(cParticleStatsManager::kDynamicParticles), 0u);
    // The same item sizes as in the budget, now multiplied by what is in use: two of each for the
    // two instances, plus the buckets and storage counted above.
    EXPECT_EQ(value(cParticleStatsManager::kPoolBytes),
              160 * 2 + 180 * used + storage + 40 * 2 + 176 * 2 + 4 * 2 + 16 * 2);
    // The peak may lie above the present value, because an earlier frame may have had more live
    // particles.
    EXPECT_GE(stats.GetStat(cParticleStatsManager::kLiveParticles).mHighTide, live);

    // Given back before TearDown shuts the runtime down.
    stats.StatsAllocator().Free(block, 0);
}

}  // namespace
