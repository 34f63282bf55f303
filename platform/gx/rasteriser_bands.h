// Threads that draw bands of the frame buffer together: the caller draws band 0 and waits for the others.
#pragma once
#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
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

    static constexpr std::uint32_t kMostBands = 16;
    std::array<double, kMostBands> mBandSeconds{};  // each band writes its own before it reports done
    GXBandTimes mTimes;

    std::vector<std::thread> mThreads;
    std::mutex mMutex;
    std::condition_variable mStart;
    std::condition_variable mDone;
    const std::function<void(std::uint32_t)>* mWork = nullptr;
    std::uint64_t mGeneration = 0;
    std::uint32_t mBusy = 0;
    bool mStop = false;
};

}  // namespace Host
