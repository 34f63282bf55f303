// The audio module as the game's tests stand it in: its sound-effect handler is the test's own pool of
// emitters, which the audio helpers reach through gAudioMain.
#pragma once
#include <map>
#include <set>

#include "framework/services/audio_main.h"

namespace audio_game_test {

// Counts the holds of each snapshot and keeps the last snapshot set.
class SnapshotMixer final : public audio::MixerHandler {
public:
    void SetSnapshot(unsigned int name, int fade) override {
        mSet = name;
        mSetFade = fade;
    }
    void HoldSnapshot(unsigned int name, int) override { ++mHolds[name]; }
    void ReleaseSnapshot(unsigned int name, int) override { --mHolds[name]; }
    [[nodiscard]] int Holds(unsigned int name) const {
        const auto it = mHolds.find(name);
        return it != mHolds.end() ? it->second : 0;
    }
    std::map<unsigned int, int> mHolds;
    unsigned int mSet = 0;
    int mSetFade = -1;
};

class PoolAudioMain final : public KRELL::Framework::AudioMain {
public:
    explicit PoolAudioMain(audio::SFXHandler* pool = nullptr) : mpPool(pool) {}
    [[nodiscard]] bool IsCategoryLoaded(unsigned int category) const override { return mUnloaded.count(category) == 0; }
    [[nodiscard]] audio::SFXHandler* GetSFXHandler() override { return mpPool; }
    [[nodiscard]] audio::MixerHandler* GetMixerHandler() override { return &mMixer; }

    audio::SFXHandler* mpPool = nullptr;
    std::set<unsigned int> mUnloaded;  // categories whose data is missing
    SnapshotMixer mMixer;
};

}  // namespace audio_game_test
