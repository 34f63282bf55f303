// The screen: opened once at start-up, it chooses the video mode from the console's settings, makes
// the external frame buffer the video interface shows, and publishes the display size, TV system,
// aspect and refresh rate.
#pragma once
#include <cstdint>

#include "foundation/memory/allocator.h"
#include "framework/services/shader_core_services.h"
#include "platform/gx/gx_display.h"

class Screen {
public:
    // The start-up form: only mem takes part; the mode comes from the console's settings. Stops the
    // program when the frame buffer or the start-up FIFO cannot be had.
    static void Open(unsigned long width, unsigned long height, unsigned long PSM, unsigned long zPSM,
                     eTvSystemType system, bool, bool, short, bool, QV::Allocator::ITaggedAllocator* mem);
    // Builds the render mode from the TV format and settings and configures the video interface.
    static void SetDispEnv(unsigned long first, unsigned long filter_mode);
    [[nodiscard]] static bool GetIsProgressive();
    // Flushes the video settings and waits for the next retrace.
    static int WaitVSync();

    static inline GXRenderModeObj rmodeobj{};
    static inline GXRenderModeObj* rmode = &rmodeobj;

    // The external frame buffer the video interface shows.
    static inline void* FrameBuffer1 = nullptr;
    static inline void* CurrentBuffer = nullptr;
    static inline unsigned long current_fbSize = 0;

    static inline void* DefaultFifo_ua = nullptr;
    static inline void* DefaultFifo = nullptr;
    static inline GXFifoObj DefaultFifoObj{};
    static inline bool bDefaultAttached = true;

    static inline std::uint16_t current_ScreenWidth = 640;
    static inline std::uint16_t current_ScreenHeight = 448;
    static inline eTvSystemType m_TVSystemType = eTVSYSTEM_NTSC;
    static inline eTvAspectType m_TVAspectType = eTVASPECT_4_3;
    // 50 Hz on a PAL console that is not in 60 Hz mode, 59.94 otherwise.
    static inline float m_TVSystemRefreshRate = 59.94f;
};
