/*
 * Works out picture placement and retrace due times from its arguments and the pacer's own state.
 * It reads no clock and never sleeps: the caller passes in the time and does the waiting.
 * RetracePeriod supplies the period that RetracePacer::Next steps by.
 */
#include "platform/vi/live_timing.h"

#include "platform/vi/vi.h"

namespace Host::LiveVideo {

Rect FitPicture(int windowWidth, int windowHeight, bool wide) {
    if (windowWidth <= 0 || windowHeight <= 0) {
        return {};
    }
    const long long num = wide ? 16 : 4;
    const long long den = wide ? 9 : 3;
    Rect r;
    // Integer arithmetic so the same window always gives the same rectangle.
    if (static_cast<long long>(windowWidth) * den <= static_cast<long long>(windowHeight) * num) {
        r.w = windowWidth;
        // Rounds to nearest: a wide picture in a 1000x1000 window gets (9000 + 8) / 16 = 563
        // lines, and y = 218.
        r.h = static_cast<int>((static_cast<long long>(windowWidth) * den + num / 2) / num);
    } else {
        r.h = windowHeight;
        r.w = static_cast<int>((static_cast<long long>(windowHeight) * num + den / 2) / den);
    }
    r.x = (windowWidth - r.w) / 2;
    r.y = (windowHeight - r.h) / 2;
    return r;
}

std::chrono::nanoseconds RetracePeriod(std::uint32_t tvFormat) {
    if (tvFormat == VI_PAL) {
        return std::chrono::nanoseconds(20'000'000);
    }
    return std::chrono::nanoseconds(16'683'333);  // 1001/60000 s
}

// With a 20 ms period and a retrace due at 100, a call at 110 returns 100, already past, and keeps
// the beat at 120. A call at 130 counts one missed, returns 130 and sets 150 next.
RetracePacer::Clock::time_point RetracePacer::Next(Clock::time_point now, std::chrono::nanoseconds period) {
    ++mRetraces;
    // Counted before mNext is overwritten below; mStarted keeps the first call from measuring
    // against the clock's epoch.
    if (mStarted && now - mNext > period) {
        mMissed += static_cast<std::uint64_t>((now - mNext) / period);
    }
    if (!mStarted || now - mNext > period) {
        mNext = now;
        mStarted = true;
    }
    const Clock::time_point due = mNext;
    mNext += period;
    return due;
}

}  // namespace Host::LiveVideo
