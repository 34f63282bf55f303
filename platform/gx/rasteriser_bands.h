// Threads that draw bands of the frame buffer together: the caller draws band 0 and waits for the others.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Host {

class GXBandThreads {
public:
    explicit GXBandThreads(std::uint32_t bands);
    ~GXBandThreads();
    GXBandThreads(const GXBandThreads&) = delete;
    GXBandThreads& operator=(const GXBandThreads&) = delete;

    [[nodiscard]] std::uint32_t Bands() const { return static_cast<std::uint32_t>(mThreads.size()) + 1; }
    // Runs work(band) for every band, band 0 on the calling thread; returns when all have finished.
    void Run(const std::function<void(std::uint32_t band)>& work);

private:
    void Loop(std::uint32_t band);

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
