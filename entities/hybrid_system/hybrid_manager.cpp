/*
 * Keeps the run-time tables of hybrid classes and plug-in types, and the life of each hybrid from
 * seed to destruction. PreInit numbers the registered types. HybridCreate then uses a seed's class
 * number to place an object in arena memory, and HybridDestroy undoes this without freeing the
 * memory. A live hybrid sits in the active or the inactive list and also in a hash table by name,
 * which a faster index backs up while it has room. The frame passes walk the lists through shared
 * iterators that HybridUnlink repairs, so a hybrid may leave its list during its own update.
 */
#include "entities/hybrid_system/hybrid_manager.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "assets/stream/stream.h"
#include "entities/hybrid_reference/hybrid_ref.h"
#include "entities/hybrid_stream_callbacks.h"
#include "entities/hybrid_system/game_camera_services.h"
#include "entities/hybrid_system/hybrid_loader.h"
#include "entities/navigation_services.h"
#include "entities/plugins/behaviour_services.h"
#include "foundation/hash/elf_hash.h"
#include "render/framework/render_framework.h"

HybridManager gHybridManager;

namespace {

// The arena after the image of the stream buffer being read.
class StreamArena final : public iHybridArena {
public:
    // The memory belongs to the stream buffer being read, so it is not freed one hybrid at a time.
    // HybridCreate stores CurrentBuffer() in the hybrid right after this call, and both must mean
    // the same buffer for the sleep, wake and unload passes to find it.
    void* Alloc(std::uint32_t size) override {
        SOV::Stream& stream = SOV::Stream::It();
        return stream.AllocBSS(stream.mReadBufferId, size);
    }
    std::uint8_t CurrentBuffer() const override { return static_cast<std::uint8_t>(SOV::Stream::It().mReadBufferId); }
};

StreamArena gStreamArena;

constexpr std::uint32_t kPhysicsPluginEnum = 8;

// Folds only the letters A to Z. The loop stops at the end of the shorter string, so the last
// comparison is true only when both ended together: "Door" and "doors" leave 0 against 's' and
// differ. Neither pointer may be null.
bool NamesEqualIgnoringCase(const char* a, const char* b) {
    for (; *a != 0 && *b != 0; ++a, ++b) {
        const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (fold(*a) != fold(*b)) {
            return false;
        }
    }
    return *a == *b;
}

// Does nothing when no navigation service is registered. SimUpdate calls it both before and after
// the hybrids are updated.
void ProcessNavLockedEntities() {
    if (iNavigationServices* navigation = Service<iNavigationServices>::Get()) {
        navigation->ProcessNavLockedEntities();
    }
}

// 192 KB of zeros until a level loads: built by the compiler, not cleared again by the constructor.
constinit HybridNameIndex gHybridNameIndex;

}  // namespace

// Only binds the index and takes the arena's address. The global manager is defined above the
// arena in this file, so the constructor must not call into it.
HybridManager::HybridManager() : mNameIndex(gHybridNameIndex), mpArena(&gStreamArena) {}

// Null restores the stream arena, so HybridCreate can use mpArena without a test.
void HybridManager::SetArena(iHybridArena* arena) {
    mpArena = arena != nullptr ? arena : &gStreamArena;
}

