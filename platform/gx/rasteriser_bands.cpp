#include "platform/gx/rasteriser_bands.h"

namespace Host {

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

void GXBandThreads::Run(const std::function<void(std::uint32_t)>& work) {
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mWork = &work;
        mBusy = static_cast<std::uint32_t>(mThreads.size());
        ++mGeneration;
    }
    mStart.notify_all();
    work(0);
    std::unique_lock<std::mutex> lock(mMutex);
    mDone.wait(lock, [this] { return mBusy == 0; });
    mWork = nullptr;
}

void GXBandThreads::Loop(std::uint32_t band) {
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
        (*work)(band);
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
