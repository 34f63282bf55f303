// The asset handlers of the audio data types: category maps "MAP", sample banks "SDT", streamed banks'
// headers "SDH", music projects "MPF", mixer images "MXR", reverb presets "FX" and speech categories
// "SPEECH". Each hands the loaded data to the audio module's handlers; with audio off the data is left alone.
// Categories, banks and bank headers keep one registration however many zone slots hold the asset.
#pragma once
#include <cstdint>

#include "audio/runtime/services/audio_resource_manager.h"
#include "framework/services/asset_handler.h"

namespace audio {
class AudioModule;
class ChannelMusicHandler;
}  // namespace audio

namespace KRELL::audio {

class AudioAssetHandler : public cVoskAssetHandler {
public:
    explicit AudioAssetHandler(::audio::AudioModule& module) : mModule(module) {}
    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }

protected:
    [[nodiscard]] bool AudioOff() const;
    [[nodiscard]] static const char* PathOf(const cVoskFileIdentifier* id);

    ::audio::AudioModule& mModule;
};

// A handler whose resources are registered once through its resource manager.
class QueuedAssetHandler : public AudioAssetHandler, public IRMResource {
public:
    using AudioAssetHandler::AudioAssetHandler;
    [[nodiscard]] const AudioResourceManager& Manager() const { return mManager; }

protected:
    AudioResourceManager mManager;
};

class AudioResourceHandler final : public QueuedAssetHandler {  // "MAP"
public:
    using QueuedAssetHandler::QueuedAssetHandler;
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    bool DeInit(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    bool Register(void* data, unsigned long size, unsigned long hash, const char* name) override;
    void UnRegister(unsigned long hash) override;
};

class AudioBankResourceHandler : public QueuedAssetHandler {  // "SDT"
public:
    using QueuedAssetHandler::QueuedAssetHandler;
    bool Relocate(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    bool Delocate(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    bool DeInit(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    bool Register(void* data, unsigned long size, unsigned long hash, const char* name) override;
    void UnRegister(unsigned long hash) override;

protected:
    // The part of the path from the bank's key folder on; null when the path has none.
    [[nodiscard]] virtual const char* Key(const char* path) const;
};

class BankHeaderResourceHandler final : public AudioBankResourceHandler {  // "SDH"
public:
    using AudioBankResourceHandler::AudioBankResourceHandler;
    bool Register(void* data, unsigned long size, unsigned long hash, const char* name) override;
    void UnRegister(unsigned long hash) override;

protected:
    [[nodiscard]] const char* Key(const char* path) const override;
};

// The folder of the music projects' stream and sub-bank files.
inline constexpr const char* kMusicFolder = "Audio/Music/";

class MusicResourceHandler final : public AudioAssetHandler {  // "MPF"
public:
    using AudioAssetHandler::AudioAssetHandler;
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    bool DeInit(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;

private:
    // None with audio or music off.
    [[nodiscard]] ::audio::ChannelMusicHandler* Music() const;
};

class MixerResourceHandler final : public AudioAssetHandler {  // "MXR"
public:
    using AudioAssetHandler::AudioAssetHandler;
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    bool DeInit(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
};

class ReverbResourceHandler final : public AudioAssetHandler {  // "FX"
public:
    using AudioAssetHandler::AudioAssetHandler;
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    bool DeInit(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
};

class SpeechResourceHandler final : public AudioAssetHandler {  // "SPEECH"
public:
    using AudioAssetHandler::AudioAssetHandler;
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    bool DeInit(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
};

}  // namespace KRELL::audio
