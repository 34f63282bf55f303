/*
 * Places definitions and assemblies in memory supplied by the caller and connects their parts to a
 * simulation. One cursor computes both the size of a layout and its addresses, so sizing and
 * placement follow the same steps. An assembly built from a definition keeps pointers into it, so
 * the definition must outlive the assembly and stay where it is. Adding creates bodies first,
 * since joints and drives are made between them, and a failure undoes the earlier steps. Removal
 * stores the last placement in the parts, from which they can be added again.
 */
#include "physics/dynamics/assembly.h"

#include <cfloat>
#include <memory>
#include <new>

#include "physics/dynamics/simulation.h"

namespace zt::physics {

namespace {

// The alignment must be a power of two, or the mask is wrong. With 16, address 20 becomes 35 & ~15
// = 32, while 32 stays 32; an alignment of 1 changes nothing.
constexpr std::uintptr_t AlignUp(std::uintptr_t at, std::uintptr_t alignment) {
    return (at + alignment - 1) & ~(alignment - 1);
}

// Used for the space reserved, not for access: the arrays are still indexed in steps of sizeof(T).
// The rounded stride is never smaller than that, so the elements fit.
template <class T>
constexpr std::uintptr_t Rounded16() {
    return AlignUp(sizeof(T), 16);
}

// The running address of a layout: arrays are placed in order, some on a boundary.
struct LayoutCursor {
    std::uintptr_t at;

