// Boxes moved only by the collision and simulation code: every step, each pair whose padded bounds meet
// goes through the narrow phase's primitive handler into simulation contacts, and the simulation steps
// once. Shared by the drop tests and the physics benchmark.
#pragma once
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "physics/collision/volume.h"
#include "physics/dynamics/contact_generator.h"
#include "physics/dynamics/simulation.h"

namespace box_scene {

using zt::physics::Vector3;

// Owns the memory of the simulation, the contact generator and their workspaces. Add the bodies
// first, then call Step repeatedly; bodies can be read through the returned pointers or Sim()
// between steps.
class BoxScene {
public:
    // Ground boxes count too. The simulation, the pair list and the reserved box storage are all
    // sized from this.
    static constexpr std::uint32_t kMaxBodies = 32;
    static constexpr std::uint32_t kMaxContacts = 1024;

    // The order matters: each descriptor gives the size of a block, the object is built inside
    // that block, and only then is its workspace attached. The counts passed to
    // GetResourceDescriptor, Initialize and SetWorkspace must agree, or the block would not match
    // what is laid out in it.
    explicit BoxScene(std::uint32_t iterations = 20, float padding = 0.02f) : m_padding(padding) {
        (void)zt::collision::InitializeVTables();
        const zt::ResourceDescriptor d = zt::physics::Simulation::GetResourceDescriptor(kMaxBodies, 0, 0);
        // The extra alignment bytes leave room for Aligned to move the start forward without
        // running past the end.
        m_block.reset(new unsigned char[d.Size() + d.Alignment()]);
        m_sim =
            zt::physics::Simulation::Initialize(zt::Resource(Aligned(m_block.get(), d.Alignment())), kMaxBodies, 0, 0);
        const zt::ResourceDescriptor w = zt::physics::SimulationWorkspace::GetResourceDescriptor(0, 0, kMaxContacts);
        m_workspace.reset(new unsigned char[w.Size() + w.Alignment()]);
        m_sim->SetWorkspace(zt::physics::SimulationWorkspace::Initialize(
                                zt::Resource(Aligned(m_workspace.get(), w.Alignment())), 0, 0, kMaxContacts),
                            0, 0, kMaxContacts);
        m_sim->m_Gravity = Vector3(0.0f, -9.8f, 0.0f);
        m_sim->m_MaxIteration = iterations;
        // Bodies and parts are given the addresses of the inertia and volume inside each Box.
        // Reserving the full count keeps push_back from moving the boxes and leaving those
        // pointers dangling, so no more than kMaxBodies may be added.
        m_boxes.reserve(kMaxBodies);
        const zt::ResourceDescriptor g = zt::physics::PairHandlerContactGenerator::GetResourceDescriptor(kHandlers);
        m_generatorBlock.reset(new unsigned char[g.Size() + g.Alignment()]);
        m_generator = zt::physics::PairHandlerContactGenerator::Initialize(
            zt::Resource(Aligned(m_generatorBlock.get(), g.Alignment())), kHandlers);
        const zt::ResourceDescriptor p =
            zt::physics::PairHandlerContactGeneratorWorkspace::GetResourceDescriptor(kMaxPairs, kHandlers, kPad);
        m_pairBlock.reset(new unsigned char[p.Size() + p.Alignment()]);
        m_generator->SetWorkspace(zt::physics::PairHandlerContactGeneratorWorkspace::Initialize(
            zt::Resource(Aligned(m_pairBlock.get(), p.Alignment())), kMaxPairs, kHandlers, kPad));
        // The same padding widens the bounds in Step, so the coarse pair test and the generator's
        // minimum padding agree.
        m_generator->m_paddingCalculator.m_minPadding = padding;
        m_creator.m_simulation = m_sim;
        m_generator->SetContactCreator(&m_creator);
    }

    // A static box (no inertia).
    zt::physics::RigidBody* AddGround(const Vector3& half, const zt::physics::Matrix44Affine& tm) {
        return Add(half, tm, 0.0f);
    }
    zt::physics::RigidBody* AddBox(const Vector3& half, const zt::physics::Matrix44Affine& tm, float mass) {
        return Add(half, tm, mass);
    }

    // One step: contacts of every pair with a moving side, then the update. Returns the contacts made.
    std::uint32_t Step() {
        // Contacts are made afresh each step; starting from zero also makes the count read below
        // this step's own.
        m_sim->m_CT_Count = 0;
        m_sim->m_CS_Count = 0;
        m_generator->ResetPairStacks();
        // Every part here is a box, so the one box-box list takes all the pairs.
        zt::physics::PairList& list =
            *m_generator->PairListOf(m_generator->HandlerIndex(zt::physics::PARTTYPE_BOX, zt::physics::PARTTYPE_BOX));
        for (std::size_t i = 0; i < m_boxes.size(); ++i) {
            // Starting at i + 1 visits each unordered pair once and never pairs a box with itself.
            for (std::size_t j = i + 1; j < m_boxes.size(); ++j) {
                Box& a = m_boxes[i];
                Box& b = m_boxes[j];
                // Two boxes that are both static or asleep get no contacts; a sleeping box touched
                // by an active one still does.
                if (!Moving(*a.body) && !Moving(*b.body)) {
                    continue;
                }
                const zt::physics::Matrix44Affine ta = a.body->GetTransform();
                const zt::physics::Matrix44Affine tb = b.body->GetTransform();
                zt::collision::AABBox boxA;
                zt::collision::AABBox boxB;
                (void)a.volume.GetBBox(&ta, 0, boxA);
                (void)b.volume.GetBBox(&tb, 0, boxB);
                // Only one side is widened, so the padding counts once. With 0.02, bounds 0.015
                // apart still meet and bounds 0.03 apart do not.
                boxA = zt::collision::AABBox(boxA.m_min - m_padding, boxA.m_max + m_padding);
                if (!boxA.Overlaps(boxB)) {
                    continue;  // the boxes' bounds are farther apart than the padding
                }
                (void)list.Push(zt::physics::Pair{b.part, a.part, static_cast<std::uint32_t>(list.m_NumPairs), 0});
            }
        }
        // Turns the listed pairs into simulation contacts through m_creator, so it must come after
        // the last Push and before the update that solves them.
        m_generator->ProcessPairHandlers();
        // Read before the update, whose effect on the counter then cannot change the result.
        const std::uint32_t made = m_sim->m_CT_Count;
        (void)m_sim->SimulationUpdate();
        return made;
    }

