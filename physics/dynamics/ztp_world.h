// The physics world: assemblies of parts on the rigid-body simulation, the broad-phase grid, the overlap,
// joint and drive pair sets, the narrow phase and the contact dispatcher, all in one block of memory a
// creator hands it, with a scratch workspace attached. One tick is two stages: the characters move while
// the other bodies are held frozen, then the other way round.
#pragma once
#include <cstdint>

#include "foundation/containers/bit_array.h"
#include "foundation/containers/bit_table.h"
#include "foundation/maths/vector.h"
#include "foundation/resources/resource.h"
#include "physics/collision/collision_types.h"
#include "physics/collision/regular_grid.h"
#include "physics/collision/volume_query.h"
#include "physics/dynamics/assembly.h"
#include "physics/dynamics/contact_callbacks.h"
#include "physics/dynamics/contact_generator.h"
#include "physics/dynamics/pair_set.h"
#include "physics/dynamics/simulation.h"

struct ZTPWorldParameters {
    ZTPWorldParameters() : ZTPWorldParameters(216, 216, 200, 500, 50, 1.0f, 7, 10240) {}
    // maxPart sizes the body pool too; no drives; a cube of 1000 lengths either side.
    ZTPWorldParameters(std::uint32_t assemblies, std::uint32_t parts, std::uint32_t pairs, std::uint32_t contacts,
                       std::uint32_t joints, float scale, std::uint16_t handlers, std::uint32_t pad);

    zt::collision::AABBox extent;
    float lengthScale;
    std::uint32_t maxAssembly;
    std::uint32_t maxPart;
    std::uint32_t maxPair;
    std::uint32_t maxRigidBody;
    std::uint32_t maxJoint;
    std::uint32_t maxContact;
    std::uint32_t maxDrive;
    std::uint16_t maxPairHandlers;
    std::uint32_t scratchPadSize;
    std::uint32_t maxQueryStackDepth;
    std::uint32_t maxQueryResults;
};

struct WorldMemoryLayout {
    std::uint32_t spatialMapOffset, spatialMapSize;
    std::uint32_t simulationOffset, simulationSize;
    std::uint32_t cgOffset, cgSize;
    std::uint32_t jointPairsOffset, overlapPairsOffset, drivePairsOffset;
    std::uint32_t tablesOffset, bitsOffset, dispatcherOffset, actionsOffset;
    std::uint32_t total;
};
WorldMemoryLayout GetWorldMemoryLayout(const ZTPWorldParameters& parameters);

class ZTPWorldWorkspace {
public:
    static constexpr std::uint32_t kAlignment = 128;
    [[nodiscard]] static zt::ResourceDescriptor GetResourceDescriptor(const ZTPWorldParameters& parameters);
    [[nodiscard]] static ZTPWorldWorkspace* Initialize(const zt::Resource& resource,
                                                       const ZTPWorldParameters& parameters);
    bool Release();

    std::uint32_t m_maxContact;
    std::uint32_t m_maxJoint;
    std::uint32_t m_maxDrive;
    std::uint32_t m_maxPairs;
    zt::physics::SimulationWorkspace* m_simulationWorkspace;
    zt::physics::PairHandlerContactGeneratorWorkspace* m_contactGeneratorWorkspace;
};

class ZTPWorld {
public:
    static constexpr std::uint32_t kAlignment = 128;
    static constexpr std::uint32_t kEnd = 0xFFFFFFFFu;  // end of a part-index list
    static constexpr std::int32_t kGridCells[3] = {50, 1, 50};

    class Action {
    public:
        struct ActionCallbackInfo {};
        virtual ~Action() = default;
        virtual void Run(const ActionCallbackInfo& info) = 0;
    };

    [[nodiscard]] static zt::ResourceDescriptor GetResourceDescriptor(const ZTPWorldParameters& parameters);
    // Null when the resource has no memory.
    [[nodiscard]] static ZTPWorld* Initialize(const zt::Resource& resource, const ZTPWorldParameters& parameters);
    bool Release();
    void SetWorkspace(ZTPWorldWorkspace* workspace);
    [[nodiscard]] zt::physics::Simulation* Simulation() const { return m_simulation; }

    // ---- registry
    // The assembly's bodies join the simulation and its parts take the lowest free indices. False, with
    // nothing changed, when the world has no assembly slot or too few part slots, or the simulation too
    // few bodies, joints or drives.
    bool InsertAssembly(zt::physics::Assembly& assembly, zt::physics::BodyState state);
    // An assembly that is not in the world (or whose slot holds another) leaves it unchanged.
    void RemoveAssembly(zt::physics::Assembly& assembly);
    void ChangePartStatic(std::uint32_t partIndex, std::uint32_t staticFlag);
    void SetAssemblyStatic(const zt::physics::Assembly& assembly, std::uint32_t staticFlag);
    void SetPartDirty(const zt::physics::Part& part, std::uint32_t dirtyFlag);
    void SetAssemblyDirty(const zt::physics::Assembly& assembly, std::uint32_t dirtyFlag);
    [[nodiscard]] bool ContainsPart(const zt::physics::Part& part) const;
    [[nodiscard]] std::uint32_t GetPartIndex(const zt::physics::Part& part) const { return part.m_worldIndex; }

    // ---- broad phase
    bool ComputeBBoxForPart(const zt::physics::Part& part, std::uint32_t partIndex);
    bool ComputeBBoxForAssembly(std::uint32_t assemblyIndex, zt::collision::AABBox& out);
    void ComputeBBoxForAssemblyAndUpdateInOctree(std::uint32_t assemblyIndex);
    std::uint32_t BuildAssemblyOverlaps(std::uint32_t assemblyIndex, const zt::collision::AABBox& bbox);
    void RecomputeBBoxesForDirtyParts();
    // With the overlap pool full: frees a pair of two moving bodies, the part's own first; false when none.
    bool FreeMovingPair(std::uint32_t part);
    // The moving parts of a pair that could not be kept are paired again from scratch next step.
    void MarkPairLost(std::uint32_t f, std::uint32_t g);
    void RecomputeBBoxesForDirtyAssemblies();
    void RecomputeOverlapsForDirty();