// Resets the lists and name tables without destroying anything, so no hybrid may be alive here.
// Types are numbered densely in the order of the registration lists, and the number written
// through mpBaseID is also the index into the info arrays. Types past the array limits get no
// number and cannot be found.
eCallResult HybridManager::PreInit(QV::Allocator::ITaggedAllocator* allocator) {
    mpAllocator = allocator;
    mpActiveHybrids = mpInactiveHybrids = nullptr;
    mpActiveHybridIterator = mpInactiveHybridIterator = nullptr;
    HashNameTable.fill(nullptr);
    mNameIndex.Clear();
    mNameIndexOn = true;
    mNamedHybrids = 0;

    mPluginCount = 0;
    for (HybridPluginInfo* info = HybridTypeLists::mpPluginInfosList; info != nullptr; info = info->mpNext) {
        if (mPluginCount < kMaxPluginTypes) {
            mpPluginInfos[mPluginCount] = info;
            *info->mpBaseID = mPluginCount++;
        }
    }
    mHybridCount = 0;
    // The largest class sets the size of the single scratch block that the construction pass below
    // reuses for each class.
    mHybridSizeMax = 0;
    for (HybridInfo* info = HybridTypeLists::mpHybridInfosList; info != nullptr; info = info->mpNext) {
        if (mHybridCount < kMaxHybridTypes) {
            mHybridSizeMax = info->mSize > mHybridSizeMax ? info->mSize : mHybridSizeMax;
            mpHybridInfos[mHybridCount] = info;
            *info->mpBaseID = mHybridCount++;
        }
    }

    // Each class is built once in a scratch block to ask its plug-ins for their type and update bit.
    void* scratch = allocator != nullptr && mHybridSizeMax > 0
                        ? allocator->Alloc(mHybridSizeMax, "HybridManager::PreInit", __LINE__, 16, 0)
                        : nullptr;
    if (scratch != nullptr) {
        for (std::uint32_t i = 0; i < mHybridCount; ++i) {
            HybridInfo* info = mpHybridInfos[i];
            Hybrid* hybrid = info->mfConstruct(scratch);
            // Plug-ins are parts of the hybrid object, found at a byte offset from its start. The
            // type stored in the entry is what StatsShow later uses to count plug-ins without
            // touching the objects.
            for (std::uint32_t p = 0; p < info->mPlugInCount; ++p) {
                HybridPluginOffset& entry = info->mpOffsets[p];
                const auto* plugin =
                    reinterpret_cast<const HybridPlugin*>(reinterpret_cast<std::uint8_t*>(hybrid) + entry.mOffset);
                entry.SetPluginType(plugin->GetTypeID(), plugin->HasSimUpdate());
            }
            // Ends the object so that the next class can be built in the same block. The hybrid
            // had no Create or Init, so class constructors and destructors must cope without them.
            hybrid->~Hybrid();
        }
        allocator->Free(scratch, mHybridSizeMax);
    }
    return eCALL_SUCCESS;
}

// Run this after PreInit: once the handler is added, entity assets can ask for classes, which are
// looked up in the tables that PreInit fills.
eCallResult HybridManager::Init() {
    HybridAssetHandlerAdd();
    mVisibleCellMask.fill(~std::uint64_t{0});
    HybridRef::ClearPending();
    InitStreamCallbacks();
    return eCALL_SUCCESS;
}

// Only takes the asset handler away. Live hybrids stay as they are; DestroyAll is the call that
// ends them.
eCallResult HybridManager::DeInit() {
    HybridAssetHandlerRemove();
    return eCALL_SUCCESS;
}

