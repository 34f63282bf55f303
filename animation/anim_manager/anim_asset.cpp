/*
 * Turns a big-endian animation image into native curves and keeps one client per loaded image. The
 * handler's Init lets a new client parse and check the image, and only after that stores it and
 * registers it with the asset manager; DeInit undoes both. Look-ups go in two stages, from name
 * hash to client in the handler and from channel hash to curve in the client. The handler owns its
 * clients and they own their curves, so pointers handed out end with them.
 */
#include "animation/anim_manager/anim_asset.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#include "foundation/hash/elf_hash.h"
#include "platform/os/os_report.h"

namespace {

using namespace AnimFile;

// A zero-terminated name inside the image, or null.
const char* AnimNameAt(const std::uint8_t* bytes, std::size_t size, std::uint32_t offset) {
    // The search for the terminator stops at the image's end, so a name that runs off it is
    // refused.
    if (offset >= size) {
        return nullptr;
    }
    const char* const name = reinterpret_cast<const char*>(bytes + offset);
    return std::memchr(name, '\0', size - offset) != nullptr ? name : nullptr;
}

// Non-finite times have to go before the order check in AnimReadCurve, as a comparison with NaN is
// false and would let them pass.
bool AnimKeyFinite(const animKeyRecord& key) {
    for (const BeF32* field : {&key.time, &key.value, &key.inTanX, &key.inTanY, &key.outTanX, &key.outTanY}) {
        if (!std::isfinite(field->Get())) {
            return false;
        }
    }
    return true;
}

// A refusal, naming the image and the absolute offset of the field at fault.
bool AnimRefuse(std::string_view name, const char* what, std::size_t at) {
    OSReport("AnimAssetClient::Parse - %.*s: bad %s at offset 0x%zX\n", static_cast<int>(name.size()), name.data(),
             what, at);
    return false;
}

// The curve at offset, checked: aligned, inside the image, a sane key count and finite keys whose times
// never go back (the infinity rules evaluate inside [first key, last key] and would recurse otherwise).
bool AnimReadCurve(const std::uint8_t* bytes, std::size_t size, std::uint32_t offset, std::size_t field,
                   std::string_view name, animCurve& out) {
    // offset > size is tested before the subtraction, which would otherwise wrap round to a huge
    // unsigned size.
    if (offset % 4 != 0 || offset > size || size - offset < sizeof(animCurveHead)) {
        return AnimRefuse(name, "curve", field);
    }
    const auto* head = reinterpret_cast<const animCurveHead*>(bytes + offset);
    const std::int32_t count = head->numKeys.Get();
    // Dividing the room left avoids an overflowing product: with 108 bytes from the offset, the
    // head takes 60 and 48 / 24 allows 2 keys.
    if (count < 0 || count > kMaxKeys ||
        (size - offset - sizeof(animCurveHead)) / sizeof(animKeyRecord) < static_cast<std::size_t>(count)) {
        return AnimRefuse(name, "key count", offset + offsetof(animCurveHead, numKeys));
    }
    const std::size_t keysAt = offset + sizeof(animCurveHead);
    const auto* keys = reinterpret_cast<const animKeyRecord*>(bytes + keysAt);
    out.keyList.clear();
    out.keyList.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const animKeyRecord& key = keys[i];
        const std::size_t at = keysAt + static_cast<std::size_t>(i) * sizeof(animKeyRecord);
        if (!AnimKeyFinite(key)) {
            return AnimRefuse(name, "key", at);
        }
        if (i > 0 && key.time.Get() < out.keyList.back().time) {
            return AnimRefuse(name, "key time (earlier than the key before)", at + offsetof(animKeyRecord, time));
        }
        out.keyList.push_back({key.time.Get(), key.value.Get(), key.inTanX.Get(), key.inTanY.Get(), key.outTanX.Get(),
                               key.outTanY.Get()});
    }
    out.isWeighted = head->isWeighted != 0;
    out.isStatic = head->isStatic != 0;
    out.preInfinity = head->preInfinity;
    out.postInfinity = head->postInfinity;
    out.ClearCache();
    return true;
}

}  // namespace

AnimAssetHandler g_AnimAssetHandler;

