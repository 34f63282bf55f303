// Whose bank loads may run: the services' first, then pending music, one source at a time; a source that
// finishes hands over to the next within the same step.
#pragma once

namespace audio {

class IBankLoading;

class BankLoadingTurn {
public:
    enum State : int { kIdle = 0, kServices = 1, kMusic = 2 };

    // One step; true while a source is loading. Either source may be missing.
    bool Step(IBankLoading* services, IBankLoading* music);
    [[nodiscard]] State Current() const { return mState; }

private:
    State mState = kIdle;
};

}  // namespace audio
