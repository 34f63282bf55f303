/*
 * Plays bank samples back to back in a set of stream slots, each reached by a handle. Play takes
 * the first slot whose mHandle is -1, and Start picks one of two paths. Mono XA goes as packets to
 * the engine's packet player, whose callbacks count played frames and queue the next patch; other
 * formats play as bank voices, and Process works out from the clock and the pitch when the next is
 * due. Both paths ask GetNextPatch what follows. A stream that runs out is only marked, and
 * Process removes it later. Init must come before Play, since Start fails without an allocator.
 */
#include "audio/runtime/brisel/packet_stream_player.h"

#include "audio/engine/banks/snd_bank.h"
#include "audio/engine/banks/snd_patch_header.h"
#include "audio/engine/codecs/snd_xa.h"
#include "audio/engine/core/snd_system.h"
#include "audio/engine/core/snd_voice.h"
#include "audio/engine/streams/snd_pktplay.h"
#include "audio/runtime/brisel/orvik_module.h"
#include "audio/runtime/brisel/runtime_time.h"
#include "audio/runtime/brisel/snd_callback.h"
#include "foundation/memory/allocator.h"

namespace audio::BriselRT {

namespace {

constexpr std::uint16_t kPacketRenderMode = 4;
constexpr std::uint16_t kTimedRenderMode = 0;
constexpr int kPacketXaCodec = 10;

int PacketChannelCount(const Bank::SFChannel channels) {
    switch (channels) {
        case Bank::eMono:
            return 1;
        case Bank::eStereo:
            return 2;
        case Bank::eMulti4:
            return 4;
        case Bank::eMulti5:
            return 5;
        case Bank::eMulti6:
            return 6;
        default:
            return 0;
    }
}

// The rate is narrowed to 16 bits, so it must not exceed 65535: 48000 passes unchanged, while
// 96000 would become 30464.
SNDSAMPLEFORMAT PacketEngineFormat(const Bank::CSampleFormat& format) {
    return {static_cast<std::uint16_t>(format.mRate), static_cast<std::uint8_t>(PacketChannelCount(format.mChannels)),
            static_cast<std::uint8_t>(format.GetSNDSampleRep())};
}

}  // namespace

// One stream.

std::int32_t PacketStream::Start(const std::int32_t handle, TbSoundSampleInfo& info, TbOrvik* backEnd) {
    mHandle = handle;
    // The bank leaves a format it has no name for (16-bit PCM among them) as it finds it: a stream that last
    // played an XA sample would otherwise take a 16-bit one for XA and play its samples as XA packets.
    mFormat = kUndescribed;
    // mHandle is already set here, so each failure return goes through Remove, which puts it back
    // to -1 and frees the slot.
    if (mpAlloc == nullptr || mChannelHandle != -1 || info.mpBank == nullptr ||
        !info.mpBank->GetFormat(static_cast<int>(info.mNumber), mFormat)) {
        Remove(false);
        return -1;
    }
    mpBank = info.mpBank;
    mPatchNumber = static_cast<std::int32_t>(info.mNumber);
    const bool packet = mFormat.mFormat == Bank::eXa && mFormat.mChannels == Bank::eMono;
    mNonPacketStreamed = !packet;
    mCurrentPatchSize = 0;
    mStreamingPosition = 0;
    SNDSAMPLEATTR attr;
    SND_attrsetdef(&attr);
    attr.rendermode = packet ? kPacketRenderMode : kTimedRenderMode;
    SNDplaysetdef(&mOptions);
    mOptions.fxlevel0 = info.mReverbLevel;
    // Fills in the start values before either path runs: both play with mOptions, and the timed
    // path also takes its clock rate from pitchmult.
    if (backEnd != nullptr) {
        backEnd->SetChannelInfo(0, &mOptions, info);
    }
    // A callback takes precedence over looping. mLoopCount itself is not read here: the mask bit
    // alone makes the patch repeat.
    if ((info.mMask & TbSoundSampleInfo::kMaskBackToBack) != 0) {
        mpCallback = info.mCallback;
    } else if ((info.mMask & TbSoundSampleInfo::kMaskLoopCount) != 0) {
        mLooping = true;
    }
    if (!(packet ? PacketPlay(attr, mOptions) : NonPacketPlay(mOptions))) {
        Remove(false);
        return -1;
    }
    return mHandle;
}

bool PacketStream::PacketPlay(const SNDSAMPLEATTR& attr, SNDPLAYOPTS& options) {
    const int size = SNDPKTPLAY_overhead(kPacketEntries);
    const QV::TagValuePair name{QV::TagValuePair::kName,
                                reinterpret_cast<std::uintptr_t>("audio::BriselRT::PacketStream::PktOverhead")};
    mpPacket = mpAlloc->Alloc(static_cast<std::size_t>(size), &name);
    if (mpPacket == nullptr) {
        return false;
    }
    mChannelHandle = SNDPKTPLAY_create(&FinishFunc, &FramesFunc, this, mpPacket, size);
    // Any negative result is stored as -1, because Start and Remove test for exactly that value.
    if (mChannelHandle < 0) {
        mChannelHandle = -1;
        return false;
    }
    // Held from the start through the first submit, so the callbacks can't come in between.
    // FillPacketBuffer enters the critical section again, so it has to nest.
    const SNDSYSCRITICAL critical;
    const SNDSAMPLEFORMAT format = PacketEngineFormat(mFormat);
    mSNDControlHandle = SNDPKTPLAY_start(mChannelHandle, &format, &attr, &options);
    if (mSNDControlHandle < 0) {
        mSNDControlHandle = -1;
        return false;
    }
    return FillPacketBuffer();
}

bool PacketStream::FillPacketBuffer() {
    SNDSAMPLEFORMAT format{};
    SNDSAMPLEATTR attr{};
    SNDSAMPLEDESC desc{};
    // Patch numbers count from 1 here and from 0 in the engine's bank calls, hence the - 1.
    if (mpBank == nullptr || SNDBANK_patchinfo(mpBank->GetHandle(), mPatchNumber - 1, &format, &attr, &desc) < 0 ||
        desc.totalframes <= 0 || desc.psamples[0] == nullptr) {
        return false;
    }
    mCurrentPatchSize = desc.totalframes;
    SNDPACKET packet{};
    // mFormat is read once, in Start, so patches that a callback chains on must share the first
    // one's rate, channels and sample format.
    packet.ssf = PacketEngineFormat(mFormat);
    packet.continuation = 1;
    packet.numframes = static_cast<std::uint32_t>(mCurrentPatchSize);
    // Rounds up: a single sample beyond a full block still takes a whole block's bytes.
    const int blocks = (mCurrentPatchSize + Snd::kXaBlockSamples - 1) / Snd::kXaBlockSamples;
    packet.sizeofsamples = blocks * Snd::kXaBlockBytes;
    const std::uint8_t* data = desc.psamples[0];
    if (format.samplerep == kPacketXaCodec && attr.platformver <= 2) {
        // Packets of these versions open with the decoder's history: the word before the data is cleared
        // so the sample starts from silence, and the packet starts there.
        auto* history = const_cast<std::uint8_t*>(data) - 4;
        history[0] = history[1] = history[2] = history[3] = 0;
        data = history;
        packet.sizeofsamples += 4;
    }
    packet.psamples[0] = data;
    // The next patch is asked for halfway through this one, leaving the other half as time to
    // queue it before the sound runs dry.
    mNextSubmitPosition = mCurrentPatchSize / 2;
    const SNDSYSCRITICAL critical;
    return SNDPKTPLAY_submit(mChannelHandle, &packet) >= 0;
}

bool PacketStream::NonPacketPlay(SNDPLAYOPTS& options) {
    // 4096 is normal speed, so a pitchmult of 6144 gives a factor of 1.5.
    mCurrPitchFactor = static_cast<float>(options.pitchmult) / 4096.0f;
    return FillNonPacketBuffer();
}

bool PacketStream::FillNonPacketBuffer() {
    mCurrentPatchSize = mpBank->GetPatchLengthms(mPatchNumber);
    mStreamingPosition = 0;
    // Positions on this path are hundredths of a millisecond at normal pitch: a 2000 ms patch is
    // due to end at 200000.
    mNextSubmitPosition = mCurrentPatchSize * 100;
    mCurrTime = RuntimeNowMs();
    {
        const SNDSYSCRITICAL critical;
        // Works on a copy, so each following patch starts from the same options as the first.
        SNDPLAYOPTS options = mOptions;
        mSNDControlHandle = SNDBANK_play(mpBank->GetHandle(), mPatchNumber - 1, &options);
    }
    if (mSNDControlHandle < 0) {
        mSNDControlHandle = -1;
        return false;
    }
    if (mpCallback != nullptr) {
        mpCallback->StartedCallback(mSNDControlHandle);
    }
    return true;
}

bool PacketStream::GetNextPatch() {
    // Once the end is reached the position stays past the threshold and ProcessFrame keeps coming
    // here. Without this test the callback would be asked again and mStopTime pushed back each
    // time.
    if (mComplete) {
        return false;
    }
    if (mpCallback == nullptr) {
        if (mLooping) {
            return true;
        }
        mComplete = true;
        return false;
    }
    Bank::CBank* bank = nullptr;
    int number = -1;
    // For packet streams this runs on the sound thread, from the frames callback; for timed ones,
    // on the thread that calls Process.
    mpCallback->SoundCallback(bank, number);
    if (bank != nullptr && number != -1 && !mpCallback->Complete()) {
        mpBank = bank;
        mPatchNumber = number;
        return true;
    }
    mStopTime = RuntimeNowMs() + kPacketStopDelayMs;
    return false;
}

void PacketStream::ProcessFrame(const int frames) {
    mStreamingPosition += frames;
    if (mStreamingPosition < mNextSubmitPosition) {
        return;
    }
    if (GetNextPatch() && !mNonPacketStreamed) {
        // Subtracts the old patch's size, so this must come before FillPacketBuffer replaces it.
        // With patches of 1000 frames, the second is queued at 500 and the position becomes -500;
        // it reaches 0 as the second begins and 500 at its middle, when the third is due.
        mStreamingPosition -= mCurrentPatchSize;
        FillPacketBuffer();
    } else {
        mComplete = true;
    }
}

// The next patch is sought while the current one plays, so a finish after mComplete is that of the
// last patch. The slot is only marked here; destroying the channel is left to Process.
void PacketStream::OnFinish() {
    if (mComplete) {
        mRemoveMe = true;
    } else if (mpCallback != nullptr) {
        mpCallback->OnSoundFinishedPlaying();
    }
}

void PacketStream::FramesFunc(int, const int frames, void* stream) {
    static_cast<PacketStream*>(stream)->ProcessFrame(frames);
}

void PacketStream::FinishFunc(const void*, void* stream) {
    static_cast<PacketStream*>(stream)->OnFinish();
}

void PacketStream::Process() {
    if (!IsPlaying()) {
        return;
    }
    if (mNonPacketStreamed) {
        mPrevTime = mCurrTime;
        mCurrTime = RuntimeNowMs();
        // At a factor of 1.5, a 16 ms step adds 2400. The scale of 100 keeps fractions of a
        // millisecond that the cast would otherwise drop at every step.
        mStreamingPosition +=
            static_cast<std::int32_t>(mCurrPitchFactor * static_cast<float>(mCurrTime - mPrevTime) * 100.0f);
        if (mStreamingPosition >= mNextSubmitPosition) {
            if (GetNextPatch()) {
                // The new patch reports StartedCallback in here, before the old one is reported
                // finished below.
                FillNonPacketBuffer();
                if (mpCallback != nullptr) {
                    mpCallback->OnSoundFinishedPlaying();
                }
            } else {
                mComplete = true;
                mRemoveMe = true;
            }
        }
    }
    bool remove = false;
    {
        // The sound thread sets the flag from the packet player's callbacks.
        const SNDSYSCRITICAL critical;
        // When a callback has no more patches, mStopTime keeps the stream for kPacketStopDelayMs
        // longer. A paused stream is not removed.
        remove = mRemoveMe && RuntimeNowMs() > mStopTime && !mPaused;
    }
    if (remove) {
        // Remove clears mpCallback, so it is saved first. The call comes after the slot is free
        // and outside the critical section.
        ISndCallback* const callback = mpCallback;
        mStopTime = 0;
        Remove(true);
        if (callback != nullptr) {
            callback->OnSoundFinishedPlaying();
        }
    }
}

void PacketStream::Remove(const bool stop) {
    {
        const SNDSYSCRITICAL critical;
        if (mNonPacketStreamed) {
            if (mSNDControlHandle != -1) {
                if (stop) {
                    SNDstop(mSNDControlHandle);
                }
                SNDrelease(mSNDControlHandle);
            }
        } else if (mChannelHandle != -1) {
            if (stop) {
                SNDPKTPLAY_stop(mChannelHandle);
            }
            SNDPKTPLAY_destroy(mChannelHandle);
        }
        mpBank = nullptr;
        mPatchNumber = 0;
        mChannelHandle = -1;
        mSNDControlHandle = -1;
        mComplete = false;
        mRemoveMe = false;
        mNonPacketStreamed = false;
        mLooping = false;
        mpCallback = nullptr;
        mHandle = -1;
    }
    // The packet channel was created in this memory, so it is freed only after SNDPKTPLAY_destroy.
    if (mpPacket != nullptr && mpAlloc != nullptr) {
        mpAlloc->Free(mpPacket, 0);
    }
    mpPacket = nullptr;
}

// Call after Remove for a playing stream. Clearing mpAlloc makes Start fail until Init supplies an
// allocator again.
void PacketStream::Deinit() {
    if (mpPacket != nullptr && mpAlloc != nullptr) {
        mpAlloc->Free(mpPacket, 0);
    }
    mpPacket = nullptr;
    mpAlloc = nullptr;
}

// The player.

void PacketStreamPlayer::Init(QV::Allocator::IAllocator* alloc) {
    // A second Init without a Deinit between changes nothing, so memory goes back to the allocator
    // it came from.
    if (mpAlloc != nullptr) {
        return;
    }
    mpAlloc = alloc;
    for (PacketStream& stream : mPacketStream) {
        if (stream.mpAlloc == nullptr) {
            stream.mpAlloc = alloc;
        }
    }
}

void PacketStreamPlayer::Deinit() {
    for (PacketStream& stream : mPacketStream) {
        if (stream.IsPlaying()) {
            stream.Remove(true);
        }
        stream.Deinit();
    }
    mpAlloc = nullptr;
}

std::int32_t PacketStreamPlayer::Play(TbSoundSampleInfo& info, TbOrvik* backEnd) {
    for (PacketStream& stream : mPacketStream) {
        if (stream.mHandle != -1) {
            continue;
        }
        mHandleIndex = NextStreamHandleIndex(mHandleIndex);
        // Index 5 gives the handle 0x20000005. A failed start still uses up its number.
        return stream.Start(static_cast<std::int32_t>(mHandleIndex | kPacketHandleBit), info, backEnd);
    }
    return -1;
}

bool PacketStreamPlayer::Stop(const std::int32_t handle) {
    for (PacketStream& stream : mPacketStream) {
        // Free slots hold -1, so without the second test a handle of -1 would match one of them.
        if (stream.mHandle == handle && handle != -1) {
            // Remove leaves mPaused as it is; if it stayed set, the slot's next stream would
            // inherit it and Process would not remove that stream at its end.
            stream.mPaused = false;
            stream.Remove(true);
            return true;
        }
    }
    return false;
}

void PacketStreamPlayer::Process() {
    for (PacketStream& stream : mPacketStream) {
        stream.Process();
    }
}

const PacketStream* PacketStreamPlayer::Find(const std::int32_t handle) const {
    for (const PacketStream& stream : mPacketStream) {
        if (stream.mHandle == handle && handle != -1) {
            return &stream;
        }
    }
    return nullptr;
}

std::int32_t PacketStreamPlayer::GetControlHandle(const std::int32_t handle) const {
    const PacketStream* stream = Find(handle);
    // An unknown handle gives 0, whereas a timed stream whose latest patch failed to start gives
    // -1.
    return stream != nullptr ? stream->mSNDControlHandle : 0;
}

// Changes only the clock estimate of timed streams, not the voice's pitch. The new factor applies
// to the whole interval since the last Process. Packet streams count real frames and don't use it.
void PacketStreamPlayer::UpdatePitch(const std::int32_t handle, const float factor) {
    if (PacketStream* stream = const_cast<PacketStream*>(Find(handle))) {
        stream->mCurrPitchFactor = factor;
    }
}

}  // namespace audio::BriselRT