// Old channels go first, and new ones are gathered in a local vector that is moved in only after
// the last check, so a failure at any channel leaves the client empty, not half filled.
bool AnimAssetClient::Parse(const void* data, std::size_t size, std::string_view name) {
    mChannels.clear();
    if (data == nullptr || size < sizeof(animDataHeader)) {
        OSReport("AnimAssetClient::Parse - %.*s: %zu bytes cannot hold a header\n", static_cast<int>(name.size()),
                 name.data(), size);
        return false;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const auto* header = static_cast<const animDataHeader*>(data);
    if (header->Magic.Get() != kMagic) {
        return AnimRefuse(name, "magic", offsetof(animDataHeader, Magic));
    }
    if (header->Version.Get() != kVersion) {
        return AnimRefuse(name, "version", offsetof(animDataHeader, Version));
    }
    const std::uint32_t count = header->numChannels.Get();
    // A 50-byte image has 30 bytes after its header, room for 2 entries of 12, so a count of 3 is
    // refused.
    if (count > kMaxChannels || (size - sizeof(animDataHeader)) / sizeof(animChannel) < count) {
        return AnimRefuse(name, "channel count", offsetof(animDataHeader, numChannels));
    }
    const auto* entries = reinterpret_cast<const animChannel*>(bytes + sizeof(animDataHeader));
    std::vector<Channel> channels(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entryAt = sizeof(animDataHeader) + i * sizeof(animChannel);
        const char* const channelName = AnimNameAt(bytes, size, entries[i].channel.Get());
        if (channelName == nullptr) {
            return AnimRefuse(name, "channel name", entryAt + offsetof(animChannel, channel));
        }
        if (!AnimReadCurve(bytes, size, entries[i].curve.Get(), entryAt + offsetof(animChannel, curve), name,
                           channels[i].mCurve)) {
            return false;
        }
        channels[i].mName = channelName;
        // The hash is taken from the image, not worked out from the name, so FindCurve depends on
        // the two agreeing in the data.
        channels[i].mHash = entries[i].channelHash.Get();
    }
    mChannels = std::move(channels);
    return true;
}

void AnimAssetClient::SetChannels(std::vector<Channel> channels) {
    mChannels = std::move(channels);
    mpData = this;  // made in memory: loaded for as long as the client lives
    mSize = 0;
}

// The pointer leads into mChannels and is good until Parse or SetChannels replaces them. It isn't
// const because evaluating a curve updates its cache.
animCurve* AnimAssetClient::FindCurve(std::uint32_t hash) {
    if (!IsLoaded()) {
        return nullptr;
    }
    for (Channel& channel : mChannels) {
        if (channel.mHash == hash) {
            return &channel.mCurve;
        }
    }
    return nullptr;
}

animCurve* AnimAssetClient::GetCurveAt(std::uint32_t index) {
    if (!IsLoaded() || index >= mChannels.size()) {
        return nullptr;
    }
    return &mChannels[index].mCurve;
}

std::string AnimAssetClient::GetChannelName() const {
    if (!IsLoaded() || mChannels.empty()) {
        return {};
    }
    const std::string& name = mChannels.front().mName;
    // "rig.arm.tx" gives "rig.arm".
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

namespace {
// Init and DeInit both key on this, so the identifier must give the same name or hash at unload as
// at load.
std::uint32_t AnimIdentityHash(const cVoskFileIdentifier* id) {
    if (id == nullptr) {
        return 0;
    }
    return id->mpFileName != nullptr ? cVoskFileIdentifier::NameHashOf(id->mpFileName) : id->mNameHash;
}
}  // namespace

bool AnimAssetHandler::Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) {
    auto client = std::make_unique<AnimAssetClient>();
    if (id == nullptr || !client->Parse(data, size, id->mpFileName != nullptr ? id->mpFileName : "anim")) {
        return false;
    }
    // The raw pointer stays good after the move, since the client itself sits on the heap and only
    // its owner changes.
    AnimAssetClient* const kept = client.get();
    m_Anims.push_back({AnimIdentityHash(id), std::move(client)});
    gVoskAssetManager.AssetClientAdd(kept, *id);
    return true;
}

bool AnimAssetHandler::DeInit(void* data, std::uint32_t /*size*/, cVoskFileIdentifier* id) {
    const std::uint32_t hash = AnimIdentityHash(id);
    for (auto it = m_Anims.begin(); it != m_Anims.end(); ++it) {
        // Both must match, so of two images under one name the right one goes. The client leaves
        // the manager before erase destroys it.
        if (it->mHash == hash && it->mpClient->mpData == data) {
            gVoskAssetManager.AssetClientRemove(it->mpClient.get());
            m_Anims.erase(it);
            break;
        }
    }
    // An image that Init refused has no entry here, and its unload still succeeds.
    return true;
}

AnimAssetClient* AnimAssetHandler::Find(std::uint32_t hash) const {
    for (const Entry& entry : m_Anims) {
        if (entry.mHash == hash) {
            return entry.mpClient.get();
        }
    }
    return nullptr;
}
