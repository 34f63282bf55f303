// A physics world in its own memory with one-part box assemblies, ticked two stages at a time. Shared by
// the world's tests and the physics benchmark.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "physics/dynamics/ztp_world.h"

namespace world_scene {

using zt::physics::Matrix44Affine;
using zt::physics::Vector3;

// Memory on a 128-byte boundary.
struct Block {
    explicit Block(std::size_t size) : bytes(size + 128) {}
    // Rounds the start of the bytes up to a multiple of 128: an address 48 past a boundary moves
    // on by 80, and one already on it by (128 - 0) % 128 = 0. The move is 127 at most, so the 128
    // spare bytes leave the full size behind it.
    void* At() {
        const auto address = reinterpret_cast<std::uintptr_t>(bytes.data());
        return bytes.data() + (128 - address % 128) % 128;
    }
    std::vector<unsigned char> bytes;
};

inline Matrix44Affine At(const Vector3& p) {
    Matrix44Affine m = zt::math::fpu::GetMatrix44Affine_IdentityTemplate<float>();
    m.wAxis = p;
    return m;
}

// A one-part assembly of a box (density 100) in its own memory.
struct Thing {
    // The definition points at this Thing's own volume, and def and assembly point into its
    // blocks, so a Thing must stay at its address while a world uses it. This only builds the
    // assembly; inserting it is left to the caller.
    Thing(const Vector3& half, const Matrix44Affine& placement, bool isStatic, std::uint32_t userFlags = 0)
        : defBlock(zt::physics::AssemblyDefinition::SizeFor(1, 0, 0)), block(zt::physics::Assembly::SizeFor(1, 0, 0)) {
        volume.InitBox(half.x, half.y, half.z);
        def = zt::physics::AssemblyDefinition::Initialize(zt::Resource(defBlock.At()), 1, 0, 0);
        zt::physics::PartDefinition& part = def->m_partDef[0];
        part.m_volume = &volume;
        part.m_isStaticBody = isStatic ? 1 : 0;
        // Half sizes of 0.5 give 8 * 0.125 * 100 = 100, and moments of 100 * (1 + 1) / 12 = 16.67.
        // The inertia takes their inverses, 0.01 and 0.06, beside the largest moment itself, so no
        // half size may be zero.
        const float m = 8.0f * half.x * half.y * half.z * 100.0f;
        const Vector3 size = half * 2.0f;
        const Vector3 moments(m * (size.y * size.y + size.z * size.z) / 12.0f,
                              m * (size.x * size.x + size.z * size.z) / 12.0f,
                              m * (size.x * size.x + size.y * size.y) / 12.0f);
        part.m_inertia = zt::physics::Inertia{Vector3(1.0f / moments.x, 1.0f / moments.y, 1.0f / moments.z),
                                              1.0f / m,
                                              zt::math::fpu::Max(moments.x, moments.y, moments.z),
                                              100.0f,
                                              100.0f,
                                              0.0f,
                                              0.0f};
        part.m_material = zt::physics::Material{0.4f, 0.4f, 0.0f};
        assembly = zt::physics::Assembly::Initialize(zt::Resource(block.At()), *def);
        assembly->m_groupID = 0x10000;
        Part().m_partTM = placement;
        Part().m_userFlags = static_cast<std::uint16_t>(userFlags);
    }
    Thing(float half, const Vector3& at, bool isStatic, std::uint32_t userFlags = 0)
        : Thing(Vector3(half, half, half), At(at), isStatic, userFlags) {}
    [[nodiscard]] zt::physics::Part& Part() const { return *assembly->Part(0); }
    // A part has no body until a world accepts its assembly, so call this only after a successful
    // insertion.
    [[nodiscard]] zt::physics::RigidBody& Body() const { return *Part().m_body; }

    zt::collision::Volume volume;
    Block defBlock;
    Block block;
    zt::physics::AssemblyDefinition* def = nullptr;
    zt::physics::Assembly* assembly = nullptr;
};

// The world with the game's settings for a step: gravity, 20 iterations, persistence padding 0.5.
class WorldScene {
public:
    // Each block is sized from the same parameters its object is then initialised with. The time
    // step is read from the global once, here, so a test that wants another must set the global
    // before it builds the scene.
    explicit WorldScene(const ZTPWorldParameters& wp, float gravity = -24.525f) {
        (void)zt::collision::InitializeVTables();
        m_worldBlock = std::make_unique<Block>(ZTPWorld::GetResourceDescriptor(wp).Size());
        m_workspaceBlock = std::make_unique<Block>(ZTPWorldWorkspace::GetResourceDescriptor(wp).Size());
        m_world = ZTPWorld::Initialize(zt::Resource(m_worldBlock->At()), wp);
        m_world->SetWorkspace(ZTPWorldWorkspace::Initialize(zt::Resource(m_workspaceBlock->At()), wp));
        m_world->Simulation()->m_Gravity = Vector3(0.0f, gravity, 0.0f);
        m_world->Simulation()->m_TimeStep = zt::physics::gDefaultSimulationTimeStep;
        m_world->Simulation()->m_MaxIteration = 20;
        m_world->m_persistencePadding = 0.5f;
    }

    // Null when the world refuses it.
    Thing* Add(const Vector3& half, const Matrix44Affine& placement, bool isStatic, std::uint32_t userFlags = 0) {
        // A deque does not move its elements when it grows at the end, so the pointers handed out
        // and those inside each Thing stay good. A refused Thing stays here too, until the scene
        // goes.
        m_things.emplace_back(half, placement, isStatic, userFlags);
        return m_world->InsertAssembly(*m_things.back().assembly, zt::physics::ACTIVE_BODY) ? &m_things.back()
                                                                                            : nullptr;
    }
    void Tick() { m_world->StepTwoStage(); }
    [[nodiscard]] ZTPWorld& World() const { return *m_world; }

private:
    std::unique_ptr<Block> m_worldBlock;
    std::unique_ptr<Block> m_workspaceBlock;
    ZTPWorld* m_world = nullptr;
    std::deque<Thing> m_things;
};

}  // namespace world_scene
