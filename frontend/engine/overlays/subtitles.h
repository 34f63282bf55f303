// Subtitles of speech and cut-scene audio: the overlay keeps a copy of the block that came with the
// audio stream and, every render pass, draws the lines whose time window holds the stream time.
#pragma once
#include <cstddef>
#include <cstdint>

#include "audio/game/subtitle_callbacks.h"
#include "frontend/engine/screen/screen.h"
#include "render/framework/text/orvik_font.h"
#include "world/presentation/subtitle_services.h"

namespace FE {

class Subtitles : public SubtitleCallbacks, public ISharedObject {
public:
    static constexpr std::size_t kSourceSize = 1024;
    static constexpr std::size_t kMovieBufferSize = 9216;
    static constexpr std::uint32_t kMaxLineLength = 300;
    static constexpr std::uint32_t kColour = 0x80F3F3F3u;
    static constexpr std::uint32_t kCaptionColour = 0x80008080u;
    static constexpr std::uint32_t kShadowColour = 0x80000000u;

    enum LineFlags : std::uint32_t { kCaption = 1, kNewspaper = 2, kUpper = 4, kLower = 8 };

    // A text record that draws itself four times in shadow colour around its place, then in its own.
    class TextHelperWithDropShadow {
    public:
        void Initialise(std::uint32_t colour, float scale, bool clipToRegion);
        void Draw(SubtitleServices& services);

        KRELL::RFW::RenderInfo m_Info;
        float m_OutlineOffset = 2.0f;
    };

    void Initialise() override;
    void DeInitialise() override {}
    int Process(Screen* screen, int layer) override;
    void Render(Screen* screen, int layer) override;

    void OnMultiSubtitleStart(const char* data, int size) override;
    void OnMultiSubtitleEnd() override { m_Show = false; }
    void ApplyScreenDefinition();
    static constexpr const char* kStateList = "SubtitleState";
    // Also focuses "GUI_ON" or "GUI_OFF" in the presentation list "SubtitleState".
    void SetSubtitles(bool on);
    void ToggleSubtitles() { m_ToggleEnabled = true; }
    void Pause() override { m_Paused = true; }
    void Unpause() override { m_Paused = false; }
    void Clear();
    [[nodiscard]] bool GetPromptsOverriding() const { return m_bPromptsOverriding; }
    [[nodiscard]] bool HighPrioritySubtitleActive() const { return m_bHighPrioritySubtitleActive; }
    void SetPromptsOverriding(bool on);

    // Takes the block: below 1024 bytes into the own copy, below 9216 into the movie player's buffer
    // when it offers one. A block too short to hold its line count is refused.
    bool CopySubtitleData(const void* data, int size);
    [[nodiscard]] bool SubtitleBufferOk();
    // Walks the current block's lines; a line whose header, length or text would overrun the block
    // ends the walk.
    void RenderMultiSubtitle();

    [[nodiscard]] bool IsEnabled() const { return m_Enabled; }
    [[nodiscard]] bool IsShowing() const { return m_Show; }
    [[nodiscard]] float PerLineScreenHeight() const { return m_PerLineScreenHeight; }
    [[nodiscard]] float BaseLineScreenY() const { return m_BaseLineScreenY; }

    static void SetServices(SubtitleServices* services) { (void)Service<SubtitleServices>::Install(services); }

private:
    void RenderSubtitle(std::uint32_t maxLines, float y);
    void RenderCaption();
    void CheckLineHeight();
    void SetClipOffsets(const float (&offsets)[4]);

    bool m_Enabled = false;
    bool m_ToggleEnabled = false;
    bool m_Show = false;
    bool m_bHighPrioritySubtitleActive = false;
    bool m_bPromptsOverriding = false;
    std::uint32_t m_CurrentRenderedPrimCount = 0;
    float m_BaseLineScreenY = 0.0f;
    TextHelperWithDropShadow m_SubtitleTH;
    std::uint8_t m_SourceData[kSourceSize] = {};
    std::uint8_t* m_pCurrentSubtitleBuffer = nullptr;
    std::size_t m_CurrentSize = 0;
    char16_t m_LineText[kMaxLineLength + 1] = {};
    bool m_Paused = false;
    bool m_HighDefinition = false;
    float m_PerLineScreenHeight = 35.0f;
    float m_VirtualScreenWidth = 0.0f;
    float m_VirtualScreenHeight = 0.0f;

    [[nodiscard]] static SubtitleServices* Services() { return Service<SubtitleServices>::Get(); }
};

extern Subtitles gSubtitles;

}  // namespace FE
