// The emitter the game plays sound effects with: it plays one event at a time from a category resource
// through the event runtime's player, follows its owner's position, and passes its mixer bus's level down
// to the playing instance. It may be made before its category has loaded and binds on its first play.
#pragma once
#include <cstdint>
#include <forward_list>

#include "audio/runtime/brisel/fixed_allocation.h"
#include "audio/runtime/brisel/mixer_data.h"
#include "audio/runtime/brisel/system_info.h"
#include "audio/runtime/services/mixer_bus.h"
#include "framework/services/audio_main.h"

namespace audio {

namespace BriselRT {
class BriselMain;
}

class ResourceManager;
class CatResource;

// The services' emitters, newest first.
class EmitterManager {
public:
    void Add(IEmitter* emitter) { mList.push_front(emitter); }
    // False when it was not listed.
    bool Remove(IEmitter* emitter);
    void PauseAll();
    void UnPauseAll();
    void UpdateAll();
    [[nodiscard]] const std::forward_list<IEmitter*>& List() const { return mList; }

private:
    std::forward_list<IEmitter*> mList;
};

// What the sound-effect service and its emitters use of the audio services.
struct AudioServiceLists {
    BriselRT::BriselMain* mpRuntime = nullptr;
    ResourceManager* mpResources = nullptr;
    EmitterManager* mpEmitters = nullptr;
    MixerManager* mpBuses = nullptr;
    const KRELL::audio::IMixerControl* mpMixer = nullptr;
    std::uint32_t mCategoryCriterion = 0;  // the name hashes of "category" and "event"
    std::uint32_t mEventCriterion = 0;
};

class CatEmitter : public IEmitter, public FixedAllocation<CatEmitter, 128> {
public:
    static constexpr std::uint32_t kTypeId = 0x43415445;  // 'CATE'

    using FixedAllocation<CatEmitter, 128>::operator new;
    using FixedAllocation<CatEmitter, 128>::operator delete;

    // Bound to the category when its tag is not 0.
    CatEmitter(AudioServiceLists& services, int categoryTag);
    // Gives up the resource; the event is not stopped (the service stops it first).
    ~CatEmitter() override;
    CatEmitter(const CatEmitter&) = delete;
    CatEmitter& operator=(const CatEmitter&) = delete;

    void Update() override;
    void SetPos(const cVector& position) override { mPosition = {position.x, position.y, position.z}; }
    void SetVelocity(const cVector& velocity) override { mVelocity = {velocity.x, velocity.y, velocity.z}; }
    // 0 to 100 across the event's game-controlled range.
    void SetVolume(float percent) override;
    void SetPitch(float percent) override;
    [[nodiscard]] cVector GetPos() const override { return {mPosition.x, mPosition.y, mPosition.z, 1.0f}; }
    [[nodiscard]] cVector GetVelocity() const override { return {mVelocity.x, mVelocity.y, mVelocity.z, 0.0f}; }
    // 100 while idle.
    [[nodiscard]] float GetVolume() const override;
    void PlayEvent(std::uint32_t event) override { (void)Play(event); }
    // 1 when the event plays, else 0 (the emitter is then idle).
    int Play(std::uint32_t event);
    void Stop() override;
    void Pause() override;
    void UnPause() override;
    [[nodiscard]] bool IsPlaying() const override { return mTbHandle != 0; }
    [[nodiscard]] std::uint32_t GetTypeId() const override { return kTypeId; }
    void AttachResource(const ResourceId& resource) override;
    void DetachResource() override;
    [[nodiscard]] ResourceId GetResourceId() const override { return {static_cast<std::uint32_t>(mResId)}; }
    void AttachMixerBus(std::uint32_t tag) override { mMixId = static_cast<int>(tag); }
    void DetachMixerBus() override { mMixId = 0; }
    [[nodiscard]] std::uint32_t GetMixerBusId() const override { return static_cast<std::uint32_t>(mMixId); }

    // A distance override passed to the playing event at the next update.
    void SetMinMaxDistances(float minDistance, float maxDistance, float maxDistanceGain);
    [[nodiscard]] std::uint32_t GetHandle() const { return mTbHandle; }
    [[nodiscard]] float GetLastMixPos() const { return mLastMixPos; }

private:
    [[nodiscard]] IMixerBus* FindBus(int tag) const;

    AudioServiceLists& mServices;
    BriselRT::TbSoundPosition mPosition;
    BriselRT::TbSoundPosition mVelocity;
    int mResId = 0;
    int mMixId = 0;
    CatResource* mpResource = nullptr;
    std::uint32_t mTbHandle = 0;
    float mLastMixPos = -1.0f;  // the first update always sends the level
    struct {
        bool mDirty = false;
        float mMinDistance = 0.0f;
        float mMaxDistance = 0.0f;
        float mMaxDistanceGain = 0.0f;
    } mMinMaxDist;
};

// The emitter of the game's sound effects: a category emitter of its own class.
class SFXEmitter final : public CatEmitter {
public:
    using CatEmitter::CatEmitter;
};

}  // namespace audio
