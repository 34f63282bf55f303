/*
 * Keeps the runtime's view of categories and banks in step with the services' resource list, both
 * reached through the AudioServiceLists that Init stores. A category comes in two steps: its image
 * is fixed up and listed under its tag, then registered, which gives it its slot. A bank is
 * registered and listed in one go. Removal unloads the resource, unlists it and drops the list's
 * reference, in that order. Emitters are made into the services' emitter list and deleted from it
 * here.
 */
#include "audio/runtime/services/sfx_handler.h"

#include <new>
#include <string>

#include "audio/runtime/brisel/brisel_main.h"
#include "audio/runtime/services/audio_resources.h"

namespace audio::services {

namespace cmd = BriselRT::TbSysCommand;

namespace {
// Bounds the names handed to the runtime: a memory bank's to 256 characters, a bank header's to
// 255.
constexpr std::size_t kBankNameChars = 256;
}  // namespace

bool SFXHandler::Init(AudioServiceLists* services) {
    if (services == nullptr || services->mpRuntime == nullptr || services->mpResources == nullptr ||
        services->mpEmitters == nullptr) {
        return false;
    }
    mpServices = services;
    return true;
}

// Init refuses null lists, so a non-null mpServices is enough to reach mpRuntime. Removal and the
// making of emitters ask only for mpServices and so work while the runtime is not started.
bool SFXHandler::Ready() const {
    return mpServices != nullptr && mpServices->mpRuntime->IsStarted();
}

bool SFXHandler::CreateFixedUpResource(const int tag, void* data, const unsigned int size) {
    if (!Ready()) {
        return false;
    }
    // A tag already listed counts as success, and the data passed in is not touched.
    if (mpServices->mpResources->Find(tag) != nullptr) {
        return true;
    }
    auto* resource = new CatResource(tag, *mpServices->mpRuntime);
    if (resource == nullptr) {
        return false;
    }
    // The info needs somewhere to put a slot, but this step drops the value;
    // RegisterFixedUpResource passes its own and keeps it as mCatId.
    std::uint32_t unused = 0;
    const BriselRT::TRegisterCategoryDataInfo info{"", data, static_cast<int>(size), &unused,
                                                   static_cast<std::uint32_t>(tag)};
    const bool listed = mpServices->mpRuntime->SystemCommand(cmd::FixUpCategoryData(info));
    if (listed) {
        resource->mFixedUp = true;
        // The list gets a reference of its own here, because the creation reference is dropped
        // below on both paths.
        resource->AddRef();
        mpServices->mpResources->Add(resource);
    }
    resource->DecRef();  // destroyed unless listed
    return listed;
}

bool SFXHandler::CreateAlreadyFixedUpResource(const int tag) {
    if (!Ready()) {
        return false;
    }
    if (mpServices->mpResources->Find(tag) == nullptr) {
        auto* resource = new CatResource(tag, *mpServices->mpRuntime);
        if (resource == nullptr) {
            return false;
        }
        resource->mFixedUp = true;
        // No AddRef is needed: nothing can fail after this point, so the creation reference itself
        // passes to the list.
        mpServices->mpResources->Add(resource);
    }
    return true;
}

// Second step for a category. The resource must be listed, be a category, be fixed up and hold no
// map data yet, so a second registration returns false. The resource is filled in only once the
// runtime accepts the data, so after a failure it stays listed and the call can be repeated.
bool SFXHandler::RegisterFixedUpResource(const char* bankPath, const int tag, void* data, const unsigned int size) {
    if (!Ready()) {
        return false;
    }
    Resource* found = mpServices->mpResources->Find(tag);
    if (found == nullptr || found->GetTypeId() != CatResource::kTypeId) {
        return false;
    }
    auto* resource = static_cast<CatResource*>(found);
    if (resource->mpMapData != nullptr || !resource->mFixedUp) {
        return false;
    }
    std::uint32_t slot = 0;
    const BriselRT::TRegisterCategoryDataInfo info{bankPath, data, static_cast<int>(size), &slot,
                                                   static_cast<std::uint32_t>(tag)};
    if (!mpServices->mpRuntime->SystemCommand(cmd::RegisterFixedUpCategoryData(info))) {
        return false;
    }
    resource->mpMapData = data;
    resource->mMapSize = size;
    resource->mCatId = static_cast<int>(slot);
    return true;
}

bool SFXHandler::RemoveResource(const int tag) {
    if (mpServices == nullptr) {
        return false;
    }
    Resource* found = mpServices->mpResources->Find(tag);
    if (found == nullptr || found->GetTypeId() != CatResource::kTypeId) {
        return false;
    }
    // OnUnloaded needs the resource alive, and DecRef may destroy it, so the reference goes last.
    static_cast<CatResource*>(found)->OnUnloaded();
    mpServices->mpResources->Remove(found);
    found->DecRef();  // an emitter still bound keeps it until its next update
    return true;
}

// Loaded here means listed: it is already true after the fix-up, before RegisterFixedUpResource
// has run.
bool SFXHandler::CheckResourceLoaded(const int tag) const {
    const Resource* found = mpServices != nullptr ? mpServices->mpResources->Find(tag) : nullptr;
    return found != nullptr && found->GetTypeId() == CatResource::kTypeId;
}

// The caller's registration writes the slot it was given through its reference argument and
// returns whether the runtime accepted the bank. The data, size and slot are stored only on
// success; a refused bank is destroyed by the final DecRef.
template <class Register>
bool SFXHandler::AddBank(const int tag, const std::uint32_t typeId, void* data, const unsigned int size,
                         Register registration) {
    if (!Ready()) {
        return false;
    }
    auto* resource = new BankResource(tag, typeId, *mpServices->mpRuntime);
    if (resource == nullptr) {
        return false;
    }
    int slot = -1;
    const bool registered = registration(slot);
    if (registered) {
        resource->mpData = data;
        resource->mDataSize = size;
        resource->mBankId = slot;
        resource->AddRef();
        mpServices->mpResources->Add(resource);
    }
    resource->DecRef();  // destroyed unless listed
    return registered;
}

bool SFXHandler::CreateBankResource(const char* name, const int tag, void* data, const unsigned int size) {
    std::string bank(name != nullptr ? name : "", 0, kBankNameChars);
    // "tones.sdt" has its dot fourth from the end and becomes "tones"; "a.map.x" has none there
    // and stays whole. The length test keeps a bare ".sdt" from becoming empty.
    if (bank.size() > 4 && bank[bank.size() - 4] == '.') {
        bank.resize(bank.size() - 4);  // a three-letter extension goes
    }
    return AddBank(tag, BankResource::kMemoryBank, data, size, [&](int& slot) {
        return mpServices->mpRuntime->SystemCommand(
            cmd::RegisterMemoryBankData({bank.c_str(), static_cast<char*>(data), static_cast<int>(size), &slot}));
    });
}

bool SFXHandler::CreateBankHeaderResource(const char* path, const char* name, const int tag, void* data,
                                          const unsigned int size) {
    // The two parts are joined without a separator, so the path must bring its own: "Chapters/"
    // and "tones.sdt" give "Chapters/tones.sdt". The extension stays, unlike a memory bank's.
    const std::string full =
        (std::string(path != nullptr ? path : "") + (name != nullptr ? name : "")).substr(0, kBankNameChars - 1);
    return AddBank(tag, BankResource::kHeaderBank, data, size, [&](int& slot) {
        return mpServices->mpRuntime->SystemCommand(
            cmd::RegisterStreamingBankHeader({full.c_str(), static_cast<char*>(data), &slot, size}));
    });
}

// Memory banks and header banks share one tag list, so the type id must match before the cast.
bool SFXHandler::RemoveBank(const int tag, const std::uint32_t typeId) {
    if (mpServices == nullptr) {
        return false;
    }
    Resource* found = mpServices->mpResources->Find(tag);
    if (found == nullptr || found->GetTypeId() != typeId) {
        return false;  // of the wrong kind: nothing changes
    }
    static_cast<BankResource*>(found)->OnUnloaded();
    mpServices->mpResources->Remove(found);
    found->DecRef();
    return true;
}

// The tag is not looked up here, so an emitter is made even when no category is listed under it.
template <class Kind>
IEmitter* SFXHandler::Make(const int categoryTag) {
    if (mpServices == nullptr) {
        return nullptr;
    }
    auto* emitter = new Kind(*mpServices, categoryTag);
    if (emitter != nullptr) {
        mpServices->mpEmitters->Add(emitter);
    }
    return emitter;
}

IEmitter* SFXHandler::CreateEmitter(int& categoryTag) {
    return Make<CatEmitter>(categoryTag);
}

IEmitter* SFXHandler::CreateSFXEmitter(int& categoryTag) {
    return Make<SFXEmitter>(categoryTag);
}

void SFXHandler::RemoveEmitter(IEmitter* emitter) {
    if (mpServices == nullptr || emitter == nullptr) {
        return;
    }
    emitter->Stop();
    // Only an emitter the list gives up is deleted; one it does not hold is just stopped.
    if (mpServices->mpEmitters->Remove(emitter)) {
        delete emitter;
    }
}

long SFXHandler::GetStreamCurrentTime(IEmitter* emitter) const {
    // The type id guards the cast below. A runtime that is not started also gives -1.
    if (emitter == nullptr || emitter->GetTypeId() != CatEmitter::kTypeId || !Ready()) {
        return -1;
    }
    const auto* cat = static_cast<const CatEmitter*>(emitter);
    return mpServices->mpRuntime->GetBriselPlayer().GetEventCurrentTime(cat->GetHandle());
}

}  // namespace audio::services
