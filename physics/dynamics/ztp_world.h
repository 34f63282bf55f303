// The physics world and its workspace: engine objects laid out in memory a creator hands them. The world
// holds the physics entities added to it in a fixed table and steps their bodies.
//
// Until contacts are generated the step keeps one rule: a body that was pushed (it has any velocity) comes
// to rest at once on its face nearest to up, keeping its heading, and is frozen once it has stayed at rest
// for the cool-down. Impacts reach the entities' listeners through DeliverImpact.
#pragma once
#include <array>
#include <cstdint>

#include "foundation/maths/vector.h"
#include "foundation/resources/resource.h"
#include "physics/dynamics/ztp_entity.h"

struct ZTPWorldParameters {
    float m_openValue = 0.0f;  // the value the manager was opened with
};

// What the world steps with.
struct ZTPSimulation {
    float m_Gravity[3] = {0.0f, 0.0f, 0.0f};
};

class ZTPWorld {
public:
    static constexpr std::uint32_t kAlignment = 128;
    [[nodiscard]] static zt::ResourceDescriptor GetResourceDescriptor(const ZTPWorldParameters& parameters);
    // Null when the resource has no memory.
    [[nodiscard]] static ZTPWorld* Initialize(const zt::Resource& resource, const ZTPWorldParameters& parameters);

    [[nodiscard]] const ZTPWorldParameters& GetParameters() const { return m_parameters; }
    [[nodiscard]] ZTPSimulation& Simulation() { return m_simulation; }
    [[nodiscard]] const ZTPSimulation& Simulation() const { return m_simulation; }

    static constexpr std::uint32_t kMaxEntities = 512;
    static constexpr std::uint32_t kCoolDownSteps = 30;  // steps at rest before a body is frozen

    // An entity already in the world stays as it is; false when the table is full.
    bool AddEntity(ZTEntity& entity);
    // An entity that is not in the world leaves the world unchanged.
    void RemoveEntity(ZTEntity& entity);
    [[nodiscard]] bool Contains(const ZTEntity& entity) const;
    [[nodiscard]] std::uint32_t GetEntityCount() const { return m_count; }

    void Step(float timeStep);

    // Against the world entities only (the static scenery); fraction 1.0 and false when nothing is hit.
    bool CastRayOnWorldOnly(const cVector& from, const cVector& to, float& fraction, cVector& normal) const;

    // A new contact of the entity with another entity (null: scenery whose filter word is given) at a point;
    // the entity's listener decides. True when the contact is accepted (also without a listener).
    bool DeliverImpact(ZTEntity& entity, const ZTEntity* other, const cVector& position, const cVector& normal,
                       std::uint32_t sceneryFilter = 0);
    // The entity stopped touching the other.
    void DeliverSeparation(ZTEntity& entity, const ZTEntity& other);

private:
    ZTPWorldParameters m_parameters;
    ZTPSimulation m_simulation;
    std::array<ZTEntity*, kMaxEntities> m_entities{};
    std::uint32_t m_count = 0;
};

class ZTPWorldWorkspace {
public:
    static constexpr std::uint32_t kAlignment = 128;
    [[nodiscard]] static zt::ResourceDescriptor GetResourceDescriptor(const ZTPWorldParameters& parameters);
    [[nodiscard]] static ZTPWorldWorkspace* Initialize(const zt::Resource& resource,
                                                       const ZTPWorldParameters& parameters);

private:
    ZTPWorldParameters m_parameters;
};
