/*
 * Moves sample data up a chain of linked stages on request: a read on the channel passes down to a
 * source, which fills the caller's buffer, and the byte count and end flag come back up. Settings
 * and completion travel down the same links until a stage keeps them to itself. When the chain
 * ends, the channel completes it before releasing it, because the callback stage must still be
 * linked to fire. A shared count tracks how many channels hold a chain.
 */
#include "audio/runtime/brisel/sample_pipe.h"

#include <algorithm>
#include <cstring>

#include "audio/runtime/brisel/audio_debug.h"
#include "audio/runtime/brisel/mem_alloc.h"
#include "audio/runtime/brisel/runtime_time.h"
#include "audio/runtime/brisel/snd_callback.h"

namespace audio::BriselRT {

namespace {

constexpr std::uint32_t kPipeTimeSlackMs = 200;

}  // namespace

// The base stage.

TbSoundSamplePipe* TbSoundSamplePipe::Attatch(TbSoundSamplePipe* pipe) {
    if (pipe == nullptr) {
        return nullptr;
    }
    if (mpNext != nullptr) {
        AudioAssert("TbSoundSamplePipe", 0, "%s", "");
        mpNext->Release();
    }
    mpNext = pipe;
    pipe->mpParent = this;
    return pipe;
}

void TbSoundSamplePipe::Release() {
    // Both links are cut before the recursion, so the stage below does not point at a parent about
    // to be freed. The chain is thus freed from the bottom up.
    if (mpNext != nullptr) {
        TbSoundSamplePipe* below = mpNext;
        mpNext = nullptr;
        below->mpParent = nullptr;
        below->Release();
    }
    AudioDelete(this);
}

// Joins the neighbours first: in A, B, C, detaching B leaves A above C. The object is freed by its
// own last statement, so nothing may touch a member after it.
void TbSoundSamplePipe::Detatch() {
    if (mpParent != nullptr) {
        mpParent->mpNext = mpNext;
    }
    if (mpNext != nullptr) {
        mpNext->mpParent = mpParent;
    }
    mpNext = nullptr;
    mpParent = nullptr;
    AudioDelete(this);
}

// Searches downward and returns the first match. A null handle matches the first stage whose
// handle was never set.
TbSoundSamplePipe* TbSoundSamplePipe::FindPipe(void* handle) {
    if (mHandle == handle) {
        return this;
    }
    return mpNext != nullptr ? mpNext->FindPipe(handle) : nullptr;
}

bool TbSoundSamplePipe::GetInfo(TbSoundSampleInfo& info) {
    return mpNext != nullptr && mpNext->GetInfo(info);
}

int TbSoundSamplePipe::GetSampleRate() {
    return mpNext != nullptr ? mpNext->GetSampleRate() : 0;
}

// Reaching the bottom counts as success, whereas GetInfo fails there: a setting nobody refuses is
// accepted, but a question nobody answers is not.
bool TbSoundSamplePipe::SetInfo(const TbSoundSampleInfo& info) {
    return mpNext == nullptr || mpNext->SetInfo(info);
}

void TbSoundSamplePipe::SetHandle(void* handle) {
    if (handle == nullptr) {
        AudioAssert("TbSoundSamplePipe", 0, "%s", "");
    }
    mHandle = handle;
}

void TbSoundSamplePipe::Completed(const bool aborted) {
    if (mpNext != nullptr) {
        mpNext->Completed(aborted);
    }
}

void* TbSoundSamplePipe::SetDataStart(void* start) {
    return mpNext != nullptr ? mpNext->SetDataStart(start) : start;
}

// The codec front.

TbSoundSPCodec* TbSoundSPCodec::GetCodec() {
    // The cast also yields null when nothing is below, so a missing stage and a stage that is no
    // codec are reported alike.
    auto* codec = dynamic_cast<TbSoundSPCodec*>(mpNext);
    if (codec == nullptr) {
        AudioAssert("TbSoundSPCodec", 0, "%s", "");
    }
    return codec;
}

bool TbSoundSPCodec::GetInfo(TbSoundSampleInfo& info) {
    TbSoundSPCodec* codec = GetCodec();
    return codec != nullptr && codec->GetInfo(info);
}

bool TbSoundSPCodec::SetInfo(const TbSoundSampleInfo& info) {
    TbSoundSPCodec* codec = GetCodec();
    return codec != nullptr && codec->SetInfo(info);
}

void TbSoundSPCodec::Restart() {
    if (TbSoundSPCodec* codec = GetCodec()) {
        codec->Restart();
    }
}

const char* TbSoundSPCodec::GetDataStart() {
    TbSoundSPCodec* codec = GetCodec();
    return codec != nullptr ? codec->GetDataStart() : nullptr;
}

void TbSoundSPCodec::SetDataPosition(const unsigned int position) {
    if (TbSoundSPCodec* codec = GetCodec()) {
        codec->SetDataPosition(position);
    }
}

unsigned int TbSoundSPCodec::GetDataPosition() {
    TbSoundSPCodec* codec = GetCodec();
    return codec != nullptr ? codec->GetDataPosition() : 0;
}

unsigned int TbSoundSPCodec::GetDataSize() {
    TbSoundSPCodec* codec = GetCodec();
    return codec != nullptr ? codec->GetDataSize() : 0;
}

bool TbSoundSPCodec::SetTime(bool, unsigned int) {
    return false;
}

// Sources.

TbSoundSampleCodec::~TbSoundSampleCodec() {
    // The constructor stores the owner without adding a reference, so the one released here is the
    // one the creator handed over.
    if (mRefObject != nullptr) {
        mRefObject->Release();
    }
}

bool TbSoundSampleCodec::SetInfo(const TbSoundSampleInfo& info) {
    // Calls the base stage directly, because the codec front would look for another codec below
    // and fail at a source that has none.
    if (!TbSoundSamplePipe::SetInfo(info)) {
        return false;
    }
    if ((info.mFlags & TbSoundSampleInfo::kFlagAtEnd) != 0) {
        mDataPosition = mDataSize;
    }
    return true;
}

int TbSoundSampleCodec::GetSampleRate() {
    if ((mFormatFlag & kFormat22050) != 0) {
        return 22050;
    }
    return (mFormatFlag & kFormat44100) != 0 ? 44100 : 11025;
}

bool TbSoundSampleCodec::SetTime(const bool skip, const unsigned int bytes) {
    if (skip) {
        return false;
    }
    // 176400 bytes of 16-bit stereo are 44100 samples, or 1000 ms at 44100 Hz, so the end falls
    // 1200 ms from now. In 32 bits the product with 1000 would overflow after about 97 seconds at
    // that rate.
    std::uint64_t samples = bytes;
    if ((mFormatFlag & kFormatStereo) != 0) {
        samples /= 2;
    }
    if ((mFormatFlag & kFormat16Bit) != 0) {
        samples /= 2;
    }
    const auto length = static_cast<std::uint32_t>(samples * 1000 / static_cast<std::uint64_t>(GetSampleRate()));
    mTime = RuntimeNowMs() + length + kPipeTimeSlackMs;
    return true;
}

int TbTimerCodec::GetDataChunk(void* buffer, const int size, int& got, bool) {
    std::memset(buffer, 0, static_cast<std::size_t>(std::max(size, 0)));
    got = size;
    // The chunk that reports the end is still full of silence. Without an earlier SetTime the end
    // time is 0, so the first chunk ends the sample.
    return RuntimeNowMs() >= mTime ? 1 : 0;
}

int TbSoundSampleEmpty::GetDataChunk(void*, const int size, int& got, bool) {
    // Capping the position first keeps the subtraction from wrapping when it lies past the end.
    // With 1000 bytes, position 950 and a request for 100, the count is 50; neither the buffer nor
    // the position changes.
    const unsigned int left = mDataSize - std::min(mDataPosition, mDataSize);
    got = static_cast<int>(std::min(static_cast<unsigned int>(std::max(size, 0)), left));
    return 0;
}

int TbSoundCodecLoop::GetDataChunk(void* buffer, const int size, int& got, bool) {
    got = 0;
    auto* bytes = static_cast<char*>(buffer);
    int empty = 0;
    while (got < size) {
        if (mpNext == nullptr || mpNext->GetParent() != this) {
            AudioAssert("TbSoundCodecLoop", 0, "%s", "");
            return 0;  // nothing below to loop
        }
        int chunk = 0;
        // The last bytes before an end are already in the buffer, so restarting here loses none. A
        // 400-byte source asked for 1000 delivers 400, 400 and then 200.
        if (mpNext->GetDataChunk(bytes + got, size - got, chunk, true) == 1) {
            if (TbSoundSPCodec* codec = GetCodec()) {
                codec->Restart();
            }
        }
        if (chunk <= 0) {
            // One empty chunk is forgiven, since the source may just have been restarted; a second
            // in a row leaves the request short.
            if (++empty > 1) {
                break;  // a source with nothing to give even when restarted would loop for ever
            }
            continue;
        }
        empty = 0;
        got += chunk;
    }
    return 0;
}

// Callbacks.

bool TbSoundUserCallback::SetInfo(const TbSoundSampleInfo& info) {
    if (!TbSoundSamplePipe::SetInfo(info)) {
        return false;
    }
    if ((info.mFlags & TbSoundSampleInfo::kFlagUserData) != 0) {
        mpUserData = info.mUserData;
    }
    return true;
}

bool TbSoundUserCallback::GetInfo(TbSoundSampleInfo& info) {
    // Answers on request and sets the matching mask bit to show the field was filled. The question
    // is not passed further down.
    if ((info.mStateMask & TbSoundSampleInfo::kMaskUserData) != 0) {
        info.mUserData = mpUserData;
        info.mMask |= TbSoundSampleInfo::kMaskUserData;
    }
    return true;
}

int TbSoundUserCallback::GetDataChunk(void* buffer, const int size, int& got, const bool more) {
    if (mpNext != nullptr) {
        return mpNext->GetDataChunk(buffer, size, got, more);
    }
    got = 0;
    return 0;
}

bool TbSoundSampleCompletedCallback::SetInfo(const TbSoundSampleInfo& info) {
    if (!TbSoundUserCallback::SetInfo(info)) {
        return false;
    }
    // The callback changes only with the started flag, so other settings leave an armed one in
    // place.
    if ((info.mFlags & TbSoundSampleInfo::kFlagStarted) != 0) {
        mpCompletedCallback = info.mCompletedCallback;
    }
    return true;
}

void TbSoundSampleCompletedCallback::Completed(const bool aborted) {
    if (mpCompletedCallback == nullptr) {
        AudioAssert("TbSoundSampleCompletedCallback", 0, "%s", "");
        return;
    }
    ISndCallback* const callback = mpCompletedCallback;
    // Cleared before the call, so a callback that arms a new one during the call does not have it
    // wiped afterwards.
    mpCompletedCallback = nullptr;  // fires once
    callback->CompletedCallback(mHandle, mpUserData, aborted);
}

void TbSoundSampleCompletedCallback::Release() {
    if (mpNext != nullptr) {
        TbSoundSamplePipe* below = mpNext;
        mpNext = nullptr;
        below->Release();
    }
}

// The channel.

TbSoundSamplePipe* TbSoundPipeChannel::Attatch(TbSoundSamplePipe* pipe) {
    // The count is of channels, not chains: replacing a chain leaves it unchanged, and the old one
    // is released without a completion call.
    const bool had = mpNext != nullptr;
    TbSoundSamplePipe* attached = TbSoundSamplePipe::Attatch(pipe);
    if (attached != nullptr && !had) {
        ++CChannelState::mChannelState;
    }
    return attached;
}

bool TbSoundPipeChannel::SetInfo(const TbSoundSampleInfo& info) {
    const bool ok = TbSoundSamplePipe::SetInfo(info);
    if ((info.mMask & TbSoundSampleInfo::kMaskPriority) != 0) {
        mSamplePriority = static_cast<std::int32_t>(info.mPriority);
    }
    return ok;
}

int TbSoundPipeChannel::GetDataChunk(void* buffer, const int size, int& got, bool) {
    got = 0;
    int ended = 0;
    if (mpNext != nullptr && mpNext->GetDataChunk(buffer, size, got, false) == 1) {
        ReleasePipe(false);
        ended = 1;
    }
    // A chain that gives 300 of 1024 bytes leaves 724 to be zeroed. An empty channel yields pure
    // silence and returns 0, not an end.
    got = std::clamp(got, 0, std::max(size, 0));
    std::memset(static_cast<char*>(buffer) + got, 0, static_cast<std::size_t>(std::max(size, 0) - got));
    return ended;
}

bool TbSoundPipeChannel::ReleasePipe(const bool aborted) {
    mSamplePriority = 0;
    mChannelFlags &= ~0x2u;
    mUsed = false;
    if (mpNext == nullptr) {
        return false;
    }
    // Completion must come before the release, which would free the stages that carry it. The
    // count then drops once, matching the rise in Attatch.
    mpNext->Completed(aborted);
    TbSoundSamplePipe* below = mpNext;
    mpNext = nullptr;
    below->Release();
    --CChannelState::mChannelState;
    return true;
}

TbSoundSamplePipe* TbSoundPipeChannel::FindPipe(const std::uint32_t uniqueHandle) {
    // Widened before the cast, so the upper half of a 64-bit pointer is zero; a stage matches if
    // its handle was formed the same way.
    return TbSoundSamplePipe::FindPipe(reinterpret_cast<void*>(static_cast<std::uintptr_t>(uniqueHandle)));
}

}  // namespace audio::BriselRT
