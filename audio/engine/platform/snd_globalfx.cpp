/*
 * Builds effects processors and installs, removes and levels their effects. CreateInstance hands
 * out a processor with full levels and no effect; SetCustom and Reset then go through Hal to the
 * mixer. The mReset flag ties the calls together: while it is 0 an effect counts as installed, and
 * SetCustom, SetPreset and the destructor remove it before going on.
 */
#include "audio/engine/platform/snd_globalfx.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "audio/engine/core/snd_heap.h"

namespace snd_globalfx {

// Differs from kChannelAll (-1), so looking that up matches no empty entry.
constexpr std::int8_t kNone = -128;
// Row n - 1 serves n output channels: the channel that feeds each output position.
constexpr std::array<std::array<std::int8_t, 6>, 6> kChannelToOutput = {{
    {kNone, kNone, kNone, kNone, kNone, kNone},
    {2, 1, kNone, kNone, kNone, kNone},
    {kNone, kNone, kNone, kNone, kNone, kNone},
    {2, 4, 3, 1, kNone, kNone},
    {kNone, kNone, kNone, kNone, kNone, kNone},
    {0, 2, 4, 3, 1, 5},
}};

}  // namespace snd_globalfx

namespace Snd {

int mapChannelToOutput(Channel channel) {
    const int n = gTotalOutputChannels;
    if (n < 1 || n > 6) {
        return 6;
    }
    // The index is the position and the value is the channel, so the row is searched. With two
    // outputs the row starts 2, 1: the right channel (2) gives 0, the left (1) gives 1, and the
    // centre (0) is not found and gives 6.
    const auto& row = snd_globalfx::kChannelToOutput[static_cast<std::size_t>(n - 1)];
    for (int k = 0; k < 6; ++k) {
        if (row[static_cast<std::size_t>(k)] == channel) {
            return k;
        }
    }
    return 6;
}

int GlobalFxProcessor::CreateInstance(Device device, int bus, GlobalFxProcessor** out) {
    SNDSYSCRITICAL critical;
    void* const block = SNDMEMI_allocz(static_cast<int>(sizeof(GlobalFxProcessor)));
    if (block == nullptr) {
        return -2;
    }
    auto* p = new (block) GlobalFxProcessor;
    p->mTag = kFxProcessorTag;
    p->mBus = bus;
    std::fill(p->mLevels, p->mLevels + 6, 1.0f);
    p->mDevice = device;
    p->mReset = 1;
    *out = p;
    return 0;
}

GlobalFxProcessor::~GlobalFxProcessor() {
    if (!Valid()) {
        return;
    }
    if (mReset == 0) {
        static_cast<void>(Reset());
    }
    mTag = 0;
}

int GlobalFxProcessor::Release() {
    if (!Valid()) {
        return 0;
    }
    // The block came from SNDMEMI_allocz through placement new, so the destructor is called by
    // hand and the memory goes to SNDMEMI_free. The destructor runs first because it may still
    // need mInstance to remove an effect.
    this->~GlobalFxProcessor();
    SNDSYSCRITICAL critical;
    SNDMEMI_free(this);
    return 0;
}

int GlobalFxProcessor::SetPreset(FxPreset preset) {
    if (mReset == 0) {
        static_cast<void>(Reset());
    }
    return Hal::SetPresetFx(this, preset) < 0 ? -9 : 0;
}

int GlobalFxProcessor::SetCustom(const void* description, int size) {
    // The old effect must go first: the assignment below overwrites mInstance, which Reset needs
    // to remove it.
    if (mReset == 0) {
        static_cast<void>(Reset());
    }
    mInstance = Hal::SetCustomFx(this, description, size);
    mReset = 0;
    return 0;
}

int GlobalFxProcessor::Reset() {
    if (!Valid()) {
        return 0;
    }
    if (mReset == 0) {
        mInstance = Hal::Reset(this);
    }
    mReset = 1;
    return 0;
}

int GlobalFxProcessor::SetOutputLevel(float level) {
    level = std::clamp(level, 0.0f, 1.0f);
    std::fill(mLevels, mLevels + 6, level);
    return Hal::SetFxOutputLevel(this, kChannelAll);
}

namespace Hal {

int SetPresetFx(GlobalFxProcessor*, FxPreset) {
    return -15;
}

BUSNODE_INSTANCE* SetCustomFx(GlobalFxProcessor* processor, const void* description, int size) {
    SNDSYSOPTS opts = {};
    static_cast<void>(SNDSYS_getopts(&opts));
    SNDSYSCRITICAL critical;
    return MIX_initreverb(opts.set.outputRate, processor->Bus(), static_cast<const std::uint8_t*>(description), size);
}

BUSNODE_INSTANCE* Reset(GlobalFxProcessor* processor) {
    SNDSYSCRITICAL critical;
    static_cast<void>(MIX_restorereverb(processor->Bus(), processor->Instance()));
    return nullptr;  // what the removal answers (0) becomes the instance
}

int SetFxOutputLevel(GlobalFxProcessor* processor, Channel channel) {
    if (processor->GetDevice() != kDeviceMainCpu) {
        return 0;
    }
    if (channel == kChannelAll) {
        // Here k is both output position and level index, with no mapping. All six levels are
        // stored equal, so the order makes no difference.
        for (int k = 0; k < 6; ++k) {
            MIX_setFxOutputLevel(k, processor->Instance(), processor->Level(static_cast<Channel>(k)));
        }
    } else if (channel >= 0 && channel < 6) {
        MIX_setFxOutputLevel(mapChannelToOutput(channel), processor->Instance(), processor->Level(channel));
    }
    return 0;
}

}  // namespace Hal

}  // namespace Snd
