/*
 * Checks how the layer manager turns a group, layer number and type into an engine layer, in which
 * order those layers reach the scene, and when a layer is given back. Tests register materials
 * through Reg, have UpdateLayerMapping publish the order into Scene::LayerRemap, and read that
 * table back as group names with DrawOrder. Engine layers are held by materials of the material
 * manager, so the fixture opens that manager before LayerManager::Init. Both managers keep their
 * state in statics, which is why each test starts with a fresh Init of the two.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/framework/layer_manager.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/scene.h"

namespace {

class LayerManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineMaterialManager::Init(nullptr);
        LayerManager::Init();
    }
    void TearDown() override { EngineMaterialManager::Close(); }

    static std::int16_t Reg(const char* group, std::int16_t layer, LayerManager::LayerType type) {
        return LayerManager::_Register_Material(0, group, layer, 0, 0, type, __FILE__, __LINE__);
    }
    // The draw order handed to the scene, as "group:layer" of each engine layer.
    static std::vector<std::string> DrawOrder() {
        std::vector<std::string> order;
        // Position p of the remap table holds the engine layer drawn p-th, so walking it upwards
        // gives the draw order. An engine layer without a group record shows as a question mark
        // instead of dereferencing null.
        for (std::uint32_t p = 0; p < Scene::LayerRemapSize; ++p) {
            const auto engine = static_cast<std::uint16_t>(Scene::LayerRemap[p]);
            const LayerManager::LayerGroup* g = LayerManager::GetGroupRecord(LayerManager::GetGroup(engine));
            order.push_back(g != nullptr ? g->name : "?");
        }
        return order;
    }
};

TEST_F(LayerManagerTest, InitRegistersTheStandardGroupsAndNoMapping) {
    EXPECT_EQ(LayerManager::GroupCount(), 18);
    EXPECT_STREQ(LayerManager::GetGroupRecord(0)->name, "SHADOWMAP");
    EXPECT_STREQ(LayerManager::GetGroupRecord(17)->name, "MSAA_DOWNSAMPLE");
    // Runs five numbers past kMaxLayers, so an engine layer outside the table must also answer -1.
    for (std::uint16_t layer = 0; layer < LayerManager::kMaxLayers + 5; ++layer) {
        EXPECT_EQ(LayerManager::GetGroup(layer), -1) << layer;
    }
    // The standard groups hold indices 0 to 17, so the first new name gets 18. Registering the
    // name again, even with another type, finds the same record.
    EXPECT_EQ(LayerManager::RegisterGroup("NEWGROUP", LayerManager::LT_NONE)->index, 18);
    EXPECT_EQ(LayerManager::RegisterGroup("NEWGROUP", LayerManager::LT_OPAQUE)->index, 18);
}

TEST_F(LayerManagerTest, OpaqueThenPriorityMergedByNumberThenTransparent) {
    Reg("FX", 0, LayerManager::LT_OPAQUE);  // FX forces transparent
    Reg("WORLD", 5, LayerManager::LT_PRIORITY);
    Reg("CHARS", 3, LayerManager::LT_PRIORITY);
    Reg("CHARS", 5, LayerManager::LT_PRIORITY);
    Reg("PROPS", 2, LayerManager::LT_OPAQUE);
    Reg("WORLD", 9, LayerManager::LT_OPAQUE);
    Reg("WORLD", 1, LayerManager::LT_OPAQUE);
    Reg("Custom", 0, LayerManager::LT_OPAQUE);  // appended after the standard groups
    Reg("FE", 0, LayerManager::LT_TRANSPARENT);
    // The nine registrations arrive in mixed order. Opaque gives WORLD 1, WORLD 9, PROPS 2, Custom
    // 0; priority gives CHARS 3, WORLD 5, CHARS 5 across groups; FX and FE come last as
    // transparent.
    LayerManager::UpdateLayerMapping();
    EXPECT_EQ(DrawOrder(),
              (std::vector<std::string>{"WORLD", "WORLD", "PROPS", "Custom", "CHARS", "WORLD", "CHARS", "FX", "FE"}));
    // The two WORLD opaque layers in ascending number.
    const std::uint16_t first = static_cast<std::uint16_t>(Scene::LayerRemap[0]);
    // Registering WORLD 1 again joins its existing engine layer, so the new material's layer tells
    // which one stands first.
    EXPECT_EQ(first, LayerManager::MaterialLayer(Reg("WORLD", 1, LayerManager::LT_OPAQUE)));
}

TEST_F(LayerManagerTest, MaterialsShareALayerUntilTheLastGoes) {
    std::int16_t a = Reg("GLASS", 4, LayerManager::LT_TRANSPARENT);
    std::int16_t b = Reg("GLASS", 4, LayerManager::LT_TRANSPARENT);
    ASSERT_NE(a, b);
    const std::uint16_t layerA = LayerManager::MaterialLayer(a);
    EXPECT_EQ(LayerManager::MaterialLayer(a), LayerManager::MaterialLayer(b));
    // The type is part of a layer's identity: GLASS 4 as opaque gets an engine layer of its own.
    // It is registered before the active count is taken, so that count includes it.
    EXPECT_NE(LayerManager::MaterialLayer(Reg("GLASS", 4, LayerManager::LT_OPAQUE)), LayerManager::MaterialLayer(a));
    const int active = LayerManager::ActiveLayers();
    EXPECT_TRUE(LayerManager::UnRegister_Material(a));
    EXPECT_EQ(a, LayerManager::kInvalidMaterial);
    EXPECT_EQ(LayerManager::ActiveLayers(), active);
    EXPECT_TRUE(LayerManager::UnRegister_Material(b));
    EXPECT_EQ(LayerManager::ActiveLayers(), active - 1);
    // The release above already set b to kInvalidMaterial, so a second release has nothing to take
    // and answers false.
    EXPECT_FALSE(LayerManager::UnRegister_Material(b));
    // The released engine layer is handed out again.
    const std::uint16_t reused = LayerManager::MaterialLayer(Reg("FOG", 0, LayerManager::LT_OPAQUE));
    EXPECT_EQ(LayerManager::ActiveLayers(), active);
    EXPECT_EQ(reused, layerA);
}

TEST_F(LayerManagerTest, MaterialsAreTheMaterialManagersAndTheLayerGoesBeforeTheirCollection) {
    std::int16_t a = Reg("GLASS", 4, LayerManager::LT_TRANSPARENT);
    const std::uint16_t layer = LayerManager::MaterialLayer(a);
    const EngineMaterial* m = EngineMaterialManager::Find(a);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->layer, layer);
    const int active = LayerManager::ActiveLayers();

    // A second reference through the manager's sharing: the first release keeps the layer.
    std::int16_t b = Reg("GLASS", 4, LayerManager::LT_TRANSPARENT);
    // Reduce_Material finds b equal to a and answers with a, which from then on carries two
    // references.
    ASSERT_EQ(EngineMaterialManager::Reduce_Material(b), a);
    // UnRegister_Material overwrites its argument, so the first release goes through a copy and a
    // stays usable for the second.
    std::int16_t shared = a;
    EXPECT_FALSE(LayerManager::UnRegister_Material(shared));
    EXPECT_EQ(shared, LayerManager::kInvalidMaterial);
    EXPECT_EQ(LayerManager::ActiveLayers(), active);
    EXPECT_EQ(LayerManager::MaterialLayer(a), layer);

    // The last release takes the layer at once, although the material waits for the frame end.
    EXPECT_TRUE(LayerManager::UnRegister_Material(a));
    EXPECT_EQ(LayerManager::ActiveLayers(), active - 1);
    EXPECT_EQ(EngineMaterialManager::LayerMaterialCount[layer], 2) << "collected at the frame end only";
    // The count of 2 above stands for a and b, both waiting for collection, yet b can no longer
    // name a layer because the layer itself is already gone.
    EXPECT_EQ(LayerManager::MaterialLayer(b), LayerManager::kInvalidLayer);
    EngineMaterialManager::GarbageCollect();
    EXPECT_EQ(EngineMaterialManager::LayerMaterialCount[layer], 0);
}

TEST_F(LayerManagerTest, WithoutTheMaterialManagerNothingIsRegisteredNorKept) {
    EngineMaterialManager::Close();
    const int active = LayerManager::ActiveLayers();
    EXPECT_EQ(Reg("WORLD", 3, LayerManager::LT_OPAQUE), LayerManager::kInvalidMaterial);
    EXPECT_EQ(LayerManager::ActiveLayers(), active);
    std::int16_t none = 7;
    EXPECT_FALSE(LayerManager::UnRegister_Material(none));
    EXPECT_EQ(none, LayerManager::kInvalidMaterial);
    // TearDown closes the manager once more, so it is opened again here.
    EngineMaterialManager::Init(nullptr);
}

TEST_F(LayerManagerTest, LimitsFailInAnOrderlyWay) {
    for (int i = 0; i < LayerManager::kAssignableLayers; ++i) {
        ASSERT_NE(Reg("WORLD", static_cast<std::int16_t>(i), LayerManager::LT_OPAQUE), LayerManager::kInvalidMaterial);
    }
    EXPECT_EQ(Reg("WORLD", 500, LayerManager::LT_OPAQUE), LayerManager::kInvalidMaterial);
    // With every assignable layer taken, a new number is refused, but number 7 already has its
    // layer and needs no free one.
    EXPECT_NE(Reg("WORLD", 7, LayerManager::LT_OPAQUE), LayerManager::kInvalidMaterial) << "an existing layer";
    LayerManager::UpdateLayerMapping();
    EXPECT_EQ(Scene::LayerRemapSize, 111u);

    // 18 standard groups and these 14 make 32, which fills the group table.
    for (int i = 0; i < 14; ++i) {
        EXPECT_NE(LayerManager::RegisterGroup(("G" + std::to_string(i)).c_str(), LayerManager::LT_NONE), nullptr);
    }
    EXPECT_EQ(LayerManager::RegisterGroup("OneTooMany", LayerManager::LT_NONE), nullptr);
    EXPECT_EQ(LayerManager::_Register_Material(0, "OneTooMany", 0, 0, 0, LayerManager::LT_OPAQUE, nullptr, 0),
              LayerManager::kInvalidMaterial);
    EXPECT_EQ(LayerManager::RegisterGroup("A_GROUP_NAME_OF_THIRTY_TWO_CHARS", LayerManager::LT_NONE), nullptr);
}

}  // namespace
