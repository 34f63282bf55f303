// Effect arrays: pools of copies of a level's effect entity, triggered by number or the next free one.
#include "world/effects/effect_array.h"

#include <gtest/gtest.h>

#include "entities/plugins/tests/plugin_fixture.h"
#include "platform/os/os_report.h"
#include "world/effects/effect_array_pools.h"

namespace {

class EffectArrayTest : public PluginFixture {
protected:
    void SetUp() override {
        PluginFixture::SetUp();
        ASSERT_NE(Create("HybridPyraEffect", "Sparkle"), nullptr);
        ASSERT_NE(Create("HybridPyraEffectBlender", "NotAnEffect"), nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(gEffectArrayPools.LivePools(), 0);
        PluginFixture::TearDown();
    }
};

TEST_F(EffectArrayTest, APoolTriggersByNumberAndTheNextFreeEffect) {
    EffectArray array;
    array.Create("Sparkle", 3);
    ASSERT_TRUE(array.IsCreated());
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
        array.Create(c.name, c.count);
        EXPECT_FALSE(array.IsCreated());
        EXPECT_EQ(array.Size(), 0);
        array.TriggerNext(cMatrix{});
        EXPECT_NE(report.Text().find("EffectArray"), std::string::npos);
    }
}

}  // namespace
