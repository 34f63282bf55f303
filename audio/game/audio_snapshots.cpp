#include "audio/game/audio_snapshots.h"

#include "audio/game/game_audio_services.h"
#include "audio/game/vorble2_manager.h"

namespace audio::helper {

namespace {

std::map<std::uint32_t, int>& Holds() {
    static std::map<std::uint32_t, int> holds;
    return holds;
}

class cGameAudioServices final : public iGameAudioServices {
public:
    cGameAudioServices() { Service<iGameAudioServices>::Install(this); }
    void HoldSnapshot(std::uint32_t snapshot, float fade) override { helper::HoldSnapshot(snapshot, fade); }
    void ReleaseSnapshot(std::uint32_t snapshot, float fade) override { helper::ReleaseSnapshot(snapshot, fade); }
    void PlaySpeechLine(std::uint32_t lineHash) override {
        static_cast<void>(gVorble2Manager.Play(lineHash, nullptr, nullptr));
    }
};

cGameAudioServices gGameAudioServices;

}  // namespace

void HoldSnapshot(std::uint32_t snapshot, float) { ++Holds()[snapshot]; }

void ReleaseSnapshot(std::uint32_t snapshot, float) {
    auto it = Holds().find(snapshot);
    if (it != Holds().end() && --it->second <= 0) {
        Holds().erase(it);
    }
}

int SnapshotHoldCount(std::uint32_t snapshot) {
    const auto it = Holds().find(snapshot);
    return it != Holds().end() ? it->second : 0;
}

}  // namespace audio::helper
