/*
 * Loads one file at a time into a numbered buffer and later takes its assets out again. Load
 * claims the write buffer and opens the file; Process then steps a state machine through size,
 * read, decompression, parsing, close and model preparation. The packed file is read to the far
 * end of the buffer it unpacks into, so no second buffer is needed. Failures go through EndFailed,
 * after a close when a file is open. Unloading takes two passes over the image, one in VoskUnload
 * and one some DeferredProcessing calls later, and only then is the buffer unlocked for another
 * load.
 */
#include "assets/stream/stream.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "assets/manager/asset_manager.h"
#include "assets/stream/error_handler.h"
#include "assets/stream/slot.h"
#include "assets/stream/sov_allocator.h"
#include "assets/stream/sov_file.h"
#include "assets/stream/stream_file_name.h"
#include "assets/stream/stream_reader.h"
#include "assets/zone/zone_manager.h"
#include "foundation/core/service.h"
#include "foundation/image/image_view.h"
#include "framework/services/render_framework_services.h"
#include "platform/os/os_report.h"
#include "platform/os/os_time.h"

namespace SOV {

namespace stream_sm {

// Hands each asset of a parsed image to the asset manager, and keeps the first one it refused.
class VoskStreamReader : public OOPChunkedStreamReaderBase {
public:
    void ForgetRefused() { mRefused.clear(); }
    [[nodiscard]] const std::string& FirstRefused() const { return mRefused; }

protected:
    void OnResource(GroupHeader*, ResourceHeader* header) override {
        cVoskFileIdentifier id;
        id.mpFileName = FileNameOf(*header);
        id.mNameHash = header->mGuid[0].Get();
        id.mExtHash = header->mGuid[1].Get();
        // AssetLoad stands first in the condition, so the assets after a refused one are still
        // offered.
        if (!gVoskAssetManager.AssetLoad(DataOf(*header), header->mDataSize.Get(), id) && mRefused.empty()) {
            mRefused = id.mpFileName != nullptr && id.mpFileName[0] != '\0' ? id.mpFileName : "an unnamed asset";
        }
    }

private:
    std::string mRefused;
};

// Withdraws the assets of an image already relocated, one of the two passes at a time.
class VoskStreamUnloader : public OOPChunkedStreamUnloaderBase {
public:
    VoskStreamUnloader() : OOPChunkedStreamUnloaderBase(0) {}

protected:
    void OnResource(GroupHeader*, ResourceHeader* header) override {
        // The image is walked once per pass; without this test an asset would be withdrawn in
        // both.
        if (!UnloadsInThisPass(*header)) {
            return;
        }
        cVoskFileIdentifier id;
        id.mpFileName = FileNameOf(*header);
        id.mNameHash = header->mGuid[0].Get();
        id.mExtHash = header->mGuid[1].Get();
        gVoskAssetManager.AssetUnLoad(DataOf(*header), header->mDataSize.Get(), id);
    }
};

// Made at the first stream: a program that streams nothing never touches their asset lists.
VoskStreamReader& StreamReader() {
    static VoskStreamReader reader;
    return reader;
}
VoskStreamUnloader& StreamUnloader() {
    static VoskStreamUnloader unloader;
    return unloader;
}
// Its buffer tables are zeros and nulls: built by the compiler, not cleared at start-up.
constinit Stream gStream;

[[nodiscard]] bool PrepareComplete() {
    const iRenderFrameworkServices* render = Service<iRenderFrameworkServices>::Get();
    // With no render service there is nothing to wait for, and waiting would hold the stream in
    // STREAMSTATE_MODELPREPARE for good.
    return render == nullptr || render->ModelRenderIsPrepareComplete();
}

// Put together from single bytes, so it works at an odd address and on either byte order. The
// bytes 00 01 00 00 give 65536.
[[nodiscard]] std::uint32_t ReadBigEndian32(const std::byte* at) {
    return (std::to_integer<std::uint32_t>(at[0]) << 24) | (std::to_integer<std::uint32_t>(at[1]) << 16) |
           (std::to_integer<std::uint32_t>(at[2]) << 8) | std::to_integer<std::uint32_t>(at[3]);
}

// Where a file of length bytes is read into a buffer: its far end, on a 128-byte boundary.
[[nodiscard]] std::uint32_t FarEnd(const StreamBuffer& buffer, std::uint32_t length) {
    // Rounding down moves the start towards the front, so the file still ends inside the buffer:
    // 4096 - 1000 = 3096 becomes 3072, leaving 24 bytes unused at the end. The length must not
    // exceed mAllocLength, or the subtraction wraps; the size step checks this before the read.
    return (buffer.mAllocLength - length) & ~(kStreamBufferAlignment - 1);
}

// An operation status that is neither done nor pending is a failure (open failed, cancelled, unknown).
[[nodiscard]] bool OpFailed(int status) {
    return status != 1 && status != 0;
}

}  // namespace stream_sm

const char* StreamErrorName(StreamError error) {
    switch (error) {
        case StreamError::None:
            return "none";
        case StreamError::BadName:
            return "bad name";
        case StreamError::OpenFailed:
            return "open failed";
        case StreamError::OverBudget:
            return "over budget";
        case StreamError::ReadFailed:
            return "read failed";
        case StreamError::BadCompression:
            return "bad compression";
        case StreamError::BadImage:
            return "bad image";
    }
    // Reached by a value that no case names.
    return "unknown";
}

Stream& Stream::It() {
    return stream_sm::gStream;
}

void Stream::AppInit(QV::Allocator::ITaggedAllocator* allocator) {
    Stream& s = It();
    s.mAllocator = allocator;
    for (StreamBuffer& buffer : s.mBuffer) {
        buffer = StreamBuffer{};
    }
    s.mUnLoadState.fill(UNLOADSTATE_NULL);
    s.mSleepState.fill(SLEEPSTATE_AWAKE);
    for (const BufferBudget& entry : kBufferBudgets) {
        StreamBuffer& buffer = s.Buffer(entry.id);
        buffer.mId = entry.id;
        buffer.mAllocLength = entry.budget;
    }
    // Numbers each buffer, whether or not the budget table names it.
    for (int id = 0; id < kNumBuffers; ++id) {
        s.mBuffer[static_cast<std::size_t>(id)].mId = static_cast<BufferId>(id);
    }
    // The block is allocated once: a further AppInit without AppDeInit keeps it and only hands out
    // the slices again.
    if (s.mStreamBufferMemory == nullptr && allocator != nullptr) {
        std::uint32_t total = 0;
        for (const StreamBuffer& buffer : s.mBuffer) {
            if (buffer.mType == BUFFERTYPE_MAIN || buffer.mType == BUFFERTYPE_SCATTER) {
                total += buffer.mAllocLength;
            }
        }
        s.mStreamBufferMemory =
            static_cast<std::byte*>(allocator->Alloc(total, "SOV::Stream::Buffer", 0, kStreamBufferAlignment, 0));
        if (s.mStreamBufferMemory == nullptr) {
            OSReport("SOV::Stream::AppInit - FATAL no memory for the stream buffers (%u bytes)\n", total);
        }
    }
    if (s.mStreamBufferMemory != nullptr) {
        std::byte* at = s.mStreamBufferMemory;
        for (StreamBuffer& buffer : s.mBuffer) {
            // The type test must match the one that summed the total, or the slices would run past
            // the block. Slices lie end to end, so a slice is aligned only while the budgets
            // before it are multiples of the alignment. A budget of zero gives a null buffer.
            if (buffer.mType == BUFFERTYPE_MAIN || buffer.mType == BUFFERTYPE_SCATTER) {
                buffer.mBuffer = buffer.mAllocLength != 0 ? at : nullptr;
                at += buffer.mAllocLength;
            }
        }
    }
    s.mStreamLocked = SOV_BUFFER_INVALID_ID;
    s.mState = STREAMSTATE_NULL;
    s.mHandle = 0;
    s.mWriteBufferId = SOV_BUFFER_INVALID_ID;
    s.mReadBufferId = SOV_BUFFER_INVALID_ID;
    s.mQueuedLoadTimeOut = kQueuedLoadTimeOut;
    s.mError = StreamError::None;
    s.mLastError = StreamError::None;
}

void Stream::AppDeInit() {
    Stream& s = It();
    if (s.mStreamBufferMemory != nullptr && s.mAllocator != nullptr) {
        s.mAllocator->Free(s.mStreamBufferMemory, 0);
    }
    s.mStreamBufferMemory = nullptr;
    for (StreamBuffer& buffer : s.mBuffer) {
        buffer.mBuffer = nullptr;
        buffer.mLength = 0;
    }
}

std::byte* Stream::GetpBuffer(BufferId id) const {
    return id >= 0 && id < kNumBuffers ? mBuffer[static_cast<std::size_t>(id)].mBuffer : nullptr;
}

std::uint32_t Stream::GetBufferSize(BufferId id) const {
    return id >= 0 && id < kNumBuffers ? mBuffer[static_cast<std::size_t>(id)].mAllocLength : 0;
}

// Hands out memory from the rest of the buffer behind the image by moving a pointer forward.
// Single blocks are not freed; the whole area goes when the load is cancelled or the buffer is
// unloaded. A size of zero returns the current position without moving it, so the next block has
// the same address.
void* Stream::AllocBSS(BufferId id, std::uint32_t size) {
    if (id < 0 || id >= kNumBuffers) {
        return nullptr;
    }
    StreamBuffer& buffer = Buffer(id);
    const std::uint32_t rounded = (size + 15u) & ~15u;
    // The second test catches a size that wraps when rounded, such as 0xFFFFFFF8, which becomes 0.
    // Comparing with the room left avoids a sum that could wrap as well.
    if (buffer.mBufferBSS_AllocCurr == nullptr || rounded < size ||
        rounded > buffer.mLengthBSS - buffer.mBufferBSS_AllocBytes) {
        return nullptr;
    }
    void* block = buffer.mBufferBSS_AllocCurr;
    buffer.mBufferBSS_AllocCurr += rounded;
    buffer.mBufferBSS_AllocBytes += rounded;
    // The highest use is kept across loads: neither Cancel nor the end of an unload resets it.
    if (buffer.mBufferBSS_AllocBytes > buffer.mBufferBSS_AllocBytesMAX) {
        buffer.mBufferBSS_AllocBytesMAX = buffer.mBufferBSS_AllocBytes;
    }
    return block;
}

void Stream::SetSleepState(BufferId id, SleepState state) {
    if (id < 0 || id >= kNumBuffers || mSleepState[static_cast<std::size_t>(id)] == state) {
        return;
    }
    // Stored before the callback runs, so a callback that asks for the state gets the new one.
    mSleepState[static_cast<std::size_t>(id)] = state;
    if (mSleepCallback != nullptr) {
        mSleepCallback(id, state);
    }
}

void Stream::WakeAll() {
    // Unlike SetSleepState, this does not tell the callback.
    mSleepState.fill(SLEEPSTATE_AWAKE);
}

// False means that the stream or the buffer is not free yet and the caller has to ask again. True
// means that the request was dealt with, which includes one that failed at once because of its
// name; mLastError then holds the reason.
bool Stream::Load(const char* path) {
    if (mState != STREAMSTATE_NULL) {
        return false;
    }
    if (mWriteBufferId < 0 || mWriteBufferId >= kNumBuffers) {
        return false;
    }
    // A buffer lent to a playing movie is taken back when the movie keeps nothing there; otherwise the
    // load waits for the movie, as loading would overwrite the player's memory. The buffer holds no stream,
    // so forcing its unload (below) would free nothing.
    if (!gSovAllocator.Reclaim(mWriteBufferId)) {
        return false;
    }
    StreamBuffer& buffer = Buffer(mWriteBufferId);
    if (buffer.mState == BUFFERSTATE_INUSE_LOCKED || buffer.mState == BUFFERSTATE_WRITE_LOCKED) {
        // Counts refused calls, not time. When the count runs out the slot is asked to unload, and
        // a full new count begins. The counter belongs to the stream and not to one buffer, and it
        // is refilled as soon as a Load finds its buffer unlocked.
        if (--mQueuedLoadTimeOut == 0) {
            OSReport("Attempt to load %s into slot %d before unload has completed\n", path, mWriteBufferId);
            SlotUnload(static_cast<SlotId>(mWriteBufferId));
            mQueuedLoadTimeOut = kQueuedLoadTimeOut;
        }
        return false;
    }
    mQueuedLoadTimeOut = kQueuedLoadTimeOut;
    if (mHandle != 0) {
        return true;
    }
    mError = StreamError::None;
    std::string discName;
    if (path == nullptr || !StreamDiscName(path, discName)) {
        // Ends at once as a failed load: the queue sees the stream idle with the failure.
        OSReport("SOV::Stream::Load - ERROR no disc file name for '%s'! Stream cancelled!!\n",
                 path != nullptr ? path : "");
        // No buffer is locked and no file is open yet, so EndFailed is called directly, without
        // Cancel. The path is copied first because EndFailed names it in its report.
        mError = StreamError::BadName;
        std::snprintf(mPath, sizeof mPath, "%s", path != nullptr ? path : "");
        EndFailed();
        return true;
    }
    // Locked from here on, since the read in STREAMSTATE_OPEN starts only for a write-locked
    // buffer.
    buffer.mState = BUFFERSTATE_WRITE_LOCKED;
    std::snprintf(mPath, sizeof mPath, "%s", discName.c_str());
    SOV_open(mPath);
    mState = STREAMSTATE_OPENING;
    mFileOffset = 0;
    return true;
}

void Stream::Close() {
    // The close is only queued. mHandle keeps its value until STREAMSTATE_CLOSING sees the
    // operation end, and mError decides there whether the load counts as failed.
    SOV_close(mHandle);
    mState = STREAMSTATE_CLOSING;
}

void Stream::Fail(StreamError error, const char* format, ...) {
    char text[320];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Printed through "%s", so a percent sign in a file name is not taken for a format. Text
    // beyond 319 characters is cut.
    OSReport("%s", text);
    Cancel(error);
}

void Stream::Cancel(StreamError error) {
    mError = error;
    if (mWriteBufferId >= 0 && mWriteBufferId < kNumBuffers) {
        StreamBuffer& write = Buffer(mWriteBufferId);
        write.mState = BUFFERSTATE_UNLOCKED;
        write.mParseState = PARSESTATE_FREE;
        write.mLength = 0;
        write.mBufferBSS = write.mBufferBSS_AllocCurr = nullptr;
        write.mLengthBSS = write.mBufferBSS_AllocBytes = 0;
    }
    if (mReadBufferId >= 0 && mReadBufferId < kNumBuffers) {
        Buffer(mReadBufferId).mState = BUFFERSTATE_UNLOCKED;
    }
    mReadBufferId = mWriteBufferId;
    mReadOffset = 0;
    // With a file open, the failure is reported only after the close has finished. Without one
    // there is no operation to wait for, so the load ends here.
    if (mHandle != 0) {
        Close();
    } else {
        EndFailed();
    }
}

void Stream::EndFailed() {
    // Set before the zone manager is told, so that a listener can read the reason.
    mLastError = mError;
    // Nothing can stand in for what a needed buffer holds: the game goes no further than with a disc that
    // cannot be read. Without it the game plays on, the file named above.
    if (BufferIsNeeded(mWriteBufferId)) {
        SOV_geterrorhandler()->ReportUnreadableFile(mPath);
    } else {
        OSReport("SOV::Stream - %s did not load; the game goes on without it\n", mPath);
    }
    // The stream is idle before the notification goes out, so a Load made by a listener is not
    // turned away for the stream's state.
    mState = STREAMSTATE_NULL;
    ZoneManager::It().ProcessStreamFailedNotifications(mWriteBufferId, mLastError);
}

void Stream::Process() {
    // Several states can pass in one call when their operations are already done. The loop stops
    // at the first step that leaves the state as it was, which is a pending operation or a
    // decompression or parse that has used up its share for this call.
    while (Step()) {
    }
}

// One state step; true when it moved the stream on.
bool Stream::Step() {
    using stream_sm::OpFailed;
    const StreamState before = mState;
    switch (mState) {
        case STREAMSTATE_NULL:
        case STREAMSTATE_AUDIOBANKLOADING:
        case STREAMSTATE_CANCELLING:
            return false;
        case STREAMSTATE_OPENING: {
            const int status = SOV_getstatus();
            if (status == 1) {
                // The file interface keeps a single current operation, so the open must be
                // completed here before the size request replaces it.
                mHandle = SOV_gethandle();
                mFileOffset = 0;
                mReadOffset = 0;
                SOV_startfilesizeop(mHandle);
                mState = STREAMSTATE_SIZE;
            } else if (OpFailed(status)) {
                (void)SOV_gethandle();  // completes the failed open, so its record is freed
                // A zero handle makes Cancel end the load at once and not queue a close.
                mHandle = 0;
                OSReport("SOV::Stream - ERROR could not open %s! Stream cancelled!!\n", mPath);
                Cancel(StreamError::OpenFailed);
            }
            break;
        }
        case STREAMSTATE_SIZE: {
            const int status = SOV_getstatus();
            if (status == 1) {
                mSize = static_cast<std::uint32_t>(SOV_getsize());
                const std::uint32_t budget = Buffer(mWriteBufferId).mAllocLength;
                // This checks the packed size; BeginDecompression checks the unpacked size against
                // the same budget.
                if (mSize > budget) {
                    Fail(StreamError::OverBudget,
                         "SLOT BUDGET buffer memory exceeded for %s! Stream cancelled!!\nActual:%d Budget:%d\n", mPath,
                         static_cast<int>(mSize), static_cast<int>(budget));
                } else {
                    mFileOffset = 0;
                    mReadOffset = 0;
                    mState = STREAMSTATE_OPEN;
                }
            } else if (OpFailed(status)) {
                (void)SOV_getsize();
                Fail(StreamError::ReadFailed, "SOV::Stream - ERROR could not size %s! Stream cancelled!!\n", mPath);
            }
            break;
        }
        case STREAMSTATE_OPEN: {
            StreamBuffer& write = Buffer(mWriteBufferId);
            if (write.mState == BUFFERSTATE_WRITE_LOCKED) {
                // mFileOffset is 0 on arrival from STREAMSTATE_SIZE, so a single read covers the
                // whole file.
                std::byte* target = write.mBuffer + mFileOffset + stream_sm::FarEnd(write, mSize);
                SOV_read(mHandle, static_cast<int>(mFileOffset), target, static_cast<int>(mSize - mFileOffset));
                mState = STREAMSTATE_READING;
            }
            break;
        }
        case STREAMSTATE_READING: {
            const int status = SOV_getstatus();
            if (status == 1 || OpFailed(status)) {
                // Called whatever the status is, because it also completes the operation. A read
                // shorter than asked counts as a failure too, since the packed data would be cut
                // off.
                const int read = SOV_getsize();
                if (status != 1 || read < 0 || static_cast<std::uint32_t>(read) != mSize - mFileOffset) {
                    Fail(StreamError::ReadFailed,
                         "SOV::Stream - ERROR read of %s failed (%d of %u bytes)! Stream cancelled!!\n", mPath, read,
                         mSize - mFileOffset);
                    break;
                }
                mFileOffset += static_cast<std::uint32_t>(read);
                StreamBuffer& write = Buffer(mWriteBufferId);
                write.mState = BUFFERSTATE_READ_LOCKED;
                // For now this is the packed length; BeginDecompression reads it and then replaces
                // it with the unpacked one.
                write.mLength = mFileOffset;
                BeginDecompression();
            }
            break;
        }
        case STREAMSTATE_DECOMPRESSING:
            Decompress();
            break;
        case STREAMSTATE_DECOMPRESSED:
            VoskParseBegin();
            break;
        case STREAMSTATE_PARSING:
            if (VoskParse()) {
                // A nonzero answer holds the stream in STREAMSTATE_PARSING. On the next call
                // VoskParse finds the reader idle and returns true straight away, so the callback
                // is simply asked again.
                if (mAudioBankLoadProcessCallback != nullptr && mAudioBankLoadProcessCallback() != 0) {
                    break;
                }
                Close();
            }
            break;
        case STREAMSTATE_CLOSING: {
            const int status = SOV_getstatus();
            // A failed close ends this state like a successful one; a finished load still goes on
            // to its preparation.
            if (status == 1 || OpFailed(status)) {
                (void)SOV_closed();
                mHandle = 0;
                if (mError != StreamError::None) {
                    // A cancelled load ends here: no preparation and no loaded notifications.
                    EndFailed();
                } else {
                    mState = STREAMSTATE_MODELPREPARE;
                }
            }
            break;
        }
        case STREAMSTATE_MODELPREPARE:
            if (stream_sm::PrepareComplete()) {
                // Prepare notifications go out before loaded ones. The state is still
                // STREAMSTATE_MODELPREPARE during both, so a Load made by a listener returns false
                // and has to be repeated.
                ZoneManager::It().ProcessStreamPrepareNotifications(mReadBufferId);
                ZoneManager::It().ProcessStreamLoadedNotifications(mReadBufferId);
                mLastError = StreamError::None;
                mState = STREAMSTATE_NULL;
            }
            break;
    }
    return mState != before;
}

void Stream::BeginDecompression() {
    mReadBufferId = mWriteBufferId;
    StreamBuffer& read = Buffer(mReadBufferId);
    const std::uint32_t compressedLength = read.mLength;
    const std::byte* compressed = read.mBuffer + stream_sm::FarEnd(read, compressedLength);
    // The unpacked length occupies bytes 2 to 5 of the file, so fewer than six bytes cannot even
    // be checked.
    if (compressedLength < 6) {
        Fail(StreamError::BadCompression, "SOV::Stream - ERROR %s is too short (%u bytes)! Stream cancelled!!\n", mPath,
             compressedLength);
        return;
    }
    // The bytes 00 02 00 00 at offset 2, for example, mean 131072 unpacked bytes.
    const std::uint32_t length = stream_sm::ReadBigEndian32(compressed + 2);
    if (length > read.mAllocLength) {
        Fail(StreamError::OverBudget,
             "SLOT BUDGET buffer memory exceeded for %s! Stream cancelled!!\nActual:%d Budget:%d\n", mPath,
             static_cast<int>(length), static_cast<int>(read.mAllocLength));
        return;
    }
    // Source and target lie in the same buffer: output grows from its start towards the packed
    // data at its far end. This works only while the writing stays behind the bytes still to be
    // read.
    mDePacker.Init(std::span<const std::byte>(compressed, compressedLength),
                   std::span<std::byte>(read.mBuffer, length));
    read.mLength = length;
    mState = STREAMSTATE_DECOMPRESSING;
}

// Unpacks a limited amount per call so that a large file is spread over several. When the limit is
// reached the state does not change, which also ends the loop in Process.
void Stream::Decompress() {
    std::uint32_t left = kDecompressPerCall;
    bool over = false;
    while (left > 0 && !over) {
        const std::uint32_t step = left < kDecompressStep ? left : kDecompressStep;
        auto budget = static_cast<std::int32_t>(step);
        over = mDePacker.Update(budget);
        // The whole step is taken off, whatever Update made of its budget, so the number of rounds
        // is bounded.
        left -= step;
    }
    if (!over) {
        return;
    }
    const StreamBuffer& read = Buffer(mReadBufferId);
    // Output that ends early is refused as well: the parser would otherwise be given mLength bytes
    // of which the last were never unpacked.
    if (!mDePacker.Finish() || mDePacker.Produced() != read.mLength) {
        Fail(StreamError::BadCompression, "SOV::Stream - ERROR %s does not decompress: %s! Stream cancelled!!\n", mPath,
             mDePacker.Failed() ? mDePacker.Error().c_str() : "length differs from the stream header");
        return;
    }
    mState = STREAMSTATE_DECOMPRESSED;
}

void Stream::VoskParseBegin() {
    StreamBuffer& read = Buffer(mReadBufferId);
    // The area for AllocBSS starts at the next multiple of 16 after the image: a length of 1000
    // puts it at 1008. It may cover the place where the packed file lay, which is no longer
    // needed.
    const std::uint32_t rounded = (read.mLength + 15u) & ~15u;
    read.mBufferBSS = read.mBuffer + rounded;
    read.mBufferBSS_AllocCurr = read.mBufferBSS;
    // The rounded length can exceed the buffer when the image fills it; the area is then empty and
    // the length does not wrap.
    read.mLengthBSS = read.mAllocLength > rounded ? read.mAllocLength - rounded : 0;
    read.mBufferBSS_AllocBytes = 0;
    const Image::ImageView image = Image::ImageView::InConsoleMemory(mPath, read.mBuffer, read.mLength);
    // The reader is shared by all streams, so a refusal from the previous file must be dropped
    // before this one is parsed.
    stream_sm::StreamReader().ForgetRefused();
    if (!stream_sm::StreamReader().ParseData(image, true)) {
        Fail(StreamError::BadImage, "SOV::Stream - ERROR image of %s refused! Stream cancelled!!\n", mPath);
        return;
    }
    mState = STREAMSTATE_PARSING;
}

bool Stream::VoskParse() {
    auto& reader = stream_sm::StreamReader();
    if (reader.IsIdle()) {
        return true;
    }
    // Parsing is spread over calls by a time budget; false leaves the state alone and the next
    // Process carries on.
    if (!reader.ProcessAssets(kParseBudgetMs, true, nullptr)) {
        return false;
    }
    StreamBuffer& read = Buffer(mReadBufferId);
    // Only now does the buffer count as in use: VoskUnload acts on PARSESTATE_READ, and Load waits
    // while the buffer is locked like this.
    read.mState = BUFFERSTATE_INUSE_LOCKED;
    read.mParseState = PARSESTATE_READ;
    // The game goes on without an asset its handler refused (some refuse what they have no use for, such
    // as sound with the sound off): the stream's file is named, as its data may be damaged.
    if (const std::string& refused = reader.FirstRefused(); !refused.empty()) {
        OSReport("SOV::Stream - %s holds an asset that was refused (%s); the game goes on without it\n", mPath,
                 refused.c_str());
    }
    return true;
}

// Walks the image still lying in the buffer, so mBuffer, mLength and the data must stay untouched
// until the second pass is over.
void Stream::UnloadPass(BufferId id, std::uint32_t deferredEngineUnload) {
    StreamBuffer& buffer = Buffer(id);
    auto& unloader = stream_sm::StreamUnloader();
    unloader.mDefferedEngineUnload = deferredEngineUnload;
    const Image::ImageView image = Image::ImageView::InConsoleMemory("unload", buffer.mBuffer, buffer.mLength);
    (void)unloader.ParseData(image, false);
}

// False means that an earlier unload of this buffer is still under way. True means that the unload
// has begun or that there was no parsed image to unload.
bool Stream::VoskUnload(BufferId id) {
    if (id < 0 || id >= kNumBuffers) {
        return true;
    }
    if (mUnLoadState[static_cast<std::size_t>(id)] != UNLOADSTATE_NULL) {
        return false;
    }
    StreamBuffer& buffer = Buffer(id);
    if (buffer.mParseState != PARSESTATE_READ) {
        return true;
    }
    // Listeners are told before the first pass, while the assets are still in place, and again
    // after it.
    ZoneManager::It().ProcessStreamPreStartUnloadNotifications(id);
    const OSTime start = OSGetTime();
    UnloadPass(id, 0);
    buffer.mParseState = PARSESTATE_HZRD;
    OSReport("VoskUnload in %d cycles \n", static_cast<int>((OSGetTime() - start) * 12));
    ZoneManager::It().ProcessStreamStartUnloadNotifications(id);
    // Counting DeferredProcessing calls from here, the first three only advance the state, the
    // fourth runs the second pass and the sixth frees the buffer.
    mUnLoadState[static_cast<std::size_t>(id)] = UNLOADSTATE_DEFER3;
    return true;
}

// Moves each buffer's unload on by one state per call, so the delay between the two passes is
// measured in calls. The buffer's own mState stays locked until the last step, which makes Load
// wait.
void Stream::DeferredProcessing() {
    for (int i = 0; i < kNumBuffers; ++i) {
        const auto id = static_cast<BufferId>(i);
        UnloadState& state = mUnLoadState[static_cast<std::size_t>(i)];
        switch (state) {
            case UNLOADSTATE_NULL:
                break;
            case UNLOADSTATE_DEFER3:
                state = UNLOADSTATE_DEFER2;
                break;
            case UNLOADSTATE_DEFER2:
                state = UNLOADSTATE_DEFER1;
                break;
            case UNLOADSTATE_DEFER1:
                state = UNLOADSTATE_EXECUTE;
                break;
            case UNLOADSTATE_EXECUTE:
                UnloadPass(id, 1);
                Buffer(id).mParseState = PARSESTATE_PEND;
                state = UNLOADSTATE_POST;
                break;
            case UNLOADSTATE_POST:
                state = UNLOADSTATE_FREE;
                break;
            case UNLOADSTATE_FREE: {
                StreamBuffer& buffer = Buffer(id);
                buffer.mState = BUFFERSTATE_UNLOCKED;
                buffer.mParseState = PARSESTATE_FREE;
                buffer.mLength = 0;
                buffer.mBufferBSS = buffer.mBufferBSS_AllocCurr = nullptr;
                buffer.mLengthBSS = buffer.mBufferBSS_AllocBytes = 0;
                // Cleared before the notification, so that listeners find the buffer free and its
                // unload finished.
                state = UNLOADSTATE_NULL;
                ZoneManager::It().ProcessStreamFinshUnloadNotifications(id);
                break;
            }
        }
    }
}

}  // namespace SOV
