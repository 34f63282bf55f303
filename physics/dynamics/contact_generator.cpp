/*
 * Lays out the narrow-phase generator and its workspace inside memory blocks that the caller
 * supplies, and runs the pair handlers over the pair lists. Initialize places the handlers behind
 * the generator and registers them, which fills a table from two shape kinds to a handler index;
 * the same index picks that handler's pair list. SetWorkspace has to be called before lists are
 * reset, looked up or processed, since those calls read the list array without checking it. In an
 * update the lists are emptied first, then filled through HandlerIndex and PairListOf, and then
 * ProcessPairHandlers turns them into contacts.
 */
#include "physics/dynamics/contact_generator.h"

#include <new>

namespace zt::physics {

namespace {

// Works by masking off the low bits, so alignment must be a power of two. With 16, a value of 20
// becomes 35 and is masked down to 32, while 32 becomes 47 and stays 32.
constexpr std::uint32_t RoundUp(std::uint32_t value, std::uint32_t alignment) {
    return (value + alignment - 1) & ~(alignment - 1);
}

// Bytes from the generator's start to its first handler.
std::uint32_t HandlersOffset(std::uint32_t maxPairHandlers) {
    // The size query and Initialize both take the offset from here; if they computed it apart, the
    // handlers could run past the end of the block.
    return RoundUp(static_cast<std::uint32_t>(sizeof(PairHandlerContactGenerator) +
                                              maxPairHandlers * sizeof(zt::collision::PairHandler*)),
                   16);
}

// Constructs a handler at the cursor and moves the cursor past it. The step comes from the
// handler's resource descriptor and not from sizeof, and is rounded so that the next handler
// starts on 16 bytes again.
template <class Handler>
Handler* Place(unsigned char*& cursor) {
    Handler* const handler = new (cursor) Handler();
    cursor += RoundUp(Handler::GetResourceDescriptor().Size(), 16);
    return handler;
}

}  // namespace

PartType PartTypeOf(const zt::collision::Volume& volume) {
    const std::uint32_t type = volume.GetType();
    // The primitive volume types share their numbers with PartType 1 to 5, so the value is cast
    // directly; changing either enumeration breaks this.
    if (type >= PARTTYPE_SPHERE && type <= PARTTYPE_CYLINDER) {
        return static_cast<PartType>(type);
    }
    const zt::collision::Aggregate* const aggregate = volume.GetAggregate();
    // A volume without a usable aggregate becomes PARTTYPE_NULL. The built-in registrations leave
    // that kind's cells empty, so HandlerIndex then answers kNoHandler.
    if (aggregate == nullptr || aggregate->m_vTable == nullptr) {
        return PARTTYPE_NULL;
    }
    switch (aggregate->m_vTable->m_type) {
        case zt::collision::ZTCOBJECTTYPE_CLUSTEREDMESH:
            return PARTTYPE_CLUSTEREDMESH;
        case zt::collision::ZTCOBJECTTYPE_SIMPLEMAPPEDARRAY:
            return PARTTYPE_SIMPLEMAPPEDARRAY;
        default:
            return PARTTYPE_NULL;
    }
}

// The sum follows the layout Initialize walks: header and list pointers, then the pair lists, then
// the scratch pad. A change to one must be made in the other.
ResourceDescriptor PairHandlerContactGeneratorWorkspace::GetResourceDescriptor(std::uint32_t maxPairs,
                                                                               std::uint32_t maxPairHandlers,
                                                                               std::uint32_t scratchPadSize) {
    const std::uint32_t lists = RoundUp(
        static_cast<std::uint32_t>(sizeof(PairHandlerContactGeneratorWorkspace) + maxPairHandlers * sizeof(PairList*)),
        16);
    const std::uint32_t list = RoundUp(PairList::GetResourceDescriptor(maxPairs).Size(), 16);
    // The scratch pad comes last, so its size needs no rounding.
    return ResourceDescriptor(lists + maxPairHandlers * list + scratchPadSize, 16);
}

PairHandlerContactGeneratorWorkspace* PairHandlerContactGeneratorWorkspace::Initialize(const Resource& resource,
                                                                                       std::uint32_t maxPairs,
                                                                                       std::uint32_t maxPairHandlers,
                                                                                       std::uint32_t scratchPadSize) {
    if (resource.GetMemory() == nullptr) {
        return nullptr;
    }
    auto* bytes = static_cast<unsigned char*>(resource.GetMemory());
    auto* workspace = new (bytes) PairHandlerContactGeneratorWorkspace{maxPairHandlers, nullptr, 0, scratchPadSize};
    // The pointer array starts directly behind the header, which itself holds pointers, so its
    // size already suits their alignment.
    workspace->m_pairLists = new (bytes + sizeof(PairHandlerContactGeneratorWorkspace)) PairList*[maxPairHandlers];
    unsigned char* cursor = bytes + RoundUp(static_cast<std::uint32_t>(sizeof(PairHandlerContactGeneratorWorkspace) +
                                                                       maxPairHandlers * sizeof(PairList*)),
                                            16);
    // The rounded stride must equal the one used in GetResourceDescriptor, or the last lists and
    // the scratch pad would leave the block.
    const std::uint32_t list = RoundUp(PairList::GetResourceDescriptor(maxPairs).Size(), 16);
    for (std::uint32_t i = 0; i < maxPairHandlers; ++i) {
        workspace->m_pairLists[i] = PairList::Initialize(Resource(cursor), maxPairs);
        cursor += list;
    }
    // After the loop the cursor stands just past the last list, which is where the scratch pad
    // begins.
    workspace->m_scratchPad = reinterpret_cast<std::uintptr_t>(cursor);
    return workspace;
}

// Needs one term for each handler that Initialize places; their order does not matter to the sum.
// A new handler must be added in both methods.
ResourceDescriptor PairHandlerContactGenerator::GetResourceDescriptor(std::uint32_t maxPairHandlers) {
    const std::uint32_t handlers = RoundUp(zt::collision::PrimitivePairHandler::GetResourceDescriptor().Size(), 16) +
                                   RoundUp(zt::collision::CapCapPairHandler::GetResourceDescriptor().Size(), 16) +
                                   RoundUp(zt::collision::PrimCMPairHandler::GetResourceDescriptor().Size(), 16) +
                                   RoundUp(zt::collision::SMACMPairHandler::GetResourceDescriptor().Size(), 16) +
                                   RoundUp(zt::collision::PrimSMAPairHandler::GetResourceDescriptor().Size(), 16) +
                                   RoundUp(zt::collision::CapCMPairHandler::GetResourceDescriptor().Size(), 16);
    return ResourceDescriptor(HandlersOffset(maxPairHandlers) + handlers, 16);
}

PairHandlerContactGenerator* PairHandlerContactGenerator::Initialize(const Resource& resource,
                                                                     std::uint32_t maxPairHandlers) {
    if (resource.GetMemory() == nullptr) {
        return nullptr;
    }
    auto* bytes = static_cast<unsigned char*>(resource.GetMemory());
    auto* generator = new (bytes) PairHandlerContactGenerator();
    generator->m_simulation = nullptr;
    generator->m_contactCreator = nullptr;
    generator->m_paddingCalculator.m_minPadding = 0.0f;
    generator->m_paddingCalculator.m_characterPadding = 0.0f;
    // The capacity is kept in 16 bits, so maxPairHandlers must not exceed 65535.
    generator->m_maxPairHandlers = static_cast<std::uint16_t>(maxPairHandlers);
    generator->m_numPairHandlers = 0;
    generator->m_pairHandlerPairLists = nullptr;
    generator->m_scratchPad = 0;
    generator->m_scratchPadSize = 0;
    // The trailing parentheses clear the slots to null.
    generator->m_pairHandlers =
        new (bytes + sizeof(PairHandlerContactGenerator)) zt::collision::PairHandler*[maxPairHandlers]();
    // Cells must start at kNoHandler because 0 is a valid handler index.
    for (auto& row : generator->m_partTypeToPairListIndex) {
        for (std::int32_t& cell : row) {
            cell = kNoHandler;
        }
    }
    unsigned char* cursor = bytes + HandlersOffset(maxPairHandlers);
    generator->m_primitivePairHandler = Place<zt::collision::PrimitivePairHandler>(cursor);
    generator->m_capCapPairHandler = Place<zt::collision::CapCapPairHandler>(cursor);
    generator->m_primCMPairHandler = Place<zt::collision::PrimCMPairHandler>(cursor);
    generator->m_smaCMPairHandler = Place<zt::collision::SMACMPairHandler>(cursor);
    generator->m_primSMAPairHandler = Place<zt::collision::PrimSMAPairHandler>(cursor);
    generator->m_capCMPairHandler = Place<zt::collision::CapCMPairHandler>(cursor);
    // Comes last, because registration uses the handler pointers, the empty table, the slot array
    // and the zero count set above.
    generator->RegisterBuiltInPairHandlers();
    return generator;
}

bool PairHandlerContactGenerator::RegisterPairHandler(PartType type1, PartType type2,
                                                      zt::collision::PairHandler* handler) {
    std::uint32_t index = 0;
    // The search gives a handler that serves several kind pairs one slot, and so one pair list.
    while (index < m_numPairHandlers && m_pairHandlers[index] != handler) {
        ++index;
    }
    if (index == m_numPairHandlers) {
        if (m_numPairHandlers == m_maxPairHandlers) {
            return false;  // no slot (and no pair list) for another handler
        }
        m_pairHandlers[m_numPairHandlers++] = handler;
        // The handler keeps the address of a member of this generator, so the generator must stay
        // where it was built.
        handler->SetCollisionPaddingCalculator(&m_paddingCalculator);
        // A handler registered before the creator is known receives it later from
        // SetContactCreator.
        if (m_contactCreator != nullptr) {
            handler->SetContactCreator(m_contactCreator);
        }
    }
    // Ordering the kinds leaves one cell per pair: box (4) with sphere (1) and sphere with box
    // both use [1][4]. Both kinds must be below PARTTYPE_MAXVALUE, which is not checked here.
    const std::uint32_t low = type1 < type2 ? type1 : type2;
    const std::uint32_t high = type1 < type2 ? type2 : type1;
    // A later registration for the same kinds replaces the earlier one; the built-in set relies on
    // this.
    m_partTypeToPairListIndex[low][high] = static_cast<std::int32_t>(index);
    // Covers a handler registered after SetWorkspace. The workspace must hold at least as many
    // lists as there are registered handlers.
    if (m_pairHandlerPairLists != nullptr) {
        handler->SetPairList(m_pairHandlerPairLists[index]);
    }
    return true;
}

// Order matters: the primitive handler first takes the primitive kinds, then the capsule-capsule
// cell is overwritten with its own handler. Given enough slots, the indices are 0 primitive, 1
// capsule-capsule, 2 primitive-mesh, 3 primitive-array and 4 array-mesh.
void PairHandlerContactGenerator::RegisterBuiltInPairHandlers() {
    // Both orders of a pair are visited, which is harmless since they write the same cell.
    for (std::uint32_t a = PARTTYPE_SPHERE; a <= PARTTYPE_CYLINDER; ++a) {
        for (std::uint32_t b = PARTTYPE_SPHERE; b <= PARTTYPE_CYLINDER; ++b) {
            (void)RegisterPairHandler(static_cast<PartType>(a), static_cast<PartType>(b), m_primitivePairHandler);
        }
    }
    (void)RegisterPairHandler(PARTTYPE_CAPSULE, PARTTYPE_CAPSULE, m_capCapPairHandler);
    for (std::uint32_t a = PARTTYPE_SPHERE; a <= PARTTYPE_CYLINDER; ++a) {
        (void)RegisterPairHandler(static_cast<PartType>(a), PARTTYPE_CLUSTEREDMESH, m_primCMPairHandler);
    }
    // The range runs through the mapped array itself, so two mapped arrays also go to this
    // handler.
    for (std::uint32_t a = PARTTYPE_SPHERE; a <= PARTTYPE_SIMPLEMAPPEDARRAY; ++a) {
        (void)RegisterPairHandler(static_cast<PartType>(a), PARTTYPE_SIMPLEMAPPEDARRAY, m_primSMAPairHandler);
    }
    (void)RegisterPairHandler(PARTTYPE_SIMPLEMAPPEDARRAY, PARTTYPE_CLUSTEREDMESH, m_smaCMPairHandler);
}

// The workspace must not be null, and its memory has to outlive its use here, since the lists and
// scratch pad are kept by address.
void PairHandlerContactGenerator::SetWorkspace(PairHandlerContactGeneratorWorkspace* workspace) {
    m_pairHandlerPairLists = workspace->m_pairLists;
    m_scratchPad = workspace->m_scratchPad;
    m_scratchPadSize = workspace->m_scratchPadSize;
    for (std::uint32_t i = 0; i < m_numPairHandlers; ++i) {
        m_pairHandlers[i]->SetPairList(m_pairHandlerPairLists[i]);
    }
}

void PairHandlerContactGenerator::SetContactCreator(ContactCreator* creator) {
    m_contactCreator = creator;
    // The simulation is read from the creator once, at this call, so the creator must already hold
    // it.
    m_simulation = creator != nullptr ? creator->m_simulation : nullptr;
    for (std::uint32_t i = 0; i < m_numPairHandlers; ++i) {
        m_pairHandlers[i]->SetContactCreator(creator);
    }
}

void PairHandlerContactGenerator::ResetPairStacks() {
    for (std::uint32_t i = 0; i < m_numPairHandlers; ++i) {
        // Setting the count to zero is enough to empty a list; old entries are overwritten as new
        // pairs arrive.
        m_pairHandlerPairLists[i]->m_NumPairs = 0;
    }
}

void PairHandlerContactGenerator::ProcessPairHandlers() {
    for (std::uint32_t i = 0; i < m_numPairHandlers; ++i) {
        zt::collision::PairHandler* const handler = m_pairHandlers[i];
        // The handlers take turns on the same scratch memory, so one is finished and its pad
        // invalidated before the next receives it.
        handler->SetScratchPad(m_scratchPad, m_scratchPadSize);
        (void)handler->ProcessPairs();
        handler->AddAllContacts();
        handler->InvalidateScratchPad();
    }
}

std::int32_t PairHandlerContactGenerator::HandlerIndex(PartType type1, PartType type2) const {
    const std::uint32_t low = type1 < type2 ? type1 : type2;
    const std::uint32_t high = type1 < type2 ? type2 : type1;
    // Testing the larger kind covers both. Clustered mesh (7) with mapped array (6) reads [6][7].
    return high < PARTTYPE_MAXVALUE ? m_partTypeToPairListIndex[low][high] : kNoHandler;
}

}  // namespace zt::physics
