// What the music path player asks of the world around it: a file adapter that reads files and tells the
// time, and a sound adapter that makes track implementations. Each is installed once at start-up; the
// player owns the installed one and deletes it when it shuts down.
#pragma once
#include <cstdint>

struct SNDPLAYOPTS;

namespace Path {

class IPathTrack;

inline constexpr std::uint32_t kNoLoadHandle = 0xBEDFACED;

// How a file load stands.
enum : int { kLoadPending = 0, kLoadDone = 1, kLoadFailed = -39 };

class IPathToOrvik {
public:
    virtual ~IPathToOrvik() = default;
    [[nodiscard]] virtual std::uint32_t GetMilliseconds() = 0;
    [[nodiscard]] virtual int GetMinStreamBufferSize(int requests) = 0;
    // Starts loading `size` bytes of the file (0 or less: the whole file) into a buffer allocated through
    // the player's hooks; the buffer, or null when nothing can be read. `handle` names the load.
    virtual void* LoadFile(const char* name, std::uint32_t& handle, int size) = 0;
    // Whether the load has finished: pending, done (the buffer holds the file) or failed (the buffer holds
    // nothing worth reading; the caller frees it).
    [[nodiscard]] virtual int LoadFileDone(std::uint32_t handle, void* data) = 0;
    // Waits for a load that is no longer wanted to finish writing its buffer.
    virtual void AbandonLoad(std::uint32_t /*handle*/) {}
    virtual void* LoadFileSync(const char* name, int size) = 0;
    [[nodiscard]] virtual bool FileExists(const char* name) = 0;
    [[nodiscard]] virtual int FileSize(const char* name) = 0;
    virtual void SetSynchMode(int mode) { mSynchMode = mode; }
    [[nodiscard]] virtual int GetSynchMode() const { return mSynchMode; }

protected:
    int mSynchMode = 0;
};

class IPathToSnd {
public:
    virtual ~IPathToSnd() = default;
    // A stream implementation with `requests` request records and a buffer of `seconds` at the data rate
    // (0 bytes a ms: 48); 0 with the implementation in `out`, or the error.
    virtual int CreateStreamTrack(IPathTrack*& out, int requests, float seconds, int bytesPerMs) = 0;
    virtual int CreateBankTrack(IPathTrack*& out, int slots) = 0;
    virtual void GetDefaultPlayOpts(SNDPLAYOPTS* opts) = 0;
};

// Installs an adapter (the player takes it over), deleting any earlier one.
void InstallFileAdapter(IPathToOrvik* adapter);
void InstallSoundAdapter(IPathToSnd* adapter);
[[nodiscard]] IPathToOrvik* FileAdapter();
[[nodiscard]] IPathToSnd* SoundAdapter();

}  // namespace Path
