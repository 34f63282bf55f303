// Sample pipes: a pull chain that feeds sample data through software. A consumer asks the channel at the
// top for a chunk; each stage asks the one below it, so a chain can join a data source (a codec), a
// looping stage, user and completion callbacks and the channel. Stages live in the runtime heap and are
// freed by Release (the stage and all below it) or Detatch (the stage alone).
#pragma once
#include <atomic>
#include <cstdint>

#include "audio/runtime/brisel/orvik_module.h"
#include "audio/runtime/brisel/ref_release.h"

namespace audio::BriselRT {

class ISndCallback;

class TbSoundSamplePipe {
public:
    TbSoundSamplePipe() = default;
    virtual ~TbSoundSamplePipe() = default;
    TbSoundSamplePipe(const TbSoundSamplePipe&) = delete;
    TbSoundSamplePipe& operator=(const TbSoundSamplePipe&) = delete;

    // Puts `pipe` below this one (a pipe already there is reported and released); returns it.
    virtual TbSoundSamplePipe* Attatch(TbSoundSamplePipe* pipe);
    // Releases the chain below, then this stage.
    virtual void Release();
    // Takes this stage alone out of its chain and frees it.
    virtual void Detatch();
    [[nodiscard]] virtual TbSoundSamplePipe* FindPipe(void* handle);
    virtual bool GetInfo(TbSoundSampleInfo& info);
    [[nodiscard]] virtual int GetSampleRate();
    // 1 once the data has ended, else 0; `got` the bytes delivered.
    virtual int GetDataChunk(void* buffer, int size, int& got, bool more) = 0;
    virtual void Restart() {}
    virtual bool SetInfo(const TbSoundSampleInfo& info);
    virtual void SetHandle(void* handle);
    virtual void Completed(bool aborted);
    virtual void* SetDataStart(void* start);

    [[nodiscard]] TbSoundSamplePipe* GetNext() const { return mpNext; }
    [[nodiscard]] TbSoundSamplePipe* GetParent() const { return mpParent; }

protected:
    TbSoundSamplePipe* mpNext = nullptr;
    TbSoundSamplePipe* mpParent = nullptr;
    void* mHandle = nullptr;
};

// A codec front: forwards to the codec below it.
class TbSoundSPCodec : public TbSoundSamplePipe {
public:
    bool GetInfo(TbSoundSampleInfo& info) override;
    bool SetInfo(const TbSoundSampleInfo& info) override;
    void Restart() override;
    virtual const char* GetDataStart();
    virtual void SetDataPosition(unsigned int position);
    [[nodiscard]] virtual unsigned int GetDataPosition();
    [[nodiscard]] virtual unsigned int GetDataSize();
    // The codec below, or null (reported).
    [[nodiscard]] virtual TbSoundSPCodec* GetCodec();
    virtual bool SetTime(bool skip, unsigned int bytes);
};

// A data source over bytes in memory.
class TbSoundSampleCodec : public TbSoundSPCodec {
public:
    static constexpr std::uint16_t kFormat16Bit = 0x1;
    static constexpr std::uint16_t kFormat22050 = 0x4;
    static constexpr std::uint16_t kFormat44100 = 0x8;
    static constexpr std::uint16_t kFormatStereo = 0x10;

    TbSoundSampleCodec(const char* data, unsigned int size, std::uint16_t format, TbRefRelease* owner = nullptr)
        : mRefObject(owner), mDataSize(size), mDataStart(data), mFormatFlag(format) {}
    ~TbSoundSampleCodec() override;

    bool SetInfo(const TbSoundSampleInfo& info) override;
    void Restart() override { mDataPosition = 0; }
    const char* GetDataStart() override { return mDataStart; }
    void SetDataPosition(unsigned int position) override { mDataPosition = position; }
    [[nodiscard]] unsigned int GetDataPosition() override { return mDataPosition; }
    [[nodiscard]] unsigned int GetDataSize() override { return mDataSize; }
    // Ends the sample `bytes` long (plus 200 ms) from now; false, doing nothing, when asked to skip.
    bool SetTime(bool skip, unsigned int bytes) override;
    [[nodiscard]] int GetSampleRate() override;
    [[nodiscard]] std::uint32_t GetTime() const { return mTime; }

protected:
    TbRefRelease* mRefObject = nullptr;  // held for the codec's life
    unsigned int mDataSize = 0;
    const char* mDataStart = nullptr;
    std::uint32_t mTime = 0;
    unsigned int mDataPosition = 0;
    std::uint16_t mFormatFlag = 0;
};

// Silence as long as the sample it stands for, and 200 ms more.
class TbTimerCodec final : public TbSoundSampleCodec {
public:
    using TbSoundSampleCodec::TbSoundSampleCodec;
    int GetDataChunk(void* buffer, int size, int& got, bool more) override;
};

// Counts the bytes left and delivers none.
class TbSoundSampleEmpty final : public TbSoundSampleCodec {
public:
    using TbSoundSampleCodec::TbSoundSampleCodec;
    int GetDataChunk(void* buffer, int size, int& got, bool more) override;
};

// Plays the codec below again each time it ends; never ends itself.
class TbSoundCodecLoop final : public TbSoundSPCodec {
public:
    int GetDataChunk(void* buffer, int size, int& got, bool more) override;
};

class TbSoundUserCallback : public TbSoundSamplePipe {
public:
    bool SetInfo(const TbSoundSampleInfo& info) override;
    bool GetInfo(TbSoundSampleInfo& info) override;
    int GetDataChunk(void* buffer, int size, int& got, bool more) override;

protected:
    void* mpUserData = nullptr;
};

// Tells the instance once that the sample ended (or was cut off).
class TbSoundSampleCompletedCallback final : public TbSoundUserCallback {
public:
    bool SetInfo(const TbSoundSampleInfo& info) override;
    void Completed(bool aborted) override;
    // Releases the chain below; the callback stage itself stays.
    void Release() override;

private:
    ISndCallback* mpCompletedCallback = nullptr;
};

// Channels holding a pipe.
struct CChannelState {
    static inline std::atomic<std::int32_t> mChannelState{0};
};

class TbSoundPipeChannel final : public TbSoundSamplePipe {
public:
    TbSoundSamplePipe* Attatch(TbSoundSamplePipe* pipe) override;
    bool SetInfo(const TbSoundSampleInfo& info) override;
    // Zero-fills what the chain did not deliver; 1 when the chain ended (and was released).
    int GetDataChunk(void* buffer, int size, int& got, bool more) override;
    // Completes and releases the chain; false when there is none.
    bool ReleasePipe(bool aborted);
    [[nodiscard]] TbSoundSamplePipe* FindPipe(std::uint32_t uniqueHandle);

    bool mUsed = false;
    std::uint32_t mChannelFlags = 0;
    std::int32_t mSamplePriority = 0;
};

}  // namespace audio::BriselRT
