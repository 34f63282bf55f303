// The emitter of the music channel: it plays events of one music project (a path resource) and passes the
// level of the project's mixer bus to all of its tracks.
#pragma once
#include <cstdint>

#include "audio/runtime/brisel/fixed_allocation.h"
#include "framework/services/audio_main.h"

namespace audio {

class AudioServicesHandler;
class IMixerBus;
class PathResource;

class PathEmitter final : public IEmitter, public FixedAllocation<PathEmitter, 2> {
public:
    static constexpr std::uint32_t kTypeId = 0x50415445;  // 'PATE'

    using FixedAllocation<PathEmitter, 2>::operator new;
    using FixedAllocation<PathEmitter, 2>::operator delete;

    explicit PathEmitter(int resourceId);
    ~PathEmitter() override;
    PathEmitter(const PathEmitter&) = delete;
    PathEmitter& operator=(const PathEmitter&) = delete;

    // The services every path emitter finds its resources, buses and mixer through; null forgets them.
    static void SetServices(AudioServicesHandler* services);

    void Update() override;
    void SetPos(const cVector&) override {}
    // The control value of every track of the project, for values 0 to 127.
    void SetVolume(float value) override;
    void PlayEvent(std::uint32_t event) override { (void)Play(event); }
    // 1 when the resource took the event (or there are no services), else 0.
    int Play(std::uint32_t event);
    void Stop() override;
    void Pause() override;
    void UnPause() override;
    [[nodiscard]] bool IsPlaying() const override;
    [[nodiscard]] std::uint32_t GetTypeId() const override { return kTypeId; }
    void AttachResource(const ResourceId& resource) override;
    void DetachResource() override;
    [[nodiscard]] ResourceId GetResourceId() const override { return {static_cast<std::uint32_t>(mResId)}; }
    void AttachMixerBus(std::uint32_t tag) override;
    void DetachMixerBus() override;
    [[nodiscard]] std::uint32_t GetMixerBusId() const override { return static_cast<std::uint32_t>(mMixId); }
    [[nodiscard]] PathResource* GetResource() const { return mpResource; }

private:
    // Asks the mixer for the project's bus and attaches it when it differs from the one held.
    void FindMixerBus();
    [[nodiscard]] int AllTracks() const;
    void LogEvent(const char* what, std::uint32_t event) const;

    PathResource* mpResource = nullptr;
    int mResId = 0;
    int mMixId = 0;
    float mLastMixBusValue = -1.0f;  // -1: apply the bus level at the next update
    IMixerBus* mpMixerBus = nullptr;
    std::uint32_t mLogEvent = 0;

    static inline AudioServicesHandler* sServices = nullptr;
    static inline std::uint32_t sTrackHash = 0;  // the mixer's key: "track", the project's id
};

}  // namespace audio
