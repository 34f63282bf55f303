// The game's physics entity: a volume, a one-part assembly definition and the assembly built from it,
// all in the entity's own memory, plus the listener adapter through which contacts reach game code.
// Header-only: the entity plug-ins, below physics in the library order, hold entities by value; what
// needs the physics library goes through the world service.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

#include "foundation/core/service.h"
#include "foundation/maths/matrix.h"
#include "foundation/maths/vector.h"
#include "physics/collision/volume.h"
#include "physics/dynamics/assembly.h"
#include "physics/dynamics/physics_world_service.h"
#include "physics/dynamics/rigid_body.h"

class Hybrid;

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

class ZTEntity;

// The values a body is built from.
struct RigidBodyParameters {
    // The entity's part definition and part from these values (through the world service).
    void InitialisePartDefinition(ZTEntity& entity) const {
        if (iZTPhysicsWorld* world = Service<iZTPhysicsWorld>::Get()) {
            world->InitialisePartDefinition(entity, *this);
        }
    }

    std::uint32_t m_CollisionFilter = 0;
    float m_Mass = 10.0f;
    float m_Friction = 0.4f;     // static and dynamic, at most 255
    float m_Restitution = 0.0f;  // at most 1
    float m_LinearDamping = 0.0f;
    float m_AngularDamping = 0.0f;
    float m_OffsetX = 0.0f;  // of the body from the given position
    float m_OffsetY = 0.0f;
    float m_OffsetZ = 0.0f;
    bool m_CharacterInertia = false;
};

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

    void Init(ZTEntity* entity, PhysicsListener* listener, Hybrid* hybrid) {
        m_entity = entity;
        m_listener = listener;
        m_hybrid = hybrid;
        m_initialized = true;
    }
    void DeInit() {
        m_entity = nullptr;
        m_listener = nullptr;
        m_hybrid = nullptr;
        m_initialized = false;
    }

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

namespace zt::physics::detail {
[[nodiscard]] constexpr std::size_t Round16(std::size_t n) {
    return (n + 15) / 16 * 16;
}
}  // namespace zt::physics::detail

class ZTEntity {
public:
    // The holders start on 16-byte boundaries, so the arrays behind each record start right after it.
    static constexpr std::size_t kAssemblyHolderSize =
        zt::physics::detail::Round16(sizeof(zt::physics::Assembly)) + sizeof(zt::physics::Part);
    static constexpr std::size_t kDefinitionHolderSize = zt::physics::detail::Round16(
        sizeof(zt::physics::AssemblyDefinition)) + sizeof(zt::physics::PartDefinition) + sizeof(std::uint32_t);

    ZTEntity() {
        if (iZTPhysicsWorld* world = Service<iZTPhysicsWorld>::Get()) {
            world->InitializeDefinition(*this);
        }
    }
    // The holders hold addresses of themselves.
    ZTEntity(const ZTEntity&) = delete;
    ZTEntity& operator=(const ZTEntity&) = delete;

    // The assembly and its part from the definition (the part's user data cleared).
    void InitializePart(std::uint32_t isStaticBody) {
        if (iZTPhysicsWorld* world = Service<iZTPhysicsWorld>::Get()) {
            world->InitializePart(*this, isStaticBody);
        }
    }
    // Only a part with a rigid body turns static; the entity's own flag is its owner's to keep.
    void SetStatic(bool staticFlag) {
        iZTPhysicsWorld* world = Service<iZTPhysicsWorld>::Get();
        if (world != nullptr && HasRigidBody()) {
            world->SetStatic(*this, staticFlag);
        }
    }
    void SetIsCharacter(bool on) { SetUserFlag(zt::physics::Part::kCharacter, on); }
    void SetIsWorld(bool on) { SetUserFlag(zt::physics::Part::kWorldGeometry, on); }

    [[nodiscard]] bool IsCharacter() const { return HasUserFlag(zt::physics::Part::kCharacter); }
    [[nodiscard]] bool IsWorld() const { return HasUserFlag(zt::physics::Part::kWorldGeometry); }
    [[nodiscard]] bool HasPart() const { return m_partReady; }
    [[nodiscard]] bool HasRigidBody() const { return GetBody() != nullptr; }

