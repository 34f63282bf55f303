// Speech data sets: any bytes are registered as the asset handler registers them (in console memory, fixed up in
// place), then the root and a few ids are requested with input data and the queue is served. A refused image is
// left as it came; every chosen line lies inside the image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "audio/game/vorble2_manager.h"
#include "framework/random/random_number.h"
#include "platform/os/os_address_space.h"
#include "platform/os/os_arena.h"

namespace {

constexpr std::uint32_t kSpeechFuzzMax = 16384;

void CheckChosen(const Vorble2Sequence& sequence, const std::uint8_t* image, std::size_t size) {
    const auto* current = reinterpret_cast<const std::uint8_t*>(sequence.GetCurrentElement());
    if (current != nullptr && (current < image || current + Vorble2Format::kElementHeaderSize > image + size)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto* const image = static_cast<std::uint8_t*>(OSAllocFromMEM2ArenaLo(kSpeechFuzzMax, 32));
    static RandomNumberManager random;
    static Vorble2Manager manager;
    if (size > kSpeechFuzzMax) {
        return 0;
    }
    std::memcpy(image, data, size);
    manager.AddDataSet("fuzz\\speech.vrl", image, static_cast<std::uint32_t>(size));
    Vorble2DataSet& set = *manager.GetDataSet(0);
    if (set.GetBankName() == nullptr && std::memcmp(image, data, size) != 0) {
        std::abort();  // refused, yet changed
    }
    Vorble2GameInputData input(2, 5);
    if (Vorble2Element* root = set.GetRootElement()) {
        if (Vorble2Sequence* s = set.QueueSequence(root, &input, nullptr, nullptr)) {
            CheckChosen(*s, image, size);
            s->Play();
        }
    }
    for (std::size_t at = 0; at + 4 <= size && at < 64; at += 4) {
        const std::uint32_t id = (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
                                 (std::uint32_t{data[at + 2]} << 8) | data[at + 3];
        if (IVorble2Sequence* s = manager.Play(id, at % 8 == 0 ? &input : nullptr, nullptr)) {
            CheckChosen(*static_cast<Vorble2Sequence*>(s), image, size);
        }
    }
    for (int step = 0; step < 8; ++step) {
        manager.Process();
    }
    manager.Clear();
    return 0;
}
