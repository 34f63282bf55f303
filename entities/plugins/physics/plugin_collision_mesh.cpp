/*
 * Gives an entity fixed collision built from a mesh asset. Init requests the mesh named in the
 * seed, and the client's OnLoad builds one body from it at the entity's position and adds it to
 * the world. OnUnLoad takes that body out again, and DeInit drops the request. There is no
 * per-tick update, so the body does not follow an entity that moves later.
 */
#include "entities/plugins/physics/plugin_collision_mesh.h"

#include "entities/hybrid_system/hybrid_registry.h"
#include "physics/dynamics/physics_helper.h"

void PluginCollisionMesh::Init(HybridPluginSeed* seed) {
    // Set before the request is made, because OnLoad reads pHybrid for the placement and the
    // part's user data.
    mColMeshClient.pHybrid = mpHybrid;
    const std::uint32_t mesh = static_cast<PluginSeedCollisionMesh*>(seed)->CollisionMesh.m_Data[0];
    if (mesh == 0) {
        mColMeshClient.mpAsset = nullptr;
        return;
    }
    cVoskFileIdentifier id;
    id.SetFileName("PluginCollisionMesh/Client", mesh, kCollisionAssetType);
    gVoskAssetManager.AssetClientAdd(&mColMeshClient, id);
}

void PluginCollisionMesh::DeInit() {
    if (mColMeshClient.mpAsset != nullptr) {
        gVoskAssetManager.AssetClientRemove(&mColMeshClient);
    }
}

void cPluginColMeshAssetClient::OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) {
    mpData = data;
    mSize = size;
    // Only a clustered mesh gives collision; props arrays and unreadable data give none.
    if (!Read(data, size, id != nullptr ? id->mpFileName : nullptr) || GetType() != FILE_MESH) {
        return;
    }
    m_cMesh = GetVolume();
    // The volume is filled in and hooked into the definition before InitializePart, which builds
    // the part from that definition.
    zt::collision::AggregateVolume::Initialize(m_pEntity.m_vol, m_cMesh);
    if (zt::physics::PartDefinition* definition = m_pEntity.GetPartDefinition()) {
        definition->m_volume = &m_pEntity.m_vol;
    }
    m_pEntity.InitializePart(1);
    zt::physics::Part* const part = m_pEntity.GetPart();
    if (part == nullptr) {
        return;  // no physics library to build it
    }
    if (pHybrid != nullptr) {
        m_pEntity.SetPartTransform(pHybrid->mPosition);
    }
    part->m_userData = pHybrid;
    part->m_material = &sMaterial;
    // Transform, material and filter are settled before AddEntity, so the body enters the world
    // fully configured.
    PhysicsHelper::UpdateCollisionFilter(m_pEntity, kMeshCollisionFilter);
    PhysicsHelper::AddEntity(m_pEntity);
    m_pEntity.SetIsWorld(true);
}

void cPluginColMeshAssetClient::OnUnLoad(void* data, std::uint32_t, cVoskFileIdentifier*) {
    if (data != nullptr) {
        // Must precede clearing m_cMesh and Forget, since the body's volume was initialised from
        // that mesh.
        PhysicsHelper::RemoveEntity(m_pEntity);  // also when it was never added
        m_pEntity.SetIsWorld(false);
        m_cMesh = nullptr;
    }
    mpData = nullptr;
    mSize = 0;
    Forget();
}

namespace {

HybridAttributeEntry gPluginCollisionMeshMetaTags[] = {
    Attr16(0, "CollisionMesh", SeedOffset(&PluginSeedCollisionMesh::CollisionMesh)),
    AttrEnd(),
};
HybridAttributeTable gPluginCollisionMeshAttributeTable(gPluginCollisionMeshMetaTags);
HybridPluginInfo gPluginCollisionMeshInfo("PluginCollisionMesh", &PluginCollisionMesh::mBaseID,
                                          PluginCollisionMesh::kEnum, sizeof(PluginCollisionMesh),
                                          sizeof(PluginSeedCollisionMesh), &gPluginCollisionMeshAttributeTable,
                                          nullptr);

}  // namespace
