// What the entity plug-ins and the cut-scene glue use of the audio runtime: a playing sound's emitter, the
// sound-effect, mixer and reverb handlers and the audio module. The least of each: the handlers do nothing, the module
// is absent (null) until audio runs, and a module without its services hashes names with folded FNV-1.
#pragma once
#include <cstdint>

#include "foundation/hash/fnv.h"
#include "foundation/maths/vector.h"

namespace audio {

struct ResourceId {
    std::uint32_t mCategory = 0;
};

class IEmitter {
public:
    virtual ~IEmitter() = default;
    virtual void Update() {}
    virtual void SetPos(const cVector& position) = 0;
    virtual void SetVelocity(const cVector&) {}
    virtual void SetVolume(float) {}
    virtual void SetPitch(float) {}
    [[nodiscard]] virtual cVector GetPos() const { return cVector(0.0f, 0.0f, 0.0f, 1.0f); }
    [[nodiscard]] virtual cVector GetVelocity() const { return cVector(0.0f, 0.0f, 0.0f, 0.0f); }
    [[nodiscard]] virtual float GetVolume() const { return 1.0f; }
    virtual void PlayEvent(std::uint32_t event) = 0;
    virtual void Stop() = 0;
    virtual void Pause() {}
    virtual void UnPause() {}
    [[nodiscard]] virtual bool IsPlaying() const = 0;
    [[nodiscard]] virtual std::uint32_t GetTypeId() const { return 0; }
    virtual void AttachResource(const ResourceId& resource) = 0;
    virtual void DetachResource() {}
    [[nodiscard]] virtual ResourceId GetResourceId() const { return {}; }
    virtual void AttachMixerBus(std::uint32_t) {}
    virtual void DetachMixerBus() {}
    [[nodiscard]] virtual std::uint32_t GetMixerBusId() const { return 0; }
};

class MixerHandler {
public:
    virtual ~MixerHandler() = default;
    virtual void SetFader(std::uint32_t, float /*volume*/, std::uint32_t /*time*/) {}
    virtual void Mutefader(std::uint32_t, bool) {}
    virtual void SoloFader(int) {}
    virtual void SetSnapshot(unsigned int, int) {}
    virtual void HoldSnapshot(unsigned int, int) {}
    virtual void ReleaseSnapshot(unsigned int, int) {}
};

// Makes and removes the emitters the game plays sound effects with; none while the audio services are missing.
class SFXHandler {
public:
    virtual ~SFXHandler() = default;
    [[nodiscard]] virtual IEmitter* CreateSFXEmitter(int& /*categoryTag*/) { return nullptr; }
    virtual void RemoveEmitter(IEmitter* /*emitter*/) {}
};

class ReverbHandler {
public:
    virtual ~ReverbHandler() = default;
    virtual void UseSWReverb(int, float) {}
    virtual void UseHWReverb(int, float) {}  // does nothing in this system
};

}  // namespace audio

namespace KRELL::Framework {

class AudioMain {
public:
    virtual ~AudioMain() = default;
    [[nodiscard]] virtual bool IsCategoryLoaded(unsigned int) const { return true; }  // no-data mode
    [[nodiscard]] virtual ::audio::SFXHandler* GetSFXHandler() { return nullptr; }
    [[nodiscard]] virtual ::audio::MixerHandler* GetMixerHandler() { return nullptr; }
    [[nodiscard]] virtual ::audio::ReverbHandler* GetReverbHandler() { return nullptr; }
    virtual void Set3DReverbInfo(float, float) {}
    // Without the services: folded FNV-1; 0 for a null name.
    [[nodiscard]] virtual std::uint32_t MakeHash(const char* name) const {
        return name != nullptr ? Hash::Fnv1Folded(name) : 0;
    }
};

// Null while audio is not running.
inline AudioMain* gAudioMain = nullptr;

}  // namespace KRELL::Framework
