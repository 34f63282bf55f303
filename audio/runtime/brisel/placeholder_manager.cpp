/*
 * Keeps the playing instances in a fixed pool of slots and drives them pass by pass. A request
 * takes a free slot, gets an object of the fitting kind built inside it and is known to callers by
 * its handle, which is looked up by walking the used slots. Process gives back finished instances,
 * lets the others update themselves, ranks the candidates by mDistPriority, silences those left
 * out and then advances the ranked ones. Init has to succeed first: without a pool there are no
 * free slots, and each request is answered with 0.
 */
#include "audio/runtime/brisel/placeholder_manager.h"

#include <cstddef>
#include <new>

#include "audio/engine/core/snd_system.h"
#include "audio/runtime/brisel/map_streamer.h"
#include "audio/runtime/brisel/runtime_time.h"
#include "audio/runtime/brisel/sound_semaphore.h"
#include "foundation/containers/intrusive_chain.h"

namespace audio::BriselRT {

std::uint32_t mHandleIndex = 0;

namespace {

constexpr const char* kPoolName = "Audio::BriselRT::PlaceHolderAllocator::Init::PlaceholderMemory";

// Builds the object in the slot's own storage, so it must not be deleted: ReleasePlaceHolderMemory
// calls the destructor by hand.
template <class Kind>
PlaceHolder* CreateObject(void* memory, PlaceHolderManager& manager) {
    return ::new (memory) Kind(manager);
}

}  // namespace

// --- the pool -----------------------------------------------------------------------------------------

bool PlaceHolderAllocator::Init(QV::Allocator::IAllocator* alloc) {
    if (mpAlloc != nullptr || mpPHMemory != nullptr || alloc == nullptr) {
        return false;
    }
    mpAlloc = alloc;
    const QV::TagValuePair name{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>(kPoolName), nullptr};
    mpPHMemory = static_cast<unsigned char*>(alloc->Alloc(sizeof(Slot) * kPlaceHolders, &name));
    if (mpPHMemory == nullptr) {
        // Reset so that a later Init can try again; a set mpAlloc would make it refuse.
        mpAlloc = nullptr;
        return false;
    }
    for (int i = 0; i < kPlaceHolders; ++i) {
        IntrusiveChain::PushFront(mpFreeItems, ::new (mpPHMemory + sizeof(Slot) * static_cast<std::size_t>(i)) Slot());
    }
    return true;  // the last slot in memory is handed out first
}

void PlaceHolderAllocator::Deinit() {
    if (mpAlloc != nullptr && mpPHMemory != nullptr) {
        mpAlloc->Free(mpPHMemory, 0);
    }
    mpPHMemory = nullptr;
    mpFreeItems = nullptr;
    mpUsedItems = nullptr;
    mpAlloc = nullptr;
}

PlaceHolderAllocator::Slot* PlaceHolderAllocator::NewPlaceHolderMemory() {
    Slot* slot = mpFreeItems;
    if (slot == nullptr) {
        return nullptr;
    }
    IntrusiveChain::Unlink(mpFreeItems, slot);
    IntrusiveChain::PushFront(mpUsedItems, slot);
    return slot;
}

void PlaceHolderAllocator::ReleasePlaceHolderMemory(Slot* slot) {
    const CMTLockMain guard(__FILE__, __LINE__);
    if (slot->mpObject != nullptr) {
        // Deinit comes first, as it stops the voice and drops the handle while the object is still
        // whole. A slot that holds no object is just moved back.
        slot->mpObject->Deinit();
        slot->mpObject->~PlaceHolder();
        slot->mpObject = nullptr;
    }
    IntrusiveChain::Unlink(mpUsedItems, slot);
    IntrusiveChain::PushFront(mpFreeItems, slot);
}

PlaceHolderAllocator::Slot* PlaceHolderAllocator::SlotOf(PlaceHolder* object) {
    // Valid only for an object built in a slot's mStorage: stepping back by that member's offset
    // gives the start of the slot.
    return reinterpret_cast<Slot*>(reinterpret_cast<unsigned char*>(object) - offsetof(Slot, mStorage));
}

// --- the manager --------------------------------------------------------------------------------------

void PlaceHolderManager::Init(QV::Allocator::IAllocator* alloc) {
    if (mpAlloc == nullptr && mPHAllocator.Init(alloc)) {
        mpAlloc = alloc;
    }
}

void PlaceHolderManager::Deinit() {
    mPHAllocator.Deinit();
    mpAlloc = nullptr;
    mHiPriorityList = nullptr;
}

std::uint32_t PlaceHolderManager::CreatePlaceHolder(CCategoryContainer* container, CEventData* eventData,
                                                    const TbAudioEvent& request, PlaceHolder* parent) {
    PlaceHolderAllocator::Slot* slot = mPHAllocator.NewPlaceHolderMemory();
    if (slot == nullptr) {
        return 0;  // all in use: the request is dropped
    }
    const std::uint16_t flags = eventData != nullptr ? eventData->mFlags.Get() : 0;
    // A child is built as the single kind whatever its event's flags say, which keeps sequences
    // from nesting. An event with both flags becomes a multi instance.
    if (parent == nullptr && (flags & kEventMulti) != 0) {
        slot->mpObject = CreateObject<PlaceHolderMulti>(slot->mStorage, *this);
    } else if (parent == nullptr && (flags & kEventStitched) != 0) {
        slot->mpObject = CreateObject<PlaceHolderStitched>(slot->mStorage, *this);
    } else {
        slot->mpObject = CreateObject<PlaceHolderSingle>(slot->mStorage, *this);
    }
    const std::uint32_t handle = slot->mpObject->Init(container, eventData, request, parent);
    // An instance waiting for its bank keeps its slot although the caller gets 0, so that it can
    // still start later.
    if (handle == 0 && !slot->mpObject->Properties().IsFlagSet(kPhWaitingForBank)) {
        mPHAllocator.ReleasePlaceHolderMemory(slot);  // nothing can ever play it
    }
    return handle;
}

PlaceHolder* PlaceHolderManager::FindPlaceHolder(const std::uint32_t handle) const {
    // 0 stands for no instance; without this test it could match one that has no handle yet.
    if (handle == 0) {
        return nullptr;
    }
    for (PlaceHolderAllocator::Slot* slot = mPHAllocator.UsedItems(); slot != nullptr; slot = slot->mpNext) {
        if (slot->mpObject != nullptr && slot->mpObject->Properties().mPhHandle == handle) {
            return slot->mpObject;
        }
    }
    return nullptr;
}

bool PlaceHolderManager::IsInUse(const PlaceHolder* instance) const {
    for (PlaceHolderAllocator::Slot* slot = mPHAllocator.UsedItems(); slot != nullptr; slot = slot->mpNext) {
        // Compares addresses without reading the instance, so a pointer to a released one may be
        // passed. If its slot has been reused since, the answer is true because of the newcomer.
        if (slot->mpObject == instance) {
            return true;
        }
    }
    return false;
}

std::uint32_t PlaceHolderManager::SetPlaceHolderPosition(const std::uint32_t handle, const TbSoundPosition& position) {
    PlaceHolder* instance = FindPlaceHolder(handle);
    if (instance == nullptr) {
        return 0;
    }
    instance->Properties().SetPosition(position);
    return handle;
}

std::int32_t PlaceHolderManager::GetPlaceHolderControlHandle(const std::uint32_t handle) const {
    const PlaceHolder* instance = FindPlaceHolder(handle);
    return instance != nullptr ? instance->Properties().mVoiceHandle : -1;
}

void PlaceHolderManager::StopAllWhere(bool (*match)(const PlaceHolder&, std::uint32_t), const std::uint32_t value) {
    ForEachInUse([&](PlaceHolder& instance) {
        if (match(instance, value)) {
            instance.StopNoFade();
        }
    });
    // Runs a full pass at once, so that instances the stop left finished give back their slots
    // before the caller goes on.
    Process();
}

void PlaceHolderManager::StopAllUsingBank(const long bank) {
    StopAllWhere(
        [](const PlaceHolder& instance, const std::uint32_t slot) {
            const CSampleData* sample = instance.Properties().mpSampleData;
            return sample != nullptr && sample->mBankIndex.Get() == slot;
        },
        static_cast<std::uint32_t>(bank));
}

void PlaceHolderManager::StopAllUsingCategory(const std::uint32_t slot) {
    // Matched by the container's slot: its name hash never equals a slot, and the instances must not
    // outlive the category data they point into.
    StopAllWhere(
        [](const PlaceHolder& instance, const std::uint32_t value) {
            const CCategoryContainer* container = instance.Properties().mpCatContainer;
            return container != nullptr && container->mOwnIndex == value;
        },
        slot);
}

void PlaceHolderManager::AddToHiPriorityList(PlaceHolder* instance) {
    const std::uint32_t key = instance->Properties().mDistPriority;
    // The list falls by key, and equal keys keep their order of arrival: with 90 and 50 listed, a
    // 70 goes between them and another 50 goes last. A key of 0 is never ranked, since 0 < 0
    // fails.
    if (mLowestItemProirity < key) {
        PlaceHolder* previous = nullptr;
        PlaceHolder* at = mHiPriorityList;
        for (int walked = 0; walked < kRankedPlaceHolders; ++walked) {
            if (at == nullptr || at->Properties().mDistPriority < key) {
                instance->mpRankNext = at;
                (previous != nullptr ? previous->mpRankNext : mHiPriorityList) = instance;
                instance->mRanked = true;
                if (at == nullptr) {
                    mLowestItemProirity = key;
                }
                break;
            }
            previous = at;
            at = at->mpRankNext;
        }
    }
    int count = 0;
    for (const PlaceHolder* at = mHiPriorityList; at != nullptr; at = at->mpRankNext) {
        ++count;
    }
    // While there is room the threshold goes back to 0, so the next candidate gets in with any key
    // above 0, however low.
    if (count < kRankedPlaceHolders) {
        mLowestItemProirity = 0;
    }
}

void PlaceHolderManager::Process() {
    mHiPriorityList = nullptr;
    mLowestItemProirity = 0;
    const std::uint32_t now = RuntimeNowMs();
    {
        const SNDSYSCRITICAL critical;
        for (PlaceHolderAllocator::Slot* slot = mPHAllocator.UsedItems(); slot != nullptr;) {
            // Read before the slot can be released, because releasing moves it to the free list
            // and changes its links.
            PlaceHolderAllocator::Slot* next = slot->mpNext;
            PlaceHolder& instance = *slot->mpObject;
            instance.mRanked = false;
            instance.mpRankNext = nullptr;
            if (instance.Properties().IsFlagSet(kPhFinished) || instance.FinishedPlaying(now)) {
                mPHAllocator.ReleasePlaceHolderMemory(slot);
            } else if (instance.Properties().IsFlagSet(kPhSuperseded)) {
                instance.StopNoFade();
            } else if (instance.ProcessPositionAndPriority()) {
                AddToHiPriorityList(&instance);
            }
            slot = next;
        }
        // An instance that missed the list is silenced but keeps its slot, so it can be ranked
        // again on a later pass.
        ForEachInUse([](PlaceHolder& instance) {
            if (!instance.mRanked) {
                instance.StopPlaying();
            }
        });
    }
    const CMTLockMain guard(__FILE__, __LINE__);
    const SNDSYSCRITICAL critical;
    // Runs after the stops above, so that voices given up there are stopped before the ranked
    // instances start theirs, highest priority first.
    for (PlaceHolder* instance = mHiPriorityList; instance != nullptr; instance = instance->mpRankNext) {
        instance->ProcessPlaying(now);
    }
}

}  // namespace audio::BriselRT
