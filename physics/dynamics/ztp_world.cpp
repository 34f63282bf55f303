/*
 * Lays out the physics world and its scratch workspace in memory the caller supplies, and keeps
 * the register of the assemblies and parts in that world. Sizing and construction read the same
 * layout functions, so GetResourceDescriptor and Initialize must be given the same parameters.
 * InsertAssembly gives each part a slot number, which then indexes the part tables, the bit arrays
 * and the pair sets, while the body's mTag leads back from the simulation to the part.
 * RemoveAssembly undoes this step by step and frees the slots last, because the earlier steps
 * still look things up by them. Nothing here frees the block itself: it stays with whoever
 * supplied it.
 */
#include "physics/dynamics/ztp_world.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "physics/dynamics/pair_handler.h"
#include "physics/dynamics/ztp_entity.h"

using zt::physics::Assembly;
using zt::physics::Part;

namespace {

// Native records hold pointers: every region starts on at least a 16-byte boundary.
constexpr std::uint32_t AlignUp(std::uint32_t offset, std::uint32_t alignment) {
    // Smaller requests are raised to 16, so AlignUp(100, 4) gives 112, not 100, and AlignUp(130,
    // 128) gives 256. The division works for alignments that are not powers of two as well.
    const std::uint32_t a = alignment > 16 ? alignment : 16;
    return (offset + a - 1) / a * a;
}

// Both the layout and Initialize size the simulation through this cap, so the region and its
// contents agree. With 70000 parts the pool holds 65535 bodies, and InsertAssembly can then be
// refused by the simulation while part slots are still free.
std::uint32_t BodyPoolSize(const ZTPWorldParameters& wp) {
    return std::min<std::uint32_t>(wp.maxRigidBody, 65535);
}

}  // namespace

ZTPWorldParameters::ZTPWorldParameters(std::uint32_t assemblies, std::uint32_t parts, std::uint32_t pairs,
                                       std::uint32_t contacts, std::uint32_t joints, float scale,
                                       std::uint16_t handlers, std::uint32_t pad)
    : lengthScale(scale),
      maxAssembly(assemblies),
      maxPart(parts),
      maxPair(pairs),
      maxRigidBody(parts),
      maxJoint(joints),
      maxContact(contacts),
      maxDrive(0),
      maxPairHandlers(handlers),
      scratchPadSize(pad),
      maxQueryStackDepth(128),
      maxQueryResults(128) {
    // The extent grows with the length scale: 1.0 gives a box from -1000 to 1000 on each axis, 2.0
    // one from -2000 to 2000.
    const float r = 1000.0f * scale;
    extent = zt::collision::AABBox(zt::physics::Vector3(-r, -r, -r), zt::physics::Vector3(r, r, r));
}

