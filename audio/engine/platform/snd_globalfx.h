// Global effects processors: one effect (normally a reverb) on one effect bus for one device, installed
// through the hardware layer. Every custom effect is built by the software mixer; preset effects are not
// offered here, and the output levels reach the mixer only for the main processor's device.
#pragma once
#include <cstdint>

#include "audio/engine/core/snd_system.h"
#include "audio/engine/mixer/snd_mixfx.h"

namespace Snd {

// A channel of an effect's output.
enum Channel : int {
    kChannelCentre = 0,
    kChannelLeft = 1,
    kChannelRight = 2,
    kChannelSurroundLeft = 3,
    kChannelSurroundRight = 4,
    kChannelLowFrequency = 5,
    kChannelAll = -1,
};
enum FxPreset : int {};

inline constexpr std::uint32_t kFxProcessorTag = 0x46584253;  // "SBXF" read as a number: F X B S in memory

// The output position a channel feeds with the current output channel count, or 6 when none.
[[nodiscard]] int mapChannelToOutput(Channel channel);

class GlobalFxProcessor {
public:
    // 0, or -2 when the sound heap has no room (*out untouched).
    static int CreateInstance(Device device, int bus, GlobalFxProcessor** out);
    // Destroys the processor; it must not be used afterwards. 0.
    int Release();
    // Removes the effect installed; -9: no preset effects here.
    int SetPreset(FxPreset preset);
    // Installs a custom effect from its preset (its size bounds every read); the effect counts as
    // installed even when the mixer could not build it. 0.
    int SetCustom(const void* description, int size);
    int Reset();
    // Held to 0.0..1.0 and stored as all six levels. 0.
    int SetOutputLevel(float level);

    [[nodiscard]] int Bus() const { return mBus; }
    [[nodiscard]] float Level(Channel channel) const { return channel >= 0 && channel < 6 ? mLevels[channel] : 0.0f; }
    [[nodiscard]] bool IsReset() const { return mReset != 0; }
    [[nodiscard]] BUSNODE_INSTANCE* Instance() const { return mInstance; }
    [[nodiscard]] Device GetDevice() const { return mDevice; }

private:
    GlobalFxProcessor() = default;
    ~GlobalFxProcessor();
    GlobalFxProcessor(const GlobalFxProcessor&) = delete;
    GlobalFxProcessor& operator=(const GlobalFxProcessor&) = delete;
    [[nodiscard]] bool Valid() const { return mTag == kFxProcessorTag; }

    std::uint32_t mTag = 0;
    std::int32_t mBus = 0;
    float mLevels[6] = {};
    Device mDevice = kDeviceMainCpu;
    std::int32_t mReset = 1;  // 1 while no effect is installed
    BUSNODE_INSTANCE* mInstance = nullptr;
};

namespace Hal {
int SetPresetFx(GlobalFxProcessor* processor, FxPreset preset);
BUSNODE_INSTANCE* SetCustomFx(GlobalFxProcessor* processor, const void* description, int size);
BUSNODE_INSTANCE* Reset(GlobalFxProcessor* processor);
int SetFxOutputLevel(GlobalFxProcessor* processor, Channel channel);
}  // namespace Hal

}  // namespace Snd
