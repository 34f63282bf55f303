#include "platform/vi/live_video.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gx/display_tap.h"
#include "platform/os/os_reset.h"
#include "platform/sc/sc.h"
#include "platform/vi/sdl_calls.h"
#include "platform/vi/vi.h"

namespace Host::LiveVideo {
namespace {

constexpr int kHeight = 480;  // the window opens at one line per television line

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    std::thread::id owner;
    RetracePacer pacer;
    EventSink sink = nullptr;
    PumpedHook pumped = nullptr;
    bool redraw = true;
    bool paced = true;
    bool closeRequested = false;
    std::uint32_t presented = 0;

    // The newest picture, written by the GPU's thread.
    std::mutex lock;
    std::vector<std::uint8_t> picture;
    int pictureWidth = 0;
    int pictureHeight = 0;
    bool fresh = false;
    std::uint32_t received = 0;
};

std::unique_ptr<Window> gWindow;
// The pacing outlives the window, for the report at exit.
std::uint64_t gPacedRetraces = 0;
std::uint64_t gMissedRetraces = 0;

void ReportMissedFrames() {
    const std::uint64_t paced = gPacedRetraces + (gWindow != nullptr ? gWindow->pacer.Retraces() : 0);
    const std::uint64_t missed = gMissedRetraces + (gWindow != nullptr ? gWindow->pacer.Missed() : 0);
    if (paced != 0) {
        // Each retrace waited for is one refresh; the missed ones went by while the program was behind.
        std::fprintf(stderr, "vantor: live window: %llu of %llu frames missed (television refreshes gone by unshown)\n",
                     static_cast<unsigned long long>(missed), static_cast<unsigned long long>(missed + paced));
    }
}

bool Wide() {
    return SCGetAspectRatio() == 1;
}

void OnPicture(const GXPicture& picture) {
    Window& w = *gWindow;
    std::lock_guard guard(w.lock);
    w.picture = picture.rgba;
    w.pictureWidth = static_cast<int>(picture.width);
    w.pictureHeight = static_cast<int>(picture.height);
    w.fresh = true;
    ++w.received;
}

// Uploads a fresh picture into the texture; false when there is nothing to show.
bool Upload(Window& w) {
    std::lock_guard guard(w.lock);
    if (!w.fresh) {
        return w.texture != nullptr;
    }
    w.fresh = false;
    if (w.pictureWidth <= 0 || w.pictureHeight <= 0) {
        return w.texture != nullptr;
    }
    if (w.texture == nullptr || w.textureWidth != w.pictureWidth || w.textureHeight != w.pictureHeight) {
        if (w.texture != nullptr) {
            Sdl()->DestroyTexture(w.texture);
        }
        w.texture = Sdl()->CreateTexture(w.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                         w.pictureWidth, w.pictureHeight);
        w.textureWidth = w.pictureWidth;
        w.textureHeight = w.pictureHeight;
        if (w.texture == nullptr) {
            return false;
        }
    }
    Sdl()->UpdateTexture(w.texture, nullptr, w.picture.data(), w.pictureWidth * 4);
    w.redraw = true;
    return true;
}

void Present(Window& w) {
    const bool shown = Upload(w);
    if (!w.redraw) {
        return;
    }
    w.redraw = false;
    Sdl()->SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    Sdl()->RenderClear(w.renderer);
    if (shown) {
        int width = 0;
        int height = 0;
        Sdl()->GetRendererOutputSize(w.renderer, &width, &height);
        const Rect r = FitPicture(width, height, Wide());
        const SDL_Rect dest{r.x, r.y, r.w, r.h};
        Sdl()->RenderCopy(w.renderer, w.texture, nullptr, &dest);
    }
    Sdl()->RenderPresent(w.renderer);
    ++w.presented;
}

void Handle(Window& w, const SDL_Event& e) {
    if (e.type == SDL_QUIT) {
        w.closeRequested = true;
        return;
    }
    if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            w.closeRequested = true;
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            w.redraw = true;
        }
    }
    if (w.sink != nullptr) {
        w.sink(e);
    }
}

void OnRetrace() {
    Window& w = *gWindow;
    if (w.paced) {
        // The configured video mode's format (its mode number over four) once there is one.
        const VideoState video = GetVideoState();
        const std::uint32_t format = video.configures != 0 ? video.mode.viTVmode >> 2 : VIGetTvFormat();
        const RetracePacer::Clock::time_point due = w.pacer.Next(RetracePacer::Clock::now(), RetracePeriod(format));
        std::this_thread::sleep_until(due);
    }
    if (std::this_thread::get_id() != w.owner) {
        return;
    }
    Pump();
    Present(w);
}

}  // namespace

