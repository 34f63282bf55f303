// Speech stream user data: any bytes handed over as a block; every subtitle payload passed on lies inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/game/speech_cutscene_handler.h"
#include "frontend/engine/overlays/subtitles.h"

namespace {

class InsideTheBlock final : public FE::SubtitleCallbacks {
public:
    void OnMultiSubtitleStart(const char* data, int size) override {
        const auto* at = reinterpret_cast<const std::uint8_t*>(data);
        if (size < 0 || at < mBegin || at + size > mEnd) {
            std::abort();
        }
    }
    const std::uint8_t* mBegin = nullptr;
    const std::uint8_t* mEnd = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static SpeechUserDataHandler handler;
    static InsideTheBlock subtitles;
    handler.SetSubtitleCallbacks(&subtitles);
    std::vector<std::uint8_t> block(data, data + size);  // exactly its size, so a read past it is caught
    subtitles.mBegin = block.data();
    subtitles.mEnd = block.data() + block.size();
    handler.UserDataNotify(block.data(), static_cast<int>(block.size()));
    handler.Process();
    return 0;
}
