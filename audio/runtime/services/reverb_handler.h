// The software reverb: the "FX" assets' bus-effect presets as resources, and the one the game asks for
// running on the main processor's first effect bus at the level it asks for. A reverb asked for before its
// data has loaded starts at the first level change after the data arrives.
#pragma once
#include <cstdint>
#include <string>

#include "audio/runtime/brisel/fixed_allocation.h"
#include "audio/runtime/services/audio_resources.h"
#include "framework/services/audio_main.h"

namespace Snd {
class GlobalFxProcessor;
}

namespace audio {

class ReverbResource final : public Resource, public FixedAllocation<ReverbResource, 8> {
public:
    static constexpr std::uint32_t kTypeId = 0x52455652;  // 'REVR'

    using FixedAllocation<ReverbResource, 8>::operator new;
    using FixedAllocation<ReverbResource, 8>::operator delete;

    ReverbResource(int tag, void* data, unsigned int size) : Resource(tag), mpData(data), mDataSize(size) {}

    [[nodiscard]] std::uint32_t GetTypeId() const override { return kTypeId; }
    [[nodiscard]] bool IsValid() const override { return mpData != nullptr; }
    // Starts the effect afresh from the preset at mLevel; a refused preset leaves it silent.
    void TurnOn();
    void TurnOff();
    void SetLevel(float level);
    [[nodiscard]] bool IsRunning() const { return mpSWReverb != nullptr; }

    void* mpData = nullptr;
    unsigned int mDataSize = 0;
    float mLevel = 0.0f;

private:
    void DeleteMe() override;

    Snd::GlobalFxProcessor* mpSWReverb = nullptr;
};

// A bus-effect preset checked whole before it is kept: the header, the counts and every record inside the
// image. False with the reason and the offset in `error`.
[[nodiscard]] bool IsFxPreset(const void* data, unsigned int size, std::string* error);

namespace services {

class ReverbHandler final : public ::audio::ReverbHandler {
public:
    // False without the services' resource list.
    bool Init(ResourceManager* resources);
    bool DeInit();

    // Lists the preset under the tag; false for a preset that does not hold together.
    bool AddSWReverbResource(void* data, unsigned int size, int tag);
    bool RemoveResource(int tag);
    void UseHWReverb(int, float) override {}  // no hardware reverb on this platform
    void UseSWReverb(int tag, float level) override;
    void SetSWLevel(float level);

    [[nodiscard]] int CurrentTag() const { return mCurrentSWReverbTagId; }
    [[nodiscard]] const ReverbResource* Attached() const { return mpSWReverb; }

private:
    [[nodiscard]] ReverbResource* Find(int tag) const;
    void AttachSW(int tag);
    void ReleaseSW();

    ResourceManager* mpResources = nullptr;
    ReverbResource* mpSWReverb = nullptr;
    int mCurrentSWReverbTagId = 0;
};

}  // namespace services

}  // namespace audio
