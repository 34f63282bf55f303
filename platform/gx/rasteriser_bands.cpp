#include "platform/gx/rasteriser_bands.h"

#include <algorithm>
#include <ctime>

#include "platform/os/host_allocator.h"

namespace Host {

namespace {

[[nodiscard]] double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

void GXBandThreads::Timed(const std::function<void(std::uint32_t)>& work, std::uint32_t band) {
    const double start = ThreadSeconds();
    work(band);
    if (band < kMostBands) {
        mBandSeconds[band] = ThreadSeconds() - start;
    }
}

GXBandThreads::GXBandThreads(std::uint32_t bands) {
    for (std::uint32_t band = 1; band < bands; ++band) {
        mThreads.emplace_back([this, band] { Loop(band); });
    }
}

GXBandThreads::~GXBandThreads() {
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mStart.notify_all();
    for (std::thread& thread : mThreads) {
        thread.join();
    }
}

void GXBandThreads::Run(const std::function<void(std::uint32_t)>& work, const bool shared) {
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mWork = &work;
        mBusy = static_cast<std::uint32_t>(mThreads.size());
        ++mGeneration;
    }
    mStart.notify_all();
    Timed(work, 0);
    std::unique_lock<std::mutex> lock(mMutex);
    mDone.wait(lock, [this] { return mBusy == 0; });
    mWork = nullptr;
    const auto used = mBandSeconds.begin() + std::min<std::size_t>(Bands(), kMostBands);
    double all = 0.0;
    for (auto band = mBandSeconds.begin(); band != used; ++band) {
        all += *band;
    }
    mTimes.all += all;
    mTimes.slowest +=
        shared ? all / static_cast<double>(used - mBandSeconds.begin()) : *std::max_element(mBandSeconds.begin(), used);
}

void GXBandThreads::Loop(std::uint32_t band) {
    const HostMemoryScope hostMemory;  // a drawing thread is the host's alone
    std::uint64_t seen = 0;
    for (;;) {
        const std::function<void(std::uint32_t)>* work = nullptr;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mStart.wait(lock, [this, seen] { return mStop || mGeneration != seen; });
            if (mStop) {
                return;
            }
            seen = mGeneration;
            work = mWork;
        }
        Timed(*work, band);
        bool last = false;
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            last = --mBusy == 0;
        }
        if (last) {
            mDone.notify_one();
        }
    }
}

}  // namespace Host
