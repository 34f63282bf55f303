// The narrow phase: one generator per world owns the pair handlers, routes each overlapping pair to a
// handler by the two parts' shape kinds, and runs the handlers once per collision update over the shared
// scratch pad.
#pragma once
#include <cstdint>

#include "physics/dynamics/pair_handler.h"

namespace zt::physics {

enum PartType : std::uint32_t {
    PARTTYPE_NULL = 0,
    PARTTYPE_SPHERE = 1,
    PARTTYPE_CAPSULE = 2,
    PARTTYPE_TRIANGLE = 3,
    PARTTYPE_BOX = 4,
    PARTTYPE_CYLINDER = 5,
    PARTTYPE_SIMPLEMAPPEDARRAY = 6,
    PARTTYPE_CLUSTEREDMESH = 7,
    PARTTYPE_MAXVALUE = 8,
};

// A primitive volume's own kind; an aggregate's from its object (clustered mesh or simple mapped array).
[[nodiscard]] PartType PartTypeOf(const zt::collision::Volume& volume);

// The pair lists, one per handler slot, and the scratch pad, in one block.
struct PairHandlerContactGeneratorWorkspace {
    static ResourceDescriptor GetResourceDescriptor(std::uint32_t maxPairs, std::uint32_t maxPairHandlers,
                                                    std::uint32_t scratchPadSize);
    // Null when the resource has no memory.
    static PairHandlerContactGeneratorWorkspace* Initialize(const Resource& resource, std::uint32_t maxPairs,
                                                            std::uint32_t maxPairHandlers,
                                                            std::uint32_t scratchPadSize);

    std::uint32_t m_maxPairHandlers;
    PairList** m_pairLists;
    std::uintptr_t m_scratchPad;
    std::uint32_t m_scratchPadSize;
};

class PairHandlerContactGenerator {
public:
    static constexpr std::int32_t kNoHandler = -1;

    static ResourceDescriptor GetResourceDescriptor(std::uint32_t maxPairHandlers);
    // Builds the six handlers and registers the built-in ones; null when the resource has no memory.
    static PairHandlerContactGenerator* Initialize(const Resource& resource, std::uint32_t maxPairHandlers);
    bool Release() { return true; }

    void SetWorkspace(PairHandlerContactGeneratorWorkspace* workspace);
    // Either order of the types writes the one cell; a handler already registered keeps its index.
    bool RegisterPairHandler(PartType type1, PartType type2, zt::collision::PairHandler* handler);
    void RegisterBuiltInPairHandlers();
    // The world's creator: kept here and handed to every registered handler.
    void SetContactCreator(ContactCreator* creator);
    void ResetPairStacks();
    void ProcessPairHandlers();

    // The handler index for two kinds in either order; kNoHandler when none serves them.
    [[nodiscard]] std::int32_t HandlerIndex(PartType type1, PartType type2) const;
    [[nodiscard]] PairList* PairListOf(std::int32_t index) const { return m_pairHandlerPairLists[index]; }
    [[nodiscard]] std::uint32_t NumPairHandlers() const { return m_numPairHandlers; }

    Simulation* m_simulation;
    CollisionPaddingCalculator m_paddingCalculator;
    std::uint16_t m_maxPairHandlers;
    std::uint16_t m_numPairHandlers;
    zt::collision::PairHandler** m_pairHandlers;
    ContactCreator* m_contactCreator;
    std::int32_t m_partTypeToPairListIndex[PARTTYPE_MAXVALUE][PARTTYPE_MAXVALUE];
    zt::collision::PrimitivePairHandler* m_primitivePairHandler;
    zt::collision::CapCapPairHandler* m_capCapPairHandler;
    zt::collision::PrimCMPairHandler* m_primCMPairHandler;
    zt::collision::SMACMPairHandler* m_smaCMPairHandler;
    zt::collision::PrimSMAPairHandler* m_primSMAPairHandler;
    zt::collision::CapCMPairHandler* m_capCMPairHandler;
    PairList** m_pairHandlerPairLists;
    std::uintptr_t m_scratchPad;
    std::uint32_t m_scratchPadSize;
};

}  // namespace zt::physics
