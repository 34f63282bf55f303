/*
 * Tracks resident copies of audio resources in a fixed table, keyed by hash. Registering finds or
 * creates the item for a hash and either registers the data through IRMResource or stores it as a
 * waiting copy. Unregistering clears the copy and then lets the item promote a waiting one or
 * become free again. Hash 0 marks a free item, so it can't name a resource.
 */
#include "audio/runtime/services/audio_resource_manager.h"

#include <cstring>

namespace KRELL::audio {

bool AudioResourceManager::Item::IsRegistered() const {
    for (const ItemData& entry : mItemData) {
        if (entry.mRegistered) {
            return true;
        }
    }
    return false;
}

void AudioResourceManager::Item::DoRegister(ItemData& entry) {
    if (mpRMResource != nullptr && mpRMResource->Register(entry.mpBuffer, entry.mSize, mHashId, mFilename)) {
        entry.mRegistered = true;
    }
}

// A buffer that is already listed is ignored, so one copy can't take two entries.
void AudioResourceManager::Item::AddData(void* data, const unsigned long size) {
    for (const ItemData& entry : mItemData) {
        if (entry.mpBuffer == data) {
            return;
        }
    }
    for (ItemData& entry : mItemData) {
        if (entry.mpBuffer == nullptr) {
            entry = {data, size, false};
            return;
        }
    }
}

void AudioResourceManager::Item::Register(void* data, const unsigned long size) {
    if (IsRegistered()) {
        AddData(data, size);
        return;
    }
    for (ItemData& entry : mItemData) {
        if (entry.mpBuffer == data) {
            DoRegister(entry);
            return;
        }
    }
}

void AudioResourceManager::Item::UnRegister(void* data) {
    for (ItemData& entry : mItemData) {
        if (entry.mpBuffer == data) {
            // The callback runs only when the registered copy leaves; a waiting copy goes without
            // the handler noticing.
            if (entry.mRegistered && mpRMResource != nullptr) {
                mpRMResource->UnRegister(mHashId);
            }
            entry = {};  // the departing memory is never registered later
            return;
        }
    }
}

// Promotes the first occupied entry, not the oldest copy. With A, B and C stored, A leaves and B
// is registered; a new D then fills entry 0 and is promoted before C when B leaves.
void AudioResourceManager::Item::RegisterNext() {
    if (IsRegistered()) {
        return;
    }
    for (ItemData& entry : mItemData) {
        if (entry.mpBuffer != nullptr) {
            DoRegister(entry);
            return;
        }
    }
    // No copy is left, and clearing the hash makes the item available to CreateItem.
    mHashId = 0;
    mFilename[0] = '\0';
}

AudioResourceManager::Item* AudioResourceManager::FindItem(const unsigned long hash) {
    for (Item& item : mItemList) {
        if (item.mHashId == hash) {
            return &item;
        }
    }
    return nullptr;
}

const AudioResourceManager::Item* AudioResourceManager::FindItem(const unsigned long hash) const {
    return const_cast<AudioResourceManager*>(this)->FindItem(hash);
}

AudioResourceManager::Item* AudioResourceManager::CreateItem(void* data, const unsigned long size,
                                                             const unsigned long hash, const char* name) {
    // Looking up hash 0 finds a free item, or null when the table is full.
    Item* item = FindItem(0);
    if (item == nullptr) {
        return nullptr;
    }
    *item = Item{};
    item->mHashId = hash;
    if (name != nullptr) {
        // Copies at most 255 characters into a zeroed buffer, so even a longer name ends with a
        // terminator.
        std::strncpy(item->mFilename, name, kNameChars - 1);
    }
    item->mItemData[0] = {data, size, false};
    // Taken over at creation, so Init must come before the first Register.
    item->mpRMResource = mpRMResource;
    return item;
}

void AudioResourceManager::Register(void* data, const unsigned long size, const unsigned long hash, const char* name) {
    if (hash == 0) {
        return;  // the mark of a free item
    }
    Item* item = FindItem(hash);
    if (item == nullptr) {
        item = CreateItem(data, size, hash, name);
    }
    if (item != nullptr) {
        item->Register(data, size);
    }
}

void AudioResourceManager::UnRegister(void* data, const unsigned long hash) {
    if (Item* item = FindItem(hash)) {
        item->UnRegister(data);
        item->RegisterNext();
    }
}

}  // namespace KRELL::audio
