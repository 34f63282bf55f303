// The places where the screen layer's overlays (the fade screen, subtitles, in-game prompts and the
// shared on-screen-display switch) receive what lower subsystems ask of them through the front end's
// services. The overlays fill the slots they implement; an empty slot does nothing.
#pragma once
#include <cstdint>

namespace FE {

struct OverlayHooks {
    void (*fade)(float targetAlpha, std::uint32_t milliseconds, bool showProgress) = nullptr;
    void (*setSubtitles)(bool on) = nullptr;
    void (*clearSubtitles)() = nullptr;
    void (*setGameOSDHidden)(bool hidden) = nullptr;
    void (*resetInGamePrompts)() = nullptr;
};

[[nodiscard]] OverlayHooks& GetOverlayHooks();

}  // namespace FE
