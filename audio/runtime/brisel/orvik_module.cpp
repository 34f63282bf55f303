/*
 * Connects sound requests to the Snd engine: it starts, updates and stops voices, streams and
 * packet streams, places them around the listeners and loads banks through a queue. Bits in a
 * handle tell which of the three kinds it is. Callers describe a sound in a TbSoundSampleInfo and
 * set mask bits for what changed; SetChannelInfo sends those values and clears the bits it
 * handled. Process must be called regularly, because it moves the bank queue, the engine and both
 * stream players on. Queued banks load one at a time, and only while BankLoadStart allows it.
 */
#include "audio/runtime/brisel/orvik_module.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "assets/file/file_system.h"
#include "audio/engine/banks/snd_bank.h"
#include "audio/engine/banks/snd_bank_loader.h"
#include "audio/engine/core/snd_heap.h"
#include "audio/engine/core/snd_system.h"
#include "audio/engine/core/snd_voice.h"
#include "audio/engine/platform/snd_globalfx.h"
#include "audio/engine/streams/snd_stream.h"
#include "audio/runtime/brisel/audio_debug.h"
#include "audio/runtime/brisel/mem_alloc.h"

namespace audio::BriselRT {

namespace {

constexpr const char* kOrvikFile = "OrvikModule";
constexpr float kDegreesPerRadian = 57.2957763671875f;
// A full turn is 65536 azimuth units, so a degree is about 182.0444 of them. 90 degrees gives
// 16383 after truncation.
constexpr float kAzimuthPerDegree = 182.0444f;
constexpr float kSpeedOfSound = 345.0f;
constexpr float kDefaultMinDistance = 2.0f;
constexpr float kDefaultMaxDistance = 100.0f;

constexpr int kAsyncBankReadPriority = 200;
// Set by the first registered preset; until then SetReverb does nothing and reports success.
constexpr int kReverbWanted = 0x1;
// Set once a preset's data has been accepted by a processor.
constexpr int kReverbSetUp = 0x8;
// Rounds of the engine's service a flush waits for a started load before it gives the load up.
constexpr int kFlushRounds = 4096;

float Dot(const TbSoundPosition& a, const TbSoundPosition& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A zero vector comes back unchanged instead of being divided by 0. Get3DParameters relies on that
// when a source has no part in a plane.
TbSoundPosition Normalised(const TbSoundPosition& v) {
    const float length = std::sqrt(Dot(v, v));
    return length != 0.0f ? TbSoundPosition{v.x / length, v.y / length, v.z / length} : v;
}

// Weighted sum a * s + b * t; with weights 1 and -1 it is the difference a - b.
TbSoundPosition Sum(const TbSoundPosition& a, float s, const TbSoundPosition& b, float t) {
    return {a.x * s + b.x * t, a.y * s + b.y * t, a.z * s + b.z * t};
}

// A negative handle such as -1 has its high bits set and could pass as a stream, so callers rule
// out negative values first.
bool IsStreamHandle(int handle) {
    return (static_cast<std::uint32_t>(handle) & (kStreamHandleBit | kPacketHandleBit)) != 0;
}

}  // namespace

// Turns a pitch index into a frequency factor on a scale of 96 steps to the octave. Index 95 gives
// 2^(96/96) = 2.0, index -95 gives 0.5, and 0 is exactly 1.0.
float ConvertPitchIndexToFrequency(const int index) {
    if (index == 0) {
        return 1.0f;
    }
    if (index > 0) {
        return std::pow(2.0f, static_cast<float>(index + 1) / 96.0f);
    }
    return 1.0f / std::pow(2.0f, static_cast<float>(1 - index) / 96.0f);
}

TbOrvik::TbOrvik() {
    // The loader's hook is a plain function without an object, so it finds the back end through
    // this shared pointer. The instance built last takes it over.
    mpAsyncBankLoadMallocContext = this;
    mPacketStreamPlayer.Init(GetBriselAllocator());
}

TbOrvik::~TbOrvik() {
    mPacketStreamPlayer.Deinit();
    if (mpProcessedBanks != nullptr) {
        AudioArrayDeleteX(mpProcessedBanks, AudioFreeMTSafe);
    }
    if (mpAsyncBankLoadMallocContext == this) {
        mpAsyncBankLoadMallocContext = nullptr;  // the loader's hook must not reach a back end that is gone
    }
}

bool TbOrvik::Init(const TbSoundSystemInfo& info) {
    mMaxChannels = (info.mMask & TbSoundSystemInfo::kMaskMaxBuffers) != 0 ? info.mMaxBuffers : info.mBuffersToUse;
    mNumListeners = 0;
    mMaxBanks = static_cast<std::int32_t>(info.mNumberOfBanks);
    if (mMaxBanks < 1 || mMaxBanks > 200) {
        AudioAssert(kOrvikFile, 0, "TbOrvik: Number of banks out of range\n");
        mMaxBanks = std::clamp(mMaxBanks, 1, 200);  // the table is never sized from a bad count
    }
    CBankStorage* table = nullptr;
    if (mpProcessedBanks == nullptr && AudioArrayNewX(table, static_cast<std::uint32_t>(mMaxBanks), "mpProcessedBanks",
                                                      false, AudioAlloc) == nullptr) {
        AudioAssert(kOrvikFile, 0, "%s", "");
    }
    if (table != nullptr) {
        mpProcessedBanks = table;
    }
    mStreamPlayer.Init();
    return true;
}

// One step of everything that runs over time. mRestart is cleared last, so a restart request lasts
// until the end of the next call.
void TbOrvik::Process() {
    ProcessBankLoadList();
    SNDSYS_service();
    mStreamPlayer.Process();
    mPacketStreamPlayer.Process();
    mRestart = false;
}

void TbOrvik::Close() {
    // One last step for the queue, the engine and the players while they still exist.
    Process();
    mPacketStreamPlayer.Deinit();
    if (mpProcessedBanks != nullptr) {
        AudioArrayDeleteX(mpProcessedBanks, AudioFree);
        mpProcessedBanks = nullptr;
    }
    mCurrentBankToAdd = mBanksToProcess = mCurrentBankToProcess = 0;
    if (mpHeap != nullptr) {
        AudioFree(mpHeap);
        mpHeap = nullptr;
    }
    if (mpSWReverb != nullptr) {
        (void)mpSWReverb->Release();  // its bus effect would outlive the back end
        mpSWReverb = nullptr;
    }
    mStreamPlayer.Deinit();
}

// Returns a handle, -1 for a missing bank or number 0, and 0 when a bank that is not of type 0 has
// no valid handle yet. In that last case kFlagStarted is not set. Type 0 banks always go to the
// stream player; other banks go to the packet player if back-to-back play is asked for, and
// otherwise start an engine voice.
int TbOrvik::PlaySample(TbSoundSampleInfo& info) {
    if (info.mpBank == nullptr || info.mNumber == 0) {
        return -1;
    }
    if (info.mpBank->GetType() != 0 && info.mpBank->GetHandle() < 0) {
        return 0;
    }
    info.mFlags |= TbSoundSampleInfo::kFlagStarted;
    if (info.mpBank->GetType() == 0 || (info.mMask & TbSoundSampleInfo::kMaskBackToBack) != 0) {
        const int handle = info.mpBank->GetType() == 0 ? StreamSample(info) : PacketStreamSample(info);
        if (handle >= 0) {
            info.mMask |= TbSoundSampleInfo::kMaskReverb;  // the send goes with the first update
            // Streams take no start options, so their settings follow as an update once there is a
            // handle.
            SetChannelInfo(handle, nullptr, info);
        }
        return handle;
    }
    SNDPLAYOPTS opts;
    SNDplaysetdef(&opts);
    if (mLowPassCutoff >= 0) {
        opts.lowpasscutoff = static_cast<std::uint16_t>(mLowPassCutoff);
    }
    // With opts given the handle is not used as a target: the call only fills in the options, so
    // the voice starts with the right volume, pitch and place.
    SetChannelInfo(0, &opts, info);
    // Declared just before the call so that it covers the start and is released on return.
    const SNDSYSCRITICAL critical;
    // Sample numbers count from 1 and the engine's from 0, so number 1 plays index 0.
    return SNDBANK_play(info.mpBank->GetHandle(), static_cast<int>(info.mNumber) - 1, &opts);
}

int TbOrvik::StreamSample(TbSoundSampleInfo& info) {
    std::uint8_t flags = 0;
    if (info.mLoopCount == 9999) {
        flags |= kStreamFlagLooping;
    }
    if ((info.mMask & TbSoundSampleInfo::kMaskBackToBack) != 0) {
        flags |= kStreamFlagSegmented;
    }
    return mStreamPlayer.PlayRequest(static_cast<Bank::CSRMBank*>(info.mpBank), info.mNumber, flags, info.mCallback,
                                     0.0f);
}

int TbOrvik::PacketStreamSample(TbSoundSampleInfo& info) {
    return mPacketStreamPlayer.Play(info, this);
}

// Works in two ways: with opts it fills the start options of a new voice, without them it updates
// a running sound. Returns 0 on success, -1 if the sound is over or a call fails, and -2 if a
// stream was stopped because of an error. Mask bits are cleared as their values are taken, so a
// change is sent once rather than on each update.
int TbOrvik::SetChannelInfo(const int handle, SNDPLAYOPTS* opts, TbSoundSampleInfo& info) {
    // SNDover knows only engine voices, so stream and packet handles skip it and are looked at
    // further down.
    const bool live = handle >= 0 && (IsStreamHandle(handle) || !SNDover(handle));
    // Leaves before the mask is touched, so the pending changes stay marked.
    if (!live && opts == nullptr) {
        return -1;
    }
    int target = handle;
    int streamChannel = -1;
    if (live && opts == nullptr && (static_cast<std::uint32_t>(handle) & kStreamHandleBit) != 0) {
        streamChannel = mStreamPlayer.GetStreamChannel(handle);
        if (mStreamPlayer.GetLastStreamError(handle) < -1) {
            mStreamPlayer.StopStream(handle);
            return -2;
        }
        if (!mStreamPlayer.IsStreamPlaying(handle)) {
            return -1;
        }
    } else if (live && opts == nullptr && (static_cast<std::uint32_t>(handle) & kPacketHandleBit) != 0) {
        // A packet stream plays through an engine voice; the calls at the end need that voice's
        // handle, not the packet handle.
        target = mPacketStreamPlayer.GetControlHandle(handle);
    }
    std::uint16_t azimuth = info.mPan;
    float pitch = 1.0f;
    float volume = info.mVolume;
    std::int32_t send = 0;
    bool sendPitch = false, sendVolume = false, sendReverb = false, sendAzimuth = false;
    if ((info.mMask & TbSoundSampleInfo::kMaskPitch) != 0) {
        info.mMask &= ~TbSoundSampleInfo::kMaskPitch;
        pitch = ConvertPitchIndexToFrequency(info.mPitch);
        sendPitch = true;
    }
    if ((info.mMask & TbSoundSampleInfo::kMaskVolume) != 0) {
        info.mMask &= ~TbSoundSampleInfo::kMaskVolume;
        sendVolume = true;
    }
    if ((info.mMask & TbSoundSampleInfo::kMaskReverb) != 0) {
        info.mMask &= ~TbSoundSampleInfo::kMaskReverb;
        send = info.mReverbLevel;
        sendReverb = true;
    }
    if ((info.mFlags & TbSoundSampleInfo::kFlag2D) != 0) {
        // A 2D sound takes its azimuth straight from mPan and never reaches Get3DParameters.
        if ((info.mMask & TbSoundSampleInfo::kMaskPan) != 0) {
            info.mMask &= ~TbSoundSampleInfo::kMaskPan;
            sendAzimuth = true;
        } else if ((info.mMask & TbSoundSampleInfo::kMaskPosition) != 0) {
            azimuth = 0;
            sendAzimuth = true;
        }
    } else if ((info.mMask & TbSoundSampleInfo::kMaskPosition) != 0) {
        info.mMask &= ~TbSoundSampleInfo::kMaskPosition;
        // A move changes distance as well as direction, so volume goes out along with azimuth even
        // if the volume bit was not set.
        sendAzimuth = sendVolume = true;
        const Placement placement = Get3DParameters(info, send);
        azimuth = placement.mAzimuth;
        volume *= placement.mVolumeFactor;
        send = placement.mReverbSend;
        // The factor multiplies the pitch chosen above. At exactly 1.0 nothing is added, which
        // spares a pitch call for sounds without Doppler.
        if (placement.mDopplerFactor != 1.0f) {
            pitch *= placement.mDopplerFactor;
            sendPitch = true;
        }
    }
    // A send of -1 asks for a level worked out from distance. For a 2D sound nothing replaces it,
    // so it becomes 0 here.
    send = std::max(send, 0);
    info.mMask &= ~TbSoundSampleInfo::kMaskIgnored;
    // 4096 is normal speed, so a pitch of 2.0 gives 8192.
    auto multiplier = static_cast<std::uint16_t>(static_cast<std::int32_t>(4096.0f * pitch));
    // Voices take whole steps from 0 to 127: a volume of 0.5 gives 63.5, cut to 63.
    const int voiceVolume = std::clamp(static_cast<int>(127.0f * volume), 0, 127);
    // A frozen sound gets multiplier 0 on every update, whether or not its pitch changed, which
    // holds it in place without stopping it.
    if ((info.mFlags & TbSoundSampleInfo::kFlagFrozen) != 0) {
        multiplier = 0;
        sendPitch = true;
    } else if ((info.mFlags & TbSoundSampleInfo::kFlagResendPitch) != 0) {
        sendPitch = true;
    }
    if (info.mpVoiceVolume != nullptr) {
        *info.mpVoiceVolume = static_cast<std::uint8_t>(voiceVolume);
    }
    // The options are filled in whole, whatever the mask says: values without a mask bit go in as
    // pitch 4096 or send 0.
    if (opts != nullptr) {
        opts->pitchmult = multiplier;
        opts->vol = static_cast<std::int8_t>(voiceVolume);
        opts->azimuth = azimuth;
        opts->fxlevel0 = static_cast<std::int8_t>(std::min(send, 127));
        opts->elevation = 0;
        return 0;
    }
    if (streamChannel >= 0) {
        // Streams take volume as a float and azimuth in degrees, so the 16-bit angle is turned
        // back: 16383 / 182.044 is just under 90. The first call that fails ends the chain, and
        // the later ones are not made.
        if ((sendVolume && SNDSTRM_setvol(streamChannel, -1, volume) < 0) ||
            (sendPitch && SNDSTRM_pitchmult(streamChannel, multiplier) < 0) ||
            (sendAzimuth && SNDSTRM_setazimuth(streamChannel, -1, static_cast<float>(azimuth) / 182.044f) < 0) ||
            (sendReverb && SNDSTRM_fxlevel(streamChannel, 0, send) < 0) ||
            (mLowPassCutoff >= 0 && SNDSTRM_lowpass(streamChannel, mLowPassCutoff) < 0)) {
            return -1;
        }
        return 0;
    }
    // True only for a packet stream. Its player is told the new pitch under the packet handle,
    // while the voice gets the multiplier below.
    if (sendPitch && target != handle) {
        mPacketStreamPlayer.UpdatePitch(handle, pitch);
    }
    if ((sendVolume && SNDvol(target, voiceVolume) < 0) || (sendPitch && SNDpitchmult(target, multiplier) < 0) ||
        (sendAzimuth && SND3dpos(target, azimuth, 0) < 0) || (sendReverb && SNDfxlevel(target, 0, send) < 0) ||
        (mLowPassCutoff >= 0 && SNDCTRL_lowpass(target, mLowPassCutoff) < 0)) {
        return -1;
    }
    return 0;
}

// The handle's bits pick the owner that stops it. Negative handles are refused first, since their
// high bits could read as a packet or stream.
bool TbOrvik::StopChannel(const int handle) {
    if (handle < 0) {
        return false;
    }
    if ((static_cast<std::uint32_t>(handle) & kPacketHandleBit) != 0) {
        return mPacketStreamPlayer.Stop(handle);
    }
    if ((static_cast<std::uint32_t>(handle) & kStreamHandleBit) != 0) {
        return mStreamPlayer.StopStream(handle);
    }
    const SNDSYSCRITICAL critical;
    return SNDstop(handle) >= 0;
}

// A stream or packet handle is accepted on its bit alone; only a plain voice is looked up with
// SNDover.
bool TbOrvik::IsHandleValid(const int handle) const {
    if (handle < 0) {
        return false;
    }
    return IsStreamHandle(handle) || !SNDover(handle);
}

bool TbOrvik::PauseAll() {
    mPaused = true;
    return true;
}

bool TbOrvik::RestartAll() {
    mPaused = false;
    mRestart = true;
    return true;
}

void TbOrvik::SetUsedChannels(const int count) {
    Snd::System::SetVoices(Snd::kDeviceMainCpu, count);
    Snd::System::SetVoices(Snd::kDeviceDsp, count);
}

int TbOrvik::GetPercentageMemUsed() const {
    return SNDMEM_gethighwater();
}

float TbOrvik::GetIOPCPUUsage() const {
    return SNDPROFILE_iopcpu();
}

// Counts only voices mixed on the main CPU. The struct starts at zero, so a call that fills
// nothing in reports 0.
int TbOrvik::GetNumberOfPlayingChannels() const {
    SNDPROFVOICES voices{};
    (void)SNDPROFILE_voices(&voices);
    return static_cast<std::uint16_t>(voices.currentmaincpu);
}

// A count outside 1 to kMaxListeners or a null array is refused with nothing changed. The
// position, velocity and direction setters all write mNumListeners, so they should be given the
// same count.
bool TbOrvik::SetListenerPosition(const std::uint32_t count, const TbSoundPosition* positions) {
    if (count == 0 || count > kMaxListeners || positions == nullptr) {
        return false;
    }
    mNumListeners = count;
    for (std::uint32_t i = 0; i < count; ++i) {
        mListener[i].mPos = positions[i];
    }
    return true;
}

bool TbOrvik::SetListenerVelocity(const std::uint32_t count, const TbSoundPosition* velocities) {
    if (count == 0 || count > kMaxListeners || velocities == nullptr) {
        return false;
    }
    mNumListeners = count;
    for (std::uint32_t i = 0; i < count; ++i) {
        mListener[i].mVel = velocities[i];
    }
    return true;
}

bool TbOrvik::SetListenerDirection(const std::uint32_t count, const TbSoundPosition* front,
                                   const TbSoundPosition* top) {
    if (count == 0 || count > kMaxListeners || front == nullptr || top == nullptr) {
        return false;
    }
    mNumListeners = count;
    for (std::uint32_t i = 0; i < count; ++i) {
        CListener& l = mListener[i];
        l.mForwards = front[i];
        l.mUp = top[i];
        // The cross product of up and forwards. Up (0, 1, 0) and forwards (0, 0, 1) give right (1,
        // 0, 0). The vectors are stored at the length given; Get3DParameters normalises them.
        l.mRight = {l.mUp.y * l.mForwards.z - l.mUp.z * l.mForwards.y,
                    l.mUp.z * l.mForwards.x - l.mUp.x * l.mForwards.z,
                    l.mUp.x * l.mForwards.y - l.mUp.y * l.mForwards.x};
    }
    return true;
}

// Reports the first listener only. Either pointer may be null to skip that part; otherwise it
// needs room for three floats.
void TbOrvik::GetListenerDirection(float* position, float* forwards) const {
    if (position != nullptr) {
        position[0] = mListener[0].mPos.x;
        position[1] = mListener[0].mPos.y;
        position[2] = mListener[0].mPos.z;
    }
    if (forwards != nullptr) {
        forwards[0] = mListener[0].mForwards.x;
        forwards[1] = mListener[0].mForwards.y;
        forwards[2] = mListener[0].mForwards.z;
    }
}

// These distances matter only to sounds whose send is -1; see Get3DParameters.
void TbOrvik::Set3DReverbInfo(const T3DReverbInfo& info) {
    mReverbMinDist = info.mMinDistance;
    mReverbMaxDist = info.mMaxDistance;
}

// Keeps the caller's pointer and makes no copy, so the data must stay valid for as long as
// SetReverb may choose this preset. A slot is filled once: a second registration for the same
// preset is refused.
bool TbOrvik::RegisterReverbPresetData(char* data, const EReverbPreset preset, const int size) {
    if (data == nullptr || size <= 0) {
        DefaultAudioTraceFn("SOUND - Attempting to register Reverb preset with no data\n");
        return false;
    }
    if (preset < eNoReverb || preset >= eMaxReverb) {
        return false;
    }
    CCustomReverb& entry = mpCustomReverbs[static_cast<std::size_t>(preset)];
    if (entry.mpData != nullptr) {
        DefaultAudioTraceFn("SOUND - ReverbPreset %d already has data\n", static_cast<int>(preset));
        return false;
    }
    entry.mpData = data;
    entry.mPreset = preset;
    entry.mSize = size;
    mReverbStatus |= kReverbWanted;
    return true;
}

bool TbOrvik::SetReverb(const EReverbPreset preset, float, float, const float level) {
    if ((mReverbStatus & kReverbWanted) == 0) {
        return true;
    }
    // The old processor is released before a new one is created on the same device and bus.
    if (mpSWReverb != nullptr) {
        (void)mpSWReverb->Release();
        mpSWReverb = nullptr;
    }
    // The range is tested before the table is indexed; a preset outside it leaves entry null and
    // no data is set.
    const CCustomReverb* const entry =
        preset >= eNoReverb && preset < eMaxReverb ? &mpCustomReverbs[static_cast<std::size_t>(preset)] : nullptr;
    Snd::GlobalFxProcessor* processor = nullptr;
    if (Snd::GlobalFxProcessor::CreateInstance(Snd::kDeviceMainCpu, 0, &processor) >= 0 && processor != nullptr) {
        mpSWReverb = processor;
        if (entry != nullptr && entry->mpData != nullptr && processor->SetCustom(entry->mpData, entry->mSize) >= 0) {
            mReverbStatus |= kReverbSetUp;
            return processor->SetOutputLevel(level) >= 0;
        }
    }
    return (mReverbStatus & kReverbSetUp) != 0;  // an earlier set-up still stands
}

// Missing processors are skipped. The first one to refuse the level ends the loop, so those after
// it keep their old level.
bool TbOrvik::SetReverbLevel(float level) {
    level = std::clamp(level, 0.0f, 1.0f);
    for (Snd::GlobalFxProcessor* const processor : {mpHWReverb, mpSWReverb, mpIOPReverb}) {
        if (processor != nullptr && processor->SetOutputLevel(level) < 0) {
            return false;
        }
    }
    return true;
}

int TbOrvik::SetChannelVolume(std::uint32_t, TbSoundSampleInfo&) {
    AudioAssert(kOrvikFile, 0, "%s", "");
    return 0;
}

// The bank loader holds the buffer and the allocation hook in shared variables, so the setting
// applies to all asynchronous bank loads.
void TbOrvik::SetAsyncBuffer(const ISharedBuffer* buffer) {
    mpAsyncSharedBuf = buffer;
    Bank::CASyncBank::mpAsyncSharedBuf = buffer;
    Bank::CASyncBank::mpLocalMalloc = &AsyncBankLoadMalloc;
    SNDBANK_asyncpriority(kAsyncBankReadPriority);
}

// Called by the loader when it needs memory for a bank. It takes the bank being loaded to be the
// one at mCurrentBankToProcess, uses its name to label the block and hands it the memory through
// SetData. Without such an entry the memory is still allocated, under a general label; a size of 0
// or less gives null.
void* TbOrvik::AsyncBankLoadMalloc(const int size) {
    TbOrvik* const self = mpAsyncBankLoadMallocContext;
    CBankStorage* entry = nullptr;
    if (self != nullptr && self->mpProcessedBanks != nullptr && self->mCurrentBankToProcess >= 0 &&
        self->mCurrentBankToProcess < self->mMaxBanks &&
        self->mpProcessedBanks[self->mCurrentBankToProcess].mpBank != nullptr) {
        entry = &self->mpProcessedBanks[self->mCurrentBankToProcess];
    }
    char name[160];
    if (entry != nullptr) {
        std::snprintf(name, sizeof name, "Bank Async load Data (%s)", entry->mName);
    } else {
        std::snprintf(name, sizeof name, "Bank Async load Data");
    }
    void* const memory = size > 0 ? AudioAllocMTSafe(static_cast<unsigned int>(size), name, false) : nullptr;
    if (memory != nullptr && entry != nullptr) {
        entry->mpBank->SetData(static_cast<char*>(memory));
    }
    return memory;
}

// Puts a bank at the end of the queue; loading happens later, in Process. The bank is held by
// pointer, so it must stay alive until it has loaded or been taken out with FlushFromBankLoadList.
// The name is copied and cut to the entry's size.
bool TbOrvik::AddToBankLoadList(Bank::CBank* bank, const std::int32_t priority, const char* name,
                                const std::int32_t offset, const std::int32_t length) {
    if (bank == nullptr || name == nullptr || mpProcessedBanks == nullptr || mCurrentBankToAdd >= mMaxBanks) {
        return false;
    }
    CBankStorage& entry = mpProcessedBanks[mCurrentBankToAdd];
    entry = CBankStorage{};
    entry.mpBank = bank;
    entry.mPriority = priority;
    std::snprintf(entry.mName, sizeof entry.mName, "%s", name);
    entry.mOffset = offset;
    entry.mLength = length;
    std::uint64_t size = 0;
    (void)OrvikFile::GetInfoFastByName(entry.mName, 0, entry.mLocation, size);
    ++mCurrentBankToAdd;
    ++mBanksToProcess;
    return true;
}

const CBankStorage* TbOrvik::GetBankLoadEntry(const std::int32_t index) const {
    return mpProcessedBanks != nullptr && index >= 0 && index < mMaxBanks ? &mpProcessedBanks[index] : nullptr;
}

// Gives the front bank one loading step per call. The front is always slot 0 here: finished
// entries are removed and the rest move down, so mCurrentBankToProcess does not advance.
void TbOrvik::ProcessBankLoadList() {
    if (!mbBankLoadProcessOk || mpProcessedBanks == nullptr) {
        return;
    }
    if (mBanksToProcess <= 0) {
        mCurrentBankToProcess = mCurrentBankToAdd = 0;
        return;
    }
    CBankStorage& entry = mpProcessedBanks[mCurrentBankToProcess];
    if (entry.mpBank != nullptr) {
        // Set before the first step, so that BankLoadStart no longer moves this entry.
        mFrontLoadStarted = true;
        if (entry.mpBank->ProcessLoad(entry.mName, entry.mOffset, entry.mLength) != 0) {
            return;  // still loading
        }
        // The load has ended without a loaded bank. This is reported before the removal below,
        // which wipes the name, and the next bank then gets its turn.
        if (!entry.mpBank->IsLoaded() && mpCriticalDebugHandler != nullptr) {
            mpCriticalDebugHandler->OnBankLoadFailed(entry.mName);
        }
    }
    RemoveFromLoadList(mCurrentBankToProcess);
}

// Empties a slot, closes the gap and lowers both counters. The index must lie inside the table, as
// it is not tested here.
void TbOrvik::RemoveFromLoadList(const std::int32_t index) {
    mpProcessedBanks[index] = CBankStorage{};
    // The flag belongs to the front entry; the bank that moves up has not begun its load.
    if (index == mCurrentBankToProcess) {
        mFrontLoadStarted = false;
    }
    ShiftLoadList(index);
    if (--mBanksToProcess <= 0) {
        mBanksToProcess = 0;
        mCurrentBankToProcess = mCurrentBankToAdd = 0;
    }
}

// Moves the entries behind the slot down by one until two empty ones follow each other. With A,
// empty, C, D and index 1, the result is A, C, D, empty, and the place for the next bank goes from
// 4 to 3.
void TbOrvik::ShiftLoadList(const std::int32_t index) {
    for (std::int32_t i = index; i + 1 < mMaxBanks; ++i) {
        if (mpProcessedBanks[i].mpBank == nullptr && mpProcessedBanks[i + 1].mpBank == nullptr) {
            break;
        }
        mpProcessedBanks[i] = mpProcessedBanks[i + 1];
        mpProcessedBanks[i + 1] = CBankStorage{};
    }
    mCurrentBankToAdd = std::max(mCurrentBankToAdd - 1, 0);
}

// Sorts the waiting banks by file location, so that reads run forward, and then lets the queue run
// or holds it. With allow false the sorting is still done. A file that is not found keeps the
// location it had.
void TbOrvik::BankLoadStart(const bool allow) {
    if (mpProcessedBanks != nullptr) {
        CBankStorage* const begin = mpProcessedBanks;
        CBankStorage* const end = mpProcessedBanks + std::clamp(mCurrentBankToAdd, 0, mMaxBanks);
        for (CBankStorage* e = begin; e != end; ++e) {
            std::uint64_t location = 0;
            std::uint64_t size = 0;
            if (e->mpBank != nullptr && OrvikFile::GetInfoFastByName(e->mName, 0, location, size)) {
                e->mLocation = location;
            }
        }
        // A load already under way keeps its place: another one put before it could wait for ever on the
        // buffer it holds.
        CBankStorage* const first = mFrontLoadStarted && begin != end ? begin + 1 : begin;
        // Stable, so banks with equal locations load in the order they were added.
        std::stable_sort(first, end,
                         [](const CBankStorage& a, const CBankStorage& b) { return a.mLocation < b.mLocation; });
    }
    mbBankLoadProcessOk = allow;
}

// Takes a bank out of the queue so that its owner may let go of it. A load not yet started is
// simply dropped, while a started one is driven on first, blocking the caller for up to
// kFlushRounds rounds.
void TbOrvik::FlushFromBankLoadList(Bank::CBank* bank) {
    if (bank == nullptr || mpProcessedBanks == nullptr) {
        return;
    }
    for (std::int32_t i = 0; i < mCurrentBankToAdd && i < mMaxBanks; ++i) {
        CBankStorage& entry = mpProcessedBanks[i];
        if (entry.mpBank != bank) {
            continue;
        }
        if (bank->StartedLoad()) {
            // The engine's service moves the load on; a load that never ends is given up after a bound.
            for (int round = 0;
                 round < kFlushRounds && bank->ProcessLoad(entry.mName, entry.mOffset, entry.mLength) != 0; ++round) {
                SNDSYS_service();
            }
        }
        RemoveFromLoadList(i);
        // Leaves at once, because the removal has moved the later entries down under i.
        return;
    }
}

// Returns a volume factor that falls as a sound moves off screen, h and v being its angles in
// degrees from straight ahead. With pan limits 60 and 120 and a duck volume of 50, h = 90 and v
// below the pitch limit give duck (120 - 90) / 60 = 0.5 and a result of 0.5 + 0.5 * 0.5 = 0.75.
float TbOrvik::CalcOffCameraDucking(const TbOffScreenDucking& d, const int h, const int v) {
    float duck = 1.0f;
    if (h > d.mMinPan) {
        // Angles past the limit are settled first, so the division runs only for mMinPan < h <=
        // mMaxPan and its divisor is above 0.
        duck = h > d.mMaxPan ? 0.0f : static_cast<float>(d.mMaxPan - h) / static_cast<float>(d.mMaxPan - d.mMinPan);
    }
    if (h < d.mMaxPan && v > d.mMinPitch) {
        duck *= v >= d.mMaxPitch ? 0.0f
                                 : static_cast<float>(d.mMaxPitch - v) / static_cast<float>(d.mMaxPitch - d.mMinPitch);
    }
    duck = std::clamp(duck, 0.0f, 1.0f);
    // The duck volume is a percentage and acts as the floor: a sound fully off screen keeps this
    // share.
    const float dv = static_cast<float>(d.mDuckVolume) / 100.0f;
    return dv + (1.0f - dv) * duck;
}

Placement TbOrvik::Get3DParameters(const TbSoundSampleInfo& info, const std::int32_t reverbSend) const {
    Placement out;
    out.mReverbSend = reverbSend;
    const CListener* listener = &mListener[0];
    if (mNumListeners >= 2) {
        // Squared distances are compared, which saves the square roots. 1e8 stands for 10000
        // units: if all listeners are that far off or farther, the first one stays chosen.
        float nearest = 1e8f;
        for (std::uint32_t i = 0; i < mNumListeners; ++i) {
            const TbSoundPosition d = Sum(info.mPosition, 1.0f, mListener[i].mPos, -1.0f);
            const float squared = Dot(d, d);
            if (squared < nearest) {
                nearest = squared;
                listener = &mListener[i];
            }
        }
    }
    TbSoundPosition d = Sum(info.mPosition, 1.0f, listener->mPos, -1.0f);
    const float distance = std::sqrt(Dot(d, d));
    out.mDistance = distance;
    // From here d is a unit vector from listener to source, as the angles and the Doppler term
    // need. At distance 0 it stays zero.
    if (distance != 0.0f) {
        d = {d.x / distance, d.y / distance, d.z / distance};
    }
    if (reverbSend == -1) {
        if (distance >= mReverbMaxDist) {
            out.mReverbSend = info.mReverbMax;
        } else if (distance <= mReverbMinDist) {
            out.mReverbSend = info.mReverbMin;
        } else {
            // Linear between the two distances. With distances 10 and 50, sends 20 and 100 and a
            // source at 30, this gives 20 + 80 * 20 / 40 = 60. The tests above leave only
            // distances strictly between the limits, so the divisor is not 0.
            out.mReverbSend =
                static_cast<std::int32_t>(static_cast<float>(info.mReverbMin) +
                                          static_cast<float>(info.mReverbMax - info.mReverbMin) *
                                              (distance - mReverbMinDist) / (mReverbMaxDist - mReverbMinDist));
        }
    }
    const bool own = (info.mMask & TbSoundSampleInfo::kMaskOwnDistances) != 0;
    const float minDistance = own ? info.mDistance.mMinDistance : kDefaultMinDistance;
    const float maxDistance = own ? info.mDistance.mMaxDistance : kDefaultMaxDistance;
    const float gain = own ? info.mDistance.mMaxDistanceGain : 0.0f;
    if (distance <= minDistance) {
        out.mVolumeFactor = 1.0f;
    } else if (distance >= maxDistance) {
        out.mVolumeFactor = info.mDistance.mMaxDistanceGain;
    } else {
        // Falls linearly from 1 at the minimum distance to gain at the maximum. With limits 2 and
        // 100 a source at 51 is halfway: gain 0 gives 0.5 and gain 0.2 gives 0.6.
        out.mVolumeFactor = gain + (1.0f - gain) * (maxDistance - distance) / (maxDistance - minDistance);
    }
    // Closer than this the direction means little, so azimuth and ducking are left out.
    if (distance >= 0.1f) {
        const TbSoundPosition f = Normalised(listener->mForwards);
        const TbSoundPosition u = Normalised(listener->mUp);
        const TbSoundPosition r = Normalised(listener->mRight);
        // p is the direction flattened into the forwards-right plane and q into the forwards-up
        // plane. Their angles to forwards are the horizontal and vertical offsets, each from 0 to
        // 180 degrees. A source straight above has no part in the first plane, so p is zero and h
        // comes out as 90.
        const TbSoundPosition p = Normalised(Sum(f, Dot(d, f), r, Dot(d, r)));
        const TbSoundPosition q = Normalised(Sum(f, Dot(d, f), u, Dot(d, u)));
        // Rounding can push the product of two unit vectors just past 1, where acos would return
        // NaN; hence the clamp.
        float h = std::acos(std::clamp(Dot(f, p), -1.0f, 1.0f)) * kDegreesPerRadian;
        const float v = std::acos(std::clamp(Dot(f, q), -1.0f, 1.0f)) * kDegreesPerRadian;
        if (mFull3D) {
            // Must come before h is mirrored below: ducking needs the plain offset from forwards,
            // or sources on the right would count as far off screen.
            out.mVolumeFactor *= CalcOffCameraDucking(info.mOffScreenDucking, static_cast<int>(h), static_cast<int>(v));
        }
        // acos cannot tell left from right, so sources on the right are mirrored. One straight to
        // the right has h = 90, becomes 270 and gives azimuth 49151.
        if (Dot(r, p) > 0.0f) {
            h = 360.0f - h;
        }
        out.mAzimuth = static_cast<std::uint16_t>(static_cast<std::int32_t>(kAzimuthPerDegree * h));
    }
    if ((info.mFlags & TbSoundSampleInfo::kFlagDoppler) != 0) {
        const TbSoundPosition w = Sum(info.mVelocity, 1.0f, listener->mVel, -1.0f);
        // d points away from the listener, so the product is the speed at which the two move
        // apart. At 34.5 apart with scale 1 the factor is 345 / 379.5, about 0.91, and the pitch
        // drops; moving closer makes it rise.
        out.mDopplerFactor = kSpeedOfSound / (kSpeedOfSound + listener->mDopplerScale * Dot(w, d));
    }
    return out;
}

}  // namespace audio::BriselRT
