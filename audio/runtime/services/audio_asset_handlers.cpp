/*
 * Hands loaded audio assets to the audio module's handlers and takes them back on unload. Category
 * maps, sample banks and bank headers go through mManager, whose registrations reach the SFX
 * handler by way of Register and UnRegister; music, mixer, reverb and speech data go to their
 * handlers directly. Apart from mixer images, an asset is known by a hash made from its path, so
 * DeInit must be given the same path as Init to find it again.
 */
#include "audio/runtime/services/audio_asset_handlers.h"

#include <cstring>
#include <string>

#include "audio/runtime/music_handler.h"
#include "audio/runtime/services/audio_module.h"
#include "audio/runtime/services/mixer_handler.h"
#include "audio/runtime/services/reverb_handler.h"
#include "audio/runtime/services/sfx_handler.h"

namespace KRELL::audio {

namespace {

// Cuts the hash to 32 bits, then reads it as signed: 0xFFFFFFFF becomes -1. Registering and
// unregistering both convert this way, so their ids agree.
int Tag(const unsigned long hash) {
    return static_cast<int>(static_cast<std::uint32_t>(hash));
}

}  // namespace

// Evaluated on each call and not cached, so a handler follows the state at that moment; a missing
// gAudioMain counts as audio off.
bool AudioAssetHandler::AudioOff() const {
    return KRELL::Framework::gAudioMain == nullptr || mModule.GetNoAudio();
}

// Never returns null, which lets callers pass the result straight to strstr or the hash functions.
const char* AudioAssetHandler::PathOf(const cVoskFileIdentifier* id) {
    return id != nullptr && id->mpFileName != nullptr ? id->mpFileName : "";
}

// Category maps.

bool AudioResourceHandler::Init(void* data, const std::uint32_t size, cVoskFileIdentifier* id) {
    mManager.Init(this);
    // An empty map, or any map while audio is off, is skipped but still counts as handled.
    if (!AudioOff() && size != 0) {
        const char* path = PathOf(id);
        mManager.Register(data, size, ::audio::AudioModule::GetNameHashFromFullPath(path), path);
    }
    return true;
}

bool AudioResourceHandler::DeInit(void* data, std::uint32_t, cVoskFileIdentifier* id) {
    if (!AudioOff()) {
        mManager.UnRegister(data, ::audio::AudioModule::GetNameHashFromFullPath(PathOf(id)));
    }
    return true;
}

bool AudioResourceHandler::Register(void* data, const unsigned long size, const unsigned long hash, const char*) {
    ::audio::services::SFXHandler* sfx = mModule.GetServicesSFXHandler();
    // The resource has to be created before it can be registered; if creation fails, the
    // registration is reported as failed and nothing is listed.
    if (sfx == nullptr || !sfx->CreateFixedUpResource(Tag(hash), data, static_cast<unsigned int>(size))) {
        return false;
    }
    // Listed: unregistering takes it off again even when the runtime refused it a slot.
    (void)sfx->RegisterFixedUpResource(nullptr, Tag(hash), data, static_cast<unsigned int>(size));
    return true;
}

void AudioResourceHandler::UnRegister(const unsigned long hash) {
    if (::audio::services::SFXHandler* sfx = mModule.GetServicesSFXHandler()) {
        (void)sfx->RemoveResource(Tag(hash));
    }
}

// Sample banks and streamed banks' headers, named from their key folder on.

const char* AudioBankResourceHandler::Key(const char* path) const {
    // Points into the given path and copies nothing, so the key lives only as long as the path.
    // "Data/Chapters/One/a.sdt" gives "Chapters/One/a.sdt".
    return std::strstr(path, "Chapters");
}

const char* BankHeaderResourceHandler::Key(const char* path) const {
    // "Chapters" wins wherever it stands, and "Game" is tried only without it: "Game/Chapters/x"
    // gives "Chapters/x", while "Data/Game/x" gives "Game/x".
    const char* key = std::strstr(path, "Chapters");
    return key != nullptr ? key : std::strstr(path, "Game");
}

// Also serves the bank headers, which differ only in their Key, Register and UnRegister overrides.
// With audio off the bank is skipped and counts as handled, but an empty bank or a path without a
// key folder is refused.
bool AudioBankResourceHandler::Init(void* data, const std::uint32_t size, cVoskFileIdentifier* id) {
    if (AudioOff()) {
        return true;
    }
    if (size == 0) {
        return false;
    }
    mManager.Init(this);
    const char* key = Key(PathOf(id));
    if (key == nullptr) {
        return false;
    }
    // The whole key is hashed, folders included, whereas category maps use the name hash of the
    // full path.
    mManager.Register(data, size, mModule.MakeHash(key), key);
    return true;
}

bool AudioBankResourceHandler::DeInit(void* data, std::uint32_t, cVoskFileIdentifier* id) {
    if (AudioOff()) {
        return true;
    }
    // The key is worked out again from the path, giving the hash that Init registered.
    const char* key = Key(PathOf(id));
    if (key == nullptr) {
        return false;
    }
    mManager.UnRegister(data, mModule.MakeHash(key));
    return true;
}

bool AudioBankResourceHandler::Register(void* data, const unsigned long size, const unsigned long hash,
                                        const char* name) {
    ::audio::services::SFXHandler* sfx = mModule.GetServicesSFXHandler();
    return sfx != nullptr && sfx->CreateBankResource(name, Tag(hash), data, static_cast<unsigned int>(size));
}

void AudioBankResourceHandler::UnRegister(const unsigned long hash) {
    if (::audio::services::SFXHandler* sfx = mModule.GetServicesSFXHandler()) {
        (void)sfx->RemoveBankResource(Tag(hash));
    }
}

// Headers have their own create and remove calls in the SFX handler, so this override and
// UnRegister must stay a pair.
bool BankHeaderResourceHandler::Register(void* data, const unsigned long size, const unsigned long hash,
                                         const char* name) {
    ::audio::services::SFXHandler* sfx = mModule.GetServicesSFXHandler();
    return sfx != nullptr && sfx->CreateBankHeaderResource("", name, Tag(hash), data, static_cast<unsigned int>(size));
}

void BankHeaderResourceHandler::UnRegister(const unsigned long hash) {
    if (::audio::services::SFXHandler* sfx = mModule.GetServicesSFXHandler()) {
        (void)sfx->RemoveBankHeaderResource(Tag(hash));
    }
}

// Music projects: a path resource and the music channel for each, named by the file's name hash.

::audio::ChannelMusicHandler* MusicResourceHandler::Music() const {
    // The two off conditions are joined before the choice is made, so either one alone gives null.
    return AudioOff() || mModule.GetNoMusic() ? nullptr : mModule.GetChannelMusicHandler();
}

bool MusicResourceHandler::Init(void* data, const std::uint32_t size, cVoskFileIdentifier* id) {
    ::audio::ChannelMusicHandler* music = size != 0 ? Music() : nullptr;
    if (music != nullptr) {
        // One hash names both the resource and the channel. The channel is requested even if the
        // resource was refused, and a channel already open stays with its project, because
        // CreateChannel then changes nothing.
        const int hash = static_cast<int>(::audio::AudioModule::GetNameHashFromFullPath(PathOf(id)));
        (void)music->CreateResource(hash, data, size, kMusicFolder);
        (void)music->CreateChannel(hash);
    }
    return true;
}

bool MusicResourceHandler::DeInit(void*, std::uint32_t, cVoskFileIdentifier* id) {
    if (::audio::ChannelMusicHandler* music = Music()) {
        const int hash = static_cast<int>(::audio::AudioModule::GetNameHashFromFullPath(PathOf(id)));
        // Closing first stops the emitter before its project's resource is unloaded. If the
        // channel belongs to another project this call does nothing, and only the resource goes.
        music->CloseChannel(hash);
        (void)music->RemoveResource(hash);
    }
    return true;
}

// Mixer images.

bool MixerResourceHandler::Init(void* data, const std::uint32_t size, cVoskFileIdentifier*) {
    // Audio off or an empty image answers false here, unlike the category maps. Past this check
    // the answer is true, whether or not there is a mixer handler and whatever Load returns.
    if (AudioOff() || size == 0) {
        return false;
    }
    if (::audio::services::MixerHandler* mixer = mModule.GetServicesMixerHandler()) {
        (void)mixer->Load(data, size);
    }
    return true;
}

bool MixerResourceHandler::DeInit(void*, std::uint32_t, cVoskFileIdentifier*) {
    if (AudioOff()) {
        return false;
    }
    if (::audio::services::MixerHandler* mixer = mModule.GetServicesMixerHandler()) {
        // Unload is given no id, so it is not tied to the file being released.
        mixer->Unload();
    }
    return true;
}

// Reverb presets.

bool ReverbResourceHandler::Init(void* data, const std::uint32_t size, cVoskFileIdentifier* id) {
    // Presets are added under the name hash of their path, which DeInit computes again to remove
    // them.
    if (AudioOff() || size == 0) {
        return false;
    }
    if (::audio::services::ReverbHandler* reverb = mModule.GetServicesReverbHandler()) {
        (void)reverb->AddSWReverbResource(data, size,
                                          static_cast<int>(::audio::AudioModule::GetNameHashFromFullPath(PathOf(id))));
    }
    return true;
}

bool ReverbResourceHandler::DeInit(void*, std::uint32_t, cVoskFileIdentifier* id) {
    if (AudioOff()) {
        return false;
    }
    if (::audio::services::ReverbHandler* reverb = mModule.GetServicesReverbHandler()) {
        (void)reverb->RemoveResource(static_cast<int>(::audio::AudioModule::GetNameHashFromFullPath(PathOf(id))));
    }
    return true;
}

// Speech categories: registered under the language's name followed by "_S".

bool SpeechResourceHandler::Init(void* data, const std::uint32_t size, cVoskFileIdentifier* id) {
    if (AudioOff() || size == 0) {
        return false;
    }
    ::audio::services::SFXHandler* sfx = mModule.GetServicesSFXHandler();
    if (sfx == nullptr) {
        return false;
    }
    const int tag = static_cast<int>(::audio::AudioModule::GetNameHashFromFullPath(PathOf(id)));
    // For a language called "English" the name is "English_S". The string must be a local
    // variable, since c_str() is used in the call below.
    const std::string name = std::string(mModule.GetLanguage()) + "_S";
    // Registration is tried only for a resource that was created; the asset counts as handled
    // either way.
    if (sfx->CreateFixedUpResource(tag, data, size)) {
        (void)sfx->RegisterFixedUpResource(name.c_str(), tag, data, size);
    }
    return true;
}

bool SpeechResourceHandler::DeInit(void*, std::uint32_t, cVoskFileIdentifier* id) {
    if (AudioOff()) {
        return false;
    }
    // Removal needs only the tag, so a language change between Init and DeInit does not matter
    // here.
    if (::audio::services::SFXHandler* sfx = mModule.GetServicesSFXHandler()) {
        (void)sfx->RemoveResource(static_cast<int>(::audio::AudioModule::GetNameHashFromFullPath(PathOf(id))));
    }
    return true;
}

}  // namespace KRELL::audio
