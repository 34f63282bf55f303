// The music a disc without the game's music project gets: one channel, number 0, for the project's category,
// that keeps what it was asked to play and plays nothing, so that flows waiting on music wait for a skip as
// they would for a tune. The audio module answers with it until the project's own channel opens.
#pragma once
#include <cstdint>
#include <vector>

#include "audio/runtime/audio_runtime_services.h"

namespace audio {

class MusicRecorder final : public MusicHandler {
public:
    // Opens channel 0 for the project of that category: 0, or -1 when the category is 0 or the channel is open.
    int CreateChannel(unsigned int category);
    // Closes the channel when it serves that category.
    void CloseChannel(unsigned int category);

    // 0 when the channel serves the category, else -1.
    [[nodiscard]] int GetChannel(unsigned int category) const override;
    // Channel 0 with an event other than 0 plays it (a paused channel resumes); anything else does nothing.
    void PlayEvent(int channel, int event) override;
    [[nodiscard]] int GetCurrentEvent(int channel) const override;
    void PauseChannel(int channel) override;
    void UnPauseChannel(int channel) override;
    void StopChannel(int channel) override;
    [[nodiscard]] bool IsPlaying() const override;

    // Every event played on the channel, in order.
    [[nodiscard]] const std::vector<int>& PlayedEvents() const { return mPlayed; }

private:
    [[nodiscard]] bool Serves(int channel) const { return channel == 0 && mCategory != 0; }

    unsigned int mCategory = 0;  // 0 while the channel is closed
    int mLastEventPlayed = -1;
    bool mPlaying = false;
    bool mPaused = false;
    std::vector<int> mPlayed;
};

}  // namespace audio
