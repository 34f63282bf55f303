// World hybrids: the loading-screen flag and the plug-ins their seeds name.
#include "entities/hybrids/world_hybrids.h"

#include <gtest/gtest.h>

#include "entities/plugins/tests/plugin_fixture.h"

namespace {

using WorldHybridsTest = PluginFixture;

// Creates one world per flag value, editing the seed and its plug-in seeds first, and checks what
// the finished hybrid took from them. The values 0, 1 and 7 show that the 32-bit seed value
// becomes a plain bool: 7 has to read as true just as 1 does.
TEST_F(WorldHybridsTest, TheWorldKeepsItsFlagAndEachPluginItsResource) {
    for (const std::uint32_t disable : {0u, 1u, 7u}) {
        auto* seed = reinterpret_cast<HybridSeedWorld*>(mSeed);
        ASSERT_NE(CreateHybridSeed(ELFHASH::BuildHash("HybridWorld"), seed, sizeof mSeed), nullptr);
        EXPECT_EQ(seed->mLoadingScreenDisable, 0u);
        seed->mLoadingScreenDisable = disable;
        // The plug-in seeds follow the world's own seed in mSeed and are walked by Next() up to
        // the end marker. Defaults are checked before their seed is edited, and a plug-in ID with
        // no case here fails the test.
        for (HybridSeedHeader* header = seed->Next(); header->mType != kHybridSeedEnd; header = header->Next()) {
            switch (header->mID) {
                case PluginCollisionMesh::kEnum:
                    static_cast<PluginSeedCollisionMesh*>(header)->CollisionMesh.m_Data[0] = 11;
                    break;
                case cPluginModel::kEnum:
                    EXPECT_EQ(static_cast<cPluginSeedModel*>(header)->mColour, 0x80808080u);
                    static_cast<cPluginSeedModel*>(header)->mMeshName.m_Data[0] = 22;
                    break;
                case PluginNavigationMesh::kEnum:
                    EXPECT_EQ(static_cast<PluginSeedNavigationMesh*>(header)->mUpHeightDistance, 0.5f);
                    static_cast<PluginSeedNavigationMesh*>(header)->mNavigationResource.m_Data[0] = 33;
                    break;
                default:
                    ADD_FAILURE() << header->mID;
            }
        }
        auto* world = static_cast<cHybridWorld*>(gHybridManager.HybridCreate(seed));
        ASSERT_NE(world, nullptr);
        EXPECT_EQ(world->mDisableLoadingScreenInMyZone, disable != 0) << disable;
        EXPECT_FALSE(world->mFirstUpdate);
        EXPECT_EQ(world->mCollision.mColMeshClient.pHybrid, world);
        EXPECT_EQ(world->mNavigation.mNavigationResource.m_Data[0], 33u);
        // The plug-ins are members of the hybrid, so the lookup by enum has to give the address of
        // mMesh itself.
        EXPECT_EQ(gHybridManager.GetpPlugin(world, cPluginModel::kEnum), &world->mMesh);
    }
    auto* level = static_cast<cHybridWorldLevel*>(Create("HybridWorldLevel", "level"));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(gHybridManager.GetpPlugin(level, PluginNavigationWorld::kEnum), &level->mWorldMap);
}

}  // namespace
