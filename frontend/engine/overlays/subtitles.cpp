/*
 * Draws timed subtitle lines in step with the playing audio stream. OnMultiSubtitleStart copies a
 * block of lines into a buffer and turns display on; Render checks the pause, enable and override
 * flags, and RenderMultiSubtitle walks the block and draws the lines whose time span holds the
 * stream time. A prompt's override hides the lines unless a high-priority subtitle is active. Text
 * boxes derive from the virtual screen size, so Initialise reads that first.
 */
#include "frontend/engine/overlays/subtitles.h"

#include <algorithm>
#include <cstring>

#include "framework/system/system_queries.h"
#include "frontend/engine/ui/ui_component_text.h"
#include "render/shader/render_region.h"
#include "render/shader/render_region_manager.h"

namespace FE {

namespace {

constexpr std::size_t kLineHeader = 16;  // start, end, flags, length
// Left, top, right and bottom: left counts from 0, right from the screen width, top and bottom
// from the screen height.
constexpr float kClipOffsetSD[4] = {50.0f, -60.0f, -50.0f, -10.0f};
constexpr float kClipOffsetHD[4] = {100.0f, -60.0f, -100.0f, -10.0f};
constexpr float kScale = 0.8f;
constexpr const char* kStateOn = "GUI_ON";
constexpr const char* kStateOff = "GUI_OFF";

// Puts the value together from single bytes, so neither the machine's byte order nor alignment
// matters; four readable bytes are needed.
[[nodiscard]] std::uint32_t Be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

}  // namespace

Subtitles gSubtitles;

namespace {

// The game audio hands its streams' subtitles to the overlay through this slot.
const bool s_SubtitlesInstalled = [] {
    (void)Service<SubtitleCallbacks>::Install(&gSubtitles);
    // The value itself carries nothing; the initialiser runs for its Install call, and gSubtitles
    // is defined above it in the same file.
    return true;
}();

}  // namespace

void Subtitles::TextHelperWithDropShadow::Initialise(const std::uint32_t colour, const float scale,
                                                     const bool clipToRegion) {
    m_Info.colour = colour;
    m_Info.str = nullptr;
    m_Info.pMat = nullptr;
    m_Info.xScale = scale;
    m_Info.yScale = scale;
    m_Info.justification = KRELL::RFW::JUSTIFY_CENTER;
    m_Info.bRenderRegion = clipToRegion;
    m_OutlineOffset = 2.0f;
}

// Draws four shadow copies around the text, at (+d, +d), (-d, +d), (-d, -d) and (+d, -d), then
// moves the box back and draws the text on top in its own colour. With a scale of 0.8 and an
// offset of 2, d is 1.6. Box and colour end as they began, so the block can be drawn again.
void Subtitles::TextHelperWithDropShadow::Draw(SubtitleServices& services) {
    if (!services.HasFont()) {
        return;
    }
    const float d = m_Info.xScale * m_OutlineOffset;
    KRELL::RFW::FP32RECT& r = m_Info.cliprect;
    const std::uint32_t colour = m_Info.colour;
    m_Info.colour = kShadowColour;
    r = {r.x1 + d, r.y1 + d, r.x2 + d, r.y2 + d};
    services.DrawText(m_Info);
    r.x1 -= 2 * d;
    r.x2 -= 2 * d;
    services.DrawText(m_Info);
    r.y1 -= 2 * d;
    r.y2 -= 2 * d;
    services.DrawText(m_Info);
    r.x1 += 2 * d;
    r.x2 += 2 * d;
    services.DrawText(m_Info);
    r = {r.x1 - d, r.y1 + d, r.x2 - d, r.y2 + d};
    m_Info.colour = colour;
    services.DrawText(m_Info);
}

void Subtitles::Initialise() {
    if (Services() != nullptr) {
        Services()->AddList(kStateList, kStateOn, kStateOff);
        Services()->FocusListItem(kStateList, kStateOff);
    }
    m_ToggleEnabled = false;
    const long active = RenderRegionManager::active_RenderRegion;
    if (active >= 0 && active < RenderRegionManager::kMaxRegions) {
        const RenderRegion& region = RenderRegionManager::RenderRegionList[active];
        m_VirtualScreenWidth = static_cast<float>(region.VirtualWidth);
        m_VirtualScreenHeight = static_cast<float>(region.VirtualHeight);
    }
    m_SubtitleTH.Initialise(kColour, GetPlatformFontScaler() * kScale, true);
    // ApplyScreenDefinition sets both this box and the scale again to suit the screen definition.
    SetClipOffsets(kClipOffsetSD);
    ApplyScreenDefinition();
}

void Subtitles::SetSubtitles(const bool on) {
    m_Enabled = on;
    if (Services() != nullptr) {
        Services()->FocusListItem(kStateList, on ? kStateOn : kStateOff);
    }
}

void Subtitles::SetClipOffsets(const float (&offsets)[4]) {
    m_SubtitleTH.m_Info.cliprect = {offsets[0], m_VirtualScreenHeight + offsets[1], m_VirtualScreenWidth + offsets[2],
                                    m_VirtualScreenHeight + offsets[3]};
}

void Subtitles::ApplyScreenDefinition() {
    // Set before CheckLineHeight, which reads it. High definition halves the text scale and the
    // line height, from 35 to 17.5.
    m_HighDefinition = KRELL::System::GetScreenDefinition() == KRELL::System::eSystemScreenDefinition_High;
    const float scale = (m_HighDefinition ? 0.5f : 1.0f) * kScale * GetPlatformFontScaler();
    SetClipOffsets(m_HighDefinition ? kClipOffsetHD : kClipOffsetSD);
    m_SubtitleTH.m_Info.xScale = scale;
    m_SubtitleTH.m_Info.yScale = scale;
    CheckLineHeight();
    m_BaseLineScreenY = m_VirtualScreenHeight - 20.0f;
}

void Subtitles::CheckLineHeight() {
    m_PerLineScreenHeight = m_HighDefinition ? 17.5f : 35.0f;
}

int Subtitles::Process(Screen* /*screen*/, int /*layer*/) {
    if (m_ToggleEnabled) {
        // The flag is a single request, cleared as it is carried out, so that it flips the setting
        // once.
        m_ToggleEnabled = false;
        SetSubtitles(!m_Enabled);
    }
    return 1;
}

void Subtitles::OnMultiSubtitleStart(const char* data, const int size) {
    if (!CopySubtitleData(data, size)) {
        return;
    }
    m_SubtitleTH.m_OutlineOffset = 2.0f;
    CheckLineHeight();
    m_Show = true;
}

void Subtitles::Clear() {
    std::memset(m_SourceData, 0, sizeof m_SourceData);
    m_CurrentSize = 0;
    m_Show = false;
    // Written directly, since SetPromptsOverriding(false) would also call OnSubtitleEnd.
    m_bPromptsOverriding = false;
    m_bHighPrioritySubtitleActive = false;
    m_pCurrentSubtitleBuffer = nullptr;
}

void Subtitles::SetPromptsOverriding(const bool on) {
    m_bPromptsOverriding = on;
    if (!on) {
        OnSubtitleEnd(false);
    }
}

bool Subtitles::CopySubtitleData(const void* data, const int size) {
    // The first four bytes hold the line count, so a shorter block cannot be read.
    if (data == nullptr || size < 4) {
        return false;
    }
    const auto bytes = static_cast<std::size_t>(size);
    // A block of exactly kSourceSize bytes already goes to the movie buffer. Pointer and size
    // change only when a copy is made, so a refused block leaves the earlier one in place.
    if (bytes < kSourceSize) {
        std::memcpy(m_SourceData, data, bytes);
        m_pCurrentSubtitleBuffer = m_SourceData;
    } else {
        std::uint8_t* movie = Services() != nullptr ? Services()->MovieSubtitleBuffer() : nullptr;
        if (movie == nullptr || bytes >= kMovieBufferSize) {
            return false;
        }
        std::memcpy(movie, data, bytes);
        m_pCurrentSubtitleBuffer = movie;
    }
    m_CurrentSize = bytes;
    return true;
}

bool Subtitles::SubtitleBufferOk() {
    if (m_pCurrentSubtitleBuffer == nullptr) {
        return false;
    }
    if (m_pCurrentSubtitleBuffer == m_SourceData) {
        return true;
    }
    // The movie buffer comes from the services, so its address is asked for again; if it has
    // changed, the stored pointer is dropped before anything reads through it.
    if (Services() != nullptr && Services()->MovieSubtitleBuffer() == m_pCurrentSubtitleBuffer) {
        return true;
    }
    m_pCurrentSubtitleBuffer = nullptr;
    return false;
}

void Subtitles::Render(Screen* /*screen*/, int /*layer*/) {
    if (!SubtitleBufferOk() || Services() == nullptr || Services()->AudioPaused() || m_Paused || !m_Enabled ||
        !m_Show || (m_bPromptsOverriding && !m_bHighPrioritySubtitleActive)) {
        return;
    }
    RenderMultiSubtitle();
}

void Subtitles::RenderMultiSubtitle() {
    std::int32_t time = -1;
    // The cutscene stream is asked only when no speech stream gives a time; with neither, the
    // block is no longer shown.
    if (Services() == nullptr || (!Services()->SpeechStreamTime(time) && !Services()->CutsceneStreamTime(time))) {
        m_Show = false;
        return;
    }
    if (m_pCurrentSubtitleBuffer == nullptr || m_CurrentSize < 4) {
        return;
    }
    const auto now = static_cast<std::uint32_t>(std::max(time, 0));
    const std::uint8_t* block = m_pCurrentSubtitleBuffer;
    const std::uint32_t count = Be32(block);
    std::size_t at = 4;
    bool allEnded = true;
    for (std::uint32_t line = 0; line < count; ++line) {
        // Each advance of at is checked first, so it never passes m_CurrentSize and the unsigned
        // subtraction cannot wrap. In a block of 40 bytes the first header ends at 20 and leaves
        // room for ten characters.
        if (m_CurrentSize - at < kLineHeader) {
            return;
        }
        const std::uint32_t start = Be32(block + at);
        const std::uint32_t end = Be32(block + at + 4);
        const std::uint32_t flags = Be32(block + at + 8);
        const std::uint32_t length = Be32(block + at + 12);
        at += kLineHeader;
        if (length > kMaxLineLength || m_CurrentSize - at < 2u * length) {
            return;
        }
        if (now < end) {
            allEnded = false;
        }
        // The end is exclusive: a line from 1000 to 2000 gives way at 2000 to one that starts
        // there.
        if (start <= now && now < end) {
            for (std::uint32_t i = 0; i < length; ++i) {
                const std::uint8_t* c = block + at + 2u * i;
                m_LineText[i] = static_cast<char16_t>(c[0] << 8 | c[1]);
            }
            m_LineText[length] = 0;
            m_SubtitleTH.m_Info.str = reinterpret_cast<const std::uint16_t*>(m_LineText);
            if ((flags & kNewspaper) != 0) {
                const char* language = Services()->LanguageCode();
                if (language == nullptr || std::strncmp(language, "EN", 2) != 0) {
                    RenderCaption();
                }
            } else if (m_Enabled) {
                if ((flags & kCaption) != 0) {
                    RenderCaption();
                } else if ((flags & kUpper) != 0) {
                    RenderSubtitle(1, m_BaseLineScreenY - 2.0f * m_PerLineScreenHeight);
                } else if ((flags & kLower) != 0) {
                    RenderSubtitle(1, m_BaseLineScreenY);
                } else {
                    RenderSubtitle(2, m_BaseLineScreenY);
                }
            }
        }
        at += 2u * length;
    }
    // Lines still to come count as not ended, so a gap between two lines does not stop the
    // display; a block with no lines stops it at once.
    if (allEnded) {
        m_Show = false;
    }
}

// Measures the text in a box four lines high, then shrinks the box to fit, with its bottom at y.
// maxLines limits the breaks, so 1 allows two lines: with y at 700 and a line height of 35, one
// break gives a box from 630 to 700. An upper line, placed two line heights higher, therefore ends
// where a two-line lower one begins.
void Subtitles::RenderSubtitle(const std::uint32_t maxLines, const float y) {
    KRELL::RFW::RenderInfo& info = m_SubtitleTH.m_Info;
    info.colour = kColour;
    info.cliprect.y2 = y;
    info.cliprect.y1 = y - 4.0f * m_PerLineScreenHeight;
    const std::uint32_t breaks = std::min(Services()->LineBreaks(info), maxLines);
    info.cliprect.y1 = y - static_cast<float>(breaks + 1) * m_PerLineScreenHeight;
    info.cliprect.y2 = y;
    m_CurrentRenderedPrimCount = Services()->LineBreaks(info);
    m_SubtitleTH.Draw(*Services());
}

// Captions get a fixed box two lines high, three lines above the base line: with the base at 700
// and a line height of 35 it runs from 525 to 595.
void Subtitles::RenderCaption() {
    KRELL::RFW::RenderInfo& info = m_SubtitleTH.m_Info;
    info.colour = kCaptionColour;
    info.cliprect.y1 = m_BaseLineScreenY - 5.0f * m_PerLineScreenHeight;
    info.cliprect.y2 = info.cliprect.y1 + 2.0f * m_PerLineScreenHeight;
    m_SubtitleTH.Draw(*Services());
}

}  // namespace FE