    // Aligns before it reserves, so padding falls in front of an array. A count of 0 still aligns
    // the cursor and yields an address that owns no space. Nothing is constructed here.
    template <class T>
    T* Take(std::uint32_t count, std::uintptr_t alignment, std::uintptr_t stride) {
        at = AlignUp(at, alignment);
        T* const start = reinterpret_cast<T*>(at);
        at += count * stride;
        return start;
    }
};

// Definition arrays in order; with base 0 the cursor ends at the layout's size.
void LayOutDefinition(AssemblyDefinition& def, std::uintptr_t base) {
    // The three counts must be set beforehand, since each array's address depends on the lengths
    // of those before it.
    LayoutCursor cursor{base + sizeof(AssemblyDefinition)};
    def.m_partDef = cursor.Take<PartDefinition>(def.m_numParts, 16, sizeof(PartDefinition));
    def.m_jointParts = cursor.Take<PartPair>(def.m_numJoints, 1, sizeof(PartPair));
    def.m_jointLimits = cursor.Take<JointLimits>(def.m_numJoints, 16, Rounded16<JointLimits>());
    def.m_jointFrames = cursor.Take<JointFrames>(def.m_numJoints, 16, Rounded16<JointFrames>());
    def.m_driveParts = cursor.Take<PartPair>(def.m_numDrives, 1, sizeof(PartPair));
    def.m_driveDynamics = cursor.Take<DriveDynamics>(def.m_numDrives, 16, sizeof(DriveDynamics));
    def.m_driveFrames = cursor.Take<DriveFrames>(def.m_numDrives, 16, Rounded16<DriveFrames>());
    def.m_hashedPartNames = cursor.Take<std::uint32_t>(def.m_numParts, 1, sizeof(std::uint32_t));
}

// Relies on the name hashes being the last array placed; an array added after them would be left
// out of the size.
std::uintptr_t DefinitionEnd(const AssemblyDefinition& def) {
    return reinterpret_cast<std::uintptr_t>(def.m_hashedPartNames + def.m_numParts);
}

struct AssemblyArrays {
    zt::physics::Part* parts;
    JointedPair* joints;
    DrivenPair* drives;
    std::uintptr_t end;
};

// Start may be an address or an offset from zero. Both give the same padding when the record
// itself lies on a 16-byte boundary.
AssemblyArrays LayOutAssembly(std::uintptr_t start, std::uint32_t parts, std::uint32_t joints,
                              std::uint32_t drives) {
    LayoutCursor cursor{start};
    AssemblyArrays arrays{};
    arrays.parts = cursor.Take<zt::physics::Part>(parts, 16, sizeof(zt::physics::Part));
    arrays.joints = cursor.Take<JointedPair>(joints, 4, sizeof(JointedPair));
    arrays.drives = cursor.Take<DrivenPair>(drives, 16, Rounded16<DrivenPair>());
    arrays.end = cursor.at;
    return arrays;
}

}  // namespace

// Inertia, volume and material are kept as pointers, not copied, so they must live as long as the
// part uses them. The part starts at the identity placement with no body.
Part* Part::Initialize(const Resource& resource, const Inertia* inertia, const zt::collision::Volume* volume,
                       const Material* material, std::uint32_t staticBody) {
    if (resource.GetMemory() == nullptr) {
        return nullptr;
    }
    auto* part = new (resource.GetMemory()) Part();
    part->m_partTM = zt::math::fpu::GetMatrix44Affine_IdentityTemplate<float>();
    part->m_volume = volume;
    part->m_inverseBodyLTM = nullptr;
    part->m_inertia = inertia;
    part->m_body = nullptr;
    part->m_material = material;
    part->m_worldIndex = 0;
    part->m_internalFlags = staticBody != 0 ? kStaticBody : 0;
    part->m_userFlags = 0;
    part->m_userData = nullptr;
    return part;
}

Part* Part::Initialize(const Resource& resource, const PartDefinition& definition) {
    Part* part = Initialize(resource, &definition.m_inertia, definition.m_volume, &definition.m_material,
                            definition.m_isStaticBody);
    // The pointer stays null without a matrix, which makes TransformFromBody return the body's own
    // frame with no multiplication.
    if (part != nullptr && definition.m_hasInverseBodyLTM != 0) {
        part->m_inverseBodyLTM = &definition.m_inverseBodyLTM;
    }
    return part;
}

void Part::RemoveFromSimulation(Simulation* simulation) {
    if (m_body == nullptr) {
        return;
    }
    // Has to come before the body is given back, because the transform is read through m_body. A
    // part without a body returns earlier and keeps its stored placement.
    m_partTM = TransformFromBody();
    simulation->RemoveRigidBody(m_body);
    m_body = nullptr;
}

PartDefinition* PartDefinition::Initialize(const Resource& resource, zt::collision::Volume* volume) {
    if (resource.GetMemory() == nullptr) {
        return nullptr;
    }
    auto* def = new (resource.GetMemory()) PartDefinition();
    def->m_volume = volume;
    def->m_hasInverseBodyLTM = 0;
    def->m_isStaticBody = 0;
    def->m_inertia = Inertia{Vector3(1.0f, 1.0f, 1.0f), 1.0f, 1.0f, FLT_MAX, FLT_MAX, 0.0f, 0.0f};
    // The matrix holds a valid value even though its flag is 0; a part built from this definition
    // ignores it until the flag is set.
    def->m_inverseBodyLTM = zt::math::fpu::GetMatrix44Affine_IdentityTemplate<float>();
    def->m_material = Material{0.5f, 0.3f, 0.4f};
    return def;
}

std::uint32_t AssemblyDefinition::SizeFor(std::uint32_t numParts, std::uint32_t numJoints, std::uint32_t numDrives) {
    // A temporary record that only carries the counts. Laid out from base 0, its pointers are
    // offsets and are never dereferenced.
    AssemblyDefinition def{};
    def.m_numParts = numParts;
    def.m_numJoints = numJoints;
    def.m_numDrives = numDrives;
    LayOutDefinition(def, 0);
    return static_cast<std::uint32_t>(DefinitionEnd(def));
}

AssemblyDefinition* AssemblyDefinition::Initialize(const Resource& resource, std::uint32_t numParts,
                                                   std::uint32_t numJoints, std::uint32_t numDrives) {
    if (resource.GetMemory() == nullptr) {
        return nullptr;
    }
    auto* def = new (resource.GetMemory()) AssemblyDefinition();
    def->m_numParts = numParts;
    def->m_numJoints = numJoints;
    def->m_numDrives = numDrives;
    // Must follow the counts and precede every array access below, as it sets the array pointers.
    def->InitializeMemoryLayout();
    for (std::uint32_t i = 0; i < numParts; ++i) {
        (void)PartDefinition::Initialize(Resource(def->m_partDef + i), nullptr);
        def->m_hashedPartNames[i] = 0;
    }
    // Default construction need not give these elements any values, so they have to be filled in
    // before an assembly is built from them.
    std::uninitialized_default_construct_n(def->m_jointLimits, numJoints);
    std::uninitialized_default_construct_n(def->m_jointFrames, numJoints);
    std::uninitialized_default_construct_n(def->m_driveDynamics, numDrives);
    std::uninitialized_default_construct_n(def->m_driveFrames, numDrives);
    for (std::uint32_t j = 0; j < numJoints; ++j) {
        // A placeholder for an unset pair. Building an assembly uses both numbers as part indices
        // without a check, so each must first be set to a value below m_numParts.
        def->m_jointParts[j] = PartPair{-1, -1};
    }
    for (std::uint32_t d = 0; d < numDrives; ++d) {
        def->m_driveParts[d] = PartPair{-1, -1};
    }
    def->m_cullingTable = nullptr;
    return def;
}

// Derives the pointers from the record's present address and its counts, leaving the array
// elements untouched.
void AssemblyDefinition::InitializeMemoryLayout() { LayOutDefinition(*this, reinterpret_cast<std::uintptr_t>(this)); }

std::uint32_t Assembly::SizeFor(std::uint32_t numParts, std::uint32_t numJoints, std::uint32_t numDrives) {
    return static_cast<std::uint32_t>(LayOutAssembly(sizeof(Assembly), numParts, numJoints, numDrives).end);
}

Assembly* Assembly::Initialize(const Resource& resource, std::uint32_t& size, std::uint32_t numParts,
                               std::uint32_t numJoints, std::uint32_t numDrives) {
    if (resource.GetMemory() == nullptr) {
        return nullptr;
    }
    auto* assembly = new (resource.GetMemory()) Assembly();
    assembly->m_cullingTable = nullptr;
    assembly->m_definition = nullptr;
    assembly->m_worldIndex = kNotInWorld;
    // On entry size must be at least sizeof(Assembly), or the arrays would overlap the record.
    // Only addresses are set here; the parts, joints and drives are not yet constructed.
    assembly->InitializeDataBlockPointers(size, numParts, numJoints, numDrives);
    assembly->m_numParts = numParts;
    assembly->m_numJoints = numJoints;
    assembly->m_numDrives = numDrives;
    assembly->m_groupID = 0;
    assembly->m_userData = nullptr;
    assembly->m_flags = 0;
    assembly->m_userFlags = 0;
    return assembly;
}

Assembly* Assembly::Initialize(const Resource& resource, const AssemblyDefinition& definition) {
    // The same starting offset as in SizeFor, so a block of that size on a 16-byte boundary holds
    // everything. The end offset returned in size is not needed here.
    std::uint32_t size = sizeof(Assembly);
    Assembly* assembly =
        Initialize(resource, size, definition.m_numParts, definition.m_numJoints, definition.m_numDrives);
    if (assembly != nullptr) {
        assembly->m_definition = &definition;
        assembly->InitializeComponentsFromDefinition();
    }
    return assembly;
}

void Assembly::InitializeDataBlockPointers(std::uint32_t& size, std::uint32_t parts, std::uint32_t joints,
                                           std::uint32_t drives) {
    const auto self = reinterpret_cast<std::uintptr_t>(this);
    // Size is relative to the record. With the record at 4096 and size 100, the cursor starts at
    // 4196 and the parts begin at 4208, offset 112.
    const AssemblyArrays arrays = LayOutAssembly(self + size, parts, joints, drives);
    m_partList = arrays.parts;
    m_jointList = arrays.joints;
    m_driveList = arrays.drives;
    size = static_cast<std::uint32_t>(arrays.end - self);
}

void Assembly::InitializeComponentsFromDefinition() {
    const AssemblyDefinition& def = *m_definition;
    // Parts come first because the joints and drives below are given references or pointers to
    // them.
    for (std::uint32_t i = 0; i < m_numParts; ++i) {
        (void)zt::physics::Part::Initialize(Resource(m_partList + i), def.m_partDef[i]);
    }
    for (std::uint32_t j = 0; j < m_numJoints; ++j) {
        const PartPair& parts = def.m_jointParts[j];
        (void)JointedPair::Initialize(Resource(m_jointList + j), m_partList[parts.m_parentIndex],
                                      m_partList[parts.m_childIndex], def.m_jointLimits[j], def.m_jointFrames[j]);
    }
    for (std::uint32_t d = 0; d < m_numDrives; ++d) {
        const PartPair& parts = def.m_driveParts[d];
        (void)DrivenPair::Initialize(Resource(m_driveList + d), m_partList + parts.m_parentIndex,
                                     m_partList + parts.m_childIndex, def.m_driveDynamics[d], def.m_driveFrames[d]);
    }
    // The table is shared with the definition, not copied.
    m_cullingTable = def.m_cullingTable;
}

bool Assembly::AddToSimulation(Simulation* simulation, BodyState state) {
    for (std::uint32_t i = 0; i < m_numParts; ++i) {
        zt::physics::Part& part = m_partList[i];
        // Only an active request is overridden for static-body parts; any other state is passed on
        // unchanged.
        const std::uint32_t s = (state == ACTIVE_BODY && part.IsStaticBody()) ? STATIC_BODY : state;
        // Reverses TransformFromBody, so removing an unmoved body gives back the same part
        // placement, up to rounding. If the inverse body matrix only shifts x by -2, a part at x =
        // 3 gets a body at x = 5, and 5 - 2 is 3 again. The inversion needs an orthonormal 3x3
        // block.
        const Matrix44Affine frame =
            part.m_inverseBodyLTM != nullptr
                ? zt::math::fpu::Mult(zt::math::fpu::InverseOfMatrixWithOrthonormal3x3(*part.m_inverseBodyLTM),
                                      part.m_partTM)
                : part.m_partTM;
        part.m_body = simulation->AddRigidBody(frame, part.m_inertia, s);
        if (part.m_body == nullptr) {
            // Part i got no body, so only the i parts before it are undone: a failure at i = 2
            // removes parts 1 and 0.
            RemoveBodies(simulation, i);
            return false;
        }
    }
    for (std::uint32_t k = 0; k < m_numJoints; ++k) {
        JointedPair& pair = m_jointList[k];
        // The bodies are read through the parts, so the loop above must have given every part one.
        pair.m_joint = simulation->AddJoint(pair.m_parent->m_body, pair.m_child->m_body, pair.m_frames, pair.m_limits);
        if (pair.m_joint == nullptr) {
            RemoveJoints(simulation, k);
            RemoveBodies(simulation, m_numParts);
            return false;
        }
    }
    for (std::uint32_t k = 0; k < m_numDrives; ++k) {
        DrivenPair& pair = m_driveList[k];
        pair.m_drive =
            simulation->AddDrive(pair.m_parent->m_body, pair.m_child->m_body, &pair.m_frames, &pair.m_dynamics);
        if (pair.m_drive == nullptr) {
            // Drive k was not created, so k drives are undone, while all bodies and joints exist
            // by now and are removed in full.
            RemoveDrives(simulation, k);
            RemoveBodies(simulation, m_numParts);
            RemoveJoints(simulation, m_numJoints);
            return false;
        }
    }
    return true;
}

void Assembly::RemoveFromSimulation(Simulation* simulation) {
    RemoveBodies(simulation, m_numParts);
    RemoveJoints(simulation, m_numJoints);
    RemoveDrives(simulation, m_numDrives);
}

void Assembly::RemoveBodies(Simulation* simulation, std::uint32_t count) {
    // Counts down without the unsigned index going below zero inside the body: a count of 3 visits
    // 2, 1, 0 and a count of 0 visits nothing.
    for (std::uint32_t i = count; i-- > 0;) {
        m_partList[i].RemoveFromSimulation(simulation);
    }
}

void Assembly::RemoveJoints(Simulation* simulation, std::uint32_t count) {
    for (std::uint32_t k = count; k-- > 0;) {
        if (m_jointList[k].m_joint != nullptr) {
            simulation->RemoveJoint(m_jointList[k].m_joint);
            // Clearing the handle makes a repeated removal skip this joint.
            m_jointList[k].m_joint = nullptr;
        }
    }
}

void Assembly::RemoveDrives(Simulation* simulation, std::uint32_t count) {
    // Takes the first count drives in reverse order of creation, passing over pairs that hold no
    // drive.
    for (std::uint32_t k = count; k-- > 0;) {
        if (m_driveList[k].m_drive != nullptr) {
            simulation->RemoveDrive(m_driveList[k].m_drive);
            m_driveList[k].m_drive = nullptr;
        }
    }
}

}  // namespace zt::physics
