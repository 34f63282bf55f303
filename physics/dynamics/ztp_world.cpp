#include "physics/dynamics/ztp_world.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "physics/dynamics/world_ray.h"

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

bool ZTPWorld::AddEntity(ZTEntity& entity) {
    if (!entity.m_inWorld) {
        ZTEntity** const slot = std::find(m_entities.begin(), m_entities.end(), nullptr);
        if (slot == m_entities.end()) {
            return false;
        }
        *slot = &entity;
        ++m_count;
        entity.m_inWorld = true;
    }
    // A body rebuilt while its entity stayed in the world rejoins the simulation too.
    if (entity.m_hasRigidBody && entity.m_body.m_state == zt::physics::EntityBody::State::kNotInSimulation) {
        entity.m_body.m_state = zt::physics::EntityBody::State::kActive;
        entity.m_body.m_sleepCounter = 0;
    }
    return true;
}

void ZTPWorld::RemoveEntity(ZTEntity& entity) {
    for (ZTEntity*& slot : m_entities) {
        if (slot == &entity) {
            slot = nullptr;
            --m_count;
            entity.m_inWorld = false;
            entity.m_body.m_state = zt::physics::EntityBody::State::kNotInSimulation;
            return;
        }
    }
}

bool ZTPWorld::Contains(const ZTEntity& entity) const {
    return std::find(m_entities.begin(), m_entities.end(), &entity) != m_entities.end();
}

namespace {

constexpr float kAtRest = 1e-12f;  // squared speed below which a body is not moving

// The body's rotation turned so that its axis nearest to world up points exactly up (or down), the other
// two axes laid level with the heading kept.
void SettleOnNearestFace(cMatrix& m) {
    cVector* rows[3] = {&m.xa, &m.ya, &m.za};
    int up = 0;
    for (int i = 1; i < 3; ++i) {
        if (std::fabs(rows[i]->y) > std::fabs(rows[up]->y)) {
            up = i;
        }
    }
    const int next = (up + 1) % 3;
    const int last = (up + 2) % 3;
    const cVector vertical(0.0f, rows[up]->y >= 0.0f ? 1.0f : -1.0f, 0.0f);
    cVector level = Normalised(cVector(rows[next]->x, 0.0f, rows[next]->z));
    if (level.SquaredLength() == 0.0f) {
        level = cVector(1.0f, 0.0f, 0.0f);
    }
    const cVector third = vertical * level;  // rows are right-handed in cyclic order
    *rows[up] = vertical;
    *rows[next] = level;
    *rows[last] = third;
}

}  // namespace

void ZTPWorld::Step(float /*timeStep*/) {
    for (ZTEntity* entity : m_entities) {
        if (entity == nullptr || !entity->m_hasRigidBody || entity->m_static) {
            continue;
        }
        zt::physics::EntityBody& body = entity->m_body;
        if (body.m_state != zt::physics::EntityBody::State::kActive) {
            continue;
        }
        const bool pushed =
            body.m_linearVelocity.SquaredLength() > kAtRest || body.m_angularVelocity.SquaredLength() > kAtRest;
        if (pushed) {
            cMatrix part = entity->GetPartTransform();
            SettleOnNearestFace(part);
            entity->SetPartTransform(part);
            body.m_linearVelocity.Zero();
            body.m_angularVelocity.Zero();
            body.m_sleepCounter = 0;
            continue;
        }
        if (++body.m_sleepCounter >= kCoolDownSteps) {
            zt::physics::EntityBody::Freeze(body);
        }
    }
}

bool ZTPWorld::CastRayOnWorldOnly(const cVector& from, const cVector& to, float& fraction, cVector& normal) const {
    bool hit = false;
    float best = 1.0f;
    cVector bestNormal = normal;
    for (const ZTEntity* entity : m_entities) {
        if (entity == nullptr || !entity->m_isWorld || !entity->m_hasPart) {
            continue;
        }
        float t = 1.0f;
        cVector n;
        if (zt::physics::SegmentHitsVolume(entity->m_volume, entity->GetPartTransform(), from, to, t, n) &&
            (!hit || t < best)) {
            hit = true;
            best = t;
            bestNormal = n;
        }
    }
    fraction = hit ? best : 1.0f;
    if (hit) {
        normal = bestNormal;
    }
    return hit;
}

bool ZTPWorld::DeliverImpact(ZTEntity& entity, const ZTEntity* other, const cVector& position, const cVector& normal,
                             std::uint32_t sceneryFilter) {
    PhysicsListener* listener = entity.m_listener != nullptr ? entity.m_listener->GetListener() : nullptr;
    if (listener == nullptr) {
        return true;
    }
    const float mySpeed = entity.m_body.m_linearVelocity.SquaredLength();
    Hybrid* otherHybrid = other != nullptr && other->m_listener != nullptr ? other->m_listener->GetHybrid() : nullptr;
    if (otherHybrid != nullptr) {
        return listener->OnHybridImpact(otherHybrid, position, normal, mySpeed,
                                        other->m_body.m_linearVelocity.SquaredLength(), other->m_collisionFilter);
    }
    const std::uint32_t filter = other != nullptr ? other->m_collisionFilter : sceneryFilter;
    return listener->OnSceneryImpact(position, normal, mySpeed, filter, nullptr);
}

void ZTPWorld::DeliverSeparation(ZTEntity& entity, const ZTEntity& other) {
    PhysicsListener* listener = entity.m_listener != nullptr ? entity.m_listener->GetListener() : nullptr;
    Hybrid* otherHybrid = other.m_listener != nullptr ? other.m_listener->GetHybrid() : nullptr;
    if (listener != nullptr && otherHybrid != nullptr) {
        listener->OnHybridSeparate(otherHybrid);
    }
}