    // ---- activation
    void QuerySimulationToSetFlags();
    void DoubleActiveSetClosure(std::uint32_t maxDepth, std::uint32_t pairCountLimit, std::uint32_t bodyCountLimit,
                                std::uint32_t isCharUpdate);
    bool ProcessSetLoop(std::uint32_t& list, std::uint32_t& nextListChar, std::uint32_t& nextListProp,
                        std::uint32_t activate, std::uint32_t& bodyCount, std::uint32_t bodyCountLimit,
                        std::uint32_t& numPairsAdded, std::uint32_t pairCountLimit, std::uint32_t isCharUpdate);
    void ActivateAndFreezeAsNeeded();
    void SwitchBodyState(std::uint32_t list, zt::physics::BodyState state);

    // ---- the two-stage step
    void PrepStageOne();
    void PrepStageTwo();
    // Restores the characters and retires the contacts no stage touched this tick.
    void FinishTwoStage();
    void StepCollisionUpdate();
    void RecomputeRelativeDisplacementOnContacts();
    void StepSimulationUpdate();
    // One tick: both stages and the finish.
    void StepTwoStage();

    // ---- queries
    // The nearest part the query's segment (a swept sphere when it has fatness) hits among the assemblies
    // the filter admits; null for none, result.lineParam then 1.0 and hitCollisionFilter untouched. Only an
    // assembly's first part is tested. The query object is used as scratch.
    zt::physics::Part* LineQuery(zt::collision::VolumeLineQuery& query, std::uint32_t collisionFilter,
                                 zt::collision::VolumeLineSegIntersectResult& result,
                                 std::uint32_t& hitCollisionFilter);
    // As LineQuery, passing over assemblies in any collision group of ignoreFilter's low 16 bits.
    zt::physics::Part* LineQueryWithIgnore(zt::collision::VolumeLineQuery& query, std::uint32_t collisionFilter,
                                           std::uint32_t ignoreFilter,
                                           zt::collision::VolumeLineSegIntersectResult& result,
                                           std::uint32_t& hitCollisionFilter);
    // A thin segment against a clustered mesh's front faces, in the mesh's own coordinates, the world's
    // last-hit triangle tried first; outputs are written only on a hit.
    bool DoClusteredMeshLineTest(const zt::collision::ClusteredMesh& cm, const zt::physics::Vector3& lineStart,
                                 const zt::physics::Vector3& lineDelta, float fatness,
                                 zt::physics::Vector3& hitPosition, zt::physics::Vector3& hitNormal,
                                 float& hitLineParam, std::uint32_t& groupID, std::uint32_t& surfaceID);

    float m_lengthScale;
    std::uint32_t m_maxDepth;
    std::uint32_t m_active;
    std::uint32_t m_charActiveList;
    std::uint32_t m_propActiveList;
    float m_persistencePadding;
    ZTPWorldWorkspace* m_worldWorkspace;
    zt::physics::Simulation* m_simulation;
    zt::physics::ContactCreator m_contactCreator;
    zt::physics::PairHandlerContactGenerator* m_contactGenerator;
    std::uint32_t m_maxPart, m_maxPair, m_maxAssembly, m_maxJoint, m_maxDrive;
    std::uint32_t m_assemblyCount, m_partCount, m_jointCount, m_driveCount;
    zt::collision::AABBox* m_partBBox;
    zt::collision::RegularGrid* m_spatialMap;
    zt::physics::Assembly** m_assembly;
    zt::physics::Part** m_part;
    zt::physics::PairSet* m_overlapPairs;
    zt::physics::PairSet* m_jointPairs;
    zt::physics::PairSet* m_drivePairs;
    std::uint32_t* m_partToAssemblyIndex;
    std::uint32_t* m_nextIndex;
    zt::BitArray m_assemblyAlloc, m_assemblyHasBBox, m_assemblyDirty;
    zt::BitArray m_alloc, m_hasBBox, m_isStatic, m_dirty, m_needFreeze, m_done, m_needThaw, m_seen;
    zt::BitArray m_pairsLost;  // parts that missed a pair to a full pool: paired again next step
    bool m_pairDropReported;   // the first drop is named on standard error, once per world
    zt::BitTable* m_groupCullingTable;
    ZTPContactCallbackDispatcher* m_contactCallbackDispatcher;
    zt::physics::RigidBody* m_worldRigidBody;
    std::uint32_t m_totalActions;
    Action** m_actions;
    std::uint8_t* m_partTypes;
    zt::physics::Vector3 m_bestTriangleV0, m_bestTriangleV1, m_bestTriangleV2;
    std::uint32_t m_bestTriangleSurfaceID, m_bestTriangleGroupID;

private:
    [[nodiscard]] bool IsCharacter(std::uint32_t part) const {
        return (m_part[part]->m_userFlags & zt::physics::Part::kCharacter) != 0;
    }
    void PushFront(std::uint32_t& list, std::uint32_t part) {
        m_nextIndex[part] = list;
        list = part;
    }
    template <class Visit>
    void ForEachInList(std::uint32_t list, Visit&& visit) const {
        for (std::uint32_t p = list; p != kEnd; p = m_nextIndex[p]) {
            visit(p);
        }
    }
    void HandToNarrowPhase(std::uint32_t p, std::uint32_t o, std::uint32_t pair);
    // The three broad-phase passes, in their order.
    void RefreshBroadPhase();
};
