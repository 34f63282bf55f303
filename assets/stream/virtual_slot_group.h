// A slot-group manager of virtual slots: each names a wanted file and priority, and is placed on
// whichever real slot of the group holds it or is free. (The game itself runs the zone manager's group.)
#pragma once
#include <array>

#include "assets/stream/slot.h"

namespace SOV {

struct sVirtualSlot {
    FileName mDesiredFileName;
    int mDesiredPriority = 0;
    int mChange = 0;
    int mChangeExecuted = 0;
    Slot* mSlotRef = nullptr;
};

class VirtualSlotGroupManager : public iSlotGroupManager {
public:
    explicit VirtualSlotGroupManager(int groupId) : iSlotGroupManager(groupId) {}

    bool Init() override;
    // A virtual slot wants a file (an empty name drops its reference on the next update).
    int SetSlot(int index, const char* fileName, int priority, void* userData) override;
    [[nodiscard]] bool IsSlotBusy(int index) const override;
    void Update() override;

    void SetVSlotChanged(int index, bool changed);
    [[nodiscard]] bool HasVSlotChanged(int index) const;
    [[nodiscard]] const sVirtualSlot& GetVirtualSlot(int index) const {
        return mVirtualSlotList[static_cast<std::size_t>(index)];
    }

private:
    [[nodiscard]] Slot* FindFreeSlot() const;
    [[nodiscard]] bool WantedByAnyVirtualSlot(const Slot& slot) const;

    std::array<sVirtualSlot, sSlotGroup::kMaxSlots> mVirtualSlotList{};
};

}  // namespace SOV