// Returns null for a missing seed, a class number out of range or a full arena, and in those cases
// nothing has been linked. The seed must head a chain closed by a kHybridSeedEnd header, because
// the plug-in loop has no other stop.
Hybrid* HybridManager::HybridCreate(HybridSeed* seed) {
    if (seed == nullptr || seed->mID >= mHybridCount) {
        return nullptr;
    }
    const HybridInfo* info = mpHybridInfos[seed->mID];
    void* memory = mpArena->Alloc(RoundUp16(info->mSize));
    if (memory == nullptr) {
        return nullptr;  // the buffer's arena is full: the asset reports failure
    }
    Hybrid* hybrid = info->mfConstruct(memory);
    hybrid->mpClients = nullptr;
    hybrid->mpNext = hybrid->mpPrev = nullptr;
    HybridLink(hybrid, &mpActiveHybrids);
    hybrid->Create();
    // SimUpdate skips the hybrid while this flag is set, and LinkDeferredHybrids uses it to pick
    // the hybrids whose references it must connect.
    hybrid->SetState(HybridState::kDeferredLoading, true);
    hybrid->mbufferId = mpArena->CurrentBuffer();
    hybrid->Init(seed);
    // The bucket is chosen from mEntityNameHash, so the hash must be final by now. It must not
    // change while the hybrid is in the table, or NameTableRemove would search the wrong chain.
    NameTableAdd(hybrid);
    for (HybridSeedHeader* header = seed->Next(); header->mType != kHybridSeedEnd; header = header->Next()) {
        if (header->mType != kHybridSeedPlugin) {
            continue;
        }
        // For a plug-in seed, mID is the plug-in enum and mIndex says which of several plug-ins
        // with that enum is meant, from 0. A seed that matches no plug-in of the class is passed
        // over.
        if (HybridPlugin* plugin = GetpPluginIndexed(hybrid, header->mID, header->mIndex)) {
            // The owner is set before Init, so the plug-in can reach its hybrid from there.
            plugin->mpHybrid = hybrid;
            plugin->Init(static_cast<HybridPluginSeed*>(header));
        }
    }
    return hybrid;
}

// Takes the hybrid down in a fixed order: plug-ins before the hybrid's own DeInit, then references
// and the name entry, and the destructor last. Null is ignored.
void HybridManager::HybridDestroy(Hybrid* hybrid) {
    if (hybrid == nullptr) {
        return;
    }
    hybrid->PreDeInit();
    if (const HybridInfo* info = HybridInfoAt(hybrid->mTypeID)) {
        for (const HybridPluginOffset* entry = info->mpOffsets;
             entry != nullptr && entry->mOffset != HybridPluginOffset::kEndOffset; ++entry) {
            reinterpret_cast<HybridPlugin*>(reinterpret_cast<std::uint8_t*>(hybrid) + entry->mOffset)->DeInit();
        }
    }
    HybridRef_OnHybridDestroy(hybrid);
    NameTableRemove(hybrid);
    hybrid->DeInit();
    hybrid->Destroy();
    // Must come before the destructor, since it reads the hybrid's links and moves on a walk that
    // was to visit this hybrid next.
    HybridUnlink(hybrid);
    hybrid->~Hybrid();  // the memory stays with the stream buffer
}

// Puts the hybrid at the head of its chain, so among equal names the newest is found first. If A
// and then B share a hash, a lookup gives B, and gives A again once B is removed. When the index
// cannot take the entry it is switched off and lookups walk the chains instead.
void HybridManager::NameTableAdd(Hybrid* hybrid) {
    const std::uint32_t bucket = NameBucket(hybrid->mEntityNameHash);
    hybrid->mpHashNameNext = HashNameTable[bucket];
    HashNameTable[bucket] = hybrid;
    ++mNamedHybrids;
    // The newest hybrid of a hash heads its chain's hybrids of that hash.
    if (mNameIndexOn && !mNameIndex.Set(hybrid->mEntityNameHash, hybrid)) {
        mNameIndexOn = false;
    }
}

// Walks the addresses of the links, so removing the chain's head needs no special case. A hybrid
// that is not in the chain changes nothing, not even the count.
void HybridManager::NameTableRemove(Hybrid* hybrid) {
    for (Hybrid** link = &HashNameTable[NameBucket(hybrid->mEntityNameHash)]; *link != nullptr;
         link = &(*link)->mpHashNameNext) {
        if (*link == hybrid) {
            Hybrid* const next = hybrid->mpHashNameNext;
            *link = next;
            hybrid->mpHashNameNext = nullptr;
            --mNamedHybrids;
            // The index needs mending only when it names this hybrid. Removing an older one of the
            // same hash leaves the entry correct.
            if (mNameIndexOn && mNameIndex.Find(hybrid->mEntityNameHash) == hybrid) {
                // The next hybrid of the hash further down the chain now comes first.
                Hybrid* same = next;
                // Equal hashes share a bucket, so the rest of this chain holds all the candidates,
                // and the first match is the newest one left.
                while (same != nullptr && same->mEntityNameHash != hybrid->mEntityNameHash) {
                    same = same->mpHashNameNext;
                }
                if (same != nullptr) {
                    (void)mNameIndex.Set(same->mEntityNameHash, same);
                } else {
                    mNameIndex.Erase(hybrid->mEntityNameHash);
                }
            } else if (!mNameIndexOn && mNamedHybrids <= HybridNameIndex::kSlots / 2) {
                // Waiting until the hybrids number at most half the slots leaves room for new
                // ones, so the index does not switch off again at once.
                RebuildNameIndex();
            }
            return;
        }
    }
}

