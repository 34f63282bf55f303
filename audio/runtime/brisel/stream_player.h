// Samples of streamed banks: three sound-engine streams, each fed one file section at a time. Before a
// section is queued its first block is read to find the user data that leads it and its "SCHl" header;
// looping sections are queued again and segmented ones ask their instance for the next section, so one
// section always waits behind the playing one. Stream handles carry bit 30.
#pragma once
#include <array>
#include <cstdint>

#include "audio/runtime/brisel/stream_header.h"

namespace audio::BriselRT {

class ISndCallback;
class StreamPlayer;

namespace Bank {
class CSRMBank;
}

inline constexpr int kStreamSlots = 3;
inline constexpr std::uint32_t kStreamSlotBytes = 0x30000;
inline constexpr int kStreamRequests = 5;
inline constexpr int kStreamEntries = 30;
inline constexpr std::uint32_t kStreamFlagLooping = 0x1;
inline constexpr std::uint32_t kStreamFlagSegmented = 0x2;

struct Stream {
    std::uint32_t mPriority = 0;
    std::uint8_t mFlags = 0;
    Bank::CSRMBank* mpBank = nullptr;
    std::int32_t mSampleId = -1;
    std::int32_t mHandle = -1;
    std::int32_t mRequestHandle = -1;
    std::int32_t mChannelHandle = -1;
    std::int32_t mCurrentTime = -1;
    void* mpBuffer = nullptr;
    float mFxGain = 0.0f;
    std::uint32_t mSampleOffset = 0;  // looping: the section's position; segmented: the user-data prefix
    std::int32_t mLastErrorCode = 0;
    ISndCallback* mpCallback = nullptr;
    std::int32_t mPlayingRequest = -1;  // the request last seen playing, to tell a segment's end

    // Keeps the channel and its memory.
    void Clear();
    void FlagError(std::int32_t code);
};

class IStreamPlayer {
public:
    virtual ~IStreamPlayer() = default;
    virtual void InitStream(Stream* stream, std::uint32_t size) = 0;
    virtual bool StartStream(Stream* stream, std::uint32_t headerOffset) = 0;
    virtual bool StopStream(Stream* stream) = 0;
    virtual void ProcessStream(Stream* stream) = 0;
};

class SndStreamPlayer final : public IStreamPlayer {
public:
    void InitStream(Stream* stream, std::uint32_t size) override;
    bool StartStream(Stream* stream, std::uint32_t headerOffset) override;
    bool StopStream(Stream* stream) override;
    void ProcessStream(Stream* stream) override;

private:
    static void RemoveIfFinished(Stream* stream);
};

struct StreamManager {
    std::array<Stream, kStreamSlots> mStream{};
    std::uint32_t mHandleIndex = 0;
    IStreamPlayer* mpStreamPlayer = nullptr;

    [[nodiscard]] Stream* Find(std::int32_t handle);
    [[nodiscard]] const Stream* Find(std::int32_t handle) const;
    void FlagStreamError(std::int32_t handle, std::int32_t code);
};

enum FileOpState : std::int32_t {
    FILEOPSTATE_NULL = 0,
    FILEOPSTATE_SIZE = 1,
    FILEOPSTATE_OPENING = 2,
    FILEOPSTATE_OPEN = 3,
    FILEOPSTATE_READING = 4,
    FILEOPSTATE_CANCELLING = 5,
    FILEOPSTATE_CLOSING = 6,
};

// Reads the first block of a section through asynchronous file operations, one step a Process.
class UserDataLoader {
public:
    void Init(StreamPlayer* player);
    void Deinit() {}
    void Process();
    void LoadUserData(std::uint32_t offset, const char* file);
    void UserDataLoaded();
    [[nodiscard]] bool IsBusy() const;
    [[nodiscard]] FileOpState GetState() const { return mFileOpState; }

private:
    // Any failed step: the file is closed, the pending stream flagged as missing its file, and the
    // loader idle again, so later streams can still play.
    void Fail(const char* message);

    FileOpState mFileOpState = FILEOPSTATE_NULL;
    std::uint32_t mFileOffset = 0;
    std::int32_t mFileHandle = 0;
    std::int32_t mOpHandle = 0;
    std::uint32_t mBytesRead = 0;
    bool mFailed = false;  // the close under way follows a failure: nothing was loaded
    alignas(4) std::array<std::uint8_t, kUserDataBlockBytes> mUserDataBuffer{};
    StreamPlayer* mpStreamPlayer = nullptr;
};

class IStreamQuery {
public:
    virtual ~IStreamQuery() = default;
    [[nodiscard]] virtual std::int32_t GetStreamTimeBuffered(std::int32_t handle) const = 0;
    [[nodiscard]] virtual std::int32_t GetStreamCurrentTime(std::int32_t handle) const = 0;
    [[nodiscard]] virtual bool IsStreamAvailible() const = 0;
};

class StreamPlayer final : public IStreamQuery {
public:
    StreamPlayer() = default;
    StreamPlayer(const StreamPlayer&) = delete;
    StreamPlayer& operator=(const StreamPlayer&) = delete;

    void Init();
    void Deinit();
    void Process();
    // The stream handle, or -1 while a request is being prepared, without a bank or without a free slot.
    std::int32_t PlayRequest(Bank::CSRMBank* bank, std::uint32_t sample, std::uint8_t flags, ISndCallback* callback,
                             float fxGain);
    bool StopStream(std::int32_t handle);
    [[nodiscard]] bool IsStreamAvailible() const override;
    [[nodiscard]] bool IsStreamPlaying(std::int32_t handle) const;
    [[nodiscard]] std::int32_t GetStreamChannel(std::int32_t handle) const;
    [[nodiscard]] std::int32_t GetLastStreamError(std::int32_t handle) const;
    [[nodiscard]] std::int32_t GetStreamCurrentTime(std::int32_t handle) const override;
    [[nodiscard]] std::int32_t GetStreamTimeBuffered(std::int32_t) const override { return 0; }

    [[nodiscard]] const Stream& GetSlot(int index) const { return mStreamManager.mStream[index]; }
    [[nodiscard]] const UserDataLoader& GetLoader() const { return mUserDataLoader; }

private:
    friend class UserDataLoader;

    StreamManager mStreamManager;
    std::int32_t mPendingStreamHandle = -1;
    UserDataLoader mUserDataLoader;
    IStreamPlayer* mpStreamPlayer = nullptr;
    SndStreamPlayer mStreamPlayer;
};

// The file offset at which a sample's section starts; numbers out of range take sample 1.
[[nodiscard]] std::uint32_t SectionStart(const Bank::CSRMBank& bank, std::uint32_t sample);

}  // namespace audio::BriselRT
