// The dice scene over the board's own collision mesh: its text source (data/demo/board_collision.txt),
// written and read as the disc's asset, in place of the floor box.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "entities/plugins/collision_asset_client.h"
#include "physics/collision/collision_archive_reader.h"
#include "physics/dynamics/tests/dice_scene.h"
#include "tools/formats/collision_writer.h"

namespace board_mesh_dice {

// The board replaces the floor box that the base scene puts in. mAsset is declared before mClient
// and mBoard, so it is destroyed last, after the client that reads from its bytes and the entity
// built on that volume.
class BoardMeshDice : public dice_scene::DiceScene {
protected:
    void SetUp() override {
        DiceScene::SetUp();
        // The box has to go, or the dice could come to rest on it instead of on the mesh.
        PhysicsHelper::RemoveEntity(mFloor);
        Tools::CollisionMeshSource source;
        std::string error;
        ASSERT_TRUE(Tools::ReadCollisionMeshFile("data/demo/board_collision.txt", source, error)) << error;
        mAsset = Tools::WriteCollisionAsset(source);
        Service<iCollisionArchiveReader>::Install(&zt::collision::GetCollisionArchiveReader());
        ASSERT_TRUE(mClient.Read(mAsset.data(), static_cast<std::uint32_t>(mAsset.size()), "board_collision.ztc"));
        (void)zt::collision::AggregateVolume::Initialize(mBoard.m_vol, mClient.GetVolume());
        // The part points at the volume inside mBoard itself, so mBoard must stay where it is
        // while in use.
        mBoard.GetPartDefinition()->m_volume = &mBoard.m_vol;
        mBoard.InitializePart(1);
        PhysicsHelper::UpdateCollisionFilter(mBoard, kMeshCollisionFilter);
        ASSERT_TRUE(PhysicsHelper::AddEntity(mBoard));
    }
    // The board is taken out while the base scene still stands.
    void TearDown() override {
        PhysicsHelper::RemoveEntity(mBoard);
        DiceScene::TearDown();
    }

    std::vector<std::uint8_t> mAsset;
    cPluginPhysicsAssetClient mClient;
    ZTEntity mBoard;
};

}  // namespace board_mesh_dice
