// The start screen: a row of up to five small dots counting up while the program is busy, drawn once as
// a standalone frame by the start-up code and afterwards by a render module into the main view. Dots
// show only while the screen is active.
#pragma once
#include <cstdint>

#include "assets/zone/camera_man_services.h"
#include "foundation/maths/time.h"
#include "framework/modules/module.h"
#include "framework/modules/render_scene.h"

// Layout, in virtual screen pixels; negative places count from the right or bottom edge.
inline long gStartScreenDotX = 64;
inline long gStartScreenDotY = -64;
inline long gStartScreenDotWidth = 2;
inline long gStartScreenDotHeight = 2;
inline long gStartScreenDotSpacing = 20;
inline float gStartScreenDotSpeed = 1.0f;  // dots a second

class cStartScreen {
public:
    static constexpr int kMaxDots = 5;

    static cStartScreen* GetMe();
    // One standalone frame: the count grows, and the dots are drawn when the last frame is done and the
    // screen is active.
    void Next();
    void Render();
    void QuadDraw(long x, long y, long w, long h, unsigned long colour);
    // The dots shown for a count: up to five, then cycling through 1 to 5.
    [[nodiscard]] static std::uint32_t DotsShown(std::uint32_t count);
    struct Rect {
        float left, top, right, bottom;
    };
    // A quad's edges in a region of virtual size vw x vh: negative places count from the right or bottom
    // edge, and a zero width or height reaches that edge.
    [[nodiscard]] static Rect QuadRect(long x, long y, long w, long h, long vw, long vh);
    // The vertex colour of a colour word 0xAARRGGBB: its bytes reversed, the alpha doubled and capped.
    [[nodiscard]] static std::uint32_t VertexColour(unsigned long colour);

    sRenderView mView;
    sCameraUpdate mCam{};
    std::uint32_t mDotCount = 0;
    std::uint32_t mDotFirst = 0;
    std::uint32_t mActiveFlag = 0;        // no operation of the start-up shows it
    std::uint32_t mColour = 0;            // carried
    std::uint32_t mTransitionedFlag = 0;  // bit value 1: hidden by the boot flow
    std::int16_t mMaterial = 0;
    cTime mTimeFirst{0};  // 0: timing not started
};

class cStartScreenModule final : public iModule {
public:
    cStartScreenModule();
    [[nodiscard]] const char* GetpModuleName() const override { return "StartScreenModule"; }
    eCallResult Init() override;
    eCallResult DeInit() override { return eCALL_SUCCESS; }
    // Main view only: the count follows the clock from the first call; the dots drawn while active.
    eCallResult Render(sRenderView& view, const cTime& time) override;
    // Reads the clock; tests may set their own.
    using Clock = cTime (*)();
    static void SetClock(Clock clock);

    cTime mLastTime{0};
};

// The front end's update and draw into the standalone frame's view: the front end links above the render
// framework and installs it.
using StartScreenFrontEnd = void (*)(sRenderView& view);
inline StartScreenFrontEnd gpStartScreenFrontEnd = nullptr;

// The start-screen module while the start-up code still draws its own frames; Next clears it.
extern cStartScreenModule* gpStartScreenModule;
void ExtBSShowNextScreen();
