// A sound engine for the movie tests: streams are numbers, the playing position is set by the test,
// and every call that matters is logged.
#pragma once
#include <string>
#include <vector>

#include "audio/engine/sound_engine_services.h"

namespace movie_test {

// Replaces the sound engine with counters and a text log. Stream handles count up from 1, while
// the playing position and the latency are fields the test sets. Calls made between EnterCritical
// and LeaveCritical can be told apart in the log, because the hold and pitch lines carry a suffix
// while the critical count is above zero.
class FakeSoundEngine final : public iSoundEngineServices {
public:
    FakeSoundEngine() : mSlot(this) {}

    bool IsInited() const override { return inited; }
    void PlaySetDef(SNDPLAYOPTS* options) override {
        *options = SNDPLAYOPTS{};
        options->vol = 127;
        options->pitchmult = kSndNormalPitch;
    }
    int OutputLatency() const override { return latency; }
    int StreamCreateTap(STREAMHANDLE tap, const SNDPLAYOPTS&, int channels, int ms, void*, int size) override {
        log.push_back("create " + std::to_string(channels) + " " + std::to_string(ms) + " " + std::to_string(size));
        lastTap = tap;
        return ++streams;
    }
    void StreamDestroy(int stream) override { log.push_back("destroy " + std::to_string(stream)); }
    void StreamModifyHold(int request, int hold) override {
        log.push_back("hold " + std::to_string(request) + " " + std::to_string(hold) + Critical());
    }
    // Both arguments can be read back from the result: 2 channels and 500 ms give 2500.
    int StreamOverheadTap(int channels, int ms) const override { return 1000 * channels + ms; }
    void StreamPitchMult(int, int multiplier) override {
        log.push_back("pitch " + std::to_string(multiplier) + Critical());
    }
    int StreamQueueRequestId(int, int, int chunkRequest) override {
        log.push_back("queue " + std::to_string(chunkRequest));
        return 77;
    }
    int StreamStatus(int) const override { return 77; }
    // Only 77, the id that queueing and StreamStatus return, yields the position; a wrong id shows
    // up as 0.
    int RequestStatus(int request) const override { return request == 77 ? position : 0; }
    void EnterCritical() override { ++critical; }
    void LeaveCritical() override { --critical; }

    std::string Critical() const { return critical > 0 ? " (critical)" : ""; }

    bool inited = true;
    int latency = 0;
    int position = 0;
    int streams = 0;
    int critical = 0;
    STREAMHANDLE lastTap = nullptr;
    std::vector<std::string> log;

private:
    // Declared last, so the log and the counters outlive it.
    ScopedService<iSoundEngineServices> mSlot;
};

}  // namespace movie_test
