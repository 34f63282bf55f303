// The physics objects the world moves: a Part is one collision volume with its mass properties, material
// and (while simulated) rigid body; an Assembly is a set of parts with the joints and drives between them,
// built from an AssemblyDefinition whose PartDefinitions describe the parts. Each lays itself out in
// memory the caller gives it.
#pragma once
#include <cstdint>

#include "foundation/containers/bit_table.h"
#include "foundation/resources/resource.h"
#include "physics/collision/volume.h"
#include "physics/dynamics/constraints.h"
#include "physics/dynamics/rigid_body.h"

namespace zt::physics {

class Simulation;
struct PartDefinition;

class alignas(16) Part {
public:
    static constexpr std::uint16_t kStaticBody = 1;  // internal flag
    static constexpr std::uint16_t kCharacter = 1;   // user flags
    static constexpr std::uint16_t kWorldGeometry = 2;

    static ResourceDescriptor GetResourceDescriptor() { return ResourceDescriptor(sizeof(Part), 16); }
    // Null when the resource has no memory.
    static Part* Initialize(const Resource& resource, const Inertia* inertia, const zt::collision::Volume* volume,
                            const Material* material, std::uint32_t staticBody);
    static Part* Initialize(const Resource& resource, const PartDefinition& definition);

    // Takes the body's placement into m_partTM, then gives the body back.
    void RemoveFromSimulation(Simulation* simulation);
    // The part's frame from its body's: the inverse body frame under the body's, or the body's own.
    // Inline, as the entity plug-ins below physics read it.
    [[nodiscard]] Matrix44Affine TransformFromBody() const {
        const Matrix44Affine body = m_body->GetTransform();
        return m_inverseBodyLTM != nullptr ? zt::math::fpu::Mult(*m_inverseBodyLTM, body) : body;
    }

    [[nodiscard]] RigidBody* GetBody() const { return m_body; }
    [[nodiscard]] const Material* GetMaterial() const { return m_material; }
    [[nodiscard]] bool IsStaticBody() const { return (m_internalFlags & kStaticBody) != 0; }

    Matrix44Affine m_partTM;
    const zt::collision::Volume* m_volume;
    const Matrix44Affine* m_inverseBodyLTM;
    const Inertia* m_inertia;
    RigidBody* m_body;
    const Material* m_material;
    std::uint32_t m_worldIndex;
    std::uint16_t m_internalFlags;
    std::uint16_t m_userFlags;
    void* m_userData;
};

struct alignas(16) PartDefinition {
    static ResourceDescriptor GetResourceDescriptor() { return ResourceDescriptor(sizeof(PartDefinition), 16); }
    // Unit inverse mass and tensor, no speed limits or drag, friction 0.5 and 0.3, restitution 0.4.
    static PartDefinition* Initialize(const Resource& resource, zt::collision::Volume* volume);
    void SetInverseBodyLTM(const Matrix44Affine* m) {
        m_hasInverseBodyLTM = m != nullptr ? 1 : 0;
        if (m != nullptr) {
            m_inverseBodyLTM = *m;
        }
    }

    zt::collision::Volume* m_volume;
    Inertia m_inertia;
    Matrix44Affine m_inverseBodyLTM;
    Material m_material;
    std::uint32_t m_hasInverseBodyLTM;
    std::uint32_t m_isStaticBody;
};

struct PartPair {
    std::int32_t m_parentIndex;
    std::int32_t m_childIndex;
};

// Counts and arrays of an assembly's parts, joints and drives, laid out behind the record.
struct AssemblyDefinition {
    // Null when the resource has no memory. Part definitions get null volumes, part pairs (-1, -1).
    static AssemblyDefinition* Initialize(const Resource& resource, std::uint32_t numParts, std::uint32_t numJoints,
                                          std::uint32_t numDrives);
    // Bytes from the record's start to the end of its arrays, for a record on a 16-byte boundary.
    static std::uint32_t SizeFor(std::uint32_t numParts, std::uint32_t numJoints, std::uint32_t numDrives);
    void InitializeMemoryLayout();

    PartDefinition* m_partDef;
    std::uint32_t m_numParts;
    std::uint32_t m_numJoints;
    JointLimits* m_jointLimits;
    JointFrames* m_jointFrames;
    PartPair* m_jointParts;
    std::uint32_t m_numDrives;
    DriveDynamics* m_driveDynamics;
    DriveFrames* m_driveFrames;
    PartPair* m_driveParts;
    zt::BitTable* m_cullingTable;
    std::uint32_t* m_hashedPartNames;
};

class Assembly {
public:
    static constexpr std::uint32_t kNotInWorld = 0xFFFF;

    // Bytes from the record's start to the end of its arrays, for a record on a 16-byte boundary.
    static std::uint32_t SizeFor(std::uint32_t numParts, std::uint32_t numJoints, std::uint32_t numDrives);
    // size: where the arrays may start on entry, where they end on return.
    static Assembly* Initialize(const Resource& resource, std::uint32_t& size, std::uint32_t numParts,
                                std::uint32_t numJoints, std::uint32_t numDrives);
    static Assembly* Initialize(const Resource& resource, const AssemblyDefinition& definition);
    void InitializeDataBlockPointers(std::uint32_t& size, std::uint32_t parts, std::uint32_t joints,
                                     std::uint32_t drives);
    void InitializeComponentsFromDefinition();

    // A body for every part (an active request makes static-body parts static), then the joints and drives;
    // when the simulation runs out of any, what was added is taken out again and the result is false.
    bool AddToSimulation(Simulation* simulation, BodyState state);
    void RemoveFromSimulation(Simulation* simulation);

    [[nodiscard]] std::uint32_t GetNumParts() const { return m_numParts; }
    [[nodiscard]] zt::physics::Part* Part(std::uint32_t i) const { return m_partList + i; }
    [[nodiscard]] zt::BitTable* GetCullingTable() const { return m_cullingTable; }

    zt::BitTable* m_cullingTable;
    const AssemblyDefinition* m_definition;
    zt::physics::Part* m_partList;
    JointedPair* m_jointList;
    DrivenPair* m_driveList;
    std::uint32_t m_worldIndex;
    std::uint32_t m_groupID;  // the collision filter word
    std::uint32_t m_numParts;
    std::uint32_t m_numJoints;
    std::uint32_t m_numDrives;
    void* m_userData;
    std::uint16_t m_flags;
    std::uint16_t m_userFlags;

private:
    void RemoveBodies(Simulation* simulation, std::uint32_t count);
    void RemoveJoints(Simulation* simulation, std::uint32_t count);
    void RemoveDrives(Simulation* simulation, std::uint32_t count);
};

}  // namespace zt::physics
