// The audio module's mixer service: turns the loaded mixer data's faders into buses and changes the mix
// for the game, one fader at a time (set, hold, release, mute, solo) or by snapshots, the mixer data's
// named presets. Fades start at the time of the latest OnUpdate.
#pragma once
#include <cstdint>

#include "audio/runtime/brisel/mixer_data.h"
#include "audio/runtime/services/mixer_bus.h"
#include "foundation/memory/allocator.h"

namespace audio::services {

// Beside the least handler that the entity plug-ins reach through the audio module (audio_main.h), which
// libraries below the audio runtime see; the module joins the two when it is built.
class MixerHandler : public KRELL::audio::IMixerHandler {
public:
    MixerHandler() = default;
    ~MixerHandler() override = default;
    MixerHandler(const MixerHandler&) = delete;
    MixerHandler& operator=(const MixerHandler&) = delete;

    // The services' bus list, mixer object and allocator for the bus pool. False when one is missing.
    bool Init(MixerManager* buses, KRELL::audio::Mixer* mixer, QV::Allocator::IAllocator* allocator);
    // Removes every bus, then the bus pool's allocator (all pages freed).
    bool Deinit();
    void TrimMemory();
    // Snapshots go to this control instead of the mixer object while it is set.
    void SetMixerControlOverride(KRELL::audio::IMixerControl* control) { mpOverride = control; }

    bool Load(void* data, unsigned long size);
    void Unload();
    void OnUpdate(unsigned int now) { mCurrentTime = now; }
    // Moves every bus along its fade (the services' step).
    void UpdateBuses(unsigned int now);

    void RemoveAll() override;
    void AddFader(int name, int parentName, float value, bool muted) override;
    void SetFader(int name, float value, int fadeTime) override;
    void HoldFader(int name, float value, int fadeTime) override;
    void ReleaseFader(int name, int fadeTime) override;
    void Mutefader(int name, bool muted) override;

    // The hash of "off" ends solo mode; another fader toggles in or out of the solo group.
    virtual void SoloFader(int name);
    [[nodiscard]] bool GetFaderSoloState(const MixerImpl* bus) const { return !bus->IsSoloMuted(); }
    void SetMixerSoloState(bool on);
    void SetAllBusesSoloMuteState(bool muted);
    [[nodiscard]] MixerImpl* GetFader(int name) const;

    virtual void SetSnapshot(unsigned int name, int fadeTime);
    virtual void HoldSnapshot(unsigned int name, int fadeTime);
    virtual void ReleaseSnapshot(unsigned int name, int fadeTime);

private:
    [[nodiscard]] const KRELL::audio::IMixerControl* ActiveMixer() const;

    MixerManager* mpBuses = nullptr;
    KRELL::audio::Mixer* mpMixerObj = nullptr;
    KRELL::audio::IMixerControl* mpOverride = nullptr;
    unsigned int mCurrentTime = 0;
    bool mSolo = false;
};

}  // namespace audio::services
