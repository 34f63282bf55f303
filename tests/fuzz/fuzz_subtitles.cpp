// Subtitle blocks as the game audio hands them over: any bytes are taken (or refused) and walked at a
// few stream times, with every line drawn through a font that reads the text up to its terminator.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frontend/engine/overlays/subtitles.h"

namespace {

class FuzzServices : public FE::SubtitleServices {
public:
    bool SpeechStreamTime(std::int32_t& time) override {
        time = mTime;
        return true;
    }
    bool CutsceneStreamTime(std::int32_t& /*time*/) override { return false; }
    bool AudioPaused() override { return false; }
    const char* LanguageCode() override { return "FR"; }
    std::uint8_t* MovieSubtitleBuffer() override { return mMovie.data(); }
    bool HasFont() override { return true; }
    std::uint32_t LineBreaks(KRELL::RFW::RenderInfo& info) override { return Walk(info); }
    void DrawText(KRELL::RFW::RenderInfo& info) override { (void)Walk(info); }

    std::int32_t mTime = 0;
    std::vector<std::uint8_t> mMovie = std::vector<std::uint8_t>(FE::Subtitles::kMovieBufferSize);

private:
    static std::uint32_t Walk(const KRELL::RFW::RenderInfo& info) {
        std::uint32_t breaks = 0;
        for (const std::uint16_t* p = info.str; p != nullptr && *p != 0; ++p) {
            breaks += *p == u'\n' ? 1u : 0u;
        }
        return breaks;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > FE::Subtitles::kMovieBufferSize + 16) {
        return 0;
    }
    FuzzServices services;
    FE::Subtitles::SetServices(&services);
    {
        FE::Subtitles subtitles;
        subtitles.Initialise();
        subtitles.SetSubtitles(true);
        // An exact-size copy, so a read past the block is caught.
        const std::vector<char> block(data, data + size);
        if (subtitles.CopySubtitleData(block.data(), static_cast<int>(block.size()))) {
            for (const std::int32_t time : {-1, 0, 1, 100, 0x7FFFFFFF}) {
                services.mTime = time;
                subtitles.RenderMultiSubtitle();
            }
        }
    }
    FE::Subtitles::SetServices(nullptr);
    return 0;
}
