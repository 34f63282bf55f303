// The stream: loads one stream file at a time into its buffer (open, size check, read into the far
// end, in-place decompression, chunk walk and relocation, assets handed over in time slices, model
// preparation), and unloads buffers in two passes spread over later calls. A file that cannot be
// loaded is cancelled with a diagnostic and ends with a failure status, its buffer left empty.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "assets/compression/resource_depacker.h"
#include "assets/stream/stream_buffer.h"
#include "assets/stream/stream_callbacks.h"
#include "foundation/memory/allocator.h"

namespace SOV {

enum StreamState : std::int32_t {
    STREAMSTATE_NULL = 0,
    STREAMSTATE_SIZE = 1,
    STREAMSTATE_OPENING = 2,
    STREAMSTATE_OPEN = 3,
    STREAMSTATE_READING = 4,
    STREAMSTATE_DECOMPRESSING = 5,
    STREAMSTATE_DECOMPRESSED = 6,
    STREAMSTATE_PARSING = 7,
    STREAMSTATE_AUDIOBANKLOADING = 8,  // never entered
    STREAMSTATE_CANCELLING = 9,        // never entered
    STREAMSTATE_CLOSING = 10,
    STREAMSTATE_MODELPREPARE = 11,
};

enum UnloadState : std::int32_t {
    UNLOADSTATE_NULL = 0,
    UNLOADSTATE_FREE = 1,
    UNLOADSTATE_POST = 2,
    UNLOADSTATE_EXECUTE = 3,
    UNLOADSTATE_DEFER1 = 4,
    UNLOADSTATE_DEFER2 = 5,
    UNLOADSTATE_DEFER3 = 6,
};

class Stream {
public:
    static constexpr std::uint32_t kDecompressPerCall = 0x30000;  // output bytes per Process call
    static constexpr std::uint32_t kDecompressStep = 0x2000;
    static constexpr std::uint32_t kParseBudgetMs = 3;
    static constexpr std::uint32_t kQueuedLoadTimeOut = 16;

    using AudioBankLoadProcessCallback = int (*)();
    using IsSafeToFreeCallback = int (*)();
    using SleepCallback = void (*)(BufferId id, SleepState state);

    [[nodiscard]] static Stream& It();

    // The 25 buffers with their budgets, carved from one block of the allocator.
    static void AppInit(QV::Allocator::ITaggedAllocator* allocator);
    static void AppDeInit();

    // Starts loading a file into mWriteBufferId; false while busy or while the buffer still holds
    // content being unloaded.
    bool Load(const char* path);
    void Process();
    // First unload pass of a buffer: true when done or nothing to do, false while one is in progress.
    bool VoskUnload(BufferId id);
    void DeferredProcessing();
    void Close();

    [[nodiscard]] std::byte* GetpBuffer(BufferId id) const;
    [[nodiscard]] std::uint32_t GetBufferSize(BufferId id) const;
    [[nodiscard]] StreamBuffer& Buffer(BufferId id) { return mBuffer[static_cast<std::size_t>(id)]; }
    [[nodiscard]] StreamState GetState() const { return mState; }
    [[nodiscard]] UnloadState GetUnloadState(BufferId id) const { return mUnLoadState[static_cast<std::size_t>(id)]; }
    // The outcome of the last load that ended (the stream back at NULL).
    [[nodiscard]] StreamError LastError() const { return mLastError; }
    // Takes 16-byte multiples from a buffer's spare area after its image; null when it does not fit.
    [[nodiscard]] void* AllocBSS(BufferId id, std::uint32_t size);
    // Sets a buffer's sleep state and tells the sleep callback when it changed.
    void SetSleepState(BufferId id, SleepState state);
    [[nodiscard]] SleepState GetSleepState(BufferId id) const { return mSleepState[static_cast<std::size_t>(id)]; }
    void WakeAll();

    char mPath[256] = {};
    StreamState mState = STREAMSTATE_NULL;
    int mHandle = 0;
    BufferId mWriteBufferId = SOV_BUFFER_INVALID_ID;
    BufferId mReadBufferId = SOV_BUFFER_INVALID_ID;
    std::uint32_t mFileOffset = 0;
    std::uint32_t mReadOffset = 0;
    std::uint32_t mSize = 0;
    std::byte* mStreamBufferMemory = nullptr;
    std::array<StreamBuffer, kNumBuffers> mBuffer{};
    std::array<UnloadState, kNumBuffers> mUnLoadState{};
    std::array<SleepState, kNumBuffers> mSleepState{};
    BufferId mStreamLocked = SOV_BUFFER_INVALID_ID;  // lent to the audio runtime's shared buffer
    AudioBankLoadProcessCallback mAudioBankLoadProcessCallback = nullptr;
    IsSafeToFreeCallback mIsSafeToFreeCallback = nullptr;
    SleepCallback mSleepCallback = nullptr;
    std::uint32_t mQueuedLoadTimeOut = kQueuedLoadTimeOut;

private:
    bool Step();
    void Cancel(StreamError error);
    void EndFailed();
    void Fail(StreamError error, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void BeginDecompression();
    void Decompress();
    void VoskParseBegin();
    [[nodiscard]] bool VoskParse();
    void UnloadPass(BufferId id, std::uint32_t deferredEngineUnload);

    QV::Allocator::ITaggedAllocator* mAllocator = nullptr;
    ResourceDePacker mDePacker;
    StreamError mError = StreamError::None;      // of the load in flight
    StreamError mLastError = StreamError::None;  // of the last load that ended
};

}  // namespace SOV