// Each hash's first hybrid in its chain, walking every chain from its head.
void HybridManager::RebuildNameIndex() {
    mNameIndex.Clear();
    for (Hybrid* head : HashNameTable) {
        for (Hybrid* hybrid = head; hybrid != nullptr; hybrid = hybrid->mpHashNameNext) {
            // The first hybrid met for a hash is kept, which agrees with the newest-first order of
            // the chains. If an entry still does not fit, the index is emptied and stays off, and
            // the next removal tries again.
            if (mNameIndex.Find(hybrid->mEntityNameHash) == nullptr && !mNameIndex.Set(hybrid->mEntityNameHash, hybrid)) {
                mNameIndex.Clear();
                return;
            }
        }
    }
    mNameIndexOn = true;
}

// Each turn takes the current head. The loops end because HybridDestroy unlinks the hybrid, which
// moves the head on.
void HybridManager::DestroyAll() {
    while (mpInactiveHybrids != nullptr) {
        HybridDestroy(mpInactiveHybrids);
    }
    while (mpActiveHybrids != nullptr) {
        HybridDestroy(mpActiveHybrids);
    }
}

// The hybrid must be in no list, because its old links are overwritten. Linking at the head also
// means that a walk already under way does not meet the newcomer.
void HybridManager::HybridLink(Hybrid* hybrid, Hybrid** head) {
    hybrid->mpPrev = nullptr;
    hybrid->mpNext = *head;
    if (*head != nullptr) {
        (*head)->mpPrev = hybrid;
    }
    *head = hybrid;
}

// Works for either list without being told which: a hybrid with no predecessor is compared with
// both heads. In A, B, C with the iterator on B, unlinking B joins A to C and moves the iterator
// to C. A hybrid in no list, with null links, passes through unchanged.
void HybridManager::HybridUnlink(Hybrid* hybrid) {
    if (hybrid->mpPrev != nullptr) {
        hybrid->mpPrev->mpNext = hybrid->mpNext;
    } else if (mpActiveHybrids == hybrid) {
        mpActiveHybrids = hybrid->mpNext;
    } else if (mpInactiveHybrids == hybrid) {
        mpInactiveHybrids = hybrid->mpNext;
    }
    if (hybrid->mpNext != nullptr) {
        hybrid->mpNext->mpPrev = hybrid->mpPrev;
    }
    if (mpActiveHybridIterator == hybrid) {
        mpActiveHybridIterator = hybrid->mpNext;
    }
    if (mpInactiveHybridIterator == hybrid) {
        mpInactiveHybridIterator = hybrid->mpNext;
    }
    hybrid->mpNext = hybrid->mpPrev = nullptr;
}

// Also accepts a hybrid that is already active, which then moves to the head of the list.
void HybridManager::HybridMoveToActive(Hybrid* hybrid) {
    if (hybrid == nullptr) {
        return;
    }
    HybridUnlink(hybrid);
    HybridLink(hybrid, &mpActiveHybrids);
}

