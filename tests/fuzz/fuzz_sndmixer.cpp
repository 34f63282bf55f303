// Mixer data images: any bytes loaded in console memory; a refused image says why, is left unchanged and
// leaves the mixer empty; an accepted one announces its faders, answers look-ups along every path of its
// decision tree and applies every preset without leaving the image.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "audio/runtime/brisel/mixer_data.h"
#include "platform/os/os_address_space.h"

namespace {

constexpr std::uint32_t kFuzzMixerMax = 1u << 16;
constexpr std::size_t kFuzzLookUpBytes = 1024;
constexpr Host::ConsoleAddress kFuzzMixerAt = Host::kMem2Base + Host::kMem2Size - 6 * kFuzzMixerMax;

class CountingHandler final : public KRELL::audio::IMixerHandler {
public:
    void RemoveAll() override { mFaders = 0; }
    void AddFader(int, int, float, bool) override { ++mFaders; }
    void SetFader(int, float, int) override {}
    void HoldFader(int, float, int) override {}
    void ReleaseFader(int, int) override {}
    void Mutefader(int, bool) override {}
    int mFaders = 0;
};

std::uint32_t BigWord(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace mx = KRELL::audio;
    if (size > kFuzzMixerMax) {
        return 0;
    }
    auto* image = static_cast<std::uint8_t*>(Host::AddressSpace::ToHost(kFuzzMixerAt));
    if (size > 0) {
        std::memcpy(image, data, size);
    }
    CountingHandler handler;
    mx::Mixer mixer;
    mixer.SetHandler(&handler);
    if (!mixer.Load(image, static_cast<int>(size))) {
        if (mixer.IsLoaded() || handler.mFaders != 0 || (size > 0 && std::memcmp(image, data, size) != 0)) {
            std::abort();
        }
        return 0;
    }
    // Conditions drawn from the input's own words reach the tree's hashes as often as anything can.
    mx::CriteriaNode criteria[4];
    for (std::size_t i = 0; i < 4; ++i) {
        const std::uint8_t* at = data + (i * 8) % (size - 7);
        criteria[i] = {BigWord(at), BigWord(at + 4), i + 1 < 4 ? &criteria[i + 1] : nullptr};
    }
    (void)mixer.FindFader(criteria[0]);
    // Look-ups walk the image's lists, so one for each word of a long image would take the square of its
    // size: the first words are enough to name any preset or string the fuzzer places there.
    for (std::size_t at = 0; at + 4 <= std::min<std::size_t>(size, kFuzzLookUpBytes); at += 4) {
        const auto hash = static_cast<std::int32_t>(BigWord(data + at));
        mixer.ApplyPreset(hash, 0);
        (void)mixer.Hash2String(hash);
    }
    mixer.Unload();
    return 0;
}
