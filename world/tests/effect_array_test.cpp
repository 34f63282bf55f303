// Effect arrays: pools of copies of a level's effect entity, triggered by number or the next free one.
#include "world/effects/effect_array.h"

#include <gtest/gtest.h>

#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/plugins/rfw/plugin_pyra.h"
#include "entities/plugins/tests/loaded_effect_asset.h"
#include "entities/plugins/tests/plugin_fixture.h"
#include "platform/os/os_arena.h"
#include "platform/os/os_report.h"
#include "world/effects/effect_array_pools.h"

namespace {

class AnyEffectFile final : public cVoskAssetHandler {
public:
    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
};

// Taken before any test runs: tests of this program that set up the game's memory leave no arena after them.
std::uint8_t* const gEffectFiles =
    static_cast<std::uint8_t*>(OSAllocFromMEM2ArenaLo(2 * LoadedEffectAsset::kSize, 32));

// "Sparkle" runs while switched on; "Flash" is over at once, its particles living no time after.
class EffectArrayTest : public PluginFixture {
protected:
    void SetUp() override {
        PluginFixture::SetUp();
        ASSERT_NE(gEffectFiles, nullptr);
        gVoskAssetManager.Assets().Clear();
        gVoskAssetManager.AssetHandlerAdd(&mHandler, cPyraInstance::kEffectFileType);
        const LoadedEffectAsset sparkle(gEffectFiles);
        LoadedEffectAsset flash(gEffectFiles + LoadedEffectAsset::kSize);
        flash.Put(64 + 28, 0);
        Load(sparkle, "sparkle");
        Load(flash, "flash");
        ASSERT_NE(MakeEffect("Sparkle", "sparkle"), nullptr);
        ASSERT_NE(MakeEffect("Flash", "flash"), nullptr);
        ASSERT_NE(Create("HybridPyraEffectBlender", "NotAnEffect"), nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(gEffectArrayPools.LivePools(), 0);
        PluginFixture::TearDown();
        gVoskAssetManager.AssetHandlerRemove(&mHandler);
        gVoskAssetManager.Assets().Clear();
    }

    static void Load(const LoadedEffectAsset& file, const char* name) {
        cVoskFileIdentifier id;
        id.SetFileName(ELFHASH::BuildHash(name), cPyraInstance::kEffectFileType);
        ASSERT_TRUE(gVoskAssetManager.AssetLoad(file.mData, LoadedEffectAsset::kSize, id));
    }
    Hybrid* MakeEffect(const char* entity, const char* file) {
        return Create("HybridPyraEffect", entity, [&](HybridPluginSeed& seed) {
            if (seed.mID == PluginPyra::kEnum) {
                auto& pyra = static_cast<PluginSeedPyra&>(seed);
                pyra.mPefName.m_Data[0] = ELFHASH::BuildHash(file);
                pyra.mStartOn = 0;
            }
        });
    }

    AnyEffectFile mHandler;
};

TEST_F(EffectArrayTest, APoolTriggersByNumberAndTheNextFreeEffect) {
    EffectArray array;
    ASSERT_TRUE(array.Create("Sparkle", 3));
    EXPECT_EQ(array.Size(), 3);
    EXPECT_FALSE(array.IsOn(0));
    cMatrix at;
    at.BuildTranslation(cVector(1.0f, 2.0f, 3.0f, 0.0f));
    array.Trigger(1, at);
    EXPECT_TRUE(array.IsOn(1));
    array.TriggerNext(at);
    array.TriggerNext(at);
    EXPECT_TRUE(array.IsOn(0) && array.IsOn(2));
    array.Trigger(7, at);  // outside the pool
    array.Trigger(-1, at);
    array.TurnOff(1, true);
    EXPECT_FALSE(array.IsOn(1));
    array.TriggerNext(at);
    EXPECT_TRUE(array.IsOn(1));
    array.Destroy();
    EXPECT_FALSE(array.IsCreated());
    EXPECT_EQ(array.Size(), 0);
    array.Trigger(0, at);  // a destroyed array does nothing
}

TEST_F(EffectArrayTest, AMissingOrWrongTemplateOrCountLeavesTheArrayEmpty) {
    const struct {
        const char* name;
        std::int32_t count;
    } cases[] = {{"NoSuchEntity", 2}, {"NotAnEffect", 2}, {nullptr, 2}, {"Sparkle", 0}, {"Sparkle", 100000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name != nullptr ? c.name : "null");
        Host::ReportCapture report;
        EffectArray array;
        EXPECT_FALSE(array.Create(c.name, c.count));
        EXPECT_FALSE(array.IsCreated());
        EXPECT_EQ(array.Size(), 0);
        array.TriggerNext(cMatrix{});
        EXPECT_NE(report.Text().find("EffectArray"), std::string::npos);
    }
}

TEST_F(EffectArrayTest, CopiesJoinTheActiveListAndLeaveItWhenDestroyed) {
    const auto activeCount = [] {
        int count = 0;
        for (const Hybrid* h = gHybridManager.ActiveHybrids(); h != nullptr; h = h->mpNext) {
            ++count;
        }
        return count;
    };
    const int before = activeCount();
    EffectArray array;
    ASSERT_TRUE(array.Create("Sparkle", 2));
    EXPECT_EQ(activeCount(), before + 2);
    ASSERT_TRUE(array.Create("Sparkle", 3));  // a second Create replaces the pool
    EXPECT_EQ(activeCount(), before + 3);
    array.Destroy();
    EXPECT_EQ(activeCount(), before);
    // The whole level going first leaves the pool nothing to destroy twice.
    ASSERT_TRUE(array.Create("Sparkle", 2));
    gHybridManager.DestroyAll();
    array.Destroy();
    EXPECT_EQ(activeCount(), 0);
}

TEST_F(EffectArrayTest, APositionTriggerKeepsTheOrientationAndTurnAllOffStopsEveryEffect) {
    EffectArray array;
    ASSERT_TRUE(array.Create("Sparkle", 2));
    cMatrix turned;
    turned.BuildRotateY(0.5f);
    array.Trigger(0, turned);
    array.Trigger(0, cVector(4.0f, 5.0f, 6.0f, 0.0f));
    array.Trigger(1, cVector(1.0f, 1.0f, 1.0f, 0.0f));
    EXPECT_TRUE(array.IsOn(0) && array.IsOn(1));
    // The copies were pushed on the front of the active list, the last first.
    Hybrid* const last = gHybridManager.ActiveHybrids();
    ASSERT_NE(last, nullptr);
    Hybrid* const first = last->mpNext;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mTypeID, gHybridManager.GetpHybridFromEntityName("Sparkle", 0)->mTypeID);
    EXPECT_EQ(last->mPosition.wa.x, 1.0f);
    EXPECT_EQ(first->mPosition.xa.x, turned.xa.x);
    EXPECT_EQ(first->mPosition.xa.z, turned.xa.z);
    EXPECT_EQ(first->mPosition.wa.x, 4.0f);
    EXPECT_EQ(first->mPosition.wa.w, 1.0f);
    array.TurnAllOff(true);
    EXPECT_FALSE(array.IsOn(0) || array.IsOn(1));
}

// An effect that has run its course is no longer on, so the pool's next trigger takes its copy again:
// a board that bursts money on every purchase keeps bursting past its pool's size.
TEST_F(EffectArrayTest, AnEffectThatHasEndedIsFreeForTheNextTrigger) {
    EffectArray array;
    ASSERT_TRUE(array.Create("Flash", 2));
    array.TriggerNext(cMatrix{});
    array.TriggerNext(cMatrix{});
    EXPECT_TRUE(array.IsOn(0) && array.IsOn(1));
    SetNow(10);
    (void)gHybridManager.SimUpdate(cTime(10));
    EXPECT_FALSE(array.IsOn(0) || array.IsOn(1));
    array.TriggerNext(cMatrix{});
    EXPECT_TRUE(array.IsOn(0));
    EXPECT_FALSE(array.IsOn(1));
}

}  // namespace
