// A second kind of music emitter and resource beside the path pair: the first track of a music project
// played whole through the sound engine's generic player, streamed from its file or from a copy loaded
// into memory. Any event starts the track from its beginning. The music handler makes only path pairs;
// this pair is ready to take their place.
#pragma once
#include <cstdint>
#include <optional>

#include "audio/runtime/brisel/fixed_allocation.h"
#include "audio/runtime/services/audio_resources.h"
#include "audio/runtime/services/mixer_bus.h"
#include "audio/runtime/services/path_project_info.h"
#include "foundation/memory/allocator.h"
#include "framework/services/audio_main.h"

namespace Snd {
struct GenericPlayer;
}

namespace audio {

using GPTrackInfo = PathTrackInfo;

// A music project as the generic player sees it: the path project's layout.
class GPProjectInfo : public PathProjectInfo {
public:
    // The i-th track, none past the count.
    [[nodiscard]] std::optional<GPTrackInfo> GetTrackInfo(int i) const;
};

class GenPlayerResource final : public Resource, public FixedAllocation<GenPlayerResource, 8> {
public:
    static constexpr std::uint32_t kTypeId = 0x47504C52;  // 'GPLR'
    static constexpr int kNameBytes = 256;

    using FixedAllocation<GenPlayerResource, 8>::operator new;
    using FixedAllocation<GenPlayerResource, 8>::operator delete;

    explicit GenPlayerResource(int tag) : Resource(tag) {}

    // Takes in the project file (`size` bytes) whose music lies in `dir`, as the path resource does; false
    // when a project is held, the file does not hold together or `dir` leaves no room for a name.
    bool OnLoaded(void* data, std::uint32_t size, const char* dir);
    // 1 when registered already, else 0 (the track's path completed, its copy loaded in memory mode).
    int RegisterTrack();
    // Reads the whole file into memory from the class allocator; false when it cannot.
    bool LoadMemTrack(const char* name);
    // Starts the project's track; the event is not used. 0, or the player's refusal.
    int PlayEvent(int event);

    [[nodiscard]] std::uint32_t GetTypeId() const override { return kTypeId; }
    [[nodiscard]] bool IsValid() const override { return mValid; }
    [[nodiscard]] bool IsRegistered() const { return mRegistered; }
    [[nodiscard]] const char* MusName() const { return mpMusName; }
    [[nodiscard]] const void* MemTrack() const { return mpMemTrack; }
    [[nodiscard]] std::uint32_t MemTrackSize() const { return mMemTrackSz; }
    [[nodiscard]] const GPProjectInfo* Project() const { return mpGPProjectInfo; }

    static inline bool mPlayFromMemory = false;
    static inline Snd::GenericPlayer* mpPlayer = nullptr;
    static inline QV::Allocator::IAllocator* mpAlloc = nullptr;

private:
    ~GenPlayerResource() override;
    void DeleteMe() override;

    char mpMusName[kNameBytes] = {};
    char mpBankMusName[kNameBytes] = {};
    char mDir[kNameBytes] = {};  // the track's path is made from it each time, never from itself
    void* mpMemTrack = nullptr;
    std::uint32_t mMemTrackSz = 0;
    bool mValid = false;
    bool mRegistered = false;
    GPProjectInfo mProject;
    GPProjectInfo* mpGPProjectInfo = nullptr;
};

class GenPlayerEmitter final : public IEmitter, public FixedAllocation<GenPlayerEmitter, 1> {
public:
    static constexpr std::uint32_t kTypeId = 0x47504C45;  // 'GPLE'

    using FixedAllocation<GenPlayerEmitter, 1>::operator new;
    using FixedAllocation<GenPlayerEmitter, 1>::operator delete;

    GenPlayerEmitter() = default;
    ~GenPlayerEmitter() override;
    GenPlayerEmitter(const GenPlayerEmitter&) = delete;
    GenPlayerEmitter& operator=(const GenPlayerEmitter&) = delete;

    void Update() override;
    void SetPos(const cVector&) override {}
    void SetVolume(float) override {}
    void SetPitch(float) override {}
    void PlayEvent(std::uint32_t event) override { (void)Play(event); }
    // 0 while a track plays or when the resource refused, else 1.
    int Play(std::uint32_t event);
    void Stop() override;
    void Pause() override;
    void UnPause() override;
    // A play that was asked for counts as playing until the player has started it.
    [[nodiscard]] bool IsPlaying() const override;
    [[nodiscard]] std::uint32_t GetTypeId() const override { return kTypeId; }
    void AttachResource(const ResourceId& resource) override;
    void DetachResource() override;
    [[nodiscard]] ResourceId GetResourceId() const override { return {static_cast<std::uint32_t>(mResId)}; }
    void AttachMixerBus(std::uint32_t tag) override;
    void DetachMixerBus() override;
    [[nodiscard]] std::uint32_t GetMixerBusId() const override { return static_cast<std::uint32_t>(mMixId); }
    [[nodiscard]] GenPlayerResource* GetResource() const { return mpResource; }

    static inline ResourceManager* mpResourceManager = nullptr;
    static inline MixerManager* mpMixerManager = nullptr;
    static inline Snd::GenericPlayer* mpPlayer = nullptr;

private:
    mutable bool mEventPending = false;
    GenPlayerResource* mpResource = nullptr;
    float mLastMixBusValue = -1.0f;  // -1: apply the bus level at the next update
    IMixerBus* mpMixerBus = nullptr;
    int mResId = 0;
    int mMixId = 0;
};

}  // namespace audio
