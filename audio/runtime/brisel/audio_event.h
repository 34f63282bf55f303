// One event request of the event runtime: the category's slot, the event's identifier, where and how
// loud.
#pragma once
#include <cstdint>

#include "audio/runtime/brisel/system_info.h"

namespace audio::BriselRT {

struct TbMinMaxDistance {
    float mMinDist = 0.0f;
    float mMaxDist = 0.0f;
    float mMaxDistGain = 0.0f;
};

class TbAudioEvent {
public:
    TbAudioEvent() = default;
    TbAudioEvent(std::uint32_t category, std::uint32_t event) : mCategory(category), mEvent(event) {}
    virtual ~TbAudioEvent() = default;

    [[nodiscard]] virtual int GetType() const { return 0; }
    [[nodiscard]] virtual std::uint32_t GetCategory() const { return mCategory; }
    [[nodiscard]] virtual std::uint32_t GetEvent() const { return mEvent; }
    [[nodiscard]] virtual const TbSoundPosition& GetPosition() const { return mPosition; }
    [[nodiscard]] virtual float GetGain() const { return mGain; }
    [[nodiscard]] virtual bool GainValid() const { return mGain >= 0.0f; }

    std::uint32_t mCategory = 0;  // the category's slot, 1 to 127
    std::uint32_t mEvent = 0;     // the event's name hash
    TbSoundPosition mPosition;
    std::uint32_t mFlags = 0;
    float mGain = -1.0f;
    TbMinMaxDistance mMinMaxDist;
};

}  // namespace audio::BriselRT
