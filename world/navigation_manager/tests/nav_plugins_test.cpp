/*
 * Runs the navigation plug-ins together with the hybrid manager, the asset manager and the global
 * gNavManager. Three small hybrid types carry a mesh, a world map, or physics with a nav lock, and
 * tests create them by type name with edited seeds. Bodies arrive through Stream under a path
 * whose hash must match the one in the seed; some lock tests register a mesh with gNavManager
 * directly, then move the walker and step it. The managers are global, so SetUp and TearDown clear
 * them around each test, and the bodies must outlive the slots that point at them.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "entities/plugins/behaviour/plugin_nav_lock.h"
#include "entities/plugins/physics/plugin_physics.h"
#include "entities/plugins/tests/plugin_fixture.h"
#include "entities/plugins/world_plugins.h"
#include "framework/clocks/dispatcher.h"
#include "platform/os/os_report.h"
#include "render/framework/visibility/visibility.h"
#include "tools/formats/level_writer.h"
#include "world/navigation_manager/navigation_manager.h"
#include "world/navigation_manager/tests/nav_fixtures.h"

namespace {

using nav_test::Mesh;
using nav_test::Square;

// Walker type with a physics plug-in and a nav lock. gWalkerOffsets finds both members by byte
// offset, so a plug-in added here needs an entry there too.
class cHybridTestNavWalker final : public Hybrid {
public:
    PluginPhysics mPhysics;
    PluginNavLock mLock;
    // gWalkerInfo takes the address of this variable, so each of the three hybrid types has one of
    // its own.
    static inline std::uint32_t mBaseID = 0;
};

class cHybridTestNavMesh final : public Hybrid {
public:
    PluginNavigationMesh mMesh;
    static inline std::uint32_t mBaseID = 0;
};

class cHybridTestNavWorld final : public Hybrid {
public:
    PluginNavigationWorld mWorld;
    static inline std::uint32_t mBaseID = 0;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
HybridPluginOffset gWalkerOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTestNavWalker, mPhysics), PluginPhysics::kEnum),
    HybridPluginOffset::Entry(offsetof(cHybridTestNavWalker, mLock), PluginNavLock::kEnum),
    HybridPluginOffset::End(),
};
HybridPluginOffset gMeshOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTestNavMesh, mMesh), PluginNavigationMesh::kEnum),
    HybridPluginOffset::End(),
};
HybridPluginOffset gWorldOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridTestNavWorld, mWorld), PluginNavigationWorld::kEnum),
    HybridPluginOffset::End(),
};
#pragma GCC diagnostic pop
HybridAttributeTable gNoAttributes(nullptr);
// The string is the type name that the tests pass to Create. Globals of one source file are built
// from top to bottom, so the offset tables and gNoAttributes stand ahead of the infos that point
// at them.
HybridInfo gWalkerInfo("HybridTestNavWalker", &ConstructHybrid<cHybridTestNavWalker>, gWalkerOffsets,
                       &cHybridTestNavWalker::mBaseID, sizeof(cHybridTestNavWalker), sizeof(HybridSeed), &gNoAttributes,
                       nullptr);
HybridInfo gMeshInfo("HybridTestNavMesh", &ConstructHybrid<cHybridTestNavMesh>, gMeshOffsets,
                     &cHybridTestNavMesh::mBaseID, sizeof(cHybridTestNavMesh), sizeof(HybridSeed), &gNoAttributes,
                     nullptr);
HybridInfo gWorldInfo("HybridTestNavWorld", &ConstructHybrid<cHybridTestNavWorld>, gWorldOffsets,
                      &cHybridTestNavWorld::mBaseID, sizeof(cHybridTestNavWorld), sizeof(HybridSeed), &gNoAttributes,
                      nullptr);

// Two box cells side by side: Kitchen for x below 1, Garden from 1 up; each the one cell of its zone.
std::vector<std::uint8_t> TwoCells() {
    Tools::LevelDescription level;
    level.name = "house";
    Tools::LevelDescription::Cell kitchen{
        "VIZCELL_Kitchen", {Tools::BoxVolume({-10, -10, -10, 0}, {1, 10, 10, 0})}, {}, {}};
    Tools::LevelDescription::Cell garden{
        "VIZCELL_Garden", {Tools::BoxVolume({1, -10, -10, 0}, {10, 10, 10, 0})}, {}, {}};
    // The order sets the numbers: Kitchen becomes cell 0 and Garden cell 1, and the tests use
    // these numbers directly.
    level.cells = {kitchen, garden};
    // The zones follow the order of the cells, so Garden is zone 1 as well as cell 1.
    level.zones.push_back({"ZONE_Kitchen", {1}, {0}, 0xFFFFFFFF});
    level.zones.push_back({"ZONE_Garden", {0}, {1}, 0xFFFFFFFF});
    return Tools::WriteLevel(level);
}

// Gives each test a loaded two-cell level, empty asset and navigation managers, and helpers that
// build hybrids and feed them bodies.
class NavPluginTest : public PluginFixture {
protected:
    void SetUp() override {
        PluginFixture::SetUp();
        gVoskAssetManager.Assets().Clear();
        const Visibility::Level* level =
            Visibility::Level::Load(mLevel.data(), static_cast<std::uint32_t>(mLevel.size()), "house");
        ASSERT_NE(level, nullptr);
        Visibility::VisibilityModule::msSingleton.SetLevel(level);
        // A step lasts a quarter of a second; the distances expected in the fade test are worked
        // out from this value.
        KRELL::Clocks::Dispatcher::SetSimRate(0.25f);
    }
    // The base class goes first, then whatever still holds a slot is released, such as the meshes
    // that lock tests register without a client. A slot left over would shift the slot numbers of
    // the next test, which expects its first mesh in slot 0. The bodies are fixture members and so
    // still exist at this point.
    void TearDown() override {
        PluginFixture::TearDown();
        for (std::int32_t i = 0; i < NavigationManager::kSlots; ++i) {
            const NavigationSlot& slot = gNavManager.Slot(i);
            // A dynamic slot is released by its index, because its cell number is made up by the
            // manager; a static one is released by zone and cell.
            if (slot.m_InUse && slot.m_Dynamic) {
                gNavManager.UnRegisterNavigation(i);
            } else if (slot.m_InUse) {
                gNavManager.UnRegisterNavigation(slot.m_ZoneId, slot.m_CellId);
            }
        }
        gNavManager.UnRegisterWorldMap();
        Visibility::VisibilityModule::msSingleton.SetLevel(nullptr);
        gVoskAssetManager.Assets().Clear();
    }

    // Streams a body in under a file name, as a level stream would.
    void Stream(std::vector<std::uint8_t>& body, const char* path, const char* type) {
        // The asset is identified by the path and type, so Stream and Unstream need the same pair
        // for one body, and the path must be the one hashed into the hybrid's seed.
        cVoskFileIdentifier id;
        id.SetFileName(path, type);
        ASSERT_TRUE(gVoskAssetManager.AssetLoad(body.data(), static_cast<std::uint32_t>(body.size()), id));
    }
    void Unstream(std::vector<std::uint8_t>& body, const char* path, const char* type) {
        cVoskFileIdentifier id;
        id.SetFileName(path, type);
        gVoskAssetManager.AssetUnLoad(body.data(), static_cast<std::uint32_t>(body.size()), id);
    }

    // Creates a mesh hybrid that waits for the asset named by path; a null path leaves the
    // resource hash at 0. The height check of 3.0 is the value that later comes back as the base
    // height of the cell.
    cHybridTestNavMesh* MeshHybrid(const char* path, bool dynamic = false) {
        return static_cast<cHybridTestNavMesh*>(Create("HybridTestNavMesh", "navmesh", [&](HybridPluginSeed& s) {
            // The mesh type has a single plug-in, so the seed is cast without looking at mID.
            // Walker has two plug-ins and must choose by mID.
            auto& seed = static_cast<PluginSeedNavigationMesh&>(s);
            seed.mNavigationResource.m_Data[0] = path != nullptr ? cVoskFileIdentifier::NameHashOf(path) : 0;
            seed.mDynamic = dynamic ? 1 : 0;
            seed.mHeightCheck = 3.0f;
        }));
    }

    // Creates a walker with an active lock and returns the lock itself. The reference points into
    // the hybrid, so it ends when that hybrid is destroyed.
    PluginNavLock& Walker(const cVector& position, bool advanced = false, bool zoneLocked = false) {
        auto* hybrid = static_cast<cHybridTestNavWalker*>(Create(
            "HybridTestNavWalker", "walker",
            [&](HybridPluginSeed& s) {
                if (s.mID == PluginPhysics::kEnum) {
                    static_cast<PluginSeedPhysics&>(s).mPrimitiveType =
                        PrimitiveType::OFF;  // no body: teleports move the hybrid
                } else if (s.mID == PluginNavLock::kEnum) {
                    auto& seed = static_cast<PluginSeedNavLock&>(s);
                    seed.mActive = 1;
                    seed.mAdvanced = advanced ? 1 : 0;
                    seed.mZoneLocked = zoneLocked ? 1 : 0;
                }
            },
            position));
        EXPECT_NE(hybrid, nullptr);
        return hybrid->mLock;
    }
    // Bodies stay alive until the hybrids whose clients registered them are gone.
    std::vector<std::uint8_t>& Keep(std::vector<std::uint8_t> body) { return mBodies.emplace_back(std::move(body)); }
    // Writes the hybrid's position directly; the lock does not react until the next Step or
    // ProcessNavLockedEntities.
    static void MoveTo(PluginNavLock& lock, const cVector& p) { lock.mpHybrid->mPosition.wa = p; }
    // The time passed in is zero at each call, so the length of a step comes from the sim rate set
    // in SetUp.
    static void Step(PluginNavLock& lock) { lock.SimUpdate(cTime(0)); }

    std::vector<std::uint8_t> mLevel = TwoCells();
    // A deque keeps references to its elements valid when more are added at the end, so the result
    // of an earlier Keep survives later ones. A vector could move its elements and leave those
    // references dangling.
    std::deque<std::vector<std::uint8_t>> mBodies;
    Host::ReportCapture capture;
};

TEST_F(NavPluginTest, StaticMeshStreamsInUnderTheCellOfItsFileName) {
    std::vector<std::uint8_t>& body = Keep(Mesh(Square(-2.0f)));
    const char* path = "levels\\house\\navmesh_00_Garden.nav";
    cHybridTestNavMesh* hybrid = MeshHybrid(path);
    Stream(body, path, kNavMeshAssetType);
    const cPluginNavMeshAssetClient& client = hybrid->mMesh.mNavMeshClient;
    // "Garden" is cut out of "navmesh_00_Garden.nav" and matched with VIZCELL_Garden, which is
    // cell 1 in zone 1.
    EXPECT_EQ(client.m_ZoneId, 1u);
    EXPECT_EQ(client.m_CellId, 1u);
    ASSERT_EQ(client.m_SlotId, 0) << capture.Text();
    EXPECT_STREQ(gNavManager.Slot(0).m_Filename, "Garden");
    // The 3.0 is mHeightCheck from the seed, carried through the client into the slot.
    EXPECT_FLOAT_EQ(gNavManager.GetBaseHeightForCellId(1), 3.0f);
    EXPECT_STREQ(path, "levels\\house\\navmesh_00_Garden.nav");  // the asset's own name is left alone
    Unstream(body, path, kNavMeshAssetType);
    EXPECT_FALSE(gNavManager.IsCellLoaded(1));
    // Unloading resets the client's cell as well as freeing the slot, so the client can take the
    // asset again.
    EXPECT_EQ(client.m_CellId, 0xFFFFFFFFu);

    // Loaded before the plug-in attaches, and released by its DeInit.
    gHybridManager.DestroyAll();
    // From here on `client` refers to a destroyed hybrid, so the remaining checks ask gNavManager
    // alone.
    Stream(body, path, kNavMeshAssetType);
    (void)MeshHybrid(path);
    EXPECT_TRUE(gNavManager.IsCellLoaded(1));
    gHybridManager.DestroyAll();
    EXPECT_FALSE(gNavManager.IsCellLoaded(1));
}

TEST_F(NavPluginTest, NamesThatDoNotFitAreRefused) {
    std::vector<std::uint8_t>& body = Keep(Mesh(Square(0.0f)));
    // The longest mesh name that RegisterNavigation takes is 47 characters, as the manager's own
    // tests show, so 48 is one too many. The other path, "navmesh.nav", has no cell part at all.
    const std::string longCell = "levels\\navmesh_00_" + std::string(48, 'k') + ".nav";
    const char* paths[] = {"navmesh.nav", longCell.c_str()};
    for (const char* path : paths) {
        capture.Clear();
        cHybridTestNavMesh* hybrid = MeshHybrid(path);
        Stream(body, path, kNavMeshAssetType);
        EXPECT_EQ(hybrid->mMesh.mNavMeshClient.m_SlotId, -1) << path;
        EXPECT_NE(capture.Text().find("ERROR"), std::string::npos) << path;
    }
    // An unknown cell registers under no cell.
    const char* unknown = "navmesh_00_Cellar.nav";
    cHybridTestNavMesh* hybrid = MeshHybrid(unknown);
    Stream(body, unknown, kNavMeshAssetType);
    EXPECT_EQ(hybrid->mMesh.mNavMeshClient.m_CellId, Nav::kNoCell);
    // The mesh still takes a slot: a name of the right form that matches no cell of the level is
    // not refused.
    EXPECT_NE(hybrid->mMesh.mNavMeshClient.m_SlotId, -1);
}

TEST_F(NavPluginTest, DynamicMeshIsACopyWipedOnUnload) {
    std::vector<std::uint8_t>& body = Keep(Mesh("dynamic\n" + Square(0.0f)));
    const char* path = "lift.nav";
    cHybridTestNavMesh* hybrid = MeshHybrid(path, true);
    Stream(body, path, kNavMeshAssetType);
    const cPluginNavMeshAssetClient& client = hybrid->mMesh.mNavMeshClient;
    ASSERT_NE(client.m_SlotId, -1) << capture.Text();
    // The slot is looked up by the address of the storage inside the client, which shows that the
    // manager works on the copy and not on the streamed body.
    EXPECT_EQ(gNavManager.FindSlotIndex(client.m_DynamicMeshStorageArea), client.m_SlotId);
    // A dynamic body holds its four 16-byte vertices twice after the 80 header bytes, so 80 + 128
    // = 208 is the first byte of triangle 0's id. A tag such as 0x35000000 would put 0x35 there.
    EXPECT_EQ(body[80 + 2 * 4 * 16], 0);  // the asset itself is not tagged
    Unstream(body, path, kNavMeshAssetType);
    EXPECT_EQ(client.m_pDynamicCopy, nullptr);
    // Unloading fills exactly the bytes the copy occupied with 0x0F; the byte right after them,
    // checked below, is still 0.
    for (std::size_t i = 0; i < body.size(); ++i) {
        ASSERT_EQ(client.m_DynamicMeshStorageArea[i], 0x0F) << i;
    }
    EXPECT_EQ(client.m_DynamicMeshStorageArea[body.size()], 0);

    // A body bigger than the storage is refused.
    std::string big = "dynamic\n";
    // Fifty vertices stored twice at 16 bytes each already make 1600 bytes, so the header and the
    // triangle push the body over the limit.
    for (int i = 0; i < 50; ++i) {
        big += "v " + std::to_string(i) + " 0 0\n";
    }
    std::vector<std::uint8_t>& large = Keep(Mesh(big + "t 0 1 2\n"));
    ASSERT_GT(large.size(), 1600u);
    const char* largePath = "crane.nav";
    cHybridTestNavMesh* crane = MeshHybrid(largePath, true);
    capture.Clear();
    Stream(large, largePath, kNavMeshAssetType);
    EXPECT_EQ(crane->mMesh.mNavMeshClient.m_SlotId, -1);
    EXPECT_NE(capture.Text().find("1600"), std::string::npos) << capture.Text();
}

TEST_F(NavPluginTest, ZeroResourceAttachesNothing) {
    cHybridTestNavMesh* hybrid = MeshHybrid(nullptr);
    EXPECT_EQ(hybrid->mMesh.mNavMeshClient.mpAsset, nullptr);
    // SetUp emptied the asset table, so a count of zero means that the hybrid did not add an entry
    // for hash 0.
    EXPECT_EQ(gVoskAssetManager.Assets().Count(), 0u);
    // Runs the plug-in's release path with no asset attached.
    gHybridManager.DestroyAll();
}

TEST_F(NavPluginTest, WorldMapStreamsInAndFindsItsZonesCells) {
    // The zones are listed in another order than the level's cells, so a mix-up of zone and cell
    // numbers shows: garden is world zone 0 but cell 1. Attic has no cell in the level.
    std::vector<std::uint8_t>& world =
        Keep(nav_test::World("zone garden 0 0 0\nzone Kitchen 5 0 0\nzone Attic 0 9 0\n"));
    const char* path = "levels\\house.nwd";
    auto* hybrid = static_cast<cHybridTestNavWorld*>(Create("HybridTestNavWorld", "world", [&](HybridPluginSeed& s) {
        static_cast<PluginSeedNavigationWorld&>(s).mNavigationWorld.m_Data[0] = cVoskFileIdentifier::NameHashOf(path);
    }));
    ASSERT_NE(hybrid, nullptr);
    Stream(world, path, kNavWorldAssetType);
    ASSERT_TRUE(gNavManager.WorldMap().m_InUse) << capture.Text();
    // The directory and the extension are dropped from the path.
    EXPECT_STREQ(gNavManager.WorldMap().m_Filename, "house");
    EXPECT_EQ(gNavManager.GetZoneId(1), 0);  // "VIZCELL_Garden", in any letter case
    EXPECT_EQ(gNavManager.GetZoneId(0), 1);
    EXPECT_EQ(gNavManager.GetZoneInfo(2)->m_CellId, static_cast<std::int32_t>(Nav::kNoCell));
    Unstream(world, path, kNavWorldAssetType);
    EXPECT_FALSE(gNavManager.WorldMap().m_InUse);
}

TEST_F(NavPluginTest, NormalLockPutsAWalkerBackOnTheBorderOfItsLastTriangle) {
    std::vector<std::uint8_t>& floor = Keep(Mesh(Square(-3.0f)));  // x -3 to -2, in the kitchen
    gNavManager.RegisterNavigation(0, 0, false, 0.5f, 1.0f, 1.0f, "floor", floor.data(),
                                   static_cast<std::uint32_t>(floor.size()));
    // In this square triangle 0 covers z up to x + 3. At x = -2.1 that is 0.9, so a z of 0.5 lies
    // in triangle 0.
    PluginNavLock& lock = Walker(cVector(-2.1f, 0.0f, 0.5f, 1.0f));
    Step(lock);
    EXPECT_EQ(lock.m_CellId, 0u);
    EXPECT_EQ(lock.m_LastTriangle, 0x00000000);
    EXPECT_FALSE(lock.m_OffNavMesh);

    // Less than a hundredth of a unit: not processed.
    lock.m_LastTriangle = 0x00000001;
    MoveTo(lock, cVector(-2.095f, 0.0f, 0.5f, 1.0f));
    Step(lock);
    EXPECT_EQ(lock.m_LastTriangle, 0x00000001);
    lock.m_LastTriangle = 0x00000000;

    // Off the east edge (x = -2) of triangle 0: back to the point of its border nearest to the last position
    // on the mesh, (-2.1, 0, 0.5).
    MoveTo(lock, cVector(-1.5f, 0.0f, 0.9f, 1.0f));
    Step(lock);
    const cVector p = lock.mpHybrid->mPosition.wa;
    EXPECT_FLOAT_EQ(p.x, -2.0f);
    // The z comes from the last good position, 0.5. The border point nearest to the attempted
    // position would have z 0.9, so this check tells the two rules apart.
    EXPECT_FLOAT_EQ(p.z, 0.5f);
    // The corrected point becomes the new last position, so the next step starts from the border.
    EXPECT_FLOAT_EQ(lock.m_LastPosition.x, -2.0f);

    // A walker that never found the mesh is flagged and left alone.
    PluginNavLock& lost = Walker(cVector(-8.0f, 0.0f, 0.0f, 1.0f));
    Step(lost);
    EXPECT_TRUE(lost.m_OffNavMesh);
    EXPECT_FLOAT_EQ(lost.mpHybrid->mPosition.wa.x, -8.0f);
}

TEST_F(NavPluginTest, ZoneLockKeepsAWalkerInItsCell) {
    std::vector<std::uint8_t>& kitchen = Keep(Mesh(Square(0.0f)));  // x 0 to 1
    std::vector<std::uint8_t>& garden = Keep(Mesh(Square(1.0f)));   // x 1 to 2
    // Three different distances, so that a swap between them on the way to the lock would show.
    gNavManager.RegisterNavigation(0, 0, false, 0.7f, 1.2f, 1.4f, "k", kitchen.data(),
                                   static_cast<std::uint32_t>(kitchen.size()));
    gNavManager.RegisterNavigation(1, 1, false, 0.5f, 1.0f, 1.0f, "g", garden.data(),
                                   static_cast<std::uint32_t>(garden.size()));
    PluginNavLock& lock = Walker(cVector(0.75f, 0.0f, 0.25f, 1.0f), false, true);
    Step(lock);  // from no cell: only the new cell's distances
    EXPECT_EQ(lock.m_CellId, 0u);
    EXPECT_FLOAT_EQ(lock.m_NavUpStartDistance, 0.7f);
    EXPECT_FLOAT_EQ(lock.m_NavCheckDistance, 1.2f);
    EXPECT_FLOAT_EQ(lock.m_AdvancedNavCheckDistance, 1.4f);
    // The garden mesh lies under x = 1.5, so the walker is stopped by the zone lock and not by a
    // lack of floor.
    MoveTo(lock, cVector(1.5f, 0.0f, 0.25f, 1.0f));
    Step(lock);
    EXPECT_EQ(lock.m_CellId, 0u);
    // The walker returns to where it stood, 0.75, and not to the border at x = 1 as a normal lock
    // off the mesh would place it.
    EXPECT_FLOAT_EQ(lock.mpHybrid->mPosition.wa.x, 0.75f);
}

TEST_F(NavPluginTest, FadeOverrideBringsTheCheckDistanceBackOverItsSeconds) {
    PluginNavLock& lock = Walker(cVector(-8.0f, 0.0f, 0.0f, 1.0f));
    // Neither 1 nor 10 seconds starts a fade, while 2 seconds below does.
    for (const float seconds : {1.0f, 10.0f}) {
        lock.SetOverride(true, 5.0f);
        lock.FadeOverride(seconds);
        EXPECT_FALSE(lock.m_OverrideFadeActive) << seconds;
    }
    lock.SetOverride(true, 5.0f);
    lock.FadeOverride(2.0f);
    ASSERT_TRUE(lock.m_OverrideFadeActive);
    // A quarter of a second a step; the ninth step passes the two seconds and ends the fade.
    const float expected[] = {4.5f, 4.0f, 3.5f, 3.0f, 2.5f, 2.0f, 1.5f, 1.0f, 1.0f};
    for (const float distance : expected) {
        // Half a unit a step keeps the walker above the hundredth of a unit below which a step is
        // not processed.
        MoveTo(lock, lock.mpHybrid->mPosition.wa + cVector(0.5f, 0.0f, 0.0f));
        Step(lock);
        EXPECT_FLOAT_EQ(lock.m_OverrideNavCheckDistance, distance);
    }
    EXPECT_FALSE(lock.m_OverrideFadeActive);
    EXPECT_FALSE(lock.m_HeightOverride);
    // The fade cleared m_HeightOverride when it ended, so this call has nothing to start from.
    lock.FadeOverride(2.0f);  // no override to fade
    EXPECT_FALSE(lock.m_OverrideFadeActive);
}

TEST_F(NavPluginTest, AdvancedLockTakesTenPlacesAndFollowsTheFloor) {
    std::vector<std::uint8_t>& floor = Keep(Mesh(Square(-3.0f, 0.25f)));
    gNavManager.RegisterNavigation(0, 0, false, 0.5f, 1.0f, 1.0f, "floor", floor.data(),
                                   static_cast<std::uint32_t>(floor.size()));
    std::vector<PluginNavLock*> locks;
    // All eleven ask for advanced mode at the same spot; places are given in order of creation.
    for (int i = 0; i < 11; ++i) {
        locks.push_back(&Walker(cVector(-2.5f, 0.0f, 0.5f, 1.0f), true));
    }
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(locks[static_cast<std::size_t>(i)]->m_AdvancedLocking) << i;
    }
    EXPECT_FALSE(locks[10]->m_AdvancedLocking);  // the eleventh works in normal mode

    PluginNavLock& lock = *locks[0];
    MoveTo(lock, cVector(-2.4f, 0.0f, 0.5f, 1.0f));
    // Advanced locks are handled by this one call on the manager, not by a Step on each lock.
    gNavManager.ProcessNavLockedEntities();
    EXPECT_FLOAT_EQ(lock.m_LastPosition.y, 0.25f);  // the height from the mesh under the body
    EXPECT_FLOAT_EQ(lock.m_LastPosition.x, -2.4f);
    // Advanced mode keeps no last triangle, unlike the normal lock above.
    EXPECT_EQ(lock.m_LastTriangle, -1);

    // Released places are taken again.
    gHybridManager.HybridDestroy(lock.mpHybrid);
    // Nine of the first ten walkers still hold their places, so this one can only get the place of
    // the destroyed walker. `lock` and locks[0] must not be used any more.
    PluginNavLock& again = Walker(cVector(-2.5f, 0.0f, 0.5f, 1.0f), true);
    EXPECT_TRUE(again.m_AdvancedLocking);
}

}  // namespace