// Walks the block from front to back with one running offset, padding before each region and
// adding its size after. The offsets count from the block's start, so Initialize only has to add
// them to its base pointer. A region added or resized here needs the matching change there.
WorldMemoryLayout GetWorldMemoryLayout(const ZTPWorldParameters& wp) {
    WorldMemoryLayout l{};
    std::uint32_t offset = AlignUp(sizeof(ZTPWorld), 128);
    // The part boxes sit straight after the world object and have no field in the layout;
    // Initialize finds them by repeating the same AlignUp of sizeof(ZTPWorld).
    offset += wp.maxPart * static_cast<std::uint32_t>(sizeof(zt::collision::AABBox));
    const zt::ResourceDescriptor grid = zt::collision::RegularGrid::GetResourceDescriptor(
        wp.maxAssembly, ZTPWorld::kGridCells[0], ZTPWorld::kGridCells[1], ZTPWorld::kGridCells[2], wp.extent);
    l.spatialMapOffset = offset = AlignUp(offset, grid.Alignment());
    l.spatialMapSize = grid.Size();
    offset += grid.Size();
    const zt::ResourceDescriptor sim =
        zt::physics::Simulation::GetResourceDescriptor(BodyPoolSize(wp), wp.maxJoint, wp.maxDrive);
    l.simulationOffset = offset = AlignUp(offset, sim.Alignment());
    l.simulationSize = sim.Size();
    offset += sim.Size();
    const zt::ResourceDescriptor cg =
        zt::physics::PairHandlerContactGenerator::GetResourceDescriptor(wp.maxPairHandlers);
    l.cgOffset = offset = AlignUp(offset, cg.Alignment());
    l.cgSize = cg.Size();
    offset += cg.Size();
    // Each call claims the next stretch of the block and moves the shared offset past it, so the
    // order of the three calls below is the order of the sets in memory.
    const auto pairSet = [&](std::uint32_t pairs) {
        const zt::ResourceDescriptor d = zt::physics::PairSet::GetResourceDescriptor(wp.maxPart, pairs);
        const std::uint32_t at = AlignUp(offset, d.Alignment());
        offset = at + d.Size();
        return at;
    };
    l.jointPairsOffset = pairSet(wp.maxJoint);
    l.overlapPairsOffset = pairSet(wp.maxPair);
    l.drivePairsOffset = pairSet(wp.maxDrive);
    l.tablesOffset = offset = AlignUp(offset, 128);
    // One pointer for each assembly, then for each part a pointer, two 32-bit indices and one type
    // byte. With 8-byte pointers and the default 216 assemblies and 216 parts that is 216 * 8 +
    // 216 * 17 = 5400 bytes.
    offset += wp.maxAssembly * static_cast<std::uint32_t>(sizeof(Assembly*)) +
              wp.maxPart * static_cast<std::uint32_t>(sizeof(Part*) + 2 * sizeof(std::uint32_t) + 1);
    l.bitsOffset = offset = AlignUp(offset, 4);
    // The 3 and the 9 are the numbers of assembly and part bit arrays that Initialize carves out.
    // A new array must be counted here too, or the last one would run into the dispatcher's
    // region.
    offset += 4 * (3 * zt::BitArray::WordsFor(wp.maxAssembly) + 9 * zt::BitArray::WordsFor(wp.maxPart));
    const zt::ResourceDescriptor dispatcher =
        ZTPContactCallbackDispatcher::GetResourceDescriptor(wp.maxPart, wp.maxPair);
    l.dispatcherOffset = offset = AlignUp(offset, dispatcher.Alignment());
    offset += dispatcher.Size();
    l.actionsOffset = offset = AlignUp(offset, alignof(ZTPWorld::Action*));
    offset += wp.maxPart * static_cast<std::uint32_t>(sizeof(ZTPWorld::Action*));
    l.total = offset;
    return l;
}

zt::ResourceDescriptor ZTPWorld::GetResourceDescriptor(const ZTPWorldParameters& parameters) {
    // The region offsets are multiples of their alignments only relative to the block's start, so
    // the block itself has to begin on a kAlignment boundary.
    return zt::ResourceDescriptor(GetWorldMemoryLayout(parameters).total, kAlignment);
}

