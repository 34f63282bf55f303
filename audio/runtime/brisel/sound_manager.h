// The runtime's sound manager: the back end, the global volumes and toggles, the distance settings and
// the listeners the playing instances measure from.
#pragma once
#include <array>
#include <cstdint>

#include "audio/runtime/brisel/orvik_module.h"
#include "audio/runtime/brisel/system_info.h"

namespace audio::BriselRT {

// The volumes and toggles, in this order.
enum EVolumeControl : std::uint32_t { eMasterVolume = 0, eMusicVolume, eSpeechVolume, eEffectsVolume, eVolumes };

class TbSoundManager {
public:
    TbSoundManager() = default;
    virtual ~TbSoundManager() { Close(); }
    TbSoundManager(const TbSoundManager&) = delete;
    TbSoundManager& operator=(const TbSoundManager&) = delete;

    // Stops and closes the back end and forgets it; reported when called outside the main-thread guard.
    void Close();
    // Both do nothing on this platform.
    virtual int NewSample(void*, TbSoundSampleInfo&) { return 0; }
    virtual int NewControl(void*, TbSoundSampleInfo&) { return 0; }
    // The roll-off over a distance range: (min x roll-off - min) / (max - min).
    [[nodiscard]] virtual float GetRolloffFactorToMinMaxDistance(float minDistance, float maxDistance) const {
        return (minDistance * mRolloff - minDistance) / (maxDistance - minDistance);
    }

    std::uint32_t mFlags = 8;
    float mDistanceMultiplier = 1.0f;
    void (*mpPathCallback)() = nullptr;
    float mRolloff = 64.0f;
    const TbSoundPosition* mpListenerPosition = nullptr;
    const TbSoundPosition* mpListenerVelocity = nullptr;
    std::uint32_t mUsedListeners = 1;
    TbOrvik* mpSystemModule = nullptr;  // the back end once started
    bool mDropDroppable = false;
    std::array<std::uint8_t, eVolumes> mVolumeToggles{1, 1, 1, 1};
    std::array<float, eVolumes> mVolumes{1.0f, 1.0f, 1.0f, 1.0f};
    TbOffScreenDucking mOffScreenDucking{0, 0, 40, 90, 25, 50, 100};
};

}  // namespace audio::BriselRT
