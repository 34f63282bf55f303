// Accumulates timing samples in whatever unit the caller passes.
#pragma once
#include <cstdint>

struct sProfilerCounter {
    void Init() { *this = sProfilerCounter{}; }
    void Start(std::uint32_t time) { mStamp = time; }
    void Stop(std::uint32_t time) { Record(time - mStamp); }  // wraps, as the counter always did
    void Update(std::uint32_t sample) {
        mStamp = 0;
        Record(sample);
    }

    std::uint32_t mBudget = 0;  // what the sampled value should stay under; kept, not enforced
    std::uint32_t mHighTide = 0;
    std::uint32_t mHits = 0;
    std::uint32_t mStamp = 0;
    std::uint64_t mTotal = 0;
    std::uint32_t mValue = 0;

private:
    void Record(std::uint32_t sample) {
        mValue = sample;
        mTotal += sample;
        ++mHits;
        if (sample > mHighTide) {
            mHighTide = sample;
        }
    }
};
