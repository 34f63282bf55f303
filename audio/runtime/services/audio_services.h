// The root of the audio services: it starts the sound engine, the event runtime and the services proper
// (the resource, emitter and bus lists and the mixer object), gates bank loading for the audio module,
// runs the per-frame step and hashes sound names.
#pragma once
#include <cstdint>
#include <memory>

#include "audio/runtime/brisel/brisel_main.h"
#include "audio/runtime/brisel/debug_hooks.h"
#include "audio/runtime/brisel/mixer_data.h"
#include "audio/runtime/services/audio_resources.h"
#include "audio/runtime/services/cat_emitter.h"
#include "audio/runtime/services/debug_sink.h"
#include "foundation/memory/allocator.h"

namespace audio {

inline constexpr std::uint32_t kBriselHeapBytes = 0x100000;
inline constexpr std::uint32_t kLastBriselMessage = 256;

// What the stream player's debugging is shown: a copy of the properties goes to the query when one is set.
class IStreamingQuery {
public:
    virtual ~IStreamingQuery() = default;
    virtual void OnStreamingProcess(BriselRT::TStreamingProperties properties) = 0;
};

class TbSysStreamingDebug final : public BriselRT::IStreamingDebug {
public:
    explicit TbSysStreamingDebug(IStreamingQuery* query = nullptr) : mpQuery(query) {}
    void OnStreamingProcess(BriselRT::TStreamingProperties& properties) override {
        if (mpQuery != nullptr) {
            mpQuery->OnStreamingProcess(properties);
        }
    }

private:
    IStreamingQuery* mpQuery;
};

class IBankLoading {
public:
    virtual ~IBankLoading() = default;
    [[nodiscard]] virtual bool Pending() = 0;
    virtual void AllowBankLoading() = 0;
    virtual void StopBankLoading() = 0;
};

class AudioServicesHandler final : public IBankLoading {
public:
    AudioServicesHandler();
    ~AudioServicesHandler() override;
    AudioServicesHandler(const AudioServicesHandler&) = delete;
    AudioServicesHandler& operator=(const AudioServicesHandler&) = delete;

    // True when every start step succeeded; a failed step leaves the earlier ones started.
    bool Init(QV::Allocator::IAllocator* alloc, IDebug* debug, const char* path);
    bool DeInit();
    void OnUpdate(unsigned int msTime);

    [[nodiscard]] bool Pending() override;
    void AllowBankLoading() override;
    void StopBankLoading() override;

    // The sound-name hash; the second continues a hash over a further name.
    [[nodiscard]] static std::uint32_t MakeHash(const char* name);
    [[nodiscard]] static std::uint32_t MakeHash(const char* name, std::uint32_t hash);
    // No name table is ever made.
    [[nodiscard]] static const char* GetHashName(std::uint32_t) { return "Unknown"; }
    void SetLowPassFilter(int index, float value);
    void Set3DReverbInfo(float minDistance, float maxDistance);
    [[nodiscard]] static bool AllStopsComplete() { return true; }
    static void EnableFullDebug() { BriselRT::BriselMain::EnableFullDebug(); }
    static void TrimStaticAllocators();

    // The runtime's trace and break hooks: the message is kept, nothing else.
    static int BriselTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void BriselBreak(const char* format, ...) __attribute__((format(printf, 1, 2)));
    [[nodiscard]] static const char* LastBriselMessage() { return mStrLastBriselMsg; }

    [[nodiscard]] AudioServiceLists& Lists() { return mLists; }
    [[nodiscard]] ResourceManager* GetResourceManager() const { return mpResourceManager.get(); }
    [[nodiscard]] EmitterManager* GetEmitterManager() const { return mpEmitterManager.get(); }
    [[nodiscard]] MixerManager* GetMixerManager() const { return mpMixerManager.get(); }
    [[nodiscard]] KRELL::audio::Mixer* GetMixer() const { return mpMixerObj.get(); }
    [[nodiscard]] BriselRT::BriselMain& Runtime() const { return BriselRT::gBriselMain; }
    [[nodiscard]] TbSysStreamingDebug* GetStreamingDebug() const { return mpStreamingDebug; }

    static IDebug* mpDebug;
    bool mbHashDebug = false;

private:
    bool InitSnd();
    bool InitBrisel();
    bool InitPath();
    void DeInitPath();
    bool InitServices();

    QV::Allocator::IAllocator* mpAlloc = nullptr;
    void* mpBriselHeap = nullptr;
    BriselRT::IBankLoadControl* mpIBankControl = nullptr;
    std::unique_ptr<ResourceManager> mpResourceManager;
    std::unique_ptr<EmitterManager> mpEmitterManager;
    std::unique_ptr<MixerManager> mpMixerManager;
    std::unique_ptr<KRELL::audio::Mixer> mpMixerObj;
    TbSysStreamingDebug* mpStreamingDebug = nullptr;  // from the allocator, named
    AudioServiceLists mLists;
    bool mSndStarted = false;  // started by these services, so stopped by them
    bool mPathStarted = false;

    static char mStrLastBriselMsg[kLastBriselMessage];
};

}  // namespace audio
