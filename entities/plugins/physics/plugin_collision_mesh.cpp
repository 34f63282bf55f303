#include "entities/plugins/physics/plugin_collision_mesh.h"

#include "entities/hybrid_system/hybrid_registry.h"
#include "physics/dynamics/physics_helper.h"

void PluginCollisionMesh::Init(HybridPluginSeed* seed) {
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
    zt::collision::AggregateVolume::Initialize(m_pEntity.m_volume, m_cMesh);
    m_pEntity.m_definition.m_volume = &m_pEntity.m_volume;
    m_pEntity.InitializePart(1);
    m_pEntity.m_partTransform = pHybrid != nullptr ? pHybrid->mPosition : zt::physics::EntityBody::Identity();
    m_pEntity.m_userObject = pHybrid;
    PhysicsHelper::UpdateCollisionFilter(m_pEntity, kMeshCollisionFilter);
    PhysicsHelper::AddEntity(m_pEntity);
    m_pEntity.SetIsWorld(true);
    sMaterial = {0.2f, 0.2f, 0.2f};
    m_pEntity.m_material = &sMaterial;
}

void cPluginColMeshAssetClient::OnUnLoad(void* data, std::uint32_t, cVoskFileIdentifier*) {
    if (data != nullptr) {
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
