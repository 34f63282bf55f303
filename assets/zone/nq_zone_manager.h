// The zone slot group's manager: turns the list of wanted zones into stream requests on the group's
// slots and follows which zone each slot holds.
#pragma once
#include <array>
#include <cstdint>

#include "assets/stream/slot.h"
#include "assets/zone/zone_visibility.h"

namespace SOV {

// A slot's current zone when another user holds the slot.
[[nodiscard]] inline const Visibility::Zone* ReservedZone() {
    return reinterpret_cast<const Visibility::Zone*>(~std::uintptr_t{0});
}

struct DesiredZone {
    const Visibility::Zone* mDesiredZone = nullptr;
    int mPriority = 0;
    int mAssignedSlot = -1;
};

class NqZoneManager : public iSlotGroupManager {
public:
    static constexpr int kMaxSlots = sSlotGroup::kMaxSlots;
    static constexpr int kMaxZones = 128;
    static constexpr std::size_t kStreamNameLength = 256;

    NqZoneManager() : iSlotGroupManager(0) {}

    bool Init() override;
    void UnInit() override;
    int Reset(void* userData) override;
    [[nodiscard]] bool IsSlotBusy(int index) const override;
    void Update() override;
    using iSlotGroupManager::SetSlot;
    int SetSlot(int index, const char* fileName, int priority);

    void OnStreamLoaded(BufferId id, void* userData, const char* fileName) override;
    void OnSlotStartLoad(BufferId id, void* userData, const char* fileName) override;
    void OnSlotCleared(BufferId id, void* userData) override;
    void OnSlotOperationCanceled(BufferId, void*, const char*) override {}
    void OnStreamFailed(BufferId id, void* userData, const char* fileName, StreamError error) override;

    // "Chapters/" + level + "/Zones/" + (the substitute, else the zone's name) + ".str", cut to fit;
    // empty for no zone or the reserved value.
    void GenerateStreamNameForZone(char* buffer, std::size_t length, const Visibility::Zone* zone) const;
    void ClearDesiredZones();

    std::array<const Visibility::Zone*, kMaxSlots> mCurrentZoneList{};  // zone each slot is assigned to
    std::array<const Visibility::Zone*, kMaxSlots> mActiveZoneList{};   // zone whose stream each slot holds
    std::array<DesiredZone, kMaxSlots> mDesiredZoneList{};
    const char* mCurrentLevelName = nullptr;
    std::array<const char*, kMaxZones> mZoneSubstitute{};  // not copied
    bool mPause = false;

private:
    [[nodiscard]] int FindFreeSlot() const;
    void Request(int slot, const DesiredZone& desired);
};

}  // namespace SOV
