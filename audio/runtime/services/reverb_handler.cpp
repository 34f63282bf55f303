/*
 * Checks reverb presets, keeps them as resources found by tag, and runs the one the game asks for
 * through a global effect processor. UseSWReverb chooses the tag; SetSWLevel sets the level and
 * also attaches the wanted preset if it was not there earlier. The wanted tag is stored apart from
 * the attached resource, so a preset can be removed and loaded again without a new request. The
 * handler holds its own reference on the attached resource and gives it back in ReleaseSW or
 * RemoveResource.
 */
#include "audio/runtime/services/reverb_handler.h"

#include "audio/engine/mixer/snd_mixfx.h"
#include "audio/engine/platform/snd_globalfx.h"
#include "audio/runtime/brisel/audio_debug.h"

namespace audio {

namespace {

// Puts the bytes together with the highest first, so the result does not depend on the machine's
// byte order or on alignment: 00 00 01 02 gives 258.
std::uint32_t ReadBe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

bool Refuse(std::string* error, const std::string& reason, std::size_t offset) {
    if (error != nullptr) {
        *error = reason + " at offset " + std::to_string(offset);
    }
    return false;
}

}  // namespace

// Walks the preset as it is laid out: a header with the module counts from byte 8 and the
// connection counts after them, then for each configuration its modules followed by its
// connections. Bytes left after the last configuration are accepted.
bool IsFxPreset(const void* data, const unsigned int size, std::string* error) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (bytes == nullptr || size < static_cast<unsigned int>(MIXFX_HEADER)) {
        return Refuse(error, "the header is cut short", size);
    }
    std::size_t at = MIXFX_HEADER;
    for (int c = 0; c < MIXFX_CONFIGURATIONS; ++c) {
        const std::uint32_t modules = ReadBe32(bytes + 8 + 4 * c);
        const std::uint32_t connections = ReadBe32(bytes + 8 + 4 * MIXFX_CONFIGURATIONS + 4 * c);
        // Limiting the counts first keeps the walk short and the size of the connection records
        // small.
        if (modules > MIXFX_MAX_MODULES || connections > MIXFX_MAX_CONNECTIONS) {
            return Refuse(error, "configuration " + std::to_string(c + 1) + " counts too many records",
                          8 + 4 * static_cast<std::size_t>(c));
        }
        for (std::uint32_t m = 0; m < modules; ++m) {
            // A record's size follows from its first byte, which is read only while it lies inside
            // the data. A size of 0 means an unknown module, or that the data has ended. At offset
            // 60 in 70 bytes, a record of 20 would end at 80 and is refused.
            const int record = at < size ? MIXFX_modulesize(bytes[at]) : 0;
            if (record == 0 || at + static_cast<std::size_t>(record) > size) {
                return Refuse(error, "a module record is unknown or runs past the end", at);
            }
            at += static_cast<std::size_t>(record);
        }
        const std::size_t links = static_cast<std::size_t>(connections) * MIXFX_CONNECTION;
        if (at + links > size) {
            return Refuse(error, "the connection records run past the end", at);
        }
        at += links;
    }
    return true;
}

void ReverbResource::TurnOn() {
    // Releases a processor still running, so turning on twice does not leave the first one behind.
    TurnOff();
    Snd::GlobalFxProcessor* instance = nullptr;
    if (Snd::GlobalFxProcessor::CreateInstance(Snd::kDeviceMainCpu, 0, &instance) < 0 || instance == nullptr) {
        return;
    }
    // The processor is stored in mpSWReverb only after it has taken the preset; a refusal releases
    // it and leaves the reverb off.
    if (instance->SetCustom(mpData, static_cast<int>(mDataSize)) < 0) {
        (void)instance->Release();
        return;
    }
    (void)instance->SetOutputLevel(mLevel);
    mpSWReverb = instance;
}

void ReverbResource::TurnOff() {
    if (mpSWReverb != nullptr) {
        (void)mpSWReverb->Release();
        mpSWReverb = nullptr;
    }
}

