// What the live window costs, against the host rasteriser's own frame time: frames per second of the
// whole render pass of a front-end menu frame (its GX commands submitted, the host GPU run, the display
// copy, the retrace), three ways in one run:
// - Headless: no picture is drawn (tests and headless runs);
// - Rasteriser: the display tap's rasteriser draws every frame and the picture is dropped;
// - Window: the live window, unpaced, draws and shows every frame.
// Window minus Rasteriser is the window's own cost. The window opens on whatever display SDL finds; with
// none, SDL's dummy driver stands in (the label names the driver).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gx/display_tap.h"
#include "platform/gx/gx.h"
#include "platform/gx/gx_display.h"
#include "platform/gx/gx_draw.h"
#include "platform/os/os_arena.h"
#include "platform/vi/live_video.h"
#include "platform/vi/vi.h"

namespace {

constexpr float kWidth = 640;
constexpr float kHeight = 448;

struct Rgba {
    std::uint8_t r, g, b, a;
};

void Quad(float x0, float y0, float x1, float y1, Rgba top, Rgba bottom) {
    GXBegin(GX_QUADS, 0, 4);
    const float corners[4][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        const Rgba c = i < 2 ? top : bottom;
        GXPosition3f32(corners[i][0], corners[i][1], -0.5f);
        GXColor4u8(c.r, c.g, c.b, c.a);
        GXTexCoord2f32(corners[i][2], corners[i][3]);
    }
    GXEnd();
}

// A 32 x 8 button face in RGBA8 tiles: a bevelled light bar.
std::vector<std::uint8_t> ButtonTexels() {
    constexpr std::uint32_t w = 32;
    constexpr std::uint32_t h = 8;
    std::vector<std::uint8_t> out((w / 4) * (h / 4) * 64, 0);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const std::uint8_t v = static_cast<std::uint8_t>(edge ? 90 : 200 + y * 6);
            std::uint8_t* tile = &out[((y / 4) * (w / 4) + x / 4) * 64];
            const std::uint32_t at = 2 * ((y % 4) * 4 + x % 4);
            tile[at] = 230, tile[at + 1] = v, tile[32 + at] = v, tile[32 + at + 1] = v;
        }
    }
    return out;
}

// One menu frame: a gradient background, a translucent panel, six textured buttons (one lit) and a title
// bar, then the display copy.
void MenuFrame(const GXTexObj& button) {
    const float ortho[4][4] = {{2.0f / kWidth, 0, 0, -1}, {0, -2.0f / kHeight, 0, 1}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    GXSetProjection(ortho, GX_ORTHOGRAPHIC);
    GXSetViewport(0, 0, kWidth, kHeight, 0, 1);
    GXSetZMode(false, GX_ALWAYS, false);
    GXSetNumTevStages(1);
    GXSetTevOrder(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(0, GX_PASSCLR);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, 0);
    Quad(0, 0, kWidth, kHeight, {20, 40, 110, 255}, {5, 10, 40, 255});
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 0);
    Quad(120, 80, 520, 400, {0, 0, 0, 140}, {0, 0, 0, 200});
    Quad(60, 24, 580, 64, {240, 200, 60, 255}, {200, 140, 20, 255});
    GXLoadTexObj(&button, GX_TEXMAP0);
    GXSetTevOrder(0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(0, GX_MODULATE);
    for (int i = 0; i < 6; ++i) {
        const float y = 100.0f + 48.0f * static_cast<float>(i);
        const Rgba tint = i == 2 ? Rgba{255, 230, 120, 255} : Rgba{170, 190, 230, 255};
        Quad(160, y, 480, y + 36, tint, tint);
    }
    GXSetDispCopySrc(0, 0, static_cast<std::uint16_t>(kWidth), static_cast<std::uint16_t>(kHeight));
    GXCopyDisp(nullptr, true);
    GXFlush();
    static_cast<void>(Host::GXRunGpu());
    VIWaitForRetrace();
}

enum class Mode { Headless, Rasteriser, Window };

void RenderPass(benchmark::State& state, Mode mode) {
    std::vector<std::uint8_t> memory(4u << 20);
    Host::ResetGX();
    Host::ResetVideo();
    static_cast<void>(GXInit(memory.data(), static_cast<std::uint32_t>(memory.size())));
    // The host GPU reads textures only from console memory, as the game's own do.
    const std::vector<std::uint8_t> texels = ButtonTexels();
    void* const texelsAt = OSAllocFromMEM2ArenaLo(static_cast<std::uint32_t>(texels.size()), 32);
    if (texelsAt == nullptr) {
        state.SkipWithError("no room for the button texture in console memory");
        return;
    }
    std::memcpy(texelsAt, texels.data(), texels.size());
    GXTexObj button;
    GXInitTexObj(&button, texelsAt, 32, 8, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, false);
    if (mode == Mode::Rasteriser) {
        Host::SetDisplaySink([](const Host::GXPicture& picture) { benchmark::DoNotOptimize(picture.rgba.data()); });
    } else if (mode == Mode::Window) {
        if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
            std::getenv("SDL_VIDEODRIVER") == nullptr) {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
        }
        std::string error;
        if (!Host::LiveVideo::Open(&error)) {
            state.SkipWithError(("no window: " + error).c_str());
            return;
        }
        Host::LiveVideo::SetPaced(false);
        state.SetLabel(std::string("video driver ") + SDL_GetCurrentVideoDriver());
    }
    for (auto _ : state) {
        MenuFrame(button);
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    Host::LiveVideo::Close();
    Host::SetDisplaySink(nullptr);
    Host::ResetGX();
    Host::ResetVideo();
    Host::ResetArenas();
}

void Headless(benchmark::State& state) {
    RenderPass(state, Mode::Headless);
}
void Rasteriser(benchmark::State& state) {
    RenderPass(state, Mode::Rasteriser);
}
void Window(benchmark::State& state) {
    RenderPass(state, Mode::Window);
}

}  // namespace

BENCHMARK(Headless)->Unit(benchmark::kMillisecond);
BENCHMARK(Rasteriser)->Unit(benchmark::kMillisecond);
BENCHMARK(Window)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
