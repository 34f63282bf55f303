/*
 * Tracks which file each stream buffer holds and which one it should hold, and turns requests into
 * loads on the stream queue. LoadFile records the wanted file and queues it; the queue reports
 * back through the slot's On... methods, which update the state and pass results on to the slot's
 * callback. Update settles the state between empty, loading and ready. Slot-group managers and the
 * SlotLoad functions are two ways to the same slots, which can be found only after
 * LoadSlotLayoutFromFile has set them up.
 */
#include "assets/stream/slot.h"

#include "assets/stream/stream_queue.h"

namespace SOV {

namespace stream_slot {

GlobalSlotManager gGlobalSlotManager;

}  // namespace stream_slot

// ---- slots ----

int Slot::LoadFile(const FileName& name, int priority, void* userData) {
    // Each request takes a number, including one that is answered without a load.
    mTransactionID = mGlobalSlotTransactionCounter++;
    mTimeStamp = GlobalSlotManager::It().mFrameCount;
    AsyncStreamManager& manager = AsyncStreamManager::It();
    const BufferId id = GetBufferId();
    if (name.mHashCode == mFileName.mHashCode) {
        // The buffer already holds it.
        mDesiredFileName = name;
        mUserData = userData;
        mDesiredUserData = userData;
        (void)manager.CancelSlot(id);
        // The callback runs inside LoadFile here, before the caller has received the transaction
        // number.
        OnStreamLoaded(id, userData, name.Get());
        return mTransactionID;
    }
    if (name.mHashCode == mDesiredFileName.mHashCode && userData == mDesiredUserData) {
        OnStreamLoaded(id, userData, name.Get());
        return mTransactionID;
    }
    // Stored before the queue is asked, because OnStreamLoaded and OnStreamFailed compare the
    // reported file with the wanted one.
    mDesiredFileName = name;
    mDesiredUserData = userData;
    // When the queue already has this file for this buffer, its entry is kept rather than
    // cancelled and queued again.
    if (manager.IsFileInQueue(name.mHashCode, id, priority)) {
        return mTransactionID;
    }
    (void)manager.CancelSlot(id);
    mDesiredFileID = manager.Load(name, id, priority, userData, this);
    Update();
    return mTransactionID;
}

void Slot::Update() {
    // Repeats until a round changes nothing. A ready slot that wants another file turns to
    // loading; if the queue no longer has that file, the next round makes it empty with both names
    // cleared, and the round after that ends the loop.
    for (;;) {
        const eSlotState before = mSlotState;
        switch (mSlotState) {
            case ssEmpty:
            case ssReady:
                if (mFileName.mHashCode != mDesiredFileName.mHashCode) {
                    mSlotState = ssLoading;
                }
                break;
            case ssLoading:
                // A successful load has already set ssReady in OnStreamLoaded, so a slot still in
                // this state without a pending load did not get its file.
                if (!AsyncStreamManager::It().IsFileStillLoading(mDesiredFileID)) {
                    mSlotState = ssEmpty;
                    mFileName = FileNameHash{};
                    mDesiredFileName = FileNameHash{};
                    mDesiredUserData = mUserData;
                }
                break;
        }
        if (mSlotState == before) {
            return;
        }
    }
}

void Slot::OnStreamLoaded(BufferId id, void* userData, const char* fileName) {
    mUserData = userData;
    mFileName.mHashCode = FileName(fileName).mHashCode;
    mLastError = StreamError::None;
    // A file that is no longer the wanted one may still arrive. Its name is recorded, but the slot
    // does not become ready for it.
    if (mFileName.mHashCode == mDesiredFileName.mHashCode) {
        mSlotState = ssReady;
    }
    if (mFileLoadCallback != nullptr) {
        mFileLoadCallback->OnStreamLoaded(id, userData, fileName);
    }
}

void Slot::OnSlotStartLoad(BufferId, void* userData, const char* fileName) {
    mUserData = userData;
    // The name is set when loading starts, so a matching hash alone does not show that the data is
    // complete; mSlotState does.
    mFileName.mHashCode = FileName(fileName).mHashCode;
}

void Slot::OnSlotCleared(BufferId, void*) {
    // The wanted name is kept, so the next Update sees a difference and leaves ssReady.
    mFileName = FileNameHash{};
    mUserData = nullptr;
}

void Slot::OnStreamFailed(BufferId id, void* userData, const char* fileName, StreamError error) {
    // The buffer holds nothing; a failed wanted file is not asked for again.
    mFileName = FileNameHash{};
    mUserData = nullptr;
    mLastError = error;
    // If an older file fails after another was requested, the wanted file and the state stay as
    // they are; the callback is told in both cases.
    if (FileName(fileName).mHashCode == mDesiredFileName.mHashCode) {
        mDesiredFileName = FileNameHash{};
        mDesiredUserData = nullptr;
        mSlotState = ssEmpty;
    }
    if (mFileLoadCallback != nullptr) {
        mFileLoadCallback->OnStreamFailed(id, userData, fileName, error);
    }
}

// ---- the slot manager ----

GlobalSlotManager& GlobalSlotManager::It() {
    return stream_slot::gGlobalSlotManager;
}

void GlobalSlotManager::Reset() {
    mFrameCount = 0;
    // With the counts at 0, GetSlotByID and GetGroup return null until a layout is loaded, though
    // the records themselves are not cleared here.
    mSlotNum = 0;
    mSlotGroupNum = 0;
}

void GlobalSlotManager::LoadSlotLayoutFromFile(const char*) {
    // The layout is fixed and the file name is not used: slot i serves buffer i, group 0 holds the
    // zone buffer and group 1 the global one. Slots and groups return to their defaults, so this
    // belongs before the managers' Init.
    mSlotNum = kNumBuffers;
    for (int i = 0; i < kNumBuffers; ++i) {
        mSlotList[static_cast<std::size_t>(i)] = Slot{};
        mSlotList[static_cast<std::size_t>(i)].mSlotID.mStreamBufferID = i;
    }
    mSlotGroupNum = kSlotGroups;
    constexpr int kGroupSlots[kSlotGroups] = {SOV_BUFFER_ZONE, SOV_BUFFER_GLOBAL};
    for (int g = 0; g < kSlotGroups; ++g) {
        sSlotGroup& group = mSlotGroupList[static_cast<std::size_t>(g)];
        group = sSlotGroup{};
        group.mSlotGroupID = g;
        group.mGroupSize = 1;
        group.mSlotRefList[0] = &mSlotList[static_cast<std::size_t>(kGroupSlots[g])];
    }
}

Slot* GlobalSlotManager::GetSlotByID(SlotID id) {
    if (id.mStreamBufferID < 0 || id.mStreamBufferID >= mSlotNum) {
        return nullptr;
    }
    return &mSlotList[static_cast<std::size_t>(id.mStreamBufferID)];
}

sSlotGroup* GlobalSlotManager::GetGroup(int groupId) {
    for (int g = 0; g < mSlotGroupNum; ++g) {
        if (mSlotGroupList[static_cast<std::size_t>(g)].mSlotGroupID == groupId) {
            return &mSlotGroupList[static_cast<std::size_t>(g)];
        }
    }
    return nullptr;
}

// ---- slot-group managers ----

bool iSlotGroupManager::Init() {
    // Returns true on every path, so the result does not tell whether the group was obtained. A
    // holder that is still initialised keeps the group; one that is not is replaced.
    mSlotGroupHandle = GlobalSlotManager::It().GetGroup(mSlotGroupID);
    if (mSlotGroupHandle == nullptr) {
        return true;
    }
    iSlotGroupManager* holder = mSlotGroupHandle->mSlotGroupManager;
    if (holder == this) {
        return true;
    }
    if (holder != nullptr && holder->IsManagerInitialised()) {
        return true;
    }
    mSlotGroupHandle->mSlotGroupManager = this;
    for (int i = 0; i < mSlotGroupHandle->mGroupSize; ++i) {
        // From here on, the slot's load and failure reports go to this manager.
        mSlotGroupHandle->mSlotRefList[static_cast<std::size_t>(i)]->mFileLoadCallback = this;
    }
    return true;
}

void iSlotGroupManager::UnInit() {
    sSlotGroup* group = mSlotGroupHandle;
    mSlotGroupHandle = nullptr;
    // The group is released only when its holder no longer counts as initialised, so a manager
    // that was refused the group does not evict the one holding it.
    if (group != nullptr && group->mSlotGroupManager != nullptr && !group->mSlotGroupManager->IsManagerInitialised()) {
        group->mSlotGroupManager = nullptr;
    }
}

Slot* iSlotGroupManager::GetSlotRef(int index) const {
    if (mSlotGroupHandle == nullptr || index < 0 || index >= mSlotGroupHandle->mGroupSize) {
        return nullptr;
    }
    return mSlotGroupHandle->mSlotRefList[static_cast<std::size_t>(index)];
}

int iSlotGroupManager::GetSlotNum() const {
    // Zero without a group, which turns the loops over the slots into no-ops.
    return mSlotGroupHandle != nullptr ? mSlotGroupHandle->mGroupSize : 0;
}

int iSlotGroupManager::Reset(void* userData) {
    if (!IsManagerInitialised()) {
        return 0;
    }
    // Loading the empty name is how a slot is unloaded; SlotUnload does the same. The result is
    // the number of slots asked, not of files unloaded.
    const FileName empty;
    for (int i = 0; i < GetSlotNum(); ++i) {
        (void)GetSlotRef(i)->LoadFile(empty, kUnloadPriority, userData);
    }
    return GetSlotNum();
}

int iSlotGroupManager::SetSlot(int index, const char* fileName, int priority, void* userData) {
    Slot* slot = GetSlotRef(index);
    // Gives the transaction number, or 0 when the index has no slot.
    return slot != nullptr ? slot->LoadFile(FileName(fileName), priority, userData) : 0;
}

bool iSlotGroupManager::IsFileReady(std::uint32_t hash) const {
    for (int i = 0; i < GetSlotNum(); ++i) {
        const Slot* slot = GetSlotRef(i);
        // Both tests are needed, because a slot takes on a file's name as soon as its load starts.
        if (slot->GetState() == ssReady && slot->IsAssociatedWith(hash)) {
            return true;
        }
    }
    return false;
}

bool iSlotGroupManager::IsSlotAssociatedWithFile(int index, std::uint32_t hash) const {
    const Slot* slot = GetSlotRef(index);
    return slot != nullptr && slot->IsAssociatedWith(hash);
}

int iSlotGroupManager::FindSlotIndx(std::uint32_t hash) const {
    for (int i = 0; i < GetSlotNum(); ++i) {
        if (GetSlotRef(i)->IsAssociatedWith(hash)) {
            return i;
        }
    }
    return -1;
}

bool iSlotGroupManager::IsBusy() const {
    for (int i = 0; i < GetSlotNum(); ++i) {
        if (IsSlotBusy(i)) {
            return true;
        }
    }
    return false;
}

bool iSlotGroupManager::IsSlotBusy(int index) const {
    const Slot* slot = GetSlotRef(index);
    // An index without a slot counts as not busy.
    return slot != nullptr && slot->GetState() == ssLoading;
}

int iSlotGroupManager::GetSlotIndx(SlotID id) const {
    for (int i = 0; i < GetSlotNum(); ++i) {
        if (GetSlotRef(i)->mSlotID.mStreamBufferID == id.mStreamBufferID) {
            return i;
        }
    }
    return -1;
}

// ---- requests ----

int SlotLoad(SlotId id, const char* fileName, void* userData, cStreamCBs* callbacks) {
    Slot* slot = GlobalSlotManager::It().GetSlotByID(SlotID{id});
    if (slot == nullptr) {
        return 0;
    }
    // Null leaves the callback set earlier in place, such as a group manager's.
    if (callbacks != nullptr) {
        slot->mFileLoadCallback = callbacks;
    }
    // Each buffer has its own priority, falling by 8 per number: buffer 0 asks with 0, buffer 3
    // with -24.
    return slot->LoadFile(FileName(fileName), -8 * static_cast<int>(id), userData);
}

int SlotUnload(SlotId id) {
    Slot* slot = GlobalSlotManager::It().GetSlotByID(SlotID{id});
    return slot != nullptr ? slot->LoadFile(FileName(), kUnloadPriority, nullptr) : 0;
}

int SlotFlush(SlotId id) {
    return SlotUnload(id);
}

}  // namespace SOV
