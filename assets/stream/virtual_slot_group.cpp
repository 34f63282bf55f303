/*
 * Places the files that virtual slots want on the real slots of the group. SetSlot only records
 * the wish and raises a change counter; Update does the placing later, taking a real slot already
 * associated with the name's hash or else one from FindFreeSlot. A wish that finds no slot stays
 * pending, because its two counters still differ.
 */
#include "assets/stream/virtual_slot_group.h"

namespace SOV {

bool VirtualSlotGroupManager::Init() {
    (void)iSlotGroupManager::Init();
    mVirtualSlotList.fill(sVirtualSlot{});
    return true;
}

int VirtualSlotGroupManager::SetSlot(int index, const char* fileName, int priority, void*) {
    if (index < 0 || index >= GetSlotNum()) {
        return 0;
    }
    sVirtualSlot& slot = mVirtualSlotList[static_cast<std::size_t>(index)];
    slot.mDesiredFileName = FileName(fileName);
    slot.mDesiredPriority = priority;
    SetVSlotChanged(index, true);
    return 1;
}

void VirtualSlotGroupManager::SetVSlotChanged(int index, bool changed) {
    sVirtualSlot& slot = mVirtualSlotList[static_cast<std::size_t>(index)];
    if (changed) {
        ++slot.mChange;
    } else {
        // Catching up with the counter merges requests: two SetSlot calls before an update take
        // mChange from 0 to 2, and one placement, for the last name, settles both.
        slot.mChangeExecuted = slot.mChange;
    }
}

bool VirtualSlotGroupManager::HasVSlotChanged(int index) const {
    const sVirtualSlot& slot = mVirtualSlotList[static_cast<std::size_t>(index)];
    return slot.mChange != slot.mChangeExecuted;
}

bool VirtualSlotGroupManager::IsSlotBusy(int index) const {
    if (index < 0 || index >= GetSlotNum()) {
        return false;
    }
    const sVirtualSlot& slot = mVirtualSlotList[static_cast<std::size_t>(index)];
    // A wish that Update has not placed yet counts as busy, even if no real slot is loading for
    // it.
    return HasVSlotChanged(index) || (slot.mSlotRef != nullptr && slot.mSlotRef->GetState() == ssLoading);
}

bool VirtualSlotGroupManager::WantedByAnyVirtualSlot(const Slot& slot) const {
    for (int i = 0; i < GetSlotNum(); ++i) {
        const std::uint32_t hash = mVirtualSlotList[static_cast<std::size_t>(i)].mDesiredFileName.mHashCode;
        // Hash 0 is the empty name; it must not hold a slot back from reuse.
        if (hash != 0 && slot.IsAssociatedWith(hash)) {
            return true;
        }
    }
    return false;
}

Slot* VirtualSlotGroupManager::FindFreeSlot() const {
    for (int s = 0; s < GetSlotNum(); ++s) {
        if (GetSlotRef(s)->GetState() == ssEmpty) {
            return GetSlotRef(s);
        }
    }
    Slot* oldest = nullptr;
    for (int s = 0; s < GetSlotNum(); ++s) {
        Slot* slot = GetSlotRef(s);
        // The smallest time stamp among the unwanted slots wins, the lower index on a tie; the
        // result is null when every slot is wanted.
        if (!WantedByAnyVirtualSlot(*slot) && (oldest == nullptr || slot->mTimeStamp < oldest->mTimeStamp)) {
            oldest = slot;
        }
    }
    return oldest;
}

void VirtualSlotGroupManager::Update() {
    for (int i = 0; i < GetSlotNum(); ++i) {
        if (!HasVSlotChanged(i)) {
            continue;
        }
        sVirtualSlot& virtualSlot = mVirtualSlotList[static_cast<std::size_t>(i)];
        if (virtualSlot.mDesiredFileName.mHashCode == 0) {
            // Only the reference goes. The real slot keeps its state and can be reused once no
            // virtual slot wants its file.
            virtualSlot.mSlotRef = nullptr;
            SetVSlotChanged(i, false);
            continue;
        }
        Slot* target = nullptr;
        for (int s = 0; s < GetSlotNum() && target == nullptr; ++s) {
            // Searching by hash first lets two virtual slots that want the same file share one
            // real slot.
            if (GetSlotRef(s)->IsAssociatedWith(virtualSlot.mDesiredFileName.mHashCode)) {
                target = GetSlotRef(s);
            }
        }
        if (target == nullptr) {
            target = FindFreeSlot();
        }
        if (target == nullptr) {
            continue;  // tried again on the next update
        }
        virtualSlot.mSlotRef = target;
        (void)target->LoadFile(virtualSlot.mDesiredFileName, virtualSlot.mDesiredPriority, nullptr);
        SetVSlotChanged(i, false);
    }
}

}  // namespace SOV
