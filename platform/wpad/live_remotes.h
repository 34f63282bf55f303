// Live remotes: the window's keyboard and mouse, and game controllers, as up to four remotes through
// the key map of live_keys.h. The keyboard plays remote 0 until F2 to F4 choose another; the mouse is
// always remote 0's pointer, valid while it is over the picture. A controller plugged in joins as the
// lowest free remote (from 1, then 0) and leaves when it is unplugged; each join and leave reaches the
// game as a connect or disconnect. A key or button counts as held for at least kMinHold from its press,
// however soon it is released, so that a game reading only its newest sample each frame sees it.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>

#include "platform/vi/live_timing.h"

union SDL_Event;

namespace Host::Wpad {

class LiveRemotes {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kRemotes = 4;
    static constexpr auto kShake = std::chrono::milliseconds(250);
    static constexpr auto kMinHold = std::chrono::milliseconds(120);  // as long as a terminal key's

    // Connects remote 0 for the keyboard and mouse.
    void Begin();
    // Disconnects every remote it connected.
    void End();

    // One event of the window; picture is where the picture sits in it.
    void Handle(const SDL_Event& event, Clock::time_point now, const LiveVideo::Rect& picture);
    // A controller (by SDL instance id) joins; false when every remote is taken.
    bool AttachController(std::int32_t instance);
    // False when the controller played no remote.
    bool DetachController(std::int32_t instance);
    // Queues one sample on every remote it plays.
    void Sample(Clock::time_point now);

    [[nodiscard]] int KeyboardRemote() const { return mKeyboard; }
    // The remote a controller plays, -1 when none.
    [[nodiscard]] int ControllerRemote(std::int32_t instance) const;

private:
    static constexpr std::int32_t kNoController = -1;
    struct Remote {
        bool connected = false;  // connected by us
        std::int32_t controller = kNoController;
        std::uint16_t held = 0;                       // controller buttons down
        std::array<Clock::time_point, 16> pressed{};  // last press of each button, keyboard or controller
        Clock::time_point shake{};
        bool shaking = false;
    };

    void Press(int remote, std::uint16_t buttons, Clock::time_point now);
    void StartShake(int remote, Clock::time_point now);
    void Play(int remote);
    void Drop(int remote);
    void Pointer(int x, int y, const LiveVideo::Rect& picture);

    std::array<Remote, kRemotes> mRemotes{};
    int mKeyboard = 0;
    std::uint16_t mKeysHeld = 0;
    float mPointer[2] = {0.0f, 0.0f};
    bool mPointerValid = false;
};

// The live backend: needs the live window open (live_video.h); takes its input events, opens game
// controllers as they are plugged in and samples the remotes after every pump. False when the window
// is not open.
bool StartLiveRemotes();
void StopLiveRemotes();

}  // namespace Host::Wpad
