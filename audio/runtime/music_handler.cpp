#include "audio/runtime/music_handler.h"

namespace audio {

int ChannelMusicHandler::CreateChannel(const unsigned int category) {
    if (category == 0 || mCategory != 0) {
        return -1;
    }
    mCategory = category;
    mLastEventPlayed = -1;
    mPlaying = false;
    mPaused = false;
    return 0;
}

void ChannelMusicHandler::CloseChannel(const unsigned int category) {
    if (category != 0 && category == mCategory) {
        StopChannel(0);
        mCategory = 0;
    }
}

int ChannelMusicHandler::GetChannel(const unsigned int category) const {
    return category != 0 && category == mCategory ? 0 : -1;
}

void ChannelMusicHandler::PlayEvent(const int channel, const int event) {
    if (!Serves(channel) || event == 0) {
        return;
    }
    mPaused = false;
    mPlaying = true;
    mLastEventPlayed = event;
    mPlayed.push_back(event);
}

int ChannelMusicHandler::GetCurrentEvent(const int channel) const {
    return Serves(channel) && mPlaying ? mLastEventPlayed : -1;
}

void ChannelMusicHandler::PauseChannel(const int channel) {
    if (Serves(channel)) {
        mPaused = true;
    }
}

void ChannelMusicHandler::UnPauseChannel(const int channel) {
    if (Serves(channel)) {
        mPaused = false;
    }
}

void ChannelMusicHandler::StopChannel(const int channel) {
    if (Serves(channel)) {
        mPaused = false;
        mPlaying = false;
    }
}

bool ChannelMusicHandler::IsPlaying() const {
    return mCategory != 0 && mPlaying;
}

}  // namespace audio
