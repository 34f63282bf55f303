// The physics plug-in's collision asset: the owner's body is rebuilt over the mesh or the props array the
// asset holds, and taken out of the world when the asset goes.
#include <cstring>

#include "entities/plugins/physics/plugin_physics.h"
#include "physics/dynamics/physics_helper.h"

namespace {

constexpr float kEmptyPropsBox = 0.123f;

}  // namespace

void cPluginPhysicsAssetClient::OnLoad(void* data, std::uint32_t size, cVoskFileIdentifier* id) {
    mpData = data;
    mSize = size;
    m_PropsLoaded = false;
    if (!Read(data, size, id != nullptr ? id->mpFileName : nullptr) || m_pOwner == nullptr || GetVolume() == nullptr) {
        return;
    }
    ZTEntity& entity = m_pOwner->m_Entity;
    if (GetType() == FILE_MESH) {
        zt::collision::AggregateVolume::Initialize(entity.m_vol, GetVolume());
        if (zt::physics::PartDefinition* definition = entity.GetPartDefinition()) {
            definition->m_volume = &entity.m_vol;
        }
        entity.InitializePart(1);
        m_pOwner->SetUpRigidBody();
        PhysicsHelper::UpdateCollisionFilter(entity, kMeshCollisionFilter);
        entity.SetIsWorld(false);
        return;
    }
    m_PropsLoaded = true;
    if (GetVolumeCount() == 0) {
        entity.m_vol.InitBox(0.5f * kEmptyPropsBox, 0.5f * kEmptyPropsBox, 0.5f * kEmptyPropsBox);
    } else {
        zt::collision::AggregateVolume::Initialize(entity.m_vol, GetVolume());
    }
    m_pOwner->SetUpRigidBody();
}

void cPluginPhysicsAssetClient::OnUnLoad(void* data, std::uint32_t size, cVoskFileIdentifier*) {
    if (m_pOwner != nullptr) {
        PluginPhysics& owner = *m_pOwner;
        ZTEntity& entity = owner.m_Entity;
        const bool tagged = data != nullptr && size >= 4 && std::memcmp(data, "ZTC", 4) == 0;
        if (tagged && m_PropsLoaded) {
            if (owner.m_BodyAdded) {
                PhysicsHelper::RemoveEntity(entity);
                owner.m_BodyAdded = false;
            }
        } else {
            if (owner.GetAttributes().m_Type == PrimitiveType::MESH && owner.m_BodyAdded) {
                PhysicsHelper::RemoveEntity(entity);
                owner.m_BodyAdded = false;
            }
            PhysicsHelper::RemoveEntity(entity);
            entity.SetIsWorld(false);
        }
        // The volume stood over the asset's memory, which goes now: the body keeps a box of its size.
        if (entity.m_vol.GetType() == zt::collision::Volume::kTypeAggregate) {
            const cVector& s = owner.GetAttributes().m_Size;
            entity.m_vol.InitBox(0.5f * s.x, 0.5f * s.y, 0.5f * s.z);
        }
    }
    m_CellId = 0xFFFFFFFFu;
    m_PropsLoaded = false;
    mpData = nullptr;
    mSize = 0;
    Forget();
}
