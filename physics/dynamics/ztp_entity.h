// The game's physics entities: a volume, the part that places it, the rigid body that moves it, the
// collision filter word, material and flags. Header-only, like the listener and the simulation time step
// below: the entity plug-ins, below physics in the library order, hold entities by value; what needs the
// world itself (adding, removing, queries) goes through the manager's service.
#pragma once
#include <cstdint>

#include "foundation/maths/matrix.h"
#include "foundation/maths/quat.h"
#include "foundation/maths/vector.h"
#include "physics/collision/volume.h"
#include "physics/dynamics/rigid_body.h"

class Hybrid;

namespace zt::physics {

// The body an entity carries while the world moves it itself; the simulation's bodies take over from it
// when the world steps through the simulation.
class EntityBody {
public:
    enum class State : std::uint8_t { kNotInSimulation, kActive, kFrozen };

    [[nodiscard]] static cMatrix Identity() {
        cMatrix m;
        m.BuildIdentity();
        return m;
    }

    // The world inverse inertia from the body-space principal one under the body's rotation.
    void InertiaUpdate() {
        cMatrix diagonal;
        diagonal.BuildScale(m_invInertia);
        diagonal.wa = cVector(0.0f, 0.0f, 0.0f, 1.0f);
        cMatrix rotation = m_transform;
        rotation.wa = cVector(0.0f, 0.0f, 0.0f, 1.0f);
        m_worldInvInertia = rotation.Transpose3x3() * diagonal * rotation;
    }
    // The world inverse inertia applied to a vector (row-vector convention, symmetric tensor).
    [[nodiscard]] cVector ApplyWorldInvInertia(const cVector& v) const { return m_worldInvInertia.ApplyAxes(v); }

    cMatrix m_transform = Identity();  // rotation rows and the centre of mass
    cVector m_linearVelocity{0.0f, 0.0f, 0.0f, 0.0f};
    cVector m_angularVelocity{0.0f, 0.0f, 0.0f, 0.0f};
    float m_invMass = 0.0f;
    cVector m_invInertia{0.0f, 0.0f, 0.0f, 0.0f};  // body-space principal
    cMatrix m_worldInvInertia = Identity();
    std::uint32_t m_sleepCounter = 0;  // steps spent at rest
    State m_state = State::kNotInSimulation;

    // Waking and freezing a body that the world holds; a body outside it is left alone.
    static void Activate(EntityBody& body) {
        if (body.m_state == State::kFrozen) {
            body.m_state = State::kActive;
            body.m_sleepCounter = 0;
        }
    }
    static void Freeze(EntityBody& body) {
        if (body.m_state == State::kActive) {
            body.m_state = State::kFrozen;
            body.m_linearVelocity.Zero();
            body.m_angularVelocity.Zero();
        }
    }
};

}  // namespace zt::physics

// What a physics entity tells its owner of contacts. A false impact result rejects the contact.
class PhysicsListener {
public:
    virtual ~PhysicsListener() = default;
    virtual bool OnHybridImpact(Hybrid* other, const cVector& position, const cVector& normal, float mySpeedSquared,
                                float hisSpeedSquared, std::uint32_t filter) = 0;
    virtual bool OnSceneryImpact(const cVector& position, const cVector& normal, float speedSquared,
                                 std::uint32_t filter, const void* contact) = 0;
    virtual void OnHybridSeparate(Hybrid* other) = 0;
};

// The values a body is built from.
struct RigidBodyParameters {
    float m_Mass = 10.0f;
    float m_Friction = 0.4f;
    float m_Restitution = 0.0f;
    float m_LinearDamping = 0.0f;
    float m_AngularDamping = 0.0f;
    cVector m_CentreOffset{0.0f, 0.0f, 0.0f, 0.0f};  // of the shape's centre from the entity origin
    bool m_CharacterInertia = false;                 // no turning about x and z
    std::uint32_t m_CollisionFilter = 0;
};

class ZTEntity;
class PluginPhysics;

// Connects an entity's contact events to a listener and the entity's hybrid. The contact dispatcher calls
// the three PotentialContact steps; the plug-ins only initialise and clear the adapter.
class PhysicsZTListener {
public:
    // What the dispatcher hands on for one object of a touching pair.
    struct ContactInformation {
        PluginPhysics* pMe = nullptr;    // the physics plug-in of the object told
        PluginPhysics* pHim = nullptr;   // the other object's, may be null
        Hybrid* pOtherHybrid = nullptr;  // null for scenery
        std::uint32_t otherCollisionFilter = 0;
        bool rejectContact = false;                     // set to veto a new contact
        bool isBody1 = false;                           // the object told owns part A
        zt::physics::Vector3 normal{0.0f, 0.0f, 0.0f};  // from part A towards part B
        zt::physics::Vector3 pointOn1{0.0f, 0.0f, 0.0f};
        zt::physics::Vector3 pointOn2{0.0f, 0.0f, 0.0f};
    };

