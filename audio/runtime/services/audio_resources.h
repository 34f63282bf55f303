// Loaded audio data known by a tag (the name hash of its data): counted references, a list of them, and
// the category resource, a category image fixed up and registered with the event runtime.
#pragma once
#include <cstdint>

#include "audio/runtime/brisel/fixed_allocation.h"

namespace audio {

namespace BriselRT {
class BriselMain;
}

class Resource {
public:
    explicit Resource(int tag) : mTagID(tag) {}
    virtual ~Resource() = default;
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    unsigned int AddRef() { return ++mRefCount; }
    // At 0 the data leaves the runtime and the object is destroyed.
    unsigned int DecRef();
    [[nodiscard]] virtual std::uint32_t GetTypeId() const = 0;
    [[nodiscard]] virtual bool IsValid() const = 0;
    [[nodiscard]] int GetTag() const { return mTagID; }

    Resource* mpNext = nullptr;  // the resource list

protected:
    virtual void DeleteMe() = 0;

    unsigned int mRefCount = 1;
    int mTagID = 0;
};

// The services' resources, newest first.
class ResourceManager {
public:
    void Add(Resource* resource);
    // False when it was not listed.
    bool Remove(Resource* resource);
    [[nodiscard]] Resource* Find(int tag) const;
    // The resource with that tag when it is of kind T (by its type id), else null.
    template <class T>
    [[nodiscard]] T* FindOfType(const int tag) const {
        Resource* const found = Find(tag);
        return found != nullptr && found->GetTypeId() == T::kTypeId ? static_cast<T*>(found) : nullptr;
    }
    [[nodiscard]] Resource* Head() const { return mpList; }

private:
    Resource* mpList = nullptr;
};

// A category image: fixed up in place, then registered in a category slot of the runtime.
class CatResource final : public Resource, public FixedAllocation<CatResource, 128> {
public:
    static constexpr std::uint32_t kTypeId = 0x43415452;  // 'CATR'

    using FixedAllocation<CatResource, 128>::operator new;
    using FixedAllocation<CatResource, 128>::operator delete;

    CatResource(int tag, BriselRT::BriselMain& runtime) : Resource(tag), mRuntime(runtime) {}

    [[nodiscard]] std::uint32_t GetTypeId() const override { return kTypeId; }
    [[nodiscard]] bool IsValid() const override { return mCatId >= 0; }
    // Stops the category's instances and takes it out of the runtime.
    void OnUnloaded();

    int mCatId = -1;  // the runtime slot
    void* mpMapData = nullptr;
    unsigned int mMapSize = 0;
    bool mFixedUp = false;

private:
    void DeleteMe() override;

    BriselRT::BriselMain& mRuntime;
};

// A bank registered with the runtime: a memory bank ('BNKR') or a streamed bank's header table ('SDHR').
class BankResource final : public Resource, public FixedAllocation<BankResource, 32> {
public:
    static constexpr std::uint32_t kMemoryBank = 0x424E4B52;  // 'BNKR'
    static constexpr std::uint32_t kHeaderBank = 0x53444852;  // 'SDHR'

    using FixedAllocation<BankResource, 32>::operator new;
    using FixedAllocation<BankResource, 32>::operator delete;

    BankResource(int tag, std::uint32_t typeId, BriselRT::BriselMain& runtime)
        : Resource(tag), mTypeId(typeId), mRuntime(runtime) {}

    [[nodiscard]] std::uint32_t GetTypeId() const override { return mTypeId; }
    [[nodiscard]] bool IsValid() const override { return mBankId >= 0; }
    // Stops the instances that use the bank and takes it out of the runtime.
    void OnUnloaded();

    void* mpData = nullptr;
    unsigned int mDataSize = 0;
    int mBankId = -1;

private:
    void DeleteMe() override;

    std::uint32_t mTypeId;
    BriselRT::BriselMain& mRuntime;
};

}  // namespace audio
