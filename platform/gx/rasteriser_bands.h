// Threads that draw bands of the frame buffer together: the caller draws band 0 and waits for the others.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace Host {

// CPU seconds the bands' work took: all of it, and the sum over the runs of each run's slowest band (what
// the runs would take on cores of their own).
struct GXBandTimes {
    double all = 0.0;
    double slowest = 0.0;
};

class GXBandThreads {
public:
    explicit GXBandThreads(std::uint32_t bands);
    ~GXBandThreads();
    GXBandThreads(const GXBandThreads&) = delete;
    GXBandThreads& operator=(const GXBandThreads&) = delete;

    [[nodiscard]] std::uint32_t Bands() const { return static_cast<std::uint32_t>(mThreads.size()) + 1; }
    // Runs work(band) for every band, band 0 on the calling thread; returns when all have finished. shared:
    // the bands take parts of the work as they come, so on cores of their own they would finish together, and
    // the run counts its bands' mean time as its slowest (a band kept off its core takes fewer parts).
    void Run(const std::function<void(std::uint32_t band)>& work, bool shared = false);

    // Since the threads started.
    [[nodiscard]] GXBandTimes SpentSoFar() const { return mTimes; }

private:
    void Loop(std::uint32_t band);
    // Runs work(band) and notes the CPU time the band took.
    void Timed(const std::function<void(std::uint32_t)>& work, std::uint32_t band);
    // Waits until no band but the caller's is busy.
    void WaitForBands();

    static constexpr std::uint32_t kMostBands = 16;
    // Each on a cache line of its own: the threads write them, and reading one should not take another's line.
    struct alignas(64) Word {
        std::atomic<std::uint32_t> value{0};
    };
    struct alignas(64) Seconds {
        double value = 0.0;
    };
    std::array<Seconds, kMostBands> mBandSeconds{};  // each band writes its own before it reports done
    GXBandTimes mTimes;

    std::vector<std::thread> mThreads;
    // A run starts when the generation moves on (the work set before it) and ends when no thread is busy: each
    // thread sleeps on the one word it needs (a futex, with no spinning), so a run wakes each thread once.
    const std::function<void(std::uint32_t)>* mWork = nullptr;
    Word mGeneration;
    // The busy threads, and kCallerWaits while the calling thread sleeps on it (else no wake-up is made).
    Word mBusy;
    static constexpr std::uint32_t kCallerWaits = 1u << 31;
    std::atomic<bool> mStop{false};
};

}  // namespace Host
