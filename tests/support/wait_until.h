// Waits for what another thread does (a read the disc's worker finishes, a chunk a stream delivers): polls
// until it holds, giving the processor away between polls, for at most a wall-clock limit. A count of polls
// is no limit: on a loaded machine the other thread may not run at all while the count runs out, and a test
// that gives up then tears down what that thread still uses.
#pragma once
#include <chrono>
#include <thread>

namespace test_wait {

inline constexpr std::chrono::seconds kOtherThreadLimit{60};

// True once `ready()` holds; false when it still does not after `limit`.
template <class Ready>
[[nodiscard]] bool Until(Ready ready, std::chrono::milliseconds limit = kOtherThreadLimit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return ready();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

}  // namespace test_wait
