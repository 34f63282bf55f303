/*
 * Owns one model prop and two channel writers, one for its frame and one for its hidden state.
 * SetResource creates the prop and ties both to the same node and element names, so later frame
 * and visibility changes go through the writers instead of to the prop. The remaining setters
 * forward straight to the prop managers. They keep no copy here, so they must be called again
 * after SetResource replaces the prop.
 */
#include "render/framework/meshes/dynamic_mesh.h"

#include "render/framework/meshes/mesh_time.h"
#include "render/framework/models/model_prop.h"

DynamicMesh::~DynamicMesh() {
    RemoveResource();
}

void DynamicMesh::SetResource(const ResourceIdentifier& id, const char* node, long attach) {
    RemoveResource();
    cModelPropManager& props = cModelPropManager::mSingleton;
    m_pModel = props.Create(&id, static_cast<eAttachType>(attach));
    // Without a prop no writer is created, which is why the update methods test m_pModel before
    // they use one.
    if (m_pModel == nullptr) {
        return;
    }
    // The writer and the prop must be given the same node and element name, or the prop would
    // follow a different channel.
    m_Locator.Create(node, DYNAMIC_MESH_LOCATOR_ELEMENT_NAME);
    cModelPropManager::SetLocator(m_pModel, node, DYNAMIC_MESH_LOCATOR_ELEMENT_NAME, MeshGameTime());
    m_Hidden.Create(node, DYNAMIC_MESH_HIDDEN_ELEMENT_NAME);
    cModelPropManager::SetHidden(m_pModel, node, DYNAMIC_MESH_HIDDEN_ELEMENT_NAME, MeshGameTime());
}

void DynamicMesh::RemoveResource() {
    // Makes removal repeatable, so the destructor can run it after an explicit call.
    if (m_pModel == nullptr) {
        return;
    }
    m_Locator.Destroy();
    m_Hidden.Destroy();
    cModelPropManager::mSingleton.Destroy(m_pModel);
    m_pModel = nullptr;
}

void DynamicMesh::SetWorldFrame(const cMatrix& m) {
    if (m_pModel != nullptr) {
        m_Locator.Update(m);
    }
}

void DynamicMesh::SetWorldFrameForTeleport(const cMatrix& m) {
    if (m_pModel != nullptr) {
        m_Locator.UpdateForTeleport(m);
    }
}

void DynamicMesh::SetHidden(bool hidden) {
    if (m_pModel != nullptr) {
        m_Hidden.Update(hidden ? 1 : 0);
    }
}

void DynamicMesh::SetShadowType(long type) {
    cModelPropManager::SetShadowType(m_pModel, static_cast<std::int32_t>(type));
}
void DynamicMesh::SetLightingType(long type) {
    cModelPropManager::SetLightingType(m_pModel, static_cast<std::int32_t>(type));
}
long DynamicMesh::GetLightingType() const {
    return cModelPropManager::GetLightingType(m_pModel);
}
std::uint32_t DynamicMesh::GetLightSet() const {
    return cModelPropManager::GetLightSet(m_pModel);
}
void DynamicMesh::SetLightSet(std::uint32_t set) {
    cModelPropManager::SetLightSet(m_pModel, set);
}
void DynamicMesh::SetWorldIndex(long index) {
    cModelPropManager::SetWorldIndex(m_pModel, static_cast<std::uint32_t>(index));
}
void DynamicMesh::SetZCompare(bool enable, std::uint32_t method) {
    cModelPropManager::SetZCompare(m_pModel, enable, method);
}
void DynamicMesh::SetBaseLayer(const char* group, long layer) {
    cModelPropManager::SetBaseLayer(m_pModel, group, layer);
}
void DynamicMesh::SetShadowReceive(bool receive) {
    // Shadow receiving is set on the model instance inside the prop, not on the prop itself.
    cModelInstanceManager::SetShadowReceive(cModelPropManager::GetModelInstance(m_pModel), receive);
}