void HybridManager::HybridMoveToInactive(Hybrid* hybrid) {
    if (hybrid == nullptr) {
        return;
    }
    HybridUnlink(hybrid);
    HybridLink(hybrid, &mpInactiveHybrids);
}

// Gets the first plug-in of an enum without a search. mpFirstPluginOffset holds a position in
// mpOffsets, not a byte offset, and 0xFF marks an enum that the class does not have.
HybridPlugin* HybridManager::GetpPlugin(Hybrid* hybrid, std::uint32_t enumValue) const {
    if (hybrid == nullptr || enumValue >= kPluginEnumCount) {
        return nullptr;
    }
    const HybridInfo* info = HybridInfoAt(hybrid->mTypeID);
    if (info == nullptr || info->mpFirstPluginOffset[enumValue] == 0xFF) {
        return nullptr;
    }
    const HybridPluginOffset& entry = info->mpOffsets[info->mpFirstPluginOffset[enumValue]];
    return reinterpret_cast<HybridPlugin*>(reinterpret_cast<std::uint8_t*>(hybrid) + entry.mOffset);
}

// Finds plug-in n of an enum, counting from 0. With entries of enum 8, 3, 8 and a request for enum
// 8, n = 1, the first entry lowers n to 0, the second is skipped and the third is returned.
HybridPlugin* HybridManager::GetpPluginIndexed(Hybrid* hybrid, std::uint32_t enumValue, std::uint32_t n) const {
    if (hybrid == nullptr || enumValue >= kPluginEnumCount) {
        return nullptr;
    }
    const HybridInfo* info = HybridInfoAt(hybrid->mTypeID);
    if (info == nullptr || info->mpFirstPluginOffset[enumValue] == 0xFF) {
        return nullptr;
    }
    for (const HybridPluginOffset* entry = &info->mpOffsets[info->mpFirstPluginOffset[enumValue]];
         entry->mOffset != HybridPluginOffset::kEndOffset; ++entry) {
        // The order of the two tests matters: n may go down only for an entry of the wanted enum.
        if (entry->Enum() == enumValue && n-- == 0) {
            return reinterpret_cast<HybridPlugin*>(reinterpret_cast<std::uint8_t*>(hybrid) + entry->mOffset);
        }
    }
    return nullptr;
}

// A hash of 0 means that the caller has none, and it is then built from the name. The final string
// comparison separates different names that share a hash.
Hybrid* HybridManager::GetpHybridFromEntityName(const char* name, std::uint32_t hash) const {
    if (name == nullptr || name[0] == 0) {
        return nullptr;
    }
    if (hash == 0) {
        hash = ELFHASH::BuildHash(name);
    }
    // The walk starts at the hash's first hybrid: those before it in the chain have other hashes.
    Hybrid* hybrid = mNameIndexOn ? mNameIndex.Find(hash) : HashNameTable[NameBucket(hash)];
    for (; hybrid != nullptr; hybrid = hybrid->mpHashNameNext) {
        if (hybrid->mpEntityName != nullptr && hybrid->mEntityNameHash == hash &&
            std::strcmp(hybrid->mpEntityName, name) == 0) {
            return hybrid;
        }
    }
    return nullptr;
}

// Matches by hash alone, so with equal hashes it returns the newest hybrid. The index and the
// chain walk give the same answer.
Hybrid* HybridManager::GetpHybridFromEntityNameHash(std::uint32_t hash) const {
    if (mNameIndexOn) {
        return mNameIndex.Find(hash);
    }
    for (Hybrid* hybrid = HashNameTable[NameBucket(hash)]; hybrid != nullptr; hybrid = hybrid->mpHashNameNext) {
        if (hybrid->mEntityNameHash == hash) {
            return hybrid;
        }
    }
    return nullptr;
}

// Only the first word of the identifier is used, as an entity name hash.
Hybrid* HybridManager::GetpHybridFromGUID(const std::uint32_t* id) const {
    return id != nullptr ? GetpHybridFromEntityNameHash(id[0]) : nullptr;
}