// Builds the world in place at the start of the block and each subsystem at its layout offset. The
// order matters: the simulation comes before the contact generator and contact creator that point
// to it, and the part and assembly tables before the dispatcher that reads them. No workspace is
// attached yet; that is left to SetWorkspace.
ZTPWorld* ZTPWorld::Initialize(const zt::Resource& resource, const ZTPWorldParameters& wp) {
    if (resource.GetMemory() == nullptr) {
        return nullptr;
    }
    const WorldMemoryLayout l = GetWorldMemoryLayout(wp);
    auto* const base = static_cast<unsigned char*>(resource.GetMemory());
    auto* const w = new (base) ZTPWorld();
    w->m_lengthScale = wp.lengthScale;
    w->m_persistencePadding = 0.05f * wp.lengthScale;
    w->m_maxDepth = 100;
    w->m_active = w->m_charActiveList = w->m_propActiveList = kEnd;
    w->m_groupCullingTable = nullptr;
    w->m_worldWorkspace = nullptr;
    w->m_maxPart = wp.maxPart;
    w->m_maxPair = wp.maxPair;
    w->m_maxJoint = wp.maxJoint;
    w->m_maxDrive = wp.maxDrive;
    w->m_maxAssembly = wp.maxAssembly;
    w->m_partBBox = reinterpret_cast<zt::collision::AABBox*>(base + AlignUp(sizeof(ZTPWorld), 128));

    w->m_spatialMap = zt::collision::RegularGrid::Initialize(zt::Resource(base + l.spatialMapOffset), wp.maxAssembly,
                                                             kGridCells[0], kGridCells[1], kGridCells[2], wp.extent);
    w->m_simulation = zt::physics::Simulation::Initialize(zt::Resource(base + l.simulationOffset), BodyPoolSize(wp),
                                                          wp.maxJoint, wp.maxDrive);
    w->m_contactGenerator =
        zt::physics::PairHandlerContactGenerator::Initialize(zt::Resource(base + l.cgOffset), wp.maxPairHandlers);
    w->m_contactGenerator->m_simulation = w->m_simulation;
    w->m_contactGenerator->m_paddingCalculator.m_minPadding = 0.01f * w->m_lengthScale;
    w->m_contactGenerator->m_paddingCalculator.m_characterPadding = 0.01f * w->m_lengthScale;
    w->m_jointPairs =
        zt::physics::PairSet::Initialize(zt::Resource(base + l.jointPairsOffset), wp.maxPart, wp.maxJoint);
    w->m_overlapPairs =
        zt::physics::PairSet::Initialize(zt::Resource(base + l.overlapPairsOffset), wp.maxPart, wp.maxPair);
    w->m_drivePairs =
        zt::physics::PairSet::Initialize(zt::Resource(base + l.drivePairsOffset), wp.maxPart, wp.maxDrive);

    // Hands out consecutive pieces of the tables region. Pointers come first, then 32-bit indices,
    // then bytes, so each table is aligned without padding and the sum in GetWorldMemoryLayout
    // holds exactly.
    unsigned char* cursor = base + l.tablesOffset;
    const auto take = [&cursor](std::size_t bytes) {
        unsigned char* const at = cursor;
        cursor += bytes;
        return at;
    };
    w->m_assembly = reinterpret_cast<Assembly**>(take(wp.maxAssembly * sizeof(Assembly*)));
    w->m_part = reinterpret_cast<Part**>(take(wp.maxPart * sizeof(Part*)));
    w->m_partToAssemblyIndex = reinterpret_cast<std::uint32_t*>(take(wp.maxPart * sizeof(std::uint32_t)));
    w->m_nextIndex = reinterpret_cast<std::uint32_t*>(take(wp.maxPart * sizeof(std::uint32_t)));
    w->m_partTypes = take(wp.maxPart);
    // Only the two pointer tables are filled. The assembly index and type of a part are written by
    // InsertAssembly, and its list link by PushFront, so those entries mean nothing before that.
    std::fill_n(w->m_assembly, wp.maxAssembly, nullptr);
    std::fill_n(w->m_part, wp.maxPart, nullptr);
    auto* words = reinterpret_cast<std::uint32_t*>(base + l.bitsOffset);
    // Each array takes whole words from the bits region and starts cleared, which leaves all slots
    // free and no part dirty.
    const auto bits = [&words](std::uint32_t count) {
        zt::BitArray array(words, count);
        words += zt::BitArray::WordsFor(count);
        array.ClearAll();
        return array;
    };
    w->m_assemblyAlloc = bits(wp.maxAssembly);
    w->m_assemblyHasBBox = bits(wp.maxAssembly);
    w->m_assemblyDirty = bits(wp.maxAssembly);
    w->m_alloc = bits(wp.maxPart);
    w->m_hasBBox = bits(wp.maxPart);
    w->m_isStatic = bits(wp.maxPart);
    w->m_dirty = bits(wp.maxPart);
    w->m_needThaw = bits(wp.maxPart);
    w->m_needFreeze = bits(wp.maxPart);
    w->m_done = bits(wp.maxPart);
    w->m_seen = bits(wp.maxPart);
    w->m_pairsLost = bits(wp.maxPart);
    w->m_pairDropReported = false;

    w->m_contactCallbackDispatcher =
        ZTPContactCallbackDispatcher::Initialize(zt::Resource(base + l.dispatcherOffset), wp.maxPart, wp.maxPair);
    // The dispatcher is given the tables themselves, not their contents, at a point where no
    // assembly is registered yet.
    w->m_contactCallbackDispatcher->SetFilterSource(w->m_partToAssemblyIndex, w->m_assembly);
    w->m_contactCreator.m_simulation = w->m_simulation;
    w->m_contactCreator.m_ContactDispatcher = w->m_contactCallbackDispatcher;
    // The creator is a member of the world, so its address holds as long as the world stays where
    // it was built.
    w->m_contactGenerator->SetContactCreator(&w->m_contactCreator);
    w->m_totalActions = wp.maxPart;
    w->m_actions = reinterpret_cast<Action**>(base + l.actionsOffset);
    std::fill_n(w->m_actions, w->m_totalActions, nullptr);

    w->m_overlapPairs->ClearAll();
    w->m_jointPairs->ClearAll();
    w->m_drivePairs->ClearAll();
    w->m_assemblyCount = w->m_partCount = w->m_jointCount = w->m_driveCount = 0;
    w->m_bestTriangleV0 = w->m_bestTriangleV1 = w->m_bestTriangleV2 = zt::physics::Vector3(0.0f, 0.0f, 0.0f);
    w->m_bestTriangleSurfaceID = w->m_bestTriangleGroupID = 0;
    // A static body at the identity, with no inertia and no part behind it, that belongs to the
    // world itself.
    w->m_worldRigidBody = w->m_simulation->AddRigidBody(zt::math::fpu::GetMatrix44Affine_IdentityTemplate<float>(),
                                                        nullptr, zt::physics::STATIC_BODY);
    return w;
}

