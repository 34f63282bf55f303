#include "foundation/serialization/pointer_tracker.h"

#include <algorithm>

namespace QV::Serialization {

FixedSizeIPointerTracker::FixedSizeIPointerTracker() : mAddressInfo(std::make_unique<AddressInfo[]>(kMaxAddrID)) {}

void FixedSizeIPointerTracker::NoteSizeNeeded(std::uint32_t id) {
    // id + 1 cannot wrap past the table size in a way that matters: an id of 0xFFFFFFFF needs "all".
    const std::uint32_t needed = id == UINT32_MAX ? UINT32_MAX : id + 1;
    mAddressTableSizeNeeded = std::max(mAddressTableSizeNeeded, needed);
}

FixedSizeIPointerTracker::Outcome FixedSizeIPointerTracker::DoTrack(std::uint32_t id, void* field, Assign assign) {
    if (id >= mMaxAddrID) {
        NoteSizeNeeded(id);
        assign(field, nullptr);
        return Outcome::OutOfRange;
    }
    void* const address = mAddressInfo[id].mAddress;  // entry 0 is always null
    assign(field, address);
    if (id == 0 || address != nullptr) {
        return Outcome::Resolved;
    }
    mWaiting.push_back(WaitingField{id, field, assign});
    return Outcome::Waiting;
}

bool FixedSizeIPointerTracker::Register(std::uint32_t id, void* address) {
    if (id >= mMaxAddrID) {
        NoteSizeNeeded(id);
        return false;
    }
    if (id == 0) {
        return true;  // the null entry keeps its null address
    }
    mAddressInfo[id].mAddress = address;
    std::erase_if(mWaiting, [id, address](const WaitingField& waiting) {
        if (waiting.mId != id) {
            return false;
        }
        waiting.mAssign(waiting.mField, address);
        return true;
    });
    return true;
}

}  // namespace QV::Serialization