bool Open(std::string* error) {
    if (gWindow != nullptr) {
        return true;
    }
    const char* missing = nullptr;
    if (Sdl(&missing) == nullptr) {
        if (error != nullptr) {
            *error = missing;
        }
        return false;
    }
    // The host layer turns signals into the power and reset buttons itself.
    Sdl()->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    Sdl()->SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The window only shows what the host's rasteriser drew. A GL renderer (or a GL-backed window surface)
    // would load the system's GL driver, whose shader compiler allocates through the program's operator
    // new, that is from the game's own heap, and exhausts it.
    Sdl()->SetHint(SDL_HINT_RENDER_DRIVER, "software");
    Sdl()->SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (Sdl()->InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error != nullptr) {
            *error = Sdl()->GetError();
        }
        return false;
    }
    // Where no display answers, SDL falls back to a driver that shows nothing, and the game would run on
    // unseen: such a driver is taken only when SDL_VIDEODRIVER asks for one.
    const char* const driver = Sdl()->GetCurrentVideoDriver();
    const char* const asked = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        (asked == nullptr || *asked == '\0')) {
        if (error != nullptr) {
            *error = std::string("no display answered; SDL offers only its invisible \"") + driver + "\" driver";
        }
        Sdl()->QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    auto w = std::make_unique<Window>();
    const int width = Wide() ? (kHeight * 16 + 4) / 9 : kHeight * 4 / 3;
    w->window = Sdl()->CreateWindow("Vantor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, kHeight,
                                    SDL_WINDOW_RESIZABLE);
    if (w->window != nullptr) {
        w->renderer = Sdl()->CreateRenderer(w->window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (w->renderer == nullptr) {
        if (error != nullptr) {
            *error = Sdl()->GetError();
        }
        if (w->window != nullptr) {
            Sdl()->DestroyWindow(w->window);
        }
        Sdl()->QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    w->owner = std::this_thread::get_id();
    gWindow = std::move(w);
    SetEndOfRunReport(&ReportMissedFrames);
    Present(*gWindow);  // black until the first picture
    SetDisplaySink(&OnPicture);
    SetRetraceHook(&OnRetrace);
    return true;
}

void Close() {
    if (gWindow == nullptr) {
        return;
    }
    SetRetraceHook(nullptr);
    SetDisplaySink(nullptr);
    gPacedRetraces += gWindow->pacer.Retraces();
    gMissedRetraces += gWindow->pacer.Missed();
    if (gWindow->texture != nullptr) {
        Sdl()->DestroyTexture(gWindow->texture);
    }
    Sdl()->DestroyRenderer(gWindow->renderer);
    Sdl()->DestroyWindow(gWindow->window);
    gWindow.reset();
    Sdl()->QuitSubSystem(SDL_INIT_VIDEO);
}

bool IsOpen() {
    return gWindow != nullptr;
}

Rect PictureArea() {
    if (gWindow == nullptr) {
        return {};
    }
    const Rect window = WindowArea();
    return FitPicture(window.w, window.h, Wide());
}

Rect WindowArea() {
    if (gWindow == nullptr) {
        return {};
    }
    Rect r;
    Sdl()->GetWindowSize(gWindow->window, &r.w, &r.h);
    return r;
}

std::uint32_t WindowId() {
    return gWindow != nullptr ? Sdl()->GetWindowID(gWindow->window) : 0;
}

void SetPaced(bool paced) {
    if (gWindow != nullptr) {
        gWindow->paced = paced;
    }
}

void SetEventSink(EventSink sink, PumpedHook pumped) {
    if (gWindow != nullptr) {
        gWindow->sink = sink;
        gWindow->pumped = pumped;
    }
}

void Pump() {
    if (gWindow == nullptr || std::this_thread::get_id() != gWindow->owner) {
        return;
    }
    Window& w = *gWindow;
    SDL_Event e;
    while (Sdl()->PollEvent(&e) != 0) {
        Handle(w, e);
    }
    if (w.pumped != nullptr) {
        w.pumped();
    }
    if (w.closeRequested) {
        w.closeRequested = false;
        RaisePowerRequest();
    }
}

std::uint64_t PacedRetraces() {
    return gPacedRetraces + (gWindow != nullptr ? gWindow->pacer.Retraces() : 0);
}

std::uint64_t MissedRetraces() {
    return gMissedRetraces + (gWindow != nullptr ? gWindow->pacer.Missed() : 0);
}

std::uint32_t ReceivedPictures() {
    if (gWindow == nullptr) {
        return 0;
    }
    std::lock_guard guard(gWindow->lock);
    return gWindow->received;
}

std::uint32_t PresentedFrames() {
    return gWindow != nullptr ? gWindow->presented : 0;
}

}  // namespace Host::LiveVideo

// SDL's D-Bus connection (screen saver, input methods) lives in memory libdbus keeps out of the leak
// check's sight until the process ends; the sanitizer build would report it on every power-off.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