// Parts and assemblies still registered are written to here, so they must be alive when the world
// is released.
bool ZTPWorld::Release() {
    // Parts outlive the world: they keep their place and forget bodies that go with it.
    for (std::uint32_t p = 0; p < m_maxPart; ++p) {
        if (m_alloc[p] != 0) {
            Part& part = *m_part[p];
            if (part.m_body != nullptr) {
                // The transform has to be read while the body still exists; afterwards m_partTM is
                // the part's only record of where it is.
                part.m_partTM = part.TransformFromBody();
                part.m_body = nullptr;
            }
            // Runs once for each part, so an assembly of several parts is marked several times
            // with the same value.
            m_assembly[m_partToAssemblyIndex[p]]->m_worldIndex = Assembly::kNotInWorld;
        }
    }
    (void)m_overlapPairs->Release();
    (void)m_jointPairs->Release();
    (void)m_drivePairs->Release();
    if (m_contactGenerator != nullptr) {
        (void)m_contactGenerator->Release();
    }
    m_contactGenerator = nullptr;
    m_simulation = nullptr;
    m_assembly = nullptr;
    m_part = nullptr;
    return true;
}

void ZTPWorld::SetWorkspace(ZTPWorldWorkspace* workspace) {
    // Only the pointer is kept, so the workspace must stay alive while it is attached. The limits
    // passed on are the ones stored in the workspace, which are those its regions were sized for.
    m_worldWorkspace = workspace;
    if (workspace != nullptr) {
        (void)m_simulation->SetWorkspace(workspace->m_simulationWorkspace, workspace->m_maxJoint, workspace->m_maxDrive,
                                         workspace->m_maxContact);
        m_contactGenerator->SetWorkspace(workspace->m_contactGeneratorWorkspace);
    } else {
        (void)m_simulation->SetWorkspace(nullptr, 0, 0, 0);
    }
}

