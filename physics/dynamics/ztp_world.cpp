#include "physics/dynamics/ztp_world.h"

#include <new>

zt::ResourceDescriptor ZTPWorld::GetResourceDescriptor(const ZTPWorldParameters&) {
    return zt::ResourceDescriptor(sizeof(ZTPWorld), kAlignment);
}

ZTPWorld* ZTPWorld::Initialize(const zt::Resource& resource, const ZTPWorldParameters& parameters) {
    if (resource.GetMemory() == nullptr) {
        return nullptr;
    }
    auto* world = new (resource.GetMemory()) ZTPWorld;
    world->m_parameters = parameters;
    return world;
}

zt::ResourceDescriptor ZTPWorldWorkspace::GetResourceDescriptor(const ZTPWorldParameters&) {
    return zt::ResourceDescriptor(sizeof(ZTPWorldWorkspace), kAlignment);
}

ZTPWorldWorkspace* ZTPWorldWorkspace::Initialize(const zt::Resource& resource, const ZTPWorldParameters& parameters) {
    if (resource.GetMemory() == nullptr) {
        return nullptr;
    }
    auto* workspace = new (resource.GetMemory()) ZTPWorldWorkspace;
    workspace->m_parameters = parameters;
    return workspace;
}
