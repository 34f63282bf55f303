// Collision sound tables: any bytes registered as a "CAD" asset, then searched for the world and for a pair; a
// found record lies inside the bytes given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/game/collision_audio.h"

namespace {

class CadAudioMain final : public KRELL::Framework::AudioMain {
public:
    audio::SFXHandler* GetSFXHandler() override { return &mHandler; }
    audio::SFXHandler mHandler;
};

void CheckInside(const CollisionSound* found, const std::vector<std::uint8_t>& bytes) {
    const auto* at = reinterpret_cast<const std::uint8_t*>(found);
    if (found != nullptr && (at < bytes.data() || at + sizeof(CollisionSound) > bytes.data() + bytes.size())) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CadAudioMain audio;
    KRELL::Framework::gAudioMain = &audio;
    const std::vector<std::uint8_t> bytes(data, data + size);
    AudioCollisionDatabase database;
    database.Init();
    database.RegisterData(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    const std::uint32_t impact = audio::SoundNameHash("impact");
    const std::uint32_t none = audio::SoundNameHash("NoValue");
    // Objects taken from the table's own first record where there is one, so that searches can match.
    CollisionObject a{none, none, none};
    if (database.Count() > 0) {
        const auto* first = reinterpret_cast<const CollisionSound*>(bytes.data() + 4);
        a = first->A();
        CheckInside(database.Find(a, first->mCollisionType), bytes);
        CheckInside(database.Find(a, first->B(), first->mCollisionType), bytes);
    }
    CheckInside(database.Find(a, impact), bytes);
    CheckInside(database.Find(a, a, impact), bytes);
    KRELL::Framework::gAudioMain = nullptr;
    return 0;
}
