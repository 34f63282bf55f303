// The model plug-in on the real instance manager: its settings at Init, its tweaks, turning on and off,
// and the visibility cell it takes from its zone.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "assets/manager/asset_manager.h"
#include "entities/plugins/rfw/plugin_model.h"
#include "entities/plugins/tests/plugin_fixture.h"
#include "render/framework/layer_manager.h"
#include "render/framework/lights/light.h"
#include "render/framework/models/model_instance.h"
#include "render/framework/models/render_types.h"
#include "render/framework/tests/scubi_fixture.h"
#include "render/framework/visibility/visibility.h"
#include "tools/formats/level_writer.h"

namespace {

// Registers a small hybrid type that holds one model plug-in and drives it through the real
// managers. Make has the fixture build the type's default seeds, applies a test's edits and
// creates the hybrid; the test then reads the outcome from the model instance behind mpIns. Later
// changes reach that instance through Tweak, SetOff or a simulation tick. The managers and the
// visibility module are singletons, so set-up and teardown must leave them empty between tests.
class cHybridTestModel final : public Hybrid {
public:
    cPluginModel mModel;
    static inline std::uint32_t mBaseID = 0;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// offsetof on a class that is not standard-layout is only conditionally supported, so the warning
// is silenced around this table alone. The End entry closes the list.
HybridPluginOffset gHybridTestModelOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTestModel, mModel), cPluginModel::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
HybridAttributeTable gHybridTestModelAttributes(nullptr);
// The name must match the string Make passes, because Create finds the type by the hash of that
// string.
HybridInfo gHybridTestModelInfo("HybridTestModel", &ConstructHybrid<cHybridTestModel>, gHybridTestModelOffsets,
                                &cHybridTestModel::mBaseID, sizeof(cHybridTestModel), sizeof(HybridSeed),
                                &gHybridTestModelAttributes, nullptr);

class PluginModelTest : public PluginFixture {
protected:
    void SetUp() override {
        PluginFixture::SetUp();
        gVoskAssetManager.Assets().Clear();
        ASSERT_EQ(cModelInstanceManager::mSingleton.PreInit(&mMemory), eCALL_SUCCESS);
    }
    // Hybrids go first, while the instance manager is still up, so that their plug-ins can give
    // back their instances. The live-block check comes last, once everything has been released.
    void TearDown() override {
        PluginFixture::TearDown();
        (void)cModelInstanceManager::mSingleton.PostDeInit();
        gVoskAssetManager.Assets().Clear();
        // The module outlives the test, so a level left set here would carry over into the next
        // one.
        Visibility::VisibilityModule::msSingleton.SetLevel(nullptr);
        EXPECT_TRUE(mMemory.mLive.empty()) << mMemory.mLive.size() << " blocks left";
    }
    // The edit runs once, as the type has a single plug-in seed, which also makes the downcast
    // valid. The returned reference lasts until TearDown destroys the hybrids.
    cPluginModel& Make(const std::function<void(cPluginSeedModel&)>& edit,
                       const cVector& at = cVector(1.0f, 2.0f, 3.0f, 1.0f)) {
        Hybrid* hybrid = Create(
            "HybridTestModel", "model",
            [&](HybridPluginSeed& seed) {
                auto& model = static_cast<cPluginSeedModel&>(seed);
                // Checked before the edit, so these are the class's default seed values.
                EXPECT_EQ(model.mLightingType, static_cast<std::uint32_t>(eLIT));
                EXPECT_EQ(model.mColour, 0x80808080u);
                // A mesh name is needed for an instance to exist; a cleared one leaves mpIns null.
                model.mMeshName.m_Data[0] = 0x45;
                edit(model);
            },
            at);
        return static_cast<cHybridTestModel*>(hybrid)->mModel;
    }

    CountingAllocator mMemory;
};

TEST_F(PluginModelTest, InitSetsTheInstanceUpFromItsSeed) {
    cPluginModel& model = Make([](cPluginSeedModel& seed) {
        seed.mHiddenFlag = 0x10001;  // only the low half counts
        seed.mLightingType = eFLAT;
        seed.mShadowType = 3;
        seed.mColour = 0x11223344;
        seed.mShadowReceive = 1;
        seed.mWorldIndex = 2;
        seed.mFadeLevel = 0.25f;
        seed.mLightPeople = 1;
        seed.mLightProp = 1;
        seed.mRimLight = 1;
    });
    const cModelInstance* instance = model.mpIns;
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->mAssetName, 0x45u);
    EXPECT_EQ(instance->mpInstanceID, 1u);
    EXPECT_EQ(instance->mHiddenFlag, 1);
    EXPECT_EQ(instance->mLightingType, eFLAT);
    EXPECT_EQ(instance->mShadowType, eQBLOB);
    // The top byte 0x11 stays in place while 22 33 44 becomes 44 33 22.
    EXPECT_EQ(instance->mRGBA, 0x11443322u) << "the low three bytes reversed";
    EXPECT_TRUE(instance->mShadowReceive);
    EXPECT_EQ(instance->mWorldIndex, 2u);
    EXPECT_EQ(instance->mFadeLevel, 0.25f);
    EXPECT_EQ(instance->mLightSet, cLight::LIGHTSET_GLOBAL | cLight::LIGHTSET_PEOPLE | cLight::LIGHTSET_PROP);
    EXPECT_TRUE(instance->mRimLight);
    EXPECT_EQ(instance->mLocator.wa.z, 3.0f);

