// The mesh pools of the token and player entities: counter pieces and tags share 80 meshes, plinths 40,
// and a mesh given back is handed out again.
#include <gtest/gtest.h>

#include <vector>

#include "entities/hybrid_system/hybrid_loader.h"
#include "entities/hybrid_system/hybrid_manager.h"
#include "entities/tests/test_arena.h"
#include "game/scene/entities/board_entities.h"
#include "render/framework/models/model_instance.h"
#include "render/framework/models/model_prop.h"
#include "render/framework/models/render_types.h"
#include "render/framework/tests/scubi_fixture.h"
#include "tools/formats/entity_writer.h"

namespace {

// Brings up the model instance and prop managers on the allocator of ScubiTest, and holds a token
// and a player that are filled in by hand, not loaded from assets.
class BoardMeshTest : public ScubiTest {
protected:
    void SetUp() override {
        ScubiTest::SetUp();
        ASSERT_EQ(cModelInstanceManager::mSingleton.PreInit(&mAlloc), eCALL_SUCCESS);
        ASSERT_EQ(cModelPropManager::mSingleton.PreInit(&mAlloc), eCALL_SUCCESS);
        mToken.mpPlayerTagName = "Kettle";
        mToken.mCounterMeshGuid = 0x1234u;
        mPlayer.mPlayerIndex = 2;
        mPlayer.mOwnershipPlinthGuid = 0x5678u;
    }
    // Meshes go back before the managers they depend on are shut down, and the managers close in
    // the reverse of their start order. The create and destroy calls for tags are static, so the
    // pool is not part of mToken, and an entry left taken would be missing from the next test.
    void TearDown() override {
        for (cInstanceMesh* mesh : mMeshes) {
            cHybridVNToken::DestroyMesh(mesh);
        }
        for (cPlinthMesh* plinth : mPlinths) {
            cHybridVNPlayer::DestroyMesh(plinth);
        }
        (void)cModelPropManager::mSingleton.PostDeInit();
        (void)cModelInstanceManager::mSingleton.PostDeInit();
        ScubiTest::TearDown();
    }

    cHybridVNToken mToken;
    cHybridVNPlayer mPlayer;
    // Each mesh may be listed once only, because TearDown destroys every entry.
    std::vector<cInstanceMesh*> mMeshes;
    std::vector<cPlinthMesh*> mPlinths;
};

TEST_F(BoardMeshTest, TheEightyFirstTagMeshIsNullUntilOneIsGivenBack) {
    cInstanceMesh* counter = mToken.CreateCounterMesh();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->pOwnershipTagWriter, nullptr);
    mMeshes.push_back(counter);
    cInstanceMesh* tag = cHybridVNToken::CreateOwnershipTransferTag(0x9ABCu);
    ASSERT_NE(tag, nullptr);
    EXPECT_NE(tag->pOwnershipTagWriter, nullptr);  // the tag's icon channel
    mMeshes.push_back(tag);
    // With the counter and the tag already taken, 78 more fill the pool of 80. Both kinds of
    // request must then fail, as they draw on the same entries.
    while (mMeshes.size() < kNumInstanceMeshes) {
        cInstanceMesh* mesh = mToken.CreateCounterMesh();
        ASSERT_NE(mesh, nullptr) << mMeshes.size();
        mMeshes.push_back(mesh);
    }
    EXPECT_EQ(mToken.CreateCounterMesh(), nullptr);
    EXPECT_EQ(cHybridVNToken::CreateOwnershipTransferTag(0x9ABCu), nullptr);

    cHybridVNToken::DestroyMesh(tag);
    EXPECT_FALSE(tag->Mesh.IsValid());
    EXPECT_EQ(tag->pOwnershipTagWriter, nullptr);
    // The pointer is already in mMeshes from its first use, so it is not added again; a second
    // entry would make TearDown destroy it twice.
    EXPECT_EQ(mToken.CreateCounterMesh(), tag);  // the freed entry comes back
    cHybridVNToken::DestroyMesh(nullptr);
}

