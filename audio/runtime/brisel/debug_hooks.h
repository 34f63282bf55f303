// The hooks the runtime's commands hand to the back end: a streaming-debug handler, a file table and a
// handler told when a deferred bank load ends without its bank.
#pragma once
#include <cstdint>

namespace audio::BriselRT {

// What a streaming-debug handler is shown of the stream player's work.
struct TStreamingProperties {
    std::int32_t mStream = -1;
    std::int32_t mCurrentTime = 0;   // ms
    std::int32_t mTimeBuffered = 0;  // ms
};

class IStreamingDebug {
public:
    virtual ~IStreamingDebug() = default;
    virtual void OnStreamingProcess(TStreamingProperties& properties) = 0;
};

// A table of the disc's files; the back end keeps it and reads nothing from it.
class IFileFat {
public:
    virtual ~IFileFat() = default;
};

class ICriticalDebug {
public:
    virtual ~ICriticalDebug() = default;
    // A deferred bank load finished and the bank is not usable.
    virtual void OnBankLoadFailed(const char* bankName) = 0;
};

// The read buffer asynchronous bank loads share with the rest of the game, borrowed for each load.
class ISharedBuffer {
public:
    virtual ~ISharedBuffer() = default;
    // True when the buffer is now ours.
    virtual bool Lock() const = 0;
    virtual void UnLock() const = 0;
    [[nodiscard]] virtual bool IsLocked() const = 0;
    [[nodiscard]] virtual void* GetBuffer() const = 0;
    [[nodiscard]] virtual int GetSize() const = 0;
};

}  // namespace audio::BriselRT