    // Moving the hybrid does not touch the instance by itself; the next tick copies the position
    // over.
    model.mpHybrid->mPosition.wa.x = 9.0f;
    (void)gHybridManager.SimUpdate(cTime(1));
    EXPECT_EQ(instance->mLocator.wa.x, 9.0f) << "placed every tick";
    model.mpHybrid->SetOff(1);
    EXPECT_EQ(instance->mHiddenFlag, 1);
    model.mpHybrid->SetOff(0);
    EXPECT_EQ(instance->mHiddenFlag, 0) << "shown on turning on though the seed hid it";
}

TEST_F(PluginModelTest, TweaksReachTheInstanceAndANewMeshStartsBare) {
    cPluginModel& model = Make([](cPluginSeedModel& seed) {
        seed.mCameraAttach = eATTACH_MATRIX;
        seed.mWorldIndex = 5;
    });
    ASSERT_NE(model.mpIns, nullptr);
    EXPECT_EQ(model.mpIns->mAttachMode, eATTACH_MATRIX);
    struct Case {
        std::uint32_t attribute;
        std::uint32_t value;
    };
    // Applied in order: attribute 11 is switched on and then off again, so only the light set bit
    // from attribute 13 remains beside the global one.
    for (const Case& c : {Case{3, 6}, Case{4, 0x80FF0000u}, Case{7, 9}, Case{11, 1}, Case{13, 1}, Case{11, 0}}) {
        model.Tweak(c.attribute, &c.value);
    }
    EXPECT_EQ(model.mpIns->mShadowType, ePROJECTEDGEOM);
    EXPECT_EQ(model.mpIns->mRGBA, 0x800000FFu);
    EXPECT_EQ(model.mpIns->mWorldIndex, 9u);
    EXPECT_EQ(model.mpIns->mLightSet, cLight::LIGHTSET_GLOBAL | cLight::LIGHTSET_PROP);
    // Tweak takes an untyped pointer, so the variable's type must suit the attribute: a float
    // here, 32-bit integers above.
    const float level = 0.5f;
    model.Tweak(10, &level);
    EXPECT_EQ(model.mpIns->mFadeLevel, 0.5f);

    ResourceIdentifier mesh;
    mesh.Clear();
    mesh.m_Data[0] = 0x46;
    // A new mesh name replaces the instance, so mpIns has to be read again afterwards.
    model.Tweak(0, &mesh);
    ASSERT_NE(model.mpIns, nullptr);
    EXPECT_EQ(model.mpIns->mAssetName, 0x46u);
    EXPECT_EQ(model.mpIns->mAttachMode, eUNATTACHED) << "recreated with attach type 0";
    EXPECT_EQ(model.mpIns->mWorldIndex, 0u) << "and none of the earlier settings";

    mesh.Clear();
    model.Tweak(0, &mesh);
    EXPECT_EQ(model.mpIns, nullptr);
    model.Tweak(3, &level);  // every setter takes the missing instance
    (void)gHybridManager.SimUpdate(cTime(1));
}

// Two cells of one zone carry the name: the first, in the zone's order, gives the bit.
TEST_F(PluginModelTest, TheVisibilityCellIsTheFirstOfItsZoneWithTheName) {
    Tools::LevelDescription description;
    description.name = "Cells";
    // Cell 0 is Hall with z from 0 to 10; cells 1 and 2 are both Lamp, from 10 to 20 and 20 to 30.
    for (int k = 0; k < 3; ++k) {
        Tools::LevelDescription::Cell cell;
        cell.name = k == 0 ? "Hall" : "Lamp";
        const float z0 = 10.0f * static_cast<float>(k);
        cell.volumes.push_back(Tools::BoxVolume({-5, -5, z0, 0}, {5, 5, z0 + 10, 0}));
        description.cells.push_back(cell);
    }
    // The zone lists cell 2 before cell 1, so zone order and level order disagree on which Lamp is
    // first.
    description.zones.push_back({"Main", {}, {0, 2, 1}, 0xFFFFFFFF});
    std::vector<std::uint8_t> image = Tools::WriteLevel(description);
    const Visibility::Level* level =
        Visibility::Level::Load(image.data(), static_cast<std::uint32_t>(image.size()), "cells");
    ASSERT_NE(level, nullptr);
    Visibility::VisibilityModule::msSingleton.SetLevel(level);

    const char* lamp = "Lamp";
    // The position lies inside Hall, so a Lamp result can only come from the name.
    cPluginModel& model = Make([&](cPluginSeedModel& seed) { seed.mVizCellName = lamp; }, cVector(0, 0, 5, 1));
    // Bit 2 is the cell's index in the level, not its place in the zone's list, which would give
    // 0b10.
    EXPECT_EQ(model.mpIns->mLastKnownCellMask.v[0], 0b100u);
    const char* none = "Attic";
    cPluginModel& other = Make([&](cPluginSeedModel& seed) { seed.mVizCellName = none; }, cVector(0, 0, 5, 1));
    EXPECT_TRUE(other.mpIns->mCellMaskUpdateRequired) << "no match leaves the mask unset";
    EXPECT_FALSE(model.mpIns->mCellMaskUpdateRequired);
}

}  // namespace
