// Pointers between objects of an archive travel as ids: an object registers its address under an id, and
// pointer fields naming that id receive it, at once or when it is registered later. A field never holds
// anything but a registered address or null: while it waits it is null, and one whose id is never
// registered, or lies past the table, stays null and counts as an error of the archive.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace QV::Serialization {

class FixedSizeIPointerTracker {
public:
    static constexpr std::uint32_t kMaxAddrID = 256;

    enum class Outcome {
        Resolved,    // the field holds the object's address (or null for id 0)
        Waiting,     // the field is null until the id is registered
        OutOfRange,  // id at or past the table; the field is null
    };

    FixedSizeIPointerTracker();

    template <class T>
    Outcome Track(std::uint32_t id, T*& field) {
        return DoTrack(id, &field,
                       [](void* slot, void* address) { *static_cast<T**>(slot) = static_cast<T*>(address); });
    }

    // Records the object under id and fills the fields waiting for it. False when id lies past the table.
    bool Register(std::uint32_t id, void* address);

    [[nodiscard]] std::uint32_t AddressTableSizeNeeded() const { return mAddressTableSizeNeeded; }
    [[nodiscard]] std::size_t WaitingCount() const { return mWaiting.size(); }
    [[nodiscard]] void* AddressOf(std::uint32_t id) const {
        return id < mMaxAddrID ? mAddressInfo[id].mAddress : nullptr;
    }

private:
    using Assign = void (*)(void* field, void* address);

    struct AddressInfo {
        void* mAddress = nullptr;
    };
    struct WaitingField {
        std::uint32_t mId;
        void* mField;
        Assign mAssign;
    };

    Outcome DoTrack(std::uint32_t id, void* field, Assign assign);
    void NoteSizeNeeded(std::uint32_t id);

    std::uint32_t mMaxAddrID = kMaxAddrID;
    std::uint32_t mAddressTableSizeNeeded = kMaxAddrID;
    std::unique_ptr<AddressInfo[]> mAddressInfo;  // entry 0 stands for null
    std::vector<WaitingField> mWaiting;           // fields read before their object was registered
};

}  // namespace QV::Serialization
