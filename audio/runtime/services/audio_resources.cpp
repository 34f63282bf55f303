/*
 * Counts references to loaded audio resources, keeps them in a linked list and releases their
 * runtime side on unload. Dropping the last reference calls DeleteMe, which unloads first and then
 * frees the object, so these resources must be created with new.
 */
#include "audio/runtime/services/audio_resources.h"

#include "audio/runtime/brisel/brisel_main.h"

namespace audio {

unsigned int Resource::DecRef() {
    if (mRefCount > 0 && --mRefCount == 0) {
        DeleteMe();
        // The object is gone by now, so its count can't be read.
        return 0;
    }
    return mRefCount;
}

// New entries go to the front, so Find returns the latest of several with the same tag.
void ResourceManager::Add(Resource* resource) {
    resource->mpNext = mpList;
    mpList = resource;
}

bool ResourceManager::Remove(Resource* resource) {
    for (Resource** link = &mpList; *link != nullptr; link = &(*link)->mpNext) {
        if (*link == resource) {
            *link = resource->mpNext;
            resource->mpNext = nullptr;
            return true;
        }
    }
    return false;
}

Resource* ResourceManager::Find(const int tag) const {
    for (Resource* at = mpList; at != nullptr; at = at->mpNext) {
        if (at->GetTag() == tag) {
            return at;
        }
    }
    return nullptr;
}

// The id of -1 makes a second call harmless, as when DeleteMe follows an unload.
void CatResource::OnUnloaded() {
    if (mCatId < 0) {
        return;
    }
    const auto slot = static_cast<std::uint32_t>(mCatId);
    if (mRuntime.IsStarted()) {
        mRuntime.GetBriselPlayer().CategoryStopAll(slot);
        (void)mRuntime.FlushCategory(slot);
    }
    mpMapData = nullptr;
    mCatId = -1;
}

void CatResource::DeleteMe() {
    OnUnloaded();
    delete this;
}

void BankResource::OnUnloaded() {
    if (mBankId < 0) {
        return;
    }
    // Sounds using the bank stop before its memory is unregistered.
    if (mRuntime.IsStarted()) {
        mRuntime.GetPlaceHolderManager().StopAllUsingBank(mBankId);
        (void)mRuntime.SystemCommand(BriselRT::TbSysCommand::UnregisterMemoryBank(static_cast<std::uint32_t>(mBankId)));
    }
    mpData = nullptr;
    mBankId = -1;
}

void BankResource::DeleteMe() {
    OnUnloaded();
    delete this;
}

}  // namespace audio
