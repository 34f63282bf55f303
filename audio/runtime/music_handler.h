// The audio services' music: one channel, number 0, whose path emitter plays the events of the music
// project it was opened for (named by the project file's name hash). Each loaded project file is a path
// resource that waits for the audio module's bank-loading turn to register with the music path player;
// one waits at a time, and a project's events play once its first sub-bank is ready.
#pragma once
#include <cstdint>

#include "assets/zone/audio_runtime_services.h"
#include "audio/runtime/services/audio_services.h"

namespace audio {

class PathEmitter;
class PathResource;

class ChannelMusicHandler final : public MusicHandler, public IBankLoading {
public:
    ChannelMusicHandler() = default;
    ~ChannelMusicHandler() override;
    ChannelMusicHandler(const ChannelMusicHandler&) = delete;
    ChannelMusicHandler& operator=(const ChannelMusicHandler&) = delete;

    // False without services.
    bool Init(AudioServicesHandler* services);
    bool Deinit() { return true; }

    // A resource for the project file of `size` bytes, its music in `dir`, offered for registration; false
    // when it could not be made or the file was refused.
    bool CreateResource(int id, void* data, std::uint32_t size, const char* dir);
    // False when no path resource has that id.
    bool RemoveResource(int id);
    // Opens channel 0 for the project `id`: 0, or -1 when `id` is 0 or the channel is open.
    int CreateChannel(int id);
    void CloseChannel(int id);

    // 0 when the channel serves the category, else -1.
    [[nodiscard]] int GetChannel(unsigned int category) const override;
    // Channel 0 with an event other than 0 plays it (a paused channel resumes first); anything else does
    // nothing.
    void PlayEvent(int channel, int event) override;
    // The event last played on the open channel; -1 for none.
    [[nodiscard]] int GetCurrentEvent(int channel) const override;
    void PauseChannel(int channel) override;
    void UnPauseChannel(int channel) override;
    void StopChannel(int channel) override;
    [[nodiscard]] bool IsPlaying() const override;
    // Resumes the channel unless it was paused through the handler.
    void UnHoldAll() override;
    // The control value of every music track; values of 128 or more change nothing.
    void PathBranch(int value) override;

    // The registration turn: whether a resource waits or is being registered (one that failed to register
    // is reported and let go, so the turn moves on).
    [[nodiscard]] bool Pending() override;
    void AllowBankLoading() override { StartBankLoading(); }
    void StopBankLoading() override {}
    void StartBankLoading();
    int SetCurrentRes();
    [[nodiscard]] PathResource* GetFirstPendingRes() const { return mpResources; }
    [[nodiscard]] PathResource* GetCurrentRes() const { return mpCurResLoading; }
    void AddToResList(PathResource* resource);
    [[nodiscard]] PathEmitter* GetEmitter() const { return mpEmitter; }

private:
    AudioServicesHandler* mpAudioServicesHandler = nullptr;
    PathEmitter* mpEmitter = nullptr;  // channel 0; null while closed
    bool mPaused = false;
    PathResource* mpResources = nullptr;  // waiting for its turn
    PathResource* mpCurResLoading = nullptr;
    int mLastEventPlayed = -1;
};

}  // namespace audio