void ReverbResource::SetLevel(const float level) {
    // Remembered even while the reverb is off, because TurnOn applies it to the new processor.
    mLevel = level;
    if (mpSWReverb != nullptr) {
        (void)mpSWReverb->SetOutputLevel(level);
    }
}

void ReverbResource::DeleteMe() {
    TurnOff();
    mpData = nullptr;
    delete this;
}

bool services::ReverbHandler::Init(ResourceManager* resources) {
    if (resources == nullptr) {
        return false;
    }
    mpResources = resources;
    return true;
}

bool services::ReverbHandler::DeInit() {
    ReleaseSW();
    return true;
}

ReverbResource* services::ReverbHandler::Find(const int tag) const {
    Resource* found = mpResources != nullptr ? mpResources->Find(tag) : nullptr;
    // A resource of another type can be found under the tag; it counts as not found, which also
    // makes the cast valid.
    return found != nullptr && found->GetTypeId() == ReverbResource::kTypeId ? static_cast<ReverbResource*>(found)
                                                                             : nullptr;
}

bool services::ReverbHandler::AddSWReverbResource(void* data, const unsigned int size, const int tag) {
    std::string error;
    if (mpResources == nullptr) {
        return false;
    }
    // The data is checked before a resource is made from it, so a refused preset leaves nothing to
    // undo.
    if (!IsFxPreset(data, size, &error)) {
        BriselRT::HostAudioTraceFn("reverb preset %08X refused: %s\n", static_cast<unsigned int>(tag), error.c_str());
        return false;
    }
    auto* resource = new ReverbResource(tag, data, size);
    if (resource == nullptr) {
        return false;
    }
    mpResources->Add(resource);
    return true;
}

bool services::ReverbHandler::RemoveResource(const int tag) {
    ReverbResource* resource = Find(tag);
    if (resource == nullptr) {
        return false;
    }
    if (resource == mpSWReverb) {
        mpSWReverb = nullptr;  // the wanted tag stays, so a reloaded set of it attaches again
        (void)resource->DecRef();
    }
    // Another holder's reference may keep the object alive past this call, so the processor and
    // the data pointer are dropped here and not left to DeleteMe.
    resource->TurnOff();
    resource->mpData = nullptr;
    (void)mpResources->Remove(resource);
    (void)resource->DecRef();
    return true;
}

// Expects nothing to be attached, or the earlier reference would be lost. An unknown tag leaves
// the handler without a reverb.
void services::ReverbHandler::AttachSW(const int tag) {
    if (ReverbResource* resource = Find(tag)) {
        mpSWReverb = resource;
        (void)resource->AddRef();
        if (resource->IsValid()) {
            resource->TurnOn();
        }
    }
}

void services::ReverbHandler::ReleaseSW() {
    if (mpSWReverb != nullptr) {
        mpSWReverb->TurnOff();
        (void)mpSWReverb->DecRef();
        mpSWReverb = nullptr;
    }
    mCurrentSWReverbTagId = 0;
}

void services::ReverbHandler::UseSWReverb(const int tag, const float level) {
    if (mpResources == nullptr) {
        return;
    }
    if (tag != mCurrentSWReverbTagId) {
        // Must come before the new tag is stored, because ReleaseSW sets the wanted tag to 0.
        // Asking for the same tag again skips all this and just changes the level.
        ReleaseSW();
        mCurrentSWReverbTagId = tag;
        AttachSW(tag);
    }
    SetSWLevel(level);
}

void services::ReverbHandler::SetSWLevel(const float level) {
    if (mpSWReverb != nullptr && !mpSWReverb->IsValid()) {
        // This forgets the wanted tag as well, so the step below does not attach the same preset
        // again; that takes a new UseSWReverb.
        ReleaseSW();
    }
    // Catches a preset that arrives late: after UseSWReverb(5, 0.4) with no preset 5, the next
    // call made once it has been added attaches it, turns it on and sets the level.
    if (mpSWReverb == nullptr && mCurrentSWReverbTagId != 0) {
        AttachSW(mCurrentSWReverbTagId);
    }
    if (mpSWReverb != nullptr) {
        mpSWReverb->SetLevel(level);
    }
}

}  // namespace audio
