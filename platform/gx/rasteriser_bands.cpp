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
    mStop.store(true, std::memory_order_relaxed);
    mGeneration.fetch_add(1, std::memory_order_release);
    mGeneration.notify_all();
    for (std::thread& thread : mThreads) {
        thread.join();
    }
}

void GXBandThreads::Run(const std::function<void(std::uint32_t)>& work, const bool shared) {
    mWork = &work;
    mBusy.store(static_cast<std::uint32_t>(mThreads.size()), std::memory_order_relaxed);
    mGeneration.fetch_add(1, std::memory_order_release);
    mGeneration.notify_all();
    Timed(work, 0);
    for (std::uint32_t busy = mBusy.load(std::memory_order_acquire); busy != 0;
         busy = mBusy.load(std::memory_order_acquire)) {
        mBusy.wait(busy, std::memory_order_acquire);
    }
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
    std::uint32_t seen = 0;
    for (;;) {
        std::uint32_t generation = mGeneration.load(std::memory_order_acquire);
        for (; generation == seen; generation = mGeneration.load(std::memory_order_acquire)) {
            mGeneration.wait(seen, std::memory_order_acquire);
        }
        seen = generation;
        if (mStop.load(std::memory_order_relaxed)) {
            return;
        }
        Timed(*mWork, band);
        if (mBusy.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            mBusy.notify_one();
        }
    }
}

}  // namespace Host
