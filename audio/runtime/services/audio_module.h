// The audio module: it reads the audio options, starts the audio services and the service handlers,
// runs the per-frame audio step, takes bank loads in turn during level loading and hashes sound names.
// With audio off (by option or by a failed start) it answers as if every sound's data were present.
#pragma once
#include <cstdint>
#include <string>

#include "assets/zone/audio_runtime_services.h"
#include "audio/runtime/services/bank_loading_turn.h"
#include "audio/runtime/services/debug_sink.h"
#include "foundation/memory/allocator.h"
#include "framework/services/audio_main.h"

class cVoskAssetHandler;

namespace audio {

class AudioServicesHandler;
class ListenerHandler;
class ChannelMusicHandler;
class GUIAudioEventHandler;
class GUIMixerHandler;
class GUIMusicHandler;
class GUISFXHandler;
class GUISpeechHandler;
namespace services {
class SFXHandler;
class MixerHandler;
class ReverbHandler;
}  // namespace services

inline constexpr const char* kDefaultExternalPath = "audio/patch/";
inline constexpr std::size_t kMaxExternalPath = 200;

// The game's music project: its file ("vantor.mpf") names the music channel once it has loaded.
inline constexpr const char* kMusicCategory = "vantor";

class AudioModule final : public KRELL::Framework::AudioMain, public iAudioRuntimeServices {
public:
    explicit AudioModule(QV::Allocator::IAllocator* allocator) : mpAllocator(allocator) {}
    ~AudioModule() override { DeInit(); }
    AudioModule(const AudioModule&) = delete;
    AudioModule& operator=(const AudioModule&) = delete;

    // Reads the options and starts audio; a failed start switches audio off.
    void Init(IDebug* debug);
    void DeInit();
    // The per-frame step on the render clock.
    void Update() override;
    void SimUpdate() { Update(); }
    // One step of the bank-loading turn, then the frame step: true while a bank load runs.
    bool ProcessBankLoading() override;

    [[nodiscard]] bool IsCategoryLoaded(unsigned int categoryHash) const override;
    [[nodiscard]] ::audio::SFXHandler* GetSFXHandler() override;
    [[nodiscard]] ::audio::MixerHandler* GetMixerHandler() override;
    [[nodiscard]] std::uint32_t MakeHash(const char* name) const override;
    // Continues a hash over a further name; a null name gives 0.
    [[nodiscard]] static std::uint32_t MakeHash(const char* name, std::uint32_t hash);
    [[nodiscard]] ListenerHandler* GetListenerHandler() const { return mpListenerHandler; }
    [[nodiscard]] services::SFXHandler* GetServicesSFXHandler() const { return mpSFXHandler; }
    [[nodiscard]] services::MixerHandler* GetServicesMixerHandler() const { return mpMixerHandler; }
    [[nodiscard]] ::audio::ReverbHandler* GetReverbHandler() override;
    [[nodiscard]] services::ReverbHandler* GetServicesReverbHandler() const { return mpReverbHandler; }
    // The current language's code, from the locale.
    [[nodiscard]] static const char* GetLanguage();
    // None while music is off; the recorder until the game's music project has opened its channel.
    [[nodiscard]] MusicHandler* GetMusicHandler() override;
    [[nodiscard]] ChannelMusicHandler* GetChannelMusicHandler() const { return mpMusicHandler; }
    [[nodiscard]] AudioServicesHandler* GetServices() const { return mpAudioServices; }
    void Set3DReverbInfo(float minDistance, float maxDistance) override;

    [[nodiscard]] bool GetNoAudio() const { return mNoAudio; }
    [[nodiscard]] bool GetNoMusic() const override { return mNoAudio || mNoMusic; }
    void SetNoAudio(bool off) { mNoAudio = off; }
    void SetNoMusic(bool off) { mNoMusic = off; }
    [[nodiscard]] bool UsesExternalFiles() const { return mUseExternalFiles; }
    [[nodiscard]] const std::string& ExternalPath() const { return mExternalPath; }

    [[nodiscard]] bool BankExists(const char* name) const;
    void SetDistanceScalar(float scale);
    void SetLowPassFilter(int index, float value);
    void PauseAllSFX();
    void UnPauseAllSFX();
    [[nodiscard]] bool AllStopsComplete() const override { return true; }
    void TrimStaticAllocators() override;

    // The file name of an asset path without folders and extension, hashed.
    [[nodiscard]] static std::uint32_t GetNameHashFromFullPath(const char* path);
    // A folder of external audio files: relative, without "..", of a sane length.
    [[nodiscard]] static bool IsAcceptableExternalPath(const char* path);

private:
    class MixerSeam;

    void ReadOptions();
    void CreateHandlers();
    void CreateAssetHandlers();
    void RemoveAssetHandlers();
    template <class T, class... Args>
    T* Make(const char* name, Args&&... args);
    template <class T>
    void Destroy(T*& object);

    QV::Allocator::IAllocator* mpAllocator = nullptr;
    AudioServicesHandler* mpAudioServices = nullptr;
    services::SFXHandler* mpSFXHandler = nullptr;
    services::MixerHandler* mpMixerHandler = nullptr;
    MixerSeam* mpMixerSeam = nullptr;
    ListenerHandler* mpListenerHandler = nullptr;
    ChannelMusicHandler* mpMusicHandler = nullptr;
    services::ReverbHandler* mpReverbHandler = nullptr;
    GUIMusicHandler* mpGUIMusicHandler = nullptr;  // only with music on
    GUISFXHandler* mpGUISFXHandler = nullptr;
    GUISpeechHandler* mpGUISpeechHandler = nullptr;
    GUIMixerHandler* mpGUIMixerHandler = nullptr;
    GUIAudioEventHandler* mpGUIAudioEventHandler = nullptr;
    // The seven asset handlers in the order they are registered: "SPEECH", "FX", "MXR", "MPF", "SDT", "SDH",
    // "MAP".
    static constexpr int kAssetHandlers = 7;
    cVoskAssetHandler* mpAssetHandlers[kAssetHandlers] = {};
    DefaultDebug* mpDefaultDebug = nullptr;
    IDebug* mpDebug = nullptr;
    BankLoadingTurn mBankLoading;
    bool mNoAudio = false;
    bool mNoMusic = false;
    bool mUseExternalFiles = false;
    std::string mExternalPath = kDefaultExternalPath;
    bool mDebug2d = false, mDebug3d = false, mDebugMixer = false;
    bool mStarted = false;
};

}  // namespace audio
