/*
 * Splits one piece of work over lasting threads and the caller, and adds up the CPU time spent.
 * Run publishes the work by moving the generation on; each Loop then does its band and takes one
 * off the busy count, while the caller does band 0 and sleeps until that count is zero. The work
 * pointer and the times are plain members, so two threads must not call Run at once.
 */
#include "platform/gx/rasteriser_bands.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <ctime>

#include "platform/os/host_allocator.h"

namespace Host {

namespace {

// The futex calls hand the kernel the atomic's address as a plain 32-bit word.
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
              std::atomic<std::uint32_t>::is_always_lock_free);

[[nodiscard]] double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Sleeps while the word holds seen; may return early.
void Sleep(std::atomic<std::uint32_t>& word, std::uint32_t seen) {
    // The kernel compares the word with seen before sleeping, so a change made since the caller's
    // load is not slept through.
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
}

void Wake(std::atomic<std::uint32_t>& word, int threads) {
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, threads, nullptr, nullptr, 0);
}

}  // namespace

void GXBandThreads::Timed(const std::function<void(std::uint32_t)>& work, std::uint32_t band) {
    const double start = ThreadSeconds();
    work(band);
    if (band < kMostBands) {
        mBandSeconds[band].value = ThreadSeconds() - start;
    }
}

GXBandThreads::GXBandThreads(std::uint32_t bands) {
    for (std::uint32_t band = 1; band < bands; ++band) {
        mThreads.emplace_back([this, band] { Loop(band); });
    }
}

GXBandThreads::~GXBandThreads() {
    // Stored before the release increment, so a thread that sees the new generation also sees the
    // stop and leaves mWork alone.
    mStop.store(true, std::memory_order_relaxed);
    mGeneration.value.fetch_add(1, std::memory_order_release);
    Wake(mGeneration.value, INT_MAX);
    for (std::thread& thread : mThreads) {
        thread.join();
    }
}

void GXBandThreads::Run(const std::function<void(std::uint32_t)>& work, const bool shared) {
    mWork = &work;
    mBusy.value.store(static_cast<std::uint32_t>(mThreads.size()), std::memory_order_relaxed);
    mGeneration.value.fetch_add(1, std::memory_order_release);
    Wake(mGeneration.value, INT_MAX);
    Timed(work, 0);
    WaitForBands();
    mWork = nullptr;
    const std::size_t used = std::min<std::size_t>(Bands(), kMostBands);
    double all = 0.0, slowest = 0.0;
    for (std::size_t band = 0; band < used; ++band) {
        all += mBandSeconds[band].value;
        slowest = std::max(slowest, mBandSeconds[band].value);
    }
    mTimes.all += all;
    // With band times 1, 1 and 4, this adds 4, or 6 / 3 = 2 when shared.
    mTimes.slowest += shared ? all / static_cast<double>(used) : slowest;
}

void GXBandThreads::WaitForBands() {
    for (;;) {
        std::uint32_t busy = mBusy.value.load(std::memory_order_acquire);
        if ((busy & ~kCallerWaits) == 0) {
            return;
        }
        // Said before sleeping, so that the last band to finish makes a wake-up only when the caller sleeps.
        if ((busy & kCallerWaits) == 0 &&
            !mBusy.value.compare_exchange_weak(busy, busy | kCallerWaits, std::memory_order_acquire)) {
            continue;
        }
        Sleep(mBusy.value, busy | kCallerWaits);
    }
}

void GXBandThreads::Loop(std::uint32_t band) {
    const HostMemoryScope hostMemory;  // a drawing thread is the host's alone
    // The generation also starts at 0, so a thread that starts late still finds the first run.
    std::uint32_t seen = 0;
    for (;;) {
        std::uint32_t generation = mGeneration.value.load(std::memory_order_acquire);
        for (; generation == seen; generation = mGeneration.value.load(std::memory_order_acquire)) {
            Sleep(mGeneration.value, seen);
        }
        seen = generation;
        if (mStop.load(std::memory_order_relaxed)) {
            return;
        }
        Timed(*mWork, band);
        // fetch_sub returns the value before it: the flag plus 1 means this was the last busy band
        // and the caller has announced its sleep.
        if (mBusy.value.fetch_sub(1, std::memory_order_acq_rel) == (kCallerWaits | 1)) {
            Wake(mBusy.value, 1);
        }
    }
}

}  // namespace Host
