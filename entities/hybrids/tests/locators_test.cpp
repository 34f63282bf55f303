// Locators, camera locators and the debug teleport list.
#include "entities/hybrids/locators.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "entities/hybrid_system/hybrid_loader.h"
#include "entities/hybrids/debug/debug_teleport.h"
#include "entities/tests/test_arena.h"
#include "foundation/hash/elf_hash.h"

namespace {

class LocatorsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(gHybridManager.PreInit(&mHeap), eCALL_SUCCESS);
        gHybridManager.SetArena(&mArena);
        ASSERT_EQ(gDebugTeleport.Init(), eCALL_SUCCESS);
    }
    void TearDown() override {
        gHybridManager.DestroyAll();
        gHybridManager.SetArena(nullptr);
    }
    template <class Seed>
    Seed* NewSeed(const char* type) {
        // The seed buffer is shared by all calls, so each new seed replaces the last one. Create
        // the hybrid first, then ask for another seed.
        auto* seed = reinterpret_cast<Seed*>(mSeed);
        return CreateHybridSeed(ELFHASH::BuildHash(type), seed, sizeof mSeed) != nullptr ? seed : nullptr;
    }
    cHybridDebugTeleportLocator* MakeTeleport(const char* name, const char* entity = nullptr) {
        auto* seed = NewSeed<HybridSeedDebugTeleportLocator>("HybridDebugTeleportLocator");
        if (seed == nullptr) {
            return nullptr;
        }
        // With a null name the seed keeps its default mpName, whereas the entity name is written
        // even when it is null.
        if (name != nullptr) {
            seed->mpName = name;
        }
        seed->mpEntityName = entity;
        return static_cast<cHybridDebugTeleportLocator*>(gHybridManager.HybridCreate(seed));
    }

    probe::Heap mHeap;
    probe::Arena mArena;
    alignas(16) std::uint8_t mSeed[1024];
};

TEST_F(LocatorsTest, CameraLocatorsScaleTheFieldOfView) {
    const struct {
        float seed;
        float fov;
    } cases[] = {{29.5f, 50.0f}, {66.5f, 100.0f}, {0.0f, 50.0f - 29.5f * 1.3513514f}};
    // The seed value maps linearly to the field of view: 50 + (seed - 29.5) * 1.3513514. So 66.5
    // gives 50 + 37 * 1.3513514 = 100, and 0 gives about 10.14.
    for (const auto& c : cases) {
        auto* seed = NewSeed<cHybridSeedLocatorCamera>("HybridLocatorCamera");
        ASSERT_NE(seed, nullptr);
        // The seed stores the float's bits in an integer field. Assigning 29.5 directly would
        // convert it to the integer 29, which is a different bit pattern.
        seed->m_Fov = std::bit_cast<std::uint32_t>(c.seed);
        seed->m_Range = std::bit_cast<std::uint32_t>(12.5f);
        auto* camera = static_cast<cHybridLocatorCamera*>(gHybridManager.HybridCreate(seed));
        ASSERT_NE(camera, nullptr);
        EXPECT_NEAR(camera->m_Fov, c.fov, 1e-4f) << c.seed;
        EXPECT_EQ(camera->m_Range, 12.5f);
        EXPECT_TRUE(IsALocatorCamera(camera));
    }
    auto* seed = NewSeed<cHybridSeedLocator>("HybridLocator");
    ASSERT_NE(seed, nullptr);
    // The seed field is an integer and the locator's is a flag, so a nonzero value such as 7 must
    // read as true. The staircase node is left at its default and stays false.
    seed->m_CombatNode = 7;
    seed->m_CombatNodeRadius = std::bit_cast<std::uint32_t>(3.25f);
    auto* locator = static_cast<cHybridLocator*>(gHybridManager.HybridCreate(seed));
    ASSERT_NE(locator, nullptr);
    EXPECT_TRUE(locator->m_CombatNode);
    EXPECT_FALSE(locator->m_StaircaseNode);
    EXPECT_EQ(locator->m_CombatNodeRadius, 3.25f);
    // A plain locator is told apart from a camera locator, and a null pointer gives false instead
    // of being read.
    EXPECT_FALSE(IsALocatorCamera(locator));
    EXPECT_FALSE(IsALocatorCamera(nullptr));
}

TEST_F(LocatorsTest, TeleportLocatorsListThemselvesByNameUntilDestroyed) {
    // Both locators carry the same location name, but only the second has an entity name. New
    // locators go to the head of the list, so the order is second, then first.
    cHybridDebugTeleportLocator* first = MakeTeleport("Dock");
    cHybridDebugTeleportLocator* second = MakeTeleport("Dock", "Quay");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(gDebugTeleport.m_pDebugTeleportLocators, second);  // searched from the last added
    // The searches return 0 when a locator matches and -1 when none does.
    EXPECT_EQ(gDebugTeleport.TeleportToLocation("Dock"), 0);
    EXPECT_EQ(gDebugTeleport.TeleportToLocation("dock"), -1);  // exact names only
    EXPECT_EQ(gDebugTeleport.TeleportToEntity("Quay"), 0);
    EXPECT_EQ(gDebugTeleport.TeleportToEntity("Nowhere"), -1);

    // This locator was built directly and never added to the list, so removing it must leave both
    // the head and the link behind it as they were.
    cHybridDebugTeleportLocator stray;
    gDebugTeleport.RemoveTeleportLocator(&stray);
    EXPECT_EQ(gDebugTeleport.m_pDebugTeleportLocators, second);
    EXPECT_EQ(second->m_pNext, first);

    // Destroying a locator also unlinks it, so the list does not keep a pointer to a dead hybrid.
    // Here the head goes first and its successor takes its place; once the other is gone too, the
    // name is no longer found.
    gHybridManager.HybridDestroy(second);
    EXPECT_EQ(gDebugTeleport.m_pDebugTeleportLocators, first);
    gHybridManager.HybridDestroy(first);
    EXPECT_EQ(gDebugTeleport.TeleportToLocation("Dock"), -1);
}

TEST_F(LocatorsTest, TeleportLocatorNamesAreCutAndTerminated) {
    const std::string longName(60, 'k');
    cHybridDebugTeleportLocator* cut = MakeTeleport(longName.c_str());
    cHybridDebugTeleportLocator* unnamed = MakeTeleport(nullptr);
    ASSERT_NE(cut, nullptr);
    ASSERT_NE(unnamed, nullptr);
    // Of the 60 characters 47 are kept, and the terminator makes it 48. Building a std::string
    // from m_Name relies on that terminator being there.
    EXPECT_EQ(std::string(cut->m_Name), longName.substr(0, 47));
    EXPECT_STREQ(unnamed->m_Name, "");
    EXPECT_EQ(gDebugTeleport.TeleportToLocation(""), 0);
}

}  // namespace