    // Null until the world service laid the definition out.
    [[nodiscard]] zt::physics::AssemblyDefinition* GetDefinition() {
        return m_definitionReady ? std::launder(reinterpret_cast<zt::physics::AssemblyDefinition*>(
                                       m_assemblyDefinitionHolder))
                                 : nullptr;
    }
    [[nodiscard]] zt::physics::PartDefinition* GetPartDefinition() {
        zt::physics::AssemblyDefinition* const definition = GetDefinition();
        return definition != nullptr ? definition->m_partDef : nullptr;
    }
    // Null until the part is initialised.
    [[nodiscard]] zt::physics::Assembly* GetAssembly() {
        return m_partReady ? std::launder(reinterpret_cast<zt::physics::Assembly*>(m_assemblyHolder)) : nullptr;
    }
    [[nodiscard]] const zt::physics::Assembly* GetAssembly() const {
        return m_partReady ? std::launder(reinterpret_cast<const zt::physics::Assembly*>(m_assemblyHolder))
                           : nullptr;
    }
    [[nodiscard]] zt::physics::Part* GetPart() {
        zt::physics::Assembly* const assembly = GetAssembly();
        return assembly != nullptr ? assembly->Part(0) : nullptr;
    }
    [[nodiscard]] const zt::physics::Part* GetPart() const {
        const zt::physics::Assembly* const assembly = GetAssembly();
        return assembly != nullptr ? assembly->Part(0) : nullptr;
    }
    // The simulation's body while the part is in a world.
    [[nodiscard]] zt::physics::RigidBody* GetBody() const {
        const zt::physics::Part* const part = GetPart();
        return part != nullptr ? part->m_body : nullptr;
    }
    // The assembly's filter word; 0 without a part.
    [[nodiscard]] std::uint32_t GetCollisionFilter() const {
        const zt::physics::Assembly* const assembly = GetAssembly();
        return assembly != nullptr ? assembly->m_groupID : 0;
    }

    // The part's world transform: under its body's while it has one.
    [[nodiscard]] cMatrix GetPartTransform() const {
        const zt::physics::Part* const part = GetPart();
        if (part == nullptr) {
            cMatrix m;
            m.BuildIdentity();
            return m;
        }
        return ToMatrix(part->m_body != nullptr ? part->TransformFromBody() : part->m_partTM);
    }
    // Places the part; its body follows through the inverse of the part's frame in it.
    void SetPartTransform(const cMatrix& transform) {
        zt::physics::Part* const part = GetPart();
        if (part == nullptr) {
            return;
        }
        const zt::physics::Matrix44Affine m = ToAffine(transform);
        if (part->m_body != nullptr) {
            part->m_body->SetTransform(part->m_inverseBodyLTM != nullptr
                                           ? zt::math::fpu::Mult(zt::math::fpu::InverseOfMatrixWithOrthonormal3x3(
                                                                     *part->m_inverseBodyLTM),
                                                                 m)
                                           : m);
        }
        part->m_partTM = m;
        if (iZTPhysicsWorld* world = Service<iZTPhysicsWorld>::Get()) {
            world->SetPartDirty(*this);
        }
    }

    [[nodiscard]] static cMatrix ToMatrix(const zt::physics::Matrix44Affine& m) {
        cMatrix out;
        out.xa = cVector(m.xAxis.x, m.xAxis.y, m.xAxis.z, 0.0f);
        out.ya = cVector(m.yAxis.x, m.yAxis.y, m.yAxis.z, 0.0f);
        out.za = cVector(m.zAxis.x, m.zAxis.y, m.zAxis.z, 0.0f);
        out.wa = cVector(m.wAxis.x, m.wAxis.y, m.wAxis.z, 1.0f);
        return out;
    }
    [[nodiscard]] static zt::physics::Matrix44Affine ToAffine(const cMatrix& m) {
        using V = zt::physics::Vector3;
        return zt::physics::Matrix44Affine(V(m.xa.x, m.xa.y, m.xa.z), V(m.ya.x, m.ya.y, m.ya.z),
                                           V(m.za.x, m.za.y, m.za.z), V(m.wa.x, m.wa.y, m.wa.z));
    }

    bool isStatic = false;
    zt::collision::Volume m_vol;
    alignas(16) std::byte m_assemblyHolder[kAssemblyHolderSize];
    alignas(16) std::byte m_assemblyDefinitionHolder[kDefinitionHolderSize];
    bool m_definitionReady = false;  // kept by the world service
    bool m_partReady = false;

private:
    void SetUserFlag(std::uint16_t flag, bool on) {
        if (zt::physics::Part* const part = GetPart()) {
            part->m_userFlags = static_cast<std::uint16_t>(on ? part->m_userFlags | flag : part->m_userFlags & ~flag);
        }
    }
    [[nodiscard]] bool HasUserFlag(std::uint16_t flag) const {
        const zt::physics::Part* const part = GetPart();
        return part != nullptr && (part->m_userFlags & flag) != 0;
    }
};