HybridInfo* HybridManager::GetpHybridInfo(const char* name) const {
    return name != nullptr ? GetpHybridInfoByNameHash(ELFHASH::BuildHash(name)) : nullptr;
}

HybridInfo* HybridManager::GetpHybridInfoByNameHash(std::uint32_t hash) const {
    for (std::uint32_t i = 0; i < mHybridCount; ++i) {
        if (mpHybridInfos[i]->mNameHash == hash) {
            return mpHybridInfos[i];
        }
    }
    return nullptr;
}

HybridPluginInfo* HybridManager::GetpPluginInfo(const char* name) const {
    return name != nullptr ? GetpPluginInfoByNameHash(ELFHASH::BuildHash(name)) : nullptr;
}

HybridPluginInfo* HybridManager::GetpPluginInfoByNameHash(std::uint32_t hash) const {
    for (std::uint32_t i = 0; i < mPluginCount; ++i) {
        if (mpPluginInfos[i]->mNameHash == hash) {
            return mpPluginInfos[i];
        }
    }
    return nullptr;
}

std::uint32_t HybridManager::GetPluginEnum(const char* name) const {
    const HybridPluginInfo* info = GetpPluginInfo(name);
    return info != nullptr ? info->mEnum : 0;
}

// Returns 0 for an unknown or null name, which is also the number of the first class, so the
// result alone does not show whether the name was found. GetPluginID does the same.
std::uint32_t HybridManager::GetHybridID(const char* name) const {
    for (std::uint32_t i = 0; name != nullptr && i < mHybridCount; ++i) {
        if (NamesEqualIgnoringCase(mpHybridInfos[i]->mpName, name)) {
            return i;
        }
    }
    return 0;
}

std::uint32_t HybridManager::GetPluginID(const char* name) const {
    for (std::uint32_t i = 0; name != nullptr && i < mPluginCount; ++i) {
        if (NamesEqualIgnoringCase(mpPluginInfos[i]->mpName, name)) {
            return i;
        }
    }
    return 0;
}

const char* HybridManager::GetpHybridName(std::uint32_t index) const {
    return index < mHybridCount ? mpHybridInfos[index]->mpName : nullptr;
}

// Reads mpNext after the visit and does not use the shared iterators, so the visitor must not
// destroy the hybrid or move it between the lists.
template <class Visit>
void HybridManager::ForEachHybrid(Visit visit) {
    for (Hybrid* hybrid = mpActiveHybrids; hybrid != nullptr; hybrid = hybrid->mpNext) {
        visit(hybrid);
    }
    for (Hybrid* hybrid = mpInactiveHybrids; hybrid != nullptr; hybrid = hybrid->mpNext) {
        visit(hybrid);
    }
}

// Makes two full passes over the active list, so the physics plug-ins of all hybrids are updated
// before the first hybrid's own SimUpdate. Hybrids waiting to load or unload are left out of both
// passes.
eCallResult HybridManager::SimUpdate(const cTime& time) {
    ProcessNavLockedEntities();
    constexpr std::uint8_t kDeferred = HybridState::kDeferredLoading | HybridState::kDeferredUnloading;
    iBehaviourPluginServices* behaviour = Service<iBehaviourPluginServices>::Get();
    for (Hybrid* hybrid = mpActiveHybrids; hybrid != nullptr; hybrid = mpActiveHybridIterator) {
        // The successor is saved in a member, not a local, so that HybridUnlink can correct it if
        // the update destroys or moves that next hybrid.
        mpActiveHybridIterator = hybrid->mpNext;
        if ((hybrid->mState & kDeferred) != 0 || hybrid->IsOff()) {
            continue;
        }
        HybridPlugin* physics = GetpPlugin(hybrid, kPhysicsPluginEnum);
        if (physics != nullptr && behaviour != nullptr) {
            behaviour->UpdatePhysics(physics, hybrid);
        }
    }
    for (Hybrid* hybrid = mpActiveHybrids; hybrid != nullptr; hybrid = mpActiveHybridIterator) {
        mpActiveHybridIterator = hybrid->mpNext;
        if ((hybrid->mState & (kDeferred | HybridState::kAsleep)) != 0) {
            continue;
        }
        hybrid->SimUpdate(time);
    }
    mpActiveHybridIterator = nullptr;
    ProcessNavLockedEntities();
    return eCALL_SUCCESS;
}

