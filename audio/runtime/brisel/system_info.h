// What the event runtime is told about the system at start and when listeners move: `mMask` says which
// fields are valid.
#pragma once
#include <cstdint>

namespace audio::BriselRT {

struct TbSoundPosition {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// No speaker module is installed in this system, so the configuration only carries the pointer.
namespace TbSpeaker {
struct Config {
    void* mpSpeaker = nullptr;
};
}  // namespace TbSpeaker

struct TbSoundSystemInfo {
    static constexpr std::uint32_t kMaskSpeakerConfig = 0x20;
    static constexpr std::uint32_t kMaskVoiceCount = 0x40;
    static constexpr std::uint32_t kMaskMaxBuffers = 0x80;
    static constexpr std::uint32_t kMaskListenerPositions = 0x10000;
    static constexpr std::uint32_t kMaskListenerDirections = 0x20000;
    static constexpr std::uint32_t kMaskListenerVelocities = 0x40000;

    TbSoundSystemInfo() = default;
    explicit TbSoundSystemInfo(TbSpeaker::Config* config) : mMask(kMaskSpeakerConfig), mpSpeakerConfig(config) {}

    std::uint32_t mFlags = 0;
    std::uint32_t mStateMask = 0;
    std::uint32_t mMaxBuffers = 0;
    std::uint32_t mMask = 0;
    std::uint32_t mBuffersToUse = 1;
    std::uint32_t mNumberOfBanks = 60;
    void* mHwnd = nullptr;
    std::int32_t mCacheSize = 0x80000;
    std::int32_t mMaxSampleRamSize = 0x2000000;
    const void* mpGuid = nullptr;
    const void* mClassId = nullptr;
    const TbSoundPosition* mpListenerPos = nullptr;
    const TbSoundPosition* mpListenerDirFront = nullptr;
    const TbSoundPosition* mpListenerDirTop = nullptr;
    const TbSoundPosition* mpListenerVelocity = nullptr;
    TbSpeaker::Config* mpSpeakerConfig = nullptr;
    std::uint32_t mNumberOfListeners = 0;
    std::uint32_t mHalfRate = 0;
    std::uint32_t mSamplesPlaying = 0;
    void* mpHardwareDevice = nullptr;
};

}  // namespace audio::BriselRT
