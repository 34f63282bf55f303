// What the subtitles overlay reads of the world, the game audio, the movie player and the fonts.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"
#include "render/framework/text/orvik_font.h"

namespace FE {

// What the subtitles read of the game audio, the movie player and the fonts. Nothing installed: no
// sound plays and nothing is drawn.
class SubtitleServices {
public:
    virtual ~SubtitleServices() = default;
    // True while the main speech emitter (or the cut-scene sound) plays; time is its stream time,
    // -1 when unknown.
    [[nodiscard]] virtual bool SpeechStreamTime(std::int32_t& time) = 0;
    [[nodiscard]] virtual bool CutsceneStreamTime(std::int32_t& time) = 0;
    [[nodiscard]] virtual bool AudioPaused() = 0;
    [[nodiscard]] virtual const char* LanguageCode() = 0;
    // The movie player's subtitle buffer, null while it offers none.
    [[nodiscard]] virtual std::uint8_t* MovieSubtitleBuffer() = 0;
    // The subtitle font: false without one. Line breaks of the text laid out in the record's rectangle.
    [[nodiscard]] virtual bool HasFont() = 0;
    [[nodiscard]] virtual std::uint32_t LineBreaks(KRELL::RFW::RenderInfo& info) = 0;
    virtual void DrawText(KRELL::RFW::RenderInfo& info) = 0;
    // The world's presentation lists, through which menus show the setting: a list made (or emptied)
    // with two items, and an item of a list focused by name.
    virtual void AddList(const char* /*list*/, const char* /*first*/, const char* /*second*/) {}
    virtual void FocusListItem(const char* /*list*/, const char* /*item*/) {}
};

}  // namespace FE

namespace Presentation {

// Makes this program's subtitles reach the presentation list "SubtitleState", the speech and cut-scene
// stream times and the subtitle font. Called while the presentation services install themselves, before
// the screen layer starts the overlays.
void InstallSubtitleServices();

}  // namespace Presentation