// Hybrids are matched by the low 8 bits of the buffer number, the width of mbufferId. Those
// flagged kDontSleep are left alone, here and in Wake_Hybrids. Sleeping hybrids keep their place
// in the lists, but SimUpdate no longer calls their own update.
std::uint32_t HybridManager::Sleep_Hybrids(std::int32_t buffer) {
    ForEachHybrid([buffer](Hybrid* hybrid) {
        if (hybrid->mbufferId == static_cast<std::uint8_t>(buffer) && !hybrid->HasState(HybridState::kDontSleep)) {
            hybrid->SetState(HybridState::kAsleep, true);
        }
    });
    return 1;
}

std::uint32_t HybridManager::Wake_Hybrids(std::int32_t buffer) {
    ForEachHybrid([buffer](Hybrid* hybrid) {
        if (hybrid->mbufferId == static_cast<std::uint8_t>(buffer) && !hybrid->HasState(HybridState::kDontSleep)) {
            hybrid->SetState(HybridState::kAsleep, false);
        }
    });
    return 0;
}

// Marks the buffer's hybrids so that SimUpdate skips them, and lets go of the references to them.
// They stay in the lists and the name table until HybridDestroy.
void HybridManager::DeferrForUnload_Hybrids(std::int32_t buffer) {
    ForEachHybrid([buffer](Hybrid* hybrid) {
        if (hybrid->mbufferId == static_cast<std::uint8_t>(buffer)) {
            hybrid->SetState(HybridState::kDeferredUnloading, true);
            HybridRef_OnHybridDestroy(hybrid);
        }
    });
}

void HybridManager::LinkDeferredHybrids() {
    constexpr std::uint8_t kDeferred = HybridState::kDeferredLoading | HybridState::kDeferredUnloading;
    // PreUpdate may switch a hybrid off and move it between the lists: walk with saved successors.
    for (Hybrid* hybrid = mpActiveHybrids; hybrid != nullptr; hybrid = mpActiveHybridIterator) {
        mpActiveHybridIterator = hybrid->mpNext;
        if ((hybrid->mState & kDeferred) != 0) {
            // References to this hybrid are connected before its own PreUpdate. Hybrids later in
            // the walk have not had their turn yet.
            HybridRef_OnHybridCreate(hybrid);
            hybrid->PreUpdate();
        }
    }
    mpActiveHybridIterator = nullptr;
    for (Hybrid* hybrid = mpInactiveHybrids; hybrid != nullptr; hybrid = mpInactiveHybridIterator) {
        mpInactiveHybridIterator = hybrid->mpNext;
        if ((hybrid->mState & kDeferred) != 0) {
            HybridRef_OnHybridCreate(hybrid);
            hybrid->PreUpdate();
        }
    }
    mpInactiveHybridIterator = nullptr;
}

