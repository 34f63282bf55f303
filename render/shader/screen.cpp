#include "render/shader/screen.h"

#include "platform/vi/vi.h"

void Screen::Open(int width, int height, eTvSystemType tvSystem) {
    current_ScreenWidth = static_cast<std::uint16_t>(width);
    current_ScreenHeight = static_cast<std::uint16_t>(height);
    m_TVSystem = tvSystem;
    m_TVSystemRefreshRate = tvSystem == eTVSYSTEM_PAL ? 50.0f : 59.94f;
}

int Screen::WaitVSync() {
    VIFlush();
    VIWaitForRetrace();
    return 0;
}