    void Init(ZTEntity* entity, PhysicsListener* listener, Hybrid* hybrid);
    void DeInit();

    [[nodiscard]] PhysicsListener* GetListener() const { return m_listener; }
    [[nodiscard]] Hybrid* GetHybrid() const { return m_hybrid; }
    [[nodiscard]] bool IsInitialized() const { return m_initialized; }

    // A new contact: the listener's impact call, whose refusal sets rejectContact.
    void PotentialContactAdded(ContactInformation& info);
    void PotentialContactProcessed(ContactInformation& /*info*/) {}
    // Separation, told only of other objects (not of scenery).
    void PotentialContactRemoved(ContactInformation& info);

private:
    ZTEntity* m_entity = nullptr;
    PhysicsListener* m_listener = nullptr;
    Hybrid* m_hybrid = nullptr;
    bool m_initialized = false;
    bool m_processContacts = false;
};

class ZTEntity {
public:
    // The part definition: what the body was built from and the volume it carries.
    struct PartDefinition {
        const zt::collision::Volume* m_volume = nullptr;
        RigidBodyParameters m_parameters;
    };

    void SetStatic(bool on) { m_static = on; }
    void SetIsCharacter(bool on) { m_isCharacter = on; }
    void SetIsWorld(bool on) { m_isWorld = on; }
    // Gives the entity its part on the definition's volume; parts counts the parts (one here).
    void InitializePart(std::uint32_t parts) { m_hasPart = parts != 0 && m_definition.m_volume != nullptr; }

    [[nodiscard]] bool IsStatic() const { return m_static; }
    [[nodiscard]] bool IsCharacter() const { return m_isCharacter; }
    [[nodiscard]] bool IsWorld() const { return m_isWorld; }
    [[nodiscard]] bool HasPart() const { return m_hasPart; }
    [[nodiscard]] bool HasRigidBody() const { return m_hasRigidBody; }

    // The part's world transform: its local transform (when it has one) under the body's.
    [[nodiscard]] cMatrix GetPartTransform() const {
        if (!m_hasRigidBody) {
            return m_partTransform;
        }
        return m_hasLocalTransform ? m_localTransform * m_body.m_transform : m_body.m_transform;
    }
    // Places the part; the body follows through the inverse of the local transform.
    void SetPartTransform(const cMatrix& transform) {
        m_partTransform = transform;
        if (m_hasRigidBody) {
            m_body.m_transform = m_hasLocalTransform ? m_localTransform.Invert4x3() * transform : transform;
            m_body.InertiaUpdate();
        }
    }

    zt::collision::Volume m_volume;
    PartDefinition m_definition;
    zt::physics::EntityBody m_body;
    cMatrix m_partTransform = zt::physics::EntityBody::Identity();   // of a body-less (static world) part
    cMatrix m_localTransform = zt::physics::EntityBody::Identity();  // of the part from the body
    bool m_hasLocalTransform = false;
    bool m_hasRigidBody = false;
    bool m_hasPart = false;
    bool m_static = false;
    bool m_isCharacter = false;
    bool m_isWorld = false;
    bool m_inWorld = false;  // kept by the world
    std::uint32_t m_collisionFilter = 0;
    const zt::collision::Material* m_material = nullptr;
    zt::collision::Material m_ownMaterial;
    void* m_userObject = nullptr;  // the hybrid of the body's part
    PhysicsZTListener* m_listener = nullptr;
};

inline void PhysicsZTListener::Init(ZTEntity* entity, PhysicsListener* listener, Hybrid* hybrid) {
    m_entity = entity;
    m_listener = listener;
    m_hybrid = hybrid;
    m_initialized = true;
    if (entity != nullptr) {
        entity->m_listener = this;
    }
}

inline void PhysicsZTListener::DeInit() {
    if (m_entity != nullptr && m_entity->m_listener == this) {
        m_entity->m_listener = nullptr;
    }
    m_entity = nullptr;
    m_listener = nullptr;
    m_hybrid = nullptr;
    m_initialized = false;
}
