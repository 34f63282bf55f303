/*
 * Plays samples out of a streamed bank's file through a fixed set of slots, each holding one
 * sound-engine channel and its buffer. PlayRequest claims a slot and gives the section's file
 * position to the loader, which opens, sizes, reads and closes the file over successive Process
 * calls. The block it read then decides whether StartStream queues the section or the slot
 * receives an error code. From there ProcessStream polls the channel, keeps looping and segmented
 * streams supplied and frees the slot once its requests have run out. One pending handle links the
 * loader to its slot, so a single request is prepared at a time.
 */
#include "audio/runtime/brisel/stream_player.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "assets/file/file_operations.h"
#include "audio/engine/core/snd_system.h"
#include "audio/engine/core/snd_voice.h"
#include "audio/engine/streams/snd_stream.h"
#include "audio/runtime/brisel/audio_debug.h"
#include "audio/runtime/brisel/mem_alloc.h"
#include "audio/runtime/brisel/orvik_module.h"
#include "audio/runtime/brisel/snd_callback.h"
#include "audio/runtime/brisel/sound_bank.h"
#include "audio/runtime/brisel/user_data_notifier.h"
#include "platform/os/os_report.h"

namespace audio::BriselRT {

namespace {

constexpr const char* kStreamPlayerFile = "StreamPlayer";
constexpr unsigned int kUserDataOpenMode = 0x11;

const char* StreamErrorMessage(const std::int32_t code) {
    switch (code) {
        case kStreamErrorUserDataFormat:
            return "Stream::FlagError : Invalid/unrecognised user data format!\n";
        case kStreamErrorOldUserData:
            return "Stream::FlagError : Old user data format!\n";
        case kStreamErrorNoFile:
            return "Stream::FlagError : Audio stream file does not exist\n";
        case kStreamErrorNoHeader:
            return "Stream::FlagError : Invalid sample offset, sample data didn't start with 'SCH1'";
        default:
            return "Stream::FlagError : unknown error\n";
    }
}

// The status of the slot's stream and of its current request; false when either cannot be read.
// Queues the section that follows the last: a segmented stream's next from its instance, behind the
// same user-data prefix, or a looping stream's section again.
void QueueFollowingSection(Stream* stream) {
    // What mSampleOffset means depends on the flags. A looping stream holds the full position, say
    // 0x8040, and queues it unchanged; a segmented one holds only the prefix length, so a next
    // section at 0x9000 with a 0x40 prefix is queued at 0x9040. When both flags are set, segmented
    // wins.
    const char* file = stream->mpBank->GetName();
    int again = -1;
    if ((stream->mFlags & kStreamFlagSegmented) != 0) {
        int next = 0, sample = 0;
        if (stream->mpCallback != nullptr && stream->mpCallback->GetNextSampleCallback(next, sample)) {
            again = SNDSTRM_queuefile(stream->mChannelHandle, 0, file,
                                      static_cast<int>(static_cast<std::uint32_t>(next) + stream->mSampleOffset));
        }
    } else if ((stream->mFlags & kStreamFlagLooping) != 0) {
        again = SNDSTRM_queuefile(stream->mChannelHandle, 0, file, static_cast<int>(stream->mSampleOffset));
    }
    // With nothing queued the old request handle stays, so the end of the last real request is
    // still what RemoveIfFinished waits for.
    if (again >= 0) {
        stream->mRequestHandle = again;
    }
}

// Prefers the request the engine reports as current. When none is outstanding it asks about the
// one queued last, which is how a finished stream can still be recognised.
bool ReadStreamStatus(const Stream& stream, SNDSTREAMSTATUS& status, SNDREQUESTSTATUS& request) {
    if (SNDSTRM_status(stream.mChannelHandle, &status) < 0) {
        return false;
    }
    const int current = status.outstandingrequests > 0 ? status.currentrequest : stream.mRequestHandle;
    return SNDSTRM_requeststatus(current, &request) >= 0;
}

}  // namespace

// A handle of -1 is what marks the slot free, and a request handle of -1 keeps ProcessStream from
// polling the engine for it. mChannelHandle and mpBuffer are left alone because they last from
// Init to Deinit and serve one stream after another.
void Stream::Clear() {
    mHandle = -1;
    mPriority = 0;
    mpBank = nullptr;
    mSampleId = -1;
    mFlags = 0;
    mRequestHandle = -1;
    mCurrentTime = -1;
    mFxGain = 0.0f;
    mSampleOffset = 0;
    mLastErrorCode = 0;
    mpCallback = nullptr;
    mPlayingRequest = -1;
}

namespace {

void NameUnreadableStream(const char* file, const std::int32_t code) {
    Bank::NameUnplayableStreamFile(
        file, code == kStreamErrorNoFile ? "it cannot be opened" : "its data is missing or cut short");
}

}  // namespace

// Records the code for GetLastStreamError but does not release the slot: its handle stays valid
// until StopStream clears it. The bank's file is reported by name only for the two codes that
// point at the file itself.
void Stream::FlagError(const std::int32_t code) {
    mLastErrorCode = code;
    if (code == kStreamErrorNoFile || code == kStreamErrorNoHeader) {
        NameUnreadableStream(mpBank != nullptr ? mpBank->GetName() : nullptr, code);
    }
    AudioAssert(kStreamPlayerFile, 0, "%s", StreamErrorMessage(code));
}

std::uint32_t SectionStart(const Bank::CSRMBank& bank, const std::uint32_t sample) {
    const Bank::CSRMHeader* header = bank.GetHeader(static_cast<int>(std::min<std::uint32_t>(sample, 0x7FFFFFFF)));
    if (header == nullptr) {
        header = bank.GetHeader(1);
    }
    // If sample 1 has no header either, the section is taken to start at the bank's root offset.
    const std::int32_t offset = header != nullptr ? header->mOffs.Get() : 0;
    return static_cast<std::uint32_t>(bank.GetRootOffset() + offset);
}

// Slots.

Stream* StreamManager::Find(const std::int32_t handle) {
    // Free slots carry -1 themselves, so without this test a search for -1 would return an idle
    // slot as if it were a live stream.
    if (handle == -1) {
        return nullptr;
    }
    for (Stream& stream : mStream) {
        if (stream.mHandle == handle) {
            return &stream;
        }
    }
    return nullptr;
}

const Stream* StreamManager::Find(const std::int32_t handle) const {
    return const_cast<StreamManager*>(this)->Find(handle);
}

void StreamManager::FlagStreamError(const std::int32_t handle, const std::int32_t code) {
    if (Stream* stream = Find(handle)) {
        stream->FlagError(code);
    } else {
        AudioAssert(kStreamPlayerFile, 0, "StreamManager::FlagStreamError : stream does not exist\n");
    }
}

// The sound-engine side.

void SndStreamPlayer::InitStream(Stream* stream, const std::uint32_t size) {
    // The buffer must hold the engine's own bookkeeping for the requests and entries on top of the
    // size asked for, so the overhead is added before allocating. If either step fails,
    // mChannelHandle stays -1 and PlayRequest passes over the slot.
    SNDPLAYOPTS options;
    SNDplaysetdef(&options);
    const std::uint32_t bytes = size + static_cast<std::uint32_t>(SNDSTRM_overhead(kStreamRequests, kStreamEntries));
    void* memory = AudioAllocMTSafe(bytes, "streambuffer", false);
    if (memory == nullptr) {
        return;
    }
    const int channel = SNDSTRM_create(&options, kStreamRequests, kStreamEntries, memory, static_cast<int>(bytes));
    if (channel < 0) {
        AudioFreeMTSafe(memory);
        return;
    }
    if (stream->mpBuffer != nullptr) {
        AudioAssert(kStreamPlayerFile, 0, "%s", "");
    }
    stream->mChannelHandle = channel;
    stream->mpBuffer = memory;
}

bool SndStreamPlayer::StartStream(Stream* stream, const std::uint32_t headerOffset) {
    // headerOffset is the distance from the section's start to its stream header. A section at
    // 0x8000 with 0x40 bytes of user data is queued from 0x8040, so the engine is never handed the
    // user data.
    const char* file = stream->mpBank->GetName();
    const std::uint32_t position =
        SectionStart(*stream->mpBank, static_cast<std::uint32_t>(stream->mSampleId)) + headerOffset;
    stream->mSampleOffset = position;
    const int request = SNDSTRM_queuefile(stream->mChannelHandle, 0, file, static_cast<int>(position));
    if (request < 0) {
        return false;
    }
    stream->mRequestHandle = request;
    // This has to come before the following section is queued, since QueueFollowingSection adds
    // mSampleOffset to the position the callback gives; the full position left here would be
    // counted on top of it.
    if ((stream->mFlags & kStreamFlagSegmented) != 0) {
        // Every section of a segmented stream is taken to carry the same user-data prefix.
        stream->mSampleOffset = headerOffset;
    }
    QueueFollowingSection(stream);
    return true;
}

bool SndStreamPlayer::StopStream(Stream* stream) {
    if (stream == nullptr) {
        return false;
    }
    // Purging the engine's stream stops its sound and drops every request.
    int result = 0;
    {
        const SNDSYSCRITICAL critical;
        result = SNDSTRM_purge(stream->mChannelHandle);
    }
    // Clearing also drops the callback, so a stream stopped by hand does not report
    // OnSoundFinishedPlaying.
    stream->Clear();
    return result >= 0;
}

// Frees the slot of a stream that has played out and tells its owner. A slot whose first block is
// still loading has no request yet and is left alone.
void SndStreamPlayer::RemoveIfFinished(Stream* stream) {
    if (stream->mRequestHandle == -1) {
        return;
    }
    ISndCallback* callback = nullptr;
    {
        const SNDSYSCRITICAL critical;
        SNDSTREAMSTATUS status{};
        SNDREQUESTSTATUS request{};
        // Both conditions are needed: the state belongs to one request, while the outstanding
        // count shows whether another section still waits behind it.
        if (!ReadStreamStatus(*stream, status, request) || request.state != 3 || status.outstandingrequests != 0) {
            return;
        }
        // The callback is copied out because Clear wipes it, and it is called after the critical
        // section has ended. By then the handle is no longer found, so IsStreamPlaying already
        // answers false for it.
        callback = stream->mpCallback;
        const std::int32_t channel = stream->mChannelHandle;
        void* buffer = stream->mpBuffer;
        stream->Clear();
        stream->mChannelHandle = channel;
        stream->mpBuffer = buffer;
    }
    if (callback != nullptr) {
        callback->OnSoundFinishedPlaying();
    }
}

void SndStreamPlayer::ProcessStream(Stream* stream) {
    if (stream->mHandle == -1) {
        return;
    }
    RemoveIfFinished(stream);
    // RemoveIfFinished may just have freed the slot, so the handle is tested a second time.
    if (stream->mHandle == -1 || stream->mRequestHandle == -1) {
        return;
    }
    SNDSTREAMSTATUS status{};
    SNDREQUESTSTATUS request{};
    bool segmentEnded = false;
    {
        const SNDSYSCRITICAL critical;
        if (!ReadStreamStatus(*stream, status, request)) {
            return;
        }
        stream->mCurrentTime = request.currenttime;
        // A change of current request means a section boundary was crossed. Going from -1 to
        // request 7 only notes the start; going from 7 to 8 ends a segment. The last segment has
        // no successor, so its end is reported by RemoveIfFinished instead.
        if (status.outstandingrequests > 0 && status.currentrequest != stream->mPlayingRequest) {
            segmentEnded = stream->mPlayingRequest != -1;
            stream->mPlayingRequest = status.currentrequest;
        }
    }
    if (segmentEnded && (stream->mFlags & kStreamFlagSegmented) != 0 && stream->mpCallback != nullptr) {
        stream->mpCallback->OnSoundFinishedPlaying();
    }
    // StartStream queues two sections, so two are outstanding while the first plays. When the
    // second takes over one is left, and a third is added here. A stream that is neither looping
    // nor segmented also gets this far, but nothing is queued for it.
    if (status.outstandingrequests != 1) {
        return;
    }
    // The section queued last is playing: queue one more behind it.
    QueueFollowingSection(stream);
}

// The first block of a section.

void UserDataLoader::Init(StreamPlayer* player) {
    mpStreamPlayer = player;
    mFileOpState = FILEOPSTATE_NULL;
    mFileHandle = 0;
    mOpHandle = 0;
    mFailed = false;
}

// Expects an idle loader, which PlayRequest checks through IsBusy, and a pending handle already
// set, because a refused open goes straight to Fail and flags that handle before this returns.
void UserDataLoader::LoadUserData(const std::uint32_t offset, const char* file) {
    mFileOffset = offset;
    mBytesRead = 0;
    mFailed = false;
    mOpHandle = FILESYS_open(file, kUserDataOpenMode, kFilePriorityNormal, nullptr);
    if (mOpHandle == 0) {
        Fail("UserDataLoader::Process() : Could not queue async file, no slots available!\n");
        return;
    }
    mFileOpState = FILEOPSTATE_OPENING;
}

void UserDataLoader::Fail(const char* message) {
    AudioAssert(kStreamPlayerFile, 0, "%s", message);
    // One load can fail twice, for instance when a read fails and the close after it fails too.
    // mFailed lets only the first failure flag the stream, and it also tells the closing step not
    // to use the buffer.
    if (!mFailed) {
        mFailed = true;
        mpStreamPlayer->mStreamManager.FlagStreamError(mpStreamPlayer->mPendingStreamHandle, kStreamErrorNoFile);
        mpStreamPlayer->mPendingStreamHandle = -1;
    }
    // An open file is closed through the normal asynchronous path, so the loader stays busy until
    // that close completes. Only without a file, or when the close cannot be queued, does it
    // become idle at once.
    if (mFileHandle != 0 && mFileOpState != FILEOPSTATE_CLOSING) {
        mOpHandle = FILESYS_close(mFileHandle, kFilePriorityNormal, nullptr);
        if (mOpHandle != 0) {
            mFileOpState = FILEOPSTATE_CLOSING;
            return;
        }
    }
    mOpHandle = 0;
    mFileHandle = 0;
    mFileOpState = FILEOPSTATE_NULL;
}

void UserDataLoader::Process() {
    if (mFileOpState == FILEOPSTATE_NULL || mOpHandle == 0) {
        return;
    }
    const int status = FILESYS_opstatus(mOpHandle);
    if (status == kFileOpPending) {
        return;
    }
    // Every finished operation is completed once, failed or not, so its record goes back.
    const int result = FILESYS_completeop(mOpHandle);
    // Cleared before the switch so that a step which fails to queue its successor does not leave a
    // completed operation's handle behind.
    mOpHandle = 0;
    const bool done = status == kFileOpDone;
    switch (mFileOpState) {
        case FILEOPSTATE_OPENING:
            if (!done || result == 0) {
                Fail("UserDataLoader::Process() : File open operation failed\n");
                return;
            }
            mFileHandle = result;
            mOpHandle = FILESYS_size(mFileHandle, kFilePriorityNormal, nullptr);
            if (mOpHandle == 0) {
                Fail("UserDataLoader::Process() : Could not complete file op\n");
                return;
            }
            mFileOpState = FILEOPSTATE_SIZE;
            return;
        case FILEOPSTATE_SIZE:
            // Only the success of the size query matters here; the size is not used, and the read
            // below always asks for a whole block.
            if (!done) {
                Fail("UserDataLoader::Process() : File size operation failed\n");
                return;
            }
            mFileOpState = FILEOPSTATE_OPEN;
            mOpHandle = FILESYS_read(mFileHandle, static_cast<int>(mFileOffset), mUserDataBuffer.data(),
                                     static_cast<int>(kUserDataBlockBytes), kFilePriorityNormal, nullptr);
            if (mOpHandle == 0) {
                Fail("UserDataLoader::Process() : Could not complete file op\n");
                return;
            }
            mFileOpState = FILEOPSTATE_READING;
            return;
        case FILEOPSTATE_READING:
            if (!done) {
                Fail("UserDataLoader::Process() : File reading operation failed\n");
                return;
            }
            // Near the end of the file the read may return less than a block. The clamped count is
            // what limits the header search, so stale bytes from an earlier load are not examined.
            mBytesRead = static_cast<std::uint32_t>(std::clamp(result, 0, static_cast<int>(kUserDataBlockBytes)));
            mOpHandle = FILESYS_close(mFileHandle, kFilePriorityNormal, nullptr);
            if (mOpHandle == 0) {
                Fail("UserDataLoader::Process() : Could not close async file\n");
                return;
            }
            mFileOpState = FILEOPSTATE_CLOSING;
            return;
        case FILEOPSTATE_CLOSING:
            // The state is reset before the outcome is looked at, so Fail finds no file to close a
            // second time.
            mFileHandle = 0;
            mFileOpState = FILEOPSTATE_NULL;
            if (!done) {
                Fail("UserDataLoader::Process() : File close operation failed\n");
                return;
            }
            if (!mFailed) {
                UserDataLoaded();
            }
            return;
        default:
            return;
    }
}

bool UserDataLoader::IsBusy() const {
    return mFileOpState != FILEOPSTATE_NULL || (mOpHandle != 0 && FILESYS_opstatus(mOpHandle) == kFileOpPending);
}

// Runs only after the file has been closed successfully. User data goes to the notifier before the
// stream is started, and it is passed on even when the header search reports an error.
void UserDataLoader::UserDataLoaded() {
    StreamPlayer& player = *mpStreamPlayer;
    const StreamHeaderSearch found = FindStreamHeader(mUserDataBuffer.data(), mBytesRead);
    if (found.mUserDataBytes > 0 && g_pUserDataNotifier != nullptr) {
        g_pUserDataNotifier->UserDataNotify(mUserDataBuffer.data(), static_cast<int>(found.mUserDataBytes));
    }
    if (found.mError != 0) {
        // The stream may have been stopped while its block was loading. Its handle is then no
        // longer found, and nothing is started.
        player.mStreamManager.FlagStreamError(player.mPendingStreamHandle, found.mError);
    } else if (Stream* stream = player.mStreamManager.Find(player.mPendingStreamHandle)) {
        player.mpStreamPlayer->StartStream(stream, found.mHeaderOffset);
    } else {
        AudioAssert(kStreamPlayerFile, 0, "StreamManager::FlagStreamError : stream does not exist\n");
    }
    player.mPendingStreamHandle = -1;
}

// The player.

void StreamPlayer::Init() {
    // The pointer must be set before the loop, which creates the channels through it.
    mpStreamPlayer = &mStreamPlayer;
    mUserDataLoader.Init(this);
    mStreamManager.mpStreamPlayer = mpStreamPlayer;
    for (Stream& stream : mStreamManager.mStream) {
        mpStreamPlayer->InitStream(&stream, kStreamSlotBytes);
    }
}

void StreamPlayer::Deinit() {
    mUserDataLoader.Deinit();
    for (Stream& stream : mStreamManager.mStream) {
        if (stream.mChannelHandle >= 0) {
            const SNDSYSCRITICAL critical;
            // The channel is destroyed before its memory is released, because the engine was given
            // that memory to work in.
            SNDSTRM_destroy(stream.mChannelHandle);
        }
        if (stream.mpBuffer != nullptr && AudioFree != nullptr) {
            AudioFreeMTSafe(stream.mpBuffer);
        }
        stream.mpBuffer = nullptr;
        stream.Clear();
        stream.mChannelHandle = -1;
    }
}

void StreamPlayer::Process() {
    // The loader goes first, so a section it starts is already polled in this same pass.
    mUserDataLoader.Process();
    if (mpStreamPlayer == nullptr) {
        return;
    }
    for (Stream& stream : mStreamManager.mStream) {
        mpStreamPlayer->ProcessStream(&stream);
    }
}

std::int32_t StreamPlayer::PlayRequest(Bank::CSRMBank* bank, const std::uint32_t sample, const std::uint8_t flags,
                                       ISndCallback* callback, const float fxGain) {
    // A busy loader still needs the pending handle and its buffer, so a second request is turned
    // away rather than queued.
    if (mUserDataLoader.IsBusy() || bank == nullptr || mpStreamPlayer == nullptr) {
        return -1;
    }
    Stream* slot = nullptr;
    for (Stream& stream : mStreamManager.mStream) {
        if (stream.mHandle == -1 && stream.mChannelHandle >= 0) {
            slot = &stream;
            break;
        }
    }
    if (slot == nullptr) {
        return -1;
    }
    mStreamManager.mHandleIndex = NextStreamHandleIndex(mStreamManager.mHandleIndex);
    // Each request takes a fresh handle index, so a caller still holding the handle of an earlier
    // stream in this slot does not reach the new one.
    slot->mHandle = static_cast<std::int32_t>(mStreamManager.mHandleIndex | kStreamHandleBit);
    slot->mCurrentTime = -1;
    mPendingStreamHandle = slot->mHandle;
    slot->mPriority = 0;
    slot->mpBank = bank;
    // Capped so that a large unsigned number does not turn negative when stored as signed.
    slot->mSampleId = static_cast<std::int32_t>(std::min<std::uint32_t>(sample, 0x7FFFFFFF));
    slot->mFlags = flags;
    slot->mFxGain = fxGain;
    slot->mpCallback = callback;
    mUserDataLoader.LoadUserData(SectionStart(*bank, sample), bank->GetName());
    return slot->mHandle;
}

bool StreamPlayer::StopStream(const std::int32_t handle) {
    Stream* stream = mStreamManager.Find(handle);
    return stream != nullptr && mpStreamPlayer->StopStream(stream);
}

// Tests the same two things PlayRequest needs from the player: an idle loader and a free slot with
// a channel.
bool StreamPlayer::IsStreamAvailible() const {
    if (mUserDataLoader.IsBusy()) {
        return false;
    }
    return std::any_of(mStreamManager.mStream.begin(), mStreamManager.mStream.end(),
                       [](const Stream& s) { return s.mHandle == -1 && s.mChannelHandle >= 0; });
}

// Means that the handle still owns a slot. It is therefore also true while the first block is
// loading, and after an error until the stream is stopped.
bool StreamPlayer::IsStreamPlaying(const std::int32_t handle) const {
    return mStreamManager.Find(handle) != nullptr;
}

std::int32_t StreamPlayer::GetStreamChannel(const std::int32_t handle) const {
    const Stream* stream = mStreamManager.Find(handle);
    return stream != nullptr ? stream->mChannelHandle : -1;
}

// Returns 0 for a stream without an error and -1 for a handle that is not known, which includes
// streams that have finished.
std::int32_t StreamPlayer::GetLastStreamError(const std::int32_t handle) const {
    const Stream* stream = mStreamManager.Find(handle);
    return stream != nullptr ? stream->mLastErrorCode : -1;
}

// Gives -1 for an unknown handle and also for a stream whose first request has not been polled
// yet.
std::int32_t StreamPlayer::GetStreamCurrentTime(const std::int32_t handle) const {
    const Stream* stream = mStreamManager.Find(handle);
    return stream != nullptr ? stream->mCurrentTime : -1;
}

}  // namespace audio::BriselRT