namespace {

// Bytes from the workspace's start to its two regions.
struct WorkspaceLayout {
    std::uint32_t simulation, generator, total;
};

// Shared by the size query and Initialize, so both see the same offsets: the workspace object
// first, then the simulation's region, then the contact generator's.
WorkspaceLayout LayWorkspace(const ZTPWorldParameters& wp) {
    const zt::ResourceDescriptor sim =
        zt::physics::SimulationWorkspace::GetResourceDescriptor(wp.maxJoint, wp.maxDrive, wp.maxContact);
    const zt::ResourceDescriptor cg = zt::physics::PairHandlerContactGeneratorWorkspace::GetResourceDescriptor(
        wp.maxPair, wp.maxPairHandlers, wp.scratchPadSize);
    WorkspaceLayout l{};
    l.simulation = AlignUp(sizeof(ZTPWorldWorkspace), sim.Alignment());
    l.generator = AlignUp(l.simulation + sim.Size(), cg.Alignment());
    l.total = l.generator + cg.Size();
    return l;
}

}  // namespace

zt::ResourceDescriptor ZTPWorldWorkspace::GetResourceDescriptor(const ZTPWorldParameters& parameters) {
    return zt::ResourceDescriptor(LayWorkspace(parameters).total, kAlignment);
}

ZTPWorldWorkspace* ZTPWorldWorkspace::Initialize(const zt::Resource& resource, const ZTPWorldParameters& wp) {
    if (resource.GetMemory() == nullptr) {
        return nullptr;
    }
    const WorkspaceLayout l = LayWorkspace(wp);
    auto* const base = static_cast<unsigned char*>(resource.GetMemory());
    auto* const ws = new (base) ZTPWorldWorkspace();
    ws->m_simulationWorkspace = zt::physics::SimulationWorkspace::Initialize(zt::Resource(base + l.simulation),
                                                                             wp.maxJoint, wp.maxDrive, wp.maxContact);
    ws->m_contactGeneratorWorkspace = zt::physics::PairHandlerContactGeneratorWorkspace::Initialize(
        zt::Resource(base + l.generator), wp.maxPair, wp.maxPairHandlers, wp.scratchPadSize);
    ws->m_maxContact = wp.maxContact;
    ws->m_maxJoint = wp.maxJoint;
    ws->m_maxDrive = wp.maxDrive;
    ws->m_maxPairs = 0;
    return ws;
}

bool ZTPWorldWorkspace::Release() {
    m_simulationWorkspace = nullptr;
    m_contactGeneratorWorkspace = nullptr;
    return true;
}

