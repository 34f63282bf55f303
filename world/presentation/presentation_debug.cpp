/*
 * Gathers trace text that is discarded when its line ends, turns state numbers into packed
 * colours, and supplies a debug-print function that ignores its arguments.
 */
#include "world/presentation/presentation_debug.h"

namespace Presentation {

Trace m_TraceSingleton;
Debug m_DebugSingleton;

Trace& Trace::operator<<(const char* text) {
    if (text != nullptr) {
        // Text too long for the string's own storage comes from the presentation heap, which must
        // exist by then.
        m_String += text;
    }
    return *this;
}

void Trace::OutputString(long /*level*/) {
    m_String.clear();
}

std::uint32_t Debug::MapStateToColour(unsigned long state) {
    constexpr auto Argb = [](std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
        return a << 24 | r << 16 | g << 8 | b;
    };
    // State 3 packs to 0x80800000, states 1 and 2 share the darker 0x80400000, and a state above 9
    // gives opaque white.
    switch (state) {
        case 0:
            return Argb(128, 128, 128, 128);
        case 1:
        case 2:
            return Argb(128, 64, 0, 0);
        case 3:
            return Argb(128, 128, 0, 0);
        case 4:
        case 5:
            return Argb(128, 0, 64, 0);
        case 6:
            return Argb(128, 0, 128, 0);
        case 7:
        case 8:
            return Argb(128, 0, 0, 64);
        case 9:
            return Argb(128, 0, 0, 128);
        default:
            return Argb(255, 255, 255, 255);
    }
}

void DebugMessage(const char* /*format*/, ...) {}

}  // namespace Presentation
