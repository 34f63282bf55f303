// Music path tracks over the sound engine: a bank track plays one voice at a time out of its sub-banks'
// sample banks; a stream track queues file (or cache) positions on one engine stream. Every engine call is
// made inside the engine's critical section: bank tracks are driven from the sound thread, stream tracks
// from the main thread.
#pragma once
#include <cstdint>
#include <vector>

#include "audio/engine/music/path_adapters.h"
#include "audio/engine/music/path_track.h"
#include "audio/engine/sound_engine_services.h"

namespace Path {

class PathTrackSnd : public IPathTrack {
public:
    PathTrackSnd();
    int SetVolume(int volume) final;
    int SetPitchMult(int mult) final;
    int SetStretchMult(int mult) final;
    [[nodiscard]] int GetPitchMult() override { return mOpts.pitchmult; }
    [[nodiscard]] int GetStretchMult() override { return mOpts.timemult; }
    [[nodiscard]] int TimeBuffered() override { return mStatus.timebuffered; }
    [[nodiscard]] int ReadyForNewRequest() override;
    int Pause(int pause) override;
    void SetName(const char* name) override;
    // The status with the bar and beat arithmetic of the playing node.
    int GetPathStatus(PATHSTATUS* out) override;

protected:
    virtual int ApplyVolume(int volume) = 0;
    virtual int ApplyPitch(int mult) = 0;
    virtual int ApplyStretch(int mult) = 0;
    // Clears the status to "nothing playing, ready".
    void ClearStatus();

    char mName[16] = {};
    SNDPLAYOPTS mOpts{};
    int mSavedPitch = -1;  // the pitch in force before a pause, -1 none
};

class PathTrackSndBank final : public PathTrackSnd {
public:
    explicit PathTrackSndBank(int slots);
    ~PathTrackSndBank() override;
    int Play(int node, std::uint32_t position, int beat, int flags, std::uint32_t durationMs) override;
    void CheckStatus() override;
    [[nodiscard]] int TimeRemaining(int request) override { return request == 0 ? mStatus.timeremaining : -1; }
    void Stop() override;
    int SetDryLevel(int level) override;
    int SetFXSendLevel(int bus, int level) override;
    [[nodiscard]] PATHSUBBANKSTATUS* GetSubBankPtr(int n) override;
    [[nodiscard]] PATHSUBBANKSTATUS* GetAvailSubBankPtr() override { return GetSubBankPtr(-1); }
    int AddSubBank(int n, void* data) override;
    [[nodiscard]] bool AddSubBankDone(int n) override;
    int DetachSubBankHeader(int n, int status) override;
    int RemoveSubBank(int n) override;
    // A bank loaded elsewhere, played from slot n; -188 when n has a slot, -13 when none is free.
    int AttachSubBank(int n, int bank);
    // Hands the bank back and frees the slot; -8 without one.
    int DetachSubBank(int n);

private:
    int ApplyVolume(int volume) override;
    int ApplyPitch(int mult) override;
    int ApplyStretch(int mult) override;

    std::vector<PATHSUBBANKSTATUS> mSlots;
    int mEntry = -1;
    int mBus = 0;
    std::uint32_t mDuration = 0;
    int mVoice = -1;
    int mNode = -1;
    int mBeat = 0;  // playing beat - 1
};

class PathTrackSndStream final : public PathTrackSnd {
public:
    explicit PathTrackSndStream(int requests);
    ~PathTrackSndStream() override;
    int Play(int node, std::uint32_t position, int beat, int flags, std::uint32_t durationMs) override;
    void CheckStatus() override;
    int GetPathStatus(PATHSTATUS* out) override;
    [[nodiscard]] int TimeRemaining(int request) override;
    void Stop() override;
    int SetDryLevel(int level) override;
    int SetFXSendLevel(int bus, int level) override;
    int ModifyHold(int hold) override;
    void StreamCache(std::uint8_t* memory, int size) override;
    void SetFilePath(const char* path) override;
    // -188 when a stream is attached; else the stream and its buffer are the track's.
    int AttachStreamInstance(int stream, void* buffer);
    // -43 without a stream; else the handle, with the buffer handed back.
    int DetachStreamInstance(void*& buffer);

private:
    struct Request {
        std::uint32_t duration = 0;
        int request = -1;
        int left = 0;
        int node = -1;
        int beat = -1;
    };
    int ApplyVolume(int volume) override;
    int ApplyPitch(int mult) override;
    int ApplyStretch(int mult) override;

    std::vector<Request> mRequests;
    void* mBuffer = nullptr;
    std::uint8_t* mCache = nullptr;
    int mCacheSize = 0;
    char mPath[128] = {};
};

// The sound adapter: makes track implementations and keeps the player's timer service among the engine's
// 100 Hz clients while it lives.
class PathToSnd final : public IPathToSnd {
public:
    PathToSnd();
    ~PathToSnd() override;
    PathToSnd(const PathToSnd&) = delete;
    PathToSnd& operator=(const PathToSnd&) = delete;
    int CreateStreamTrack(IPathTrack*& out, int requests, float seconds, int bytesPerMs) override;
    int CreateBankTrack(IPathTrack*& out, int slots) override;
    void GetDefaultPlayOpts(SNDPLAYOPTS* opts) override;
    static void GetDefaultPlayOptsOf(SNDPLAYOPTS* opts);
    // The bytes a stream track's buffer takes before the engine's overhead.
    [[nodiscard]] static int StreamBufferBytes(int requests, float seconds, int bytesPerMs);
};

}  // namespace Path