TEST_F(BoardMeshTest, PlinthsComeFromTheirOwnPoolOfForty) {
    cInstanceMesh* counter = mToken.CreateCounterMesh();
    ASSERT_NE(counter, nullptr);
    mMeshes.push_back(counter);
    // The difference is compared, not the total, so the check holds whatever number the player
    // starts from.
    const std::int32_t before = mPlayer.mPlinthMeshInstanceNum;
    while (mPlinths.size() < kNumPlinthMeshes) {
        cPlinthMesh* plinth = mPlayer.CreatePlinthMesh();
        ASSERT_NE(plinth, nullptr) << mPlinths.size();
        mPlinths.push_back(plinth);
    }
    EXPECT_EQ(mPlayer.mPlinthMeshInstanceNum, before + kNumPlinthMeshes);
    EXPECT_EQ(mPlayer.CreatePlinthMesh(), nullptr);
    cInstanceMesh* another = mToken.CreateCounterMesh();  // the tag pool is apart
    ASSERT_NE(another, nullptr);
    mMeshes.push_back(another);
    cHybridVNPlayer::DestroyMesh(mPlinths.back());
    // The freed plinth comes back at the same address, so the last entry of mPlinths is valid
    // again for TearDown.
    EXPECT_EQ(mPlayer.CreatePlinthMesh(), mPlinths.back());
    cHybridVNPlayer::DestroyMesh(nullptr);
}

// The centre piece's fade follows the height of the camera's at row, floored at 0.
TEST_F(BoardMeshTest, TheBoardCentreFadesOutAsTheCameraLooksDown) {
    // The camera hook is a lambda without captures, so the values it hands out have to be static
    // for the test to change them.
    static cMatrix camera;
    static bool haveCamera = false;
    gpBoardCameraMatrix = [](cMatrix& out) {
        out = camera;
        return haveCamera;
    };
    probe::Heap heap;
    probe::Arena arena;
    ASSERT_EQ(gHybridManager.PreInit(&heap), eCALL_SUCCESS);
    gHybridManager.SetArena(&arena);
    Tools::EntitySource source;
    source.name = "Centre";
    source.className = "HybridVNXKBoardCentre";
    std::vector<std::uint8_t> asset = Tools::WriteEntityAsset(source);
    ASSERT_NE(HybridLoader_HybridCreate(asset.data(), static_cast<std::uint32_t>(asset.size()), "board.Entity"), 0);
    auto* found = static_cast<cHybridVNXKBoardCentre*>(gHybridManager.GetpHybridFromEntityName("Centre", 0));
    ASSERT_NE(found, nullptr);
    cHybridVNXKBoardCentre& centre = *found;
    ResourceIdentifier id{};
    id.m_Data[0] = 0x4321u;
    centre.mRender.mDynamicMesh.SetResource(id, "BoardCentre", eUNATTACHED);
    cModelInstance* model = cModelPropManager::GetModelInstance(centre.mRender.mDynamicMesh.Prop());
    ASSERT_NE(model, nullptr);
    // A level that is neither 0 nor 1, so an update without a camera that wrote either extreme
    // would be noticed.
    model->mFadeLevel = 0.5f;
    centre.SimUpdate(cTime(0));  // no camera: left as it is
    EXPECT_EQ(model->mFadeLevel, 0.5f);
    // The level equals the y of the at row, and negative values stop at 0, so -0.7 gives 0.
    const struct { float atY, level; } cases[] = {{0.25f, 0.25f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {-0.7f, 0.0f}};
    haveCamera = true;
    for (const auto& c : cases) {
        camera.BuildIdentity();
        // The row is deliberately not of unit length: y = 0.25 must give exactly 0.25, whereas
        // normalising (0, 0.25, 0.5) first would give about 0.447.
        camera.za = cVector(0.0f, c.atY, 0.5f, 0.0f);
        centre.SimUpdate(cTime(0));
        EXPECT_EQ(model->mFadeLevel, c.level) << c.atY;
        EXPECT_NE(model->mpFadeModel, nullptr);
    }
    gpBoardCameraMatrix = nullptr;
    // The mesh resource is removed while the entity still exists, since centre refers to memory
    // that DestroyAll gives up. The manager then drops the arena, which is local to this test.
    centre.mRender.mDynamicMesh.RemoveResource();
    gHybridManager.DestroyAll();
    gHybridManager.SetArena(nullptr);
}

}  // namespace
