// Keeps one registration per audio resource when the same asset is resident in several zone slots: the
// first copy loaded is registered, further copies wait, and when the registered copy's slot unloads the
// registration moves to the next copy in the same call.
#pragma once
#include <cstddef>
#include <cstdint>

namespace KRELL::audio {

// What a handler does with one copy of a resource's data.
class IRMResource {
public:
    virtual ~IRMResource() = default;
    virtual bool Register(void* data, unsigned long size, unsigned long hash, const char* name) = 0;
    virtual void UnRegister(unsigned long hash) = 0;
};

class AudioResourceManager {
public:
    static constexpr std::size_t kItems = 256;
    static constexpr std::size_t kCopies = 4;
    static constexpr std::size_t kNameChars = 256;

    struct ItemData {
        void* mpBuffer = nullptr;  // null for a free entry
        unsigned long mSize = 0;
        bool mRegistered = false;
    };

    // One resource (one hash) with its resident copies, at most one registered.
    struct Item {
        unsigned long mHashId = 0;  // 0 for a free item
        // A copy of the name: the asset that gave it may leave before a later copy registers under it.
        char mFilename[kNameChars] = {};
        ItemData mItemData[kCopies];
        IRMResource* mpRMResource = nullptr;

        [[nodiscard]] bool IsRegistered() const;
        void Register(void* data, unsigned long size);
        void UnRegister(void* data);
        void RegisterNext();

    private:
        void DoRegister(ItemData& entry);
        void AddData(void* data, unsigned long size);
    };

    void Init(IRMResource* resource) { mpRMResource = resource; }
    // A 257th distinct resource or a fifth copy is not tracked.
    void Register(void* data, unsigned long size, unsigned long hash, const char* name);
    void UnRegister(void* data, unsigned long hash);
    [[nodiscard]] Item* FindItem(unsigned long hash);
    [[nodiscard]] const Item* FindItem(unsigned long hash) const;

private:
    Item* CreateItem(void* data, unsigned long size, unsigned long hash, const char* name);

    Item mItemList[kItems];
    IRMResource* mpRMResource = nullptr;
};

}  // namespace KRELL::audio
