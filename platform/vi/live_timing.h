// What the live display computes without a window: where a picture of the video mode's aspect ratio
// sits in a window, and when each retrace falls at the television's frame rate.
#pragma once
#include <chrono>
#include <cstdint>

namespace Host::LiveVideo {

struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const Rect&) const = default;
};

// The largest rectangle of the aspect ratio (16:9 when wide, else 4:3) that fits the window, centred.
[[nodiscard]] Rect FitPicture(int windowWidth, int windowHeight, bool wide);

// One field of the television format: a fiftieth of a second for PAL, about a sixtieth (59.94 Hz) for
// the others.
[[nodiscard]] std::chrono::nanoseconds RetracePeriod(std::uint32_t tvFormat);

// Retraces at a steady period on the steady clock. A caller that falls behind by more than a period
// starts again from now rather than rushing through the retraces it missed, and those count as missed.
class RetracePacer {
public:
    using Clock = std::chrono::steady_clock;

    // The time the next retrace falls due, given the time now; advances to the one after it.
    [[nodiscard]] Clock::time_point Next(Clock::time_point now, std::chrono::nanoseconds period);
    // Retraces asked for, and the television's refreshes that went by while the caller was behind.
    [[nodiscard]] std::uint64_t Retraces() const { return mRetraces; }
    [[nodiscard]] std::uint64_t Missed() const { return mMissed; }

private:
    Clock::time_point mNext{};
    bool mStarted = false;
    std::uint64_t mRetraces = 0;
    std::uint64_t mMissed = 0;
};

}  // namespace Host::LiveVideo
