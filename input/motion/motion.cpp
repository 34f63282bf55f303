/*
 * Collects the accelerometer samples of four controllers each simulation step and derives shake
 * magnitudes from them. UpdateControllers fetches the pad samples, shifts both histories, writes
 * the new samples at the front and then calls UpdateMagnitude. Index 0 is the newest entry, an
 * order that the shift, the copy and the magnitude window all depend on.
 */
#include "input/motion/motion.h"

#include <algorithm>

#include "input/pad/pad_manager.h"

namespace Wii {

Motion gMotion;
bool gDEBUG_WII_MOTION = false;

float LargestSquaredLength(const cVector* history, std::uint32_t newCount) {
    // The window covers at least 50 entries and at most the whole history: 3 new samples scan 50,
    // 120 scan 120. A shake thus stays visible for some updates after it happened.
    const std::uint32_t m =
        std::min<std::uint32_t>(std::max<std::uint32_t>(newCount, kMotionMagnitudeWindow), kMotionHistory);
    float largest = 0.0f;
    for (std::uint32_t i = 0; i < m; ++i) {
        const cVector& v = history[i];
        largest = std::max(largest, v.x * v.x + v.y * v.y + v.z * v.z);
    }
    return largest;
}

void ShiftHistory(cVector* history, std::uint32_t n) {
    // Runs from the end down so that each entry is read before it is overwritten. For n = 2, entry
    // 299 takes 297 and finally entry 2 takes 0.
    for (int i = kMotionHistory - 1; i >= static_cast<int>(n); --i) {
        history[i] = history[i - n];
    }
}

eCallResult Motion::Init() {
    for (int c = 0; c < 4; ++c) {
        Data& d = mData[c];
        d.lastDataBufferIndex = 0;
        d.remote = cVector(0.0f, 0.0f, 0.0f, 0.0f);
        d.nunChuck = cVector(0.0f, 0.0f, 0.0f, 0.0f);
        d.currentMagnitude = 0.0f;
        d.currentNunchuckMagnitude = 0.0f;
        ClearHistory(c);
    }
    return eCALL_SUCCESS;
}

eCallResult Motion::SimUpdate(const cTime&) {
    UpdateControllers();
    return eCALL_SUCCESS;
}

void Motion::ClearHistory(int c) {
    for (int i = 0; i < kMotionHistory; ++i) {
        mData[c].remoteHistory[i] = cVector(0.0f, 0.0f, 0.0f, 0.0f);
        mData[c].nunChuckHistory[i] = cVector(0.0f, 0.0f, 0.0f, 0.0f);
    }
}

// Reads newDataCount, so that and both histories must be up to date first.
void Motion::UpdateMagnitude(int c) {
    Data& d = mData[c];
    d.currentMagnitude = LargestSquaredLength(d.remoteHistory, d.newDataCount);
    d.currentNunchuckMagnitude = LargestSquaredLength(d.nunChuckHistory, d.newDataCount);
}

void Motion::UpdateControllers() {
    for (int c = 0; c < 4; ++c) {
        std::int32_t n = 0;
        std::int32_t first = 0;
        const KPADStatus* k = PlatformPadManager::GetKPADStatus(static_cast<std::uint8_t>(c), n, first);
        if (k == nullptr) {
            ClearHistory(c);  // the magnitudes keep their last values
            continue;
        }
        Data& d = mData[c];
        // Bounds the count before it becomes unsigned, where a negative value would turn into a
        // huge one.
        n = std::clamp(n, 0, PlatformPadManager::kSamplesPerFrame);
        d.newDataCount = static_cast<std::uint32_t>(n);
        ShiftHistory(d.remoteHistory, d.newDataCount);
        ShiftHistory(d.nunChuckHistory, d.newDataCount);
        for (int i = n - 1; i >= 0; --i) {
            d.remoteHistory[i] = cVector(k[i].acc.x, k[i].acc.y, k[i].acc.z, 0.0f);
            const KPADFSStatus& fs = k[i].ex_status.fs;
            d.nunChuckHistory[i] = cVector(fs.acc.x, fs.acc.y, fs.acc.z, 0.0f);
        }
        // With no new samples, entry 0 is still the previous newest one, so the current vectors
        // hold their last reading.
        d.remote = d.remoteHistory[0];
        d.nunChuck = d.nunChuckHistory[0];
        d.lastDataBufferIndex = static_cast<std::uint32_t>(first);
        UpdateMagnitude(c);
    }
}

}  // namespace Wii
