// The screen: display size, TV system and refresh rate.
#pragma once
#include <cstdint>

#include "render/shader/shader_core_services.h"

class Screen {
public:
    static void Open(int width, int height, eTvSystemType tvSystem);
    // Flushes the video settings and waits for the next retrace.
    static int WaitVSync();

    // The external frame buffer the video interface shows.
    static inline void* CurrentBuffer = nullptr;

    static inline std::uint16_t current_ScreenWidth = 0;
    static inline std::uint16_t current_ScreenHeight = 0;
    static inline eTvSystemType m_TVSystem = eTVSYSTEM_NTSC;
    static inline eTvAspectType m_TVAspectType = eTVASPECT_4_3;
    // 50 Hz on a PAL console that is not in 60 Hz mode, 59.94 otherwise.
    static inline float m_TVSystemRefreshRate = 59.94f;
};