    [[nodiscard]] zt::physics::Simulation& Sim() { return *m_sim; }

private:
    static constexpr std::uint32_t kHandlers = 7;
    // Every unordered pair of 32 boxes: 32 * 31 / 2 = 496, so the list has room even if all the
    // bounds meet.
    static constexpr std::uint32_t kMaxPairs = kMaxBodies * (kMaxBodies - 1) / 2;
    static constexpr std::uint32_t kPad = 40960;

    // The volume and inertia live in the vector's storage, while the part has a heap block of its
    // own.
    struct Box {
        zt::collision::Volume volume;
        zt::physics::Inertia inertia;
        zt::physics::RigidBody* body;
        zt::physics::Part* part;
        std::unique_ptr<unsigned char[]> partBlock;
    };

    // Moves forward to the next multiple of alignment, which must not be zero. Address 20 with
    // alignment 16 moves by 16 - 4 = 12 to 32; the outer remainder turns a step of 16 into 0 when
    // the address is already aligned.
    static void* Aligned(unsigned char* bytes, std::uint32_t alignment) {
        const auto address = reinterpret_cast<std::uintptr_t>(bytes);
        return bytes + ((alignment - address % alignment) % alignment);
    }
    // Compares only the bits under STATE_FILTER, so other flags in mState do not matter.
    static bool Moving(const zt::physics::RigidBody& b) {
        return (b.mState & zt::physics::STATE_FILTER) == zt::physics::ACTIVE_BODY;
    }

    // Builds the collision volume, inertia, body and part of one box. A mass of zero selects a
    // static body with an inverse mass of 0; the sizes given are half extents.
    zt::physics::RigidBody* Add(const Vector3& half, const zt::physics::Matrix44Affine& tm, float mass) {
        m_boxes.push_back(Box{});
        Box& box = m_boxes.back();
        box.volume = zt::collision::Volume(zt::collision::VOLUMETYPEBOX);
        box.volume.boxData = {half.x, half.y, half.z};
        const Vector3 size = half * 2.0f;
        // Moments of a solid box, m / 12 * (b * b + c * c) with full edge lengths. Mass 1 and half
        // extents of 0.5 give 1 / 12 * 2 = 1 / 6 about each axis, stored inverted as 6.
        const float k = mass / 12.0f;
        const Vector3 moments(k * (size.y * size.y + size.z * size.z), k * (size.x * size.x + size.z * size.z),
                              k * (size.x * size.x + size.y * size.y));
        box.inertia = zt::physics::Inertia{zt::physics::mathutils::Reciprocal(moments),
                                           mass > 0.0f ? 1.0f / mass : 0.0f,
                                           zt::math::fpu::Max(moments.x, moments.y, moments.z),
                                           100.0f,
                                           100.0f,
                                           0.0f,
                                           0.0f};
        box.body =
            m_sim->AddRigidBody(tm, &box.inertia, mass > 0.0f ? zt::physics::ACTIVE_BODY : zt::physics::STATIC_BODY);
        box.partBlock.reset(new unsigned char[sizeof(zt::physics::Part) + 16]);
        box.part = zt::physics::Part::Initialize(zt::Resource(Aligned(box.partBlock.get(), 16)), &box.inertia,
                                                 &box.volume, &m_material, mass > 0.0f ? 0 : 1);
        // Pairs name parts, not bodies; this link leads from a part to the body it moves with.
        box.part->m_body = box.body;
        return box.body;
    }

    float m_padding;
    // Parts are given this member's address, and the generator that of m_creator, so a scene must
    // stay where it was built.
    zt::physics::Material m_material{0.4f, 0.4f, 0.0f};
    // These blocks hold the objects that m_sim and m_generator point into; the raw pointers own
    // nothing and must not be deleted.
    std::unique_ptr<unsigned char[]> m_block;
    std::unique_ptr<unsigned char[]> m_workspace;
    std::unique_ptr<unsigned char[]> m_generatorBlock;
    std::unique_ptr<unsigned char[]> m_pairBlock;
    zt::physics::PairHandlerContactGenerator* m_generator = nullptr;
    zt::physics::ContactCreator m_creator;
    zt::physics::Simulation* m_sim = nullptr;
    std::vector<Box> m_boxes;
};

// A rotation by angle about a unit axis, placed at p.
inline zt::physics::Matrix44Affine Turned(const Vector3& axis, float angle, const Vector3& p) {
    // A quaternion takes half the angle: 0.7 gives a sine of about 0.343 and a cosine of about
    // 0.939. The axis must have unit length, or the quaternion would not.
    const float s = std::sin(0.5f * angle);
    const zt::physics::Quaternion q(axis.x * s, axis.y * s, axis.z * s, std::cos(0.5f * angle));
    return zt::math::fpu::Matrix44AffineFromQuaternionTranslation(q, p);
}

}  // namespace box_scene
