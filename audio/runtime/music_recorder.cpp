/*
 * Imitates a music channel with bookkeeping alone. A nonzero mCategory means the channel is open,
 * and Serves checks this for the channel calls. An event played never ends by itself: it counts as
 * playing until the channel is stopped or closed.
 */
#include "audio/runtime/music_recorder.h"

namespace audio {

int MusicRecorder::CreateChannel(const unsigned int category) {
    if (category == 0 || mCategory != 0) {
        return -1;
    }
    mCategory = category;
    mLastEventPlayed = -1;
    mPlaying = false;
    mPaused = false;
    return 0;
}

void MusicRecorder::CloseChannel(const unsigned int category) {
    if (category != 0 && category == mCategory) {
        // Must come before the category is cleared, as Serves would then refuse the stop and
        // mPlaying would stay set.
        StopChannel(0);
        mCategory = 0;
    }
}

int MusicRecorder::GetChannel(const unsigned int category) const {
    return category != 0 && category == mCategory ? 0 : -1;
}

void MusicRecorder::PlayEvent(const int channel, const int event) {
    if (!Serves(channel) || event == 0) {
        return;
    }
    mPaused = false;
    mPlaying = true;
    mLastEventPlayed = event;
    // The list is not emptied by closing or reopening, so it spans channels.
    mPlayed.push_back(event);
}

int MusicRecorder::GetCurrentEvent(const int channel) const {
    // mPlaying is tested because StopChannel leaves mLastEventPlayed unchanged.
    return Serves(channel) && mPlaying ? mLastEventPlayed : -1;
}

void MusicRecorder::PauseChannel(const int channel) {
    if (Serves(channel)) {
        mPaused = true;
    }
}

void MusicRecorder::UnPauseChannel(const int channel) {
    if (Serves(channel)) {
        mPaused = false;
    }
}

void MusicRecorder::StopChannel(const int channel) {
    if (Serves(channel)) {
        mPaused = false;
        mPlaying = false;
    }
}

bool MusicRecorder::IsPlaying() const {
    return mCategory != 0 && mPlaying;
}

}  // namespace audio