// The steps that can fail come first, and the registry is written only once the simulation has
// accepted the assembly, so a refusal leaves no slot half taken.
bool ZTPWorld::InsertAssembly(Assembly& assembly, zt::physics::BodyState state) {
    const std::uint32_t a = m_assemblyAlloc.FindLowestClear();
    // With 210 of 216 part slots used, an assembly of 6 parts still fits (216), while one of 7 is
    // refused (217).
    if (a >= m_maxAssembly || m_partCount + assembly.GetNumParts() > m_maxPart) {
        return false;
    }
    if (!assembly.AddToSimulation(m_simulation, state)) {
        return false;
    }
    assembly.m_worldIndex = a;
    m_assemblyAlloc.Set(a);
    // The slot may have belonged to an assembly that has left, so its old box mark must not carry
    // over.
    m_assemblyHasBBox.Clear(a);
    m_assembly[a] = &assembly;
    ++m_assemblyCount;
    for (std::uint32_t i = 0; i < assembly.GetNumParts(); ++i) {
        Part& part = *assembly.Part(i);
        // The indices of one assembly need not be consecutive: with 0 to 3 and 6 taken, three
        // parts get 4, 5 and 7. Code that needs a part's index has to read m_worldIndex rather
        // than count on from the first.
        const std::uint32_t p = m_alloc.FindLowestClear();
        m_alloc.Set(p);
        ++m_partCount;
        m_part[p] = &part;
        part.m_worldIndex = p;
        // Dirty and without a box, the part is left for the broad phase to pick up.
        m_dirty.Set(p);
        m_hasBBox.Clear(p);
        part.m_body->mTag = p;
        m_partToAssemblyIndex[p] = a;
        // Read back from the body rather than from the state argument, so the static bit matches
        // what the simulation really holds.
        if ((part.m_body->mState & zt::physics::STATE_FILTER) == zt::physics::STATIC_BODY) {
            m_isStatic.Set(p);
        } else {
            m_isStatic.Clear(p);
        }
        m_partTypes[p] = static_cast<std::uint8_t>(zt::physics::PartTypeOf(*part.m_volume));
    }
    // Joints and drives are linked after the loop above because the pair sets are keyed by world
    // index, which both ends must have by then.
    for (std::uint32_t k = 0; k < assembly.m_numJoints; ++k) {
        const zt::physics::JointedPair& pair = assembly.m_jointList[k];
        (void)m_jointPairs->LinkParts(pair.m_parent->m_worldIndex, pair.m_child->m_worldIndex, 0);
        ++m_jointCount;
    }
    for (std::uint32_t k = 0; k < assembly.m_numDrives; ++k) {
        const zt::physics::DrivenPair& pair = assembly.m_driveList[k];
        (void)m_drivePairs->LinkParts(pair.m_parent->m_worldIndex, pair.m_child->m_worldIndex, 0);
        ++m_driveCount;
    }
    return true;
}

void ZTPWorld::RemoveAssembly(Assembly& assembly) {
    const std::uint32_t a = assembly.m_worldIndex;
    // The slot's pointer is not cleared on removal, so for an assembly that has already left it is
    // the allocation bit that stops a second pass.
    if (a >= m_maxAssembly || m_assembly[a] != &assembly || m_assemblyAlloc[a] == 0) {
        return;
    }
    // Must come before the allocation bits are cleared, since SetPartDirty ignores parts whose
    // slot is free.
    SetAssemblyDirty(assembly, 0);
    for (std::uint32_t i = 0; i < assembly.GetNumParts(); ++i) {
        const std::uint32_t p = assembly.Part(i)->m_worldIndex;
        (void)m_overlapPairs->UnlinkPart(p);
        // UnlinkPart's return value is taken off the count, which keeps the total in step without
        // walking the assembly's own joint list.
        m_jointCount -= m_jointPairs->UnlinkPart(p);
        m_driveCount -= m_drivePairs->UnlinkPart(p);
    }
    for (std::uint32_t i = 0; i < assembly.GetNumParts(); ++i) {
        m_contactCallbackDispatcher->RemoveContactsForPart(*assembly.Part(i));
    }
    assembly.RemoveFromSimulation(m_simulation);
    // The line test's last-hit triangle came from some mesh; once a mesh leaves it may be that one's, so it
    // is forgotten rather than kept standing where nothing is.
    for (std::uint32_t i = 0; i < assembly.GetNumParts(); ++i) {
        if (zt::physics::PartTypeOf(*assembly.Part(i)->m_volume) == zt::physics::PARTTYPE_CLUSTEREDMESH) {
            m_bestTriangleV0 = m_bestTriangleV1 = m_bestTriangleV2 = zt::physics::Vector3(0.0f, 0.0f, 0.0f);
            m_bestTriangleSurfaceID = m_bestTriangleGroupID = 0;
        }
    }
    // The box bit doubles as the sign that the assembly has an entry in the grid, so one that
    // never got a box is not looked for there.
    if (m_assemblyHasBBox[a] != 0) {
        m_spatialMap->RemovedEntryFromCell(a);
        m_assemblyHasBBox.Clear(a);
    }
    // From here on the next InsertAssembly may take these indices again, lowest first.
    for (std::uint32_t i = 0; i < assembly.GetNumParts(); ++i) {
        m_alloc.Clear(assembly.Part(i)->m_worldIndex);
    }
    m_assemblyAlloc.Clear(a);
    --m_assemblyCount;
    m_partCount -= assembly.GetNumParts();
}

