// A music path track's implementation: what the player asks of a track that plays over the sound engine.
// The sound adapter makes them; the player owns and deletes them. The base keeps the fields every kind
// shares and answers the defaults; the bank and stream kinds override what they play.
#pragma once
#include <cstdint>

struct SNDPLAYOPTS;

// The implementation's report; times in ms.
struct PATHSTATUS {
    std::int32_t playingnode = -1;
    std::int32_t playingbar = 0;
    std::int32_t playingbeat = 0;
    std::int32_t currentnode = -1;
    std::int32_t currentrequest = -1;
    std::int32_t readyforrequest = 1;
    std::int32_t nodeduration = 0;
    std::int32_t barduration = 0;
    std::int32_t beatduration = 0;
    std::int32_t timeleftinnode = 0;
    std::int32_t timeleftinbar = 0;
    std::int32_t timeleftinbeat = 0;
    std::int32_t timebuffered = 0;
    std::int32_t timeremaining = -1;
};

// A track info of the map (20 bytes, big-endian), read where it lies.
struct PATHTRACKINFO {
    const std::uint8_t* at = nullptr;  // null: none
    [[nodiscard]] std::uint32_t StartingSample() const;
    [[nodiscard]] int NumSubBanks() const;
    [[nodiscard]] int PurgeMode() const;
    [[nodiscard]] std::uint32_t MaxAram() const;  // kilobytes, 0 unlimited
    [[nodiscard]] std::uint32_t MaxMram() const;
    // Sub-bank info n (16 bytes after the track info).
    [[nodiscard]] const std::uint8_t* SubBank(int n) const;
};

struct PATHSUBBANKINFO {
    std::uint32_t priority = 0;  // lower is evicted first
    std::uint32_t aramsize = 0;  // kilobytes
    std::uint32_t mramsize = 0;
};

// One sub-bank slot of a bank track.
struct PATHSUBBANKSTATUS {
    PATHSUBBANKINFO info;
    std::int32_t subbanknum = -1;  // -1 free
    bool ready = false;
    bool external = false;  // attached from outside, not loaded by the player
    std::int32_t bankhandle = -1;
    void* filedata = nullptr;  // the loaded file, later only its header
    std::int32_t filesize = 0;  // bytes of the loaded file
    std::int32_t lastplaytime = 0;
};

namespace Path {

class IPathTrack {
public:
    virtual ~IPathTrack() = default;
    virtual void SetTrackInfo(const PATHTRACKINFO& info) { mTrackInfo = info; }
    virtual void UpdateStatus() { mStatusDirty = true; }
    virtual void Stop() = 0;
    virtual int Pause(int pause) = 0;
    virtual void CheckStatus() {}
    virtual int GetPathStatus(PATHSTATUS* out) {
        *out = mStatus;
        return 1;
    }
    [[nodiscard]] virtual int ReadyForNewRequest() = 0;
    // A request's time left in ms (-1: the total), negative past the last request.
    [[nodiscard]] virtual int TimeRemaining(int request) = 0;
    [[nodiscard]] virtual int TimeBuffered() = 0;
    virtual int Play(int node, std::uint32_t sampleOffset, int startBeat, int flags, std::uint32_t durationMs) = 0;
    [[nodiscard]] virtual int GetVolume() { return mVolume; }
    virtual int SetVolume(int volume) = 0;
    [[nodiscard]] virtual int GetDryLevel() { return mDryLevel; }
    virtual int SetDryLevel(int) { return 0; }
    [[nodiscard]] virtual int GetFXSendLevel(int /*bus*/) { return mFxSendLevel; }
    virtual int SetFXSendLevel(int, int) { return 0; }
    [[nodiscard]] virtual int GetPitchMult() { return 4096; }
    virtual int SetPitchMult(int) { return 0; }
    [[nodiscard]] virtual int GetStretchMult() { return 4096; }
    virtual int SetStretchMult(int) { return 0; }
    [[nodiscard]] virtual int GetHandle() { return mHandle; }
    [[nodiscard]] virtual SNDPLAYOPTS* GetPlayOpts() { return mPlayOpts; }
    virtual void SetName(const char*) {}
    virtual void SetFilePath(const char*) {}
    virtual void StreamCache(std::uint8_t*, int) {}
    virtual int ModifyHold(int) { return -1; }
    [[nodiscard]] virtual int GetNumSubBanks() { return mTrackInfo.NumSubBanks(); }
    [[nodiscard]] virtual int GetMaxSubBanks() { return mMaxSubBanks; }
    [[nodiscard]] virtual PATHSUBBANKSTATUS* GetSubBankPtr(int) { return nullptr; }
    [[nodiscard]] virtual PATHSUBBANKSTATUS* GetAvailSubBankPtr() { return nullptr; }
    virtual int AddSubBank(int, void*) { return -8; }
    [[nodiscard]] virtual bool AddSubBankDone(int) { return false; }
    virtual int DetachSubBankHeader(int, int) { return -8; }
    virtual int RemoveSubBank(int) { return -8; }

protected:
    std::int32_t mHandle = -1;  // sound-engine stream or bank
    std::int32_t mStatusCode = 0;
    std::int32_t mFxSendLevel = 0;
    std::int32_t mDryLevel = 127;
    std::int32_t mVolume = 127;
    std::int32_t mMaxRequests = 1;
    std::int32_t mActiveRequests = 0;
    bool mStatusDirty = true;
    SNDPLAYOPTS* mPlayOpts = nullptr;
    PATHSTATUS mStatus;
    PATHTRACKINFO mTrackInfo;
    std::int32_t mMaxSubBanks = 0;
};

}  // namespace Path
