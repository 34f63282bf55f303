/*
 * Places wanted zones on the slots of a stream slot group and tracks what the slots hold. The
 * wanted list is filled from outside; Update gives its entries slots and Request asks for their
 * streams, with the zone as user data. The stream notifications then set or clear mActiveZoneList,
 * except while mPause is set. The lists of current and active zones are indexed by slot position
 * in the group, so buffer ids go through GetSlotIndx first.
 */
#include "assets/zone/nq_zone_manager.h"

#include <cstdio>

namespace SOV {

bool NqZoneManager::Init() {
    (void)iSlotGroupManager::Init();
    mCurrentZoneList.fill(nullptr);
    mActiveZoneList.fill(nullptr);
    ClearDesiredZones();
    mPause = false;
    return true;
}

void NqZoneManager::UnInit() {
    iSlotGroupManager::UnInit();
}

void NqZoneManager::ClearDesiredZones() {
    mDesiredZoneList.fill(DesiredZone{});
}

int NqZoneManager::Reset(void* userData) {
    const int count = iSlotGroupManager::Reset(userData);
    ClearDesiredZones();
    return count;
}

bool NqZoneManager::IsSlotBusy(int index) const {
    return iSlotGroupManager::IsSlotBusy(index);
}

int NqZoneManager::SetSlot(int index, const char* fileName, int priority) {
    return iSlotGroupManager::SetSlot(index, fileName, priority, nullptr);
}

void NqZoneManager::GenerateStreamNameForZone(char* buffer, std::size_t length, const Visibility::Zone* zone) const {
    if (buffer == nullptr || length == 0) {
        return;
    }
    // Ended here so that the early return below leaves an empty name rather than old contents.
    buffer[0] = 0;
    const iZoneVisibility* vis = Service<iZoneVisibility>::Get();
    if (zone == nullptr || zone == ReservedZone() || vis == nullptr) {
        return;
    }
    // Substitutes are looked up by zone index; a zone beyond kMaxZones keeps its own name. Level a
    // and zone b give Chapters/a/Zones/b.str.
    const int index = vis->ZoneIndex(zone);
    const char* name = index >= 0 && index < kMaxZones && mZoneSubstitute[static_cast<std::size_t>(index)] != nullptr
                           ? mZoneSubstitute[static_cast<std::size_t>(index)]
                           : vis->ZoneName(zone);
    // snprintf cuts to length - 1 characters.
    std::snprintf(buffer, length, "Chapters/%s/Zones/%s.str", mCurrentLevelName != nullptr ? mCurrentLevelName : "",
                  name != nullptr ? name : "");
}

void NqZoneManager::Request(int slot, const DesiredZone& desired) {
    char name[kStreamNameLength];
    GenerateStreamNameForZone(name, sizeof name, desired.mDesiredZone);
    if (Slot* ref = GetSlotRef(slot)) {
        (void)ref->LoadFile(FileName(name), desired.mPriority, const_cast<Visibility::Zone*>(desired.mDesiredZone));
    }
}

// Takes the first unwanted slot without a zone, else the unwanted one with the lowest time stamp:
// stamps 30, 10, 20 give slot 1. Returns -1 when the slots are all wanted or reserved.
int NqZoneManager::FindFreeSlot() const {
    int oldest = -1;
    for (int s = 0; s < GetSlotNum(); ++s) {
        const Visibility::Zone* current = mCurrentZoneList[static_cast<std::size_t>(s)];
        if (current == ReservedZone()) {
            continue;
        }
        bool wanted = false;
        for (const DesiredZone& desired : mDesiredZoneList) {
            // The second test protects a slot matched by file hash in Update, whose current zone
            // may differ from the wanted one.
            if ((current != nullptr && desired.mDesiredZone == current) || desired.mAssignedSlot == s) {
                wanted = true;
                break;
            }
        }
        if (wanted) {
            continue;
        }
        if (current == nullptr) {
            return s;
        }
        if (oldest < 0 || GetSlotRef(s)->mTimeStamp < GetSlotRef(oldest)->mTimeStamp) {
            oldest = s;
        }
    }
    return oldest;
}

// Works in two passes so that zones already on a slot claim it before FindFreeSlot looks for one
// to reuse. An entry with a slot is skipped, so its stream is requested once until the wanted list
// is rebuilt.
void NqZoneManager::Update() {
    const int slots = GetSlotNum();
    bool unplaced = false;
    for (int e = 0; e < slots; ++e) {
        DesiredZone& desired = mDesiredZoneList[static_cast<std::size_t>(e)];
        if (desired.mDesiredZone == nullptr || desired.mAssignedSlot >= 0) {
            continue;
        }
        char name[kStreamNameLength];
        GenerateStreamNameForZone(name, sizeof name, desired.mDesiredZone);
        const std::uint32_t hash = FileName(name).mHashCode;
        int found = -1;
        for (int s = 0; s < slots && found < 0; ++s) {
            if (mCurrentZoneList[static_cast<std::size_t>(s)] == desired.mDesiredZone ||
                GetSlotRef(s)->IsAssociatedWith(hash)) {
                found = s;
            }
        }
        if (found < 0) {
            unplaced = true;
            continue;
        }
        desired.mAssignedSlot = found;
        Request(found, desired);
    }
    if (!unplaced) {
        return;
    }
    for (int e = 0; e < slots; ++e) {
        DesiredZone& desired = mDesiredZoneList[static_cast<std::size_t>(e)];
        if (desired.mDesiredZone == nullptr || desired.mAssignedSlot >= 0) {
            continue;
        }
        const int slot = FindFreeSlot();
        if (slot < 0) {
            // Entries left over stay unassigned and are tried again on the next update.
            return;
        }
        mCurrentZoneList[static_cast<std::size_t>(slot)] = desired.mDesiredZone;
        desired.mAssignedSlot = slot;
        Request(slot, desired);
    }
}

void NqZoneManager::OnStreamLoaded(BufferId id, void* userData, const char*) {
    if (mPause) {
        return;
    }
    const int index = GetSlotIndx(SlotID{id});
    if (index >= 0) {
        mActiveZoneList[static_cast<std::size_t>(index)] = static_cast<const Visibility::Zone*>(userData);
    }
}

void NqZoneManager::OnSlotStartLoad(BufferId id, void* userData, const char* fileName) {
    if (mPause) {
        return;
    }
    // Marks the zone active as soon as its load starts, not only when it has finished.
    OnStreamLoaded(id, userData, fileName);
    const int index = GetSlotIndx(SlotID{id});
    if (index >= 0 && mCurrentZoneList[static_cast<std::size_t>(index)] == ReservedZone()) {
        (void)GetSlotRef(index)->LoadFile(FileName(), kUnloadPriority, nullptr);
    }
}

void NqZoneManager::OnSlotCleared(BufferId id, void*) {
    if (mPause) {
        return;
    }
    const int index = GetSlotIndx(SlotID{id});
    if (index >= 0) {
        mActiveZoneList[static_cast<std::size_t>(index)] = nullptr;
    }
}

// A failed load empties the active entry just as a cleared slot does.
void NqZoneManager::OnStreamFailed(BufferId id, void* userData, const char*, StreamError) {
    OnSlotCleared(id, userData);
}

}  // namespace SOV