// Counts afresh on each call, using the mUsageCount fields of the shared info records, which must
// therefore be cleared first. Each row gives name, size, count and their product: three hybrids of
// a 640-byte class show 640, 3 and 1920.
void HybridManager::StatsShow(const LineSink& sink) {
    if (!sink) {
        return;
    }
    for (std::uint32_t i = 0; i < mHybridCount; ++i) {
        mpHybridInfos[i]->mUsageCount = 0;
    }
    for (std::uint32_t i = 0; i < mPluginCount; ++i) {
        mpPluginInfos[i]->mUsageCount = 0;
    }
    std::uint32_t total = 0;
    ForEachHybrid([&](Hybrid* hybrid) {
        // Counted before the class lookup, so the total also includes a hybrid whose class has no
        // info.
        ++total;
        HybridInfo* info = HybridInfoAt(hybrid->mTypeID);
        if (info == nullptr) {
            return;
        }
        ++info->mUsageCount;
        for (std::uint32_t p = 0; p < info->mPlugInCount; ++p) {
            if (HybridPluginInfo* plugin = PluginInfoAt(info->mpOffsets[p].PluginTypeID())) {
                ++plugin->mUsageCount;
            }
        }
    });
    char line[256];
    for (std::uint32_t i = 0; i < mHybridCount; ++i) {
        const HybridInfo* info = mpHybridInfos[i];
        std::snprintf(line, sizeof line, "%s\t%d\t%d\t%d\n", info->mpName, static_cast<int>(info->mSize),
                      static_cast<int>(info->mUsageCount), static_cast<int>(info->mSize * info->mUsageCount));
        sink(line);
    }
    std::snprintf(line, sizeof line, "Total Hybrids = %d\n", static_cast<int>(total));
    sink(line);
    for (std::uint32_t i = 0; i < mPluginCount; ++i) {
        const HybridPluginInfo* info = mpPluginInfos[i];
        std::snprintf(line, sizeof line, "%s\t%d\t%d\t%d\n", info->mpName, static_cast<int>(info->mSize),
                      static_cast<int>(info->mUsageCount), static_cast<int>(info->mSize * info->mUsageCount));
        sink(line);
    }
}

void HybridManager::HybridSizesShow(const LineSink& sink) const {
    char line[256];
    for (std::uint32_t i = 0; i < mHybridCount; ++i) {
        std::snprintf(line, sizeof line, "%s\t%d\n", mpHybridInfos[i]->mpName,
                      static_cast<int>(mpHybridInfos[i]->mSize));
        sink(line);
    }
}

void HybridManager::PluginSizesShow(const LineSink& sink) const {
    char line[256];
    for (std::uint32_t i = 0; i < mPluginCount; ++i) {
        std::snprintf(line, sizeof line, "%s\t%d\n", mpPluginInfos[i]->mpName,
                      static_cast<int>(mpPluginInfos[i]->mSize));
        sink(line);
    }
}

// Returns the combined view and projection matrix of the current camera shot, or the identity when
// there is no camera service or no shot.
cMatrix HybridManager::BuildProjMatFromGameCamera() {
    cMatrix out;
    out.BuildIdentity();
    const iGameCameraServices* camera = Service<iGameCameraServices>::Get();
    GameCameraShot shot;
    if (camera == nullptr || !camera->CurrentShot(shot)) {
        return out;
    }
    cMatrix view = shot.view.Invert4x3();
    // Negating the x of all four rows mirrors the view's x axis, translation included.
    for (cVector* row : {&view.xa, &view.ya, &view.za, &view.wa}) {
        row->x = -row->x;
    }
    // The field of view is in degrees and is halved before the tangent: 90 gives tan(45) = 1 and
    // so cot = 1. It scales y directly and x after division by the aspect, so at 16:9 the x scale
    // is 0.5625.
    const float cot = 1.0f / std::tan(shot.fovDegrees * (3.14159265f / 180.0f) * 0.5f);
    const float aspect = cRenderFrameWork::GetMe()->GetRenderAspect();
    const float depth = shot.farClip / (shot.farClip - shot.nearClip);
    cMatrix projection;
    projection.BuildIdentity();
    projection.xa.x = cot / aspect;
    projection.ya.y = cot;
    projection.za.z = depth;
    projection.za.w = depth * shot.nearClip;  // m n / (m - n)
    projection.wa.z = -1.0f;
    projection.wa.w = 0.0f;
    out.Mul(view, projection);
    return out;
}