// Switches a part between static and moving by replacing its body, so m_body must be read again
// after a call that changes the flag. The caller passes the index of a part that is in the world.
void ZTPWorld::ChangePartStatic(std::uint32_t partIndex, std::uint32_t staticFlag) {
    // Compared as true or false, so any nonzero flag counts as static and repeating the current
    // setting costs nothing.
    if ((staticFlag != 0) == (m_isStatic[partIndex] != 0)) {
        return;
    }
    if (staticFlag != 0) {
        m_isStatic.Set(partIndex);
    } else {
        m_isStatic.Clear(partIndex);
    }
    Part& part = *m_part[partIndex];
    if (part.m_body != nullptr) {
        // The part's place is saved before its body goes, because the new body's frame is worked
        // out from it below.
        part.m_partTM = part.TransformFromBody();
        m_simulation->RemoveRigidBody(part.m_body);
        part.m_body = nullptr;
    }
    std::uint32_t state = staticFlag != 0 ? zt::physics::STATIC_BODY : zt::physics::ACTIVE_BODY;
    if (state == zt::physics::ACTIVE_BODY && part.IsStaticBody()) {
        state = zt::physics::STATIC_BODY;
    }
    // The body's frame can differ from the part's. Where m_inverseBodyLTM is set, its inverse is
    // applied to the part transform to get back to the body frame; without it the two frames are
    // the same. The inverse used holds only for a rotation and translation without scale.
    const zt::physics::Matrix44Affine frame =
        part.m_inverseBodyLTM != nullptr
            ? zt::math::fpu::Mult(zt::math::fpu::InverseOfMatrixWithOrthonormal3x3(*part.m_inverseBodyLTM),
                                  part.m_partTM)
            : part.m_partTM;
    part.m_body = m_simulation->AddRigidBody(frame, part.m_inertia, state);
    // The new body needs the tag again, as in InsertAssembly, or it would not lead back to its
    // part.
    part.m_body->mTag = partIndex;
}

void ZTPWorld::SetAssemblyStatic(const Assembly& assembly, std::uint32_t staticFlag) {
    for (std::uint32_t i = 0; i < assembly.GetNumParts(); ++i) {
        ChangePartStatic(assembly.Part(i)->m_worldIndex, staticFlag);
    }
}

// Marking a part dirty also discards its box, while clearing the mark leaves the box bit as it is.
// A part without an allocated slot is passed over.
void ZTPWorld::SetPartDirty(const Part& part, std::uint32_t dirtyFlag) {
    const std::uint32_t p = part.m_worldIndex;
    if (p >= m_maxPart || m_alloc[p] == 0) {
        return;
    }
    if (dirtyFlag != 0) {
        m_dirty.Set(p);
        m_hasBBox.Clear(p);
    } else {
        m_dirty.Clear(p);
    }
}

void ZTPWorld::SetAssemblyDirty(const Assembly& assembly, std::uint32_t dirtyFlag) {
    for (std::uint32_t i = 0; i < assembly.GetNumParts(); ++i) {
        SetPartDirty(*assembly.Part(i), dirtyFlag);
    }
}

bool ZTPWorld::ContainsPart(const Part& part) const {
    const std::uint32_t p = part.m_worldIndex;
    // All three tests are needed. If part A has left slot 5 and B took it, the pointer no longer
    // matches A; if nobody took it, the pointer still matches and only the allocation bit shows
    // that A is gone. The range test comes first because the index is used to read both tables.
    return p < m_maxPart && m_part[p] == &part && m_alloc[p] != 0;
}
