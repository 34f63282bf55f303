// The event runtime's back end over the sound engine: a playing instance's sample-info record becomes a
// sound-engine voice, and its volume, pitch, 3-D placement, off-camera ducking, Doppler and reverb send
// are converted and sent whenever the record says they changed. Also the listeners and the per-frame
// engine service.
#pragma once
#include <array>
#include <cstdint>

#include "audio/runtime/brisel/debug_hooks.h"
#include "audio/runtime/brisel/map_streamer.h"
#include "audio/runtime/brisel/packet_stream_player.h"
#include "audio/runtime/brisel/sound_bank.h"
#include "audio/runtime/brisel/stream_player.h"
#include "audio/runtime/brisel/system_info.h"

struct SNDPLAYOPTS;

namespace Snd {
class GlobalFxProcessor;
}

namespace audio::BriselRT {

class ISndCallback;
class TbSoundPipeChannel;

enum EReverbPreset : std::int32_t {
    eNoReverb = 0,
    eCorridor,
    eSmallRoom,
    eMediumRoom,
    eLargeRoom,
    eHall,
    eSpace,
    eEchoShort,
    eEchoMedium,
    eEchoLong,
    eMaxReverb,
};
// The sound engine's preset number of each preset.
inline constexpr std::array<std::int32_t, eMaxReverb> kSndReverbLookup = {0,   230, 120, 130, 140,
                                                                          170, 190, 280, 290, 270};

struct TbSoundDistance {
    float mMinDistance = 0.0f;
    float mMaxDistance = 0.0f;
    float mScale = 0.0f;
    float mMaxDistanceGain = 0.0f;
};

struct TbOffScreenDucking {
    std::int32_t mMinDist = 0, mMaxDist = 0;
    std::int32_t mMinPan = 0, mMaxPan = 0;      // degrees
    std::int32_t mMinPitch = 0, mMaxPitch = 0;  // degrees
    std::int32_t mDuckVolume = 100;             // percent
};

// How a playing instance describes one sound to the back end.
struct TbSoundSampleInfo {
    // mMask bits: what changed since the record was last applied.
    static constexpr std::uint32_t kMaskPosition = 0x1;
    static constexpr std::uint32_t kMaskVolume = 0x2;
    static constexpr std::uint32_t kMaskPan = 0x10;
    static constexpr std::uint32_t kMaskPitch = 0x20;
    static constexpr std::uint32_t kMaskLoopCount = 0x40;
    static constexpr std::uint32_t kMaskOwnDistances = 0x200;
    static constexpr std::uint32_t kMaskPriority = 0x400;
    static constexpr std::uint32_t kMaskVelocity = 0x800000;
    static constexpr std::uint32_t kMaskSample = 0x88;
    static constexpr std::uint32_t kMaskBackToBack = 0x800;
    static constexpr std::uint32_t kMaskUserData = 0x1000;
    static constexpr std::uint32_t kMaskIgnored = 0x80000;
    static constexpr std::uint32_t kMaskSegmented = 0x10000000;
    static constexpr std::uint32_t kMaskReverb = 0x20000000;
    // mFlags bits.
    static constexpr std::uint32_t kFlag2D = 0x1;
    static constexpr std::uint32_t kFlagDoppler = 0x4;
    static constexpr std::uint32_t kFlagNoDoppler = 0xC0;
    static constexpr std::uint32_t kFlag3D = 0x20;
    static constexpr std::uint32_t kFlagResendPitch = 0x200;
    static constexpr std::uint32_t kFlagUserData = 0x1000;
    static constexpr std::uint32_t kFlagStarted = 0x2000;  // also: carries a completion callback
    static constexpr std::uint32_t kFlagAtEnd = 0x4000;
    static constexpr std::uint32_t kFlagFrozen = 0x10000;

    std::uint32_t mNumber = 0;  // from 1
    Bank::CBank* mpBank = nullptr;
    std::uint32_t mFlags = 0;
    std::uint32_t mMask = 0;
    float mVolume = 1.0f;
    std::int32_t mPitch = 0;  // 96ths of an octave
    std::uint32_t mPriority = 0;
    TbSoundPosition mPosition;
    TbSoundPosition mVelocity;
    TbSoundDistance mDistance;
    std::uint32_t mLoopCount = 0;  // 9999: for ever
    std::uint16_t mPan = 0;        // azimuth of a 2-D sound
    std::int8_t mReverbLevel = 0;  // -1: from the distance, between mReverbMin and mReverbMax
    std::int8_t mReverbMin = 0;
    std::int8_t mReverbMax = 0;
    TbOffScreenDucking mOffScreenDucking;
    std::uint8_t* mpVoiceVolume = nullptr;  // receives the final voice volume when set
    ISndCallback* mCallback = nullptr;      // supplies the samples that follow (kMaskBackToBack)
    ISndCallback* mCompletedCallback = nullptr;
    void* mUserData = nullptr;
    std::uint32_t mStateMask = 0;  // what a query asks for
};

struct CListener {
    TbSoundPosition mPos;
    TbSoundPosition mVel;
    TbSoundPosition mUp{0.0f, 1.0f, 0.0f};
    TbSoundPosition mForwards{0.0f, 0.0f, 1.0f};
    TbSoundPosition mRight{1.0f, 0.0f, 0.0f};
    float mDistanceFactor = 1.0f;
    float mDopplerScale = 1.0f;
};

struct T3DReverbInfo {
    float mMinDistance = 0.0f;
    float mMaxDistance = 0.0f;
};

// What the 3-D computation gives a sound.
struct Placement {
    std::uint16_t mAzimuth = 0;
    float mVolumeFactor = 1.0f;
    float mDopplerFactor = 1.0f;
    std::int32_t mReverbSend = 0;
    float mDistance = 0.0f;
};

inline constexpr std::uint32_t kStreamHandleBit = 0x40000000;
inline constexpr std::uint32_t kPacketHandleBit = 0x20000000;

// The stream players' handle counters: one up, back to 1 past 0x1FFFFFFF, so a handle never reaches the
// bits that mark it.
[[nodiscard]] constexpr std::uint32_t NextStreamHandleIndex(const std::uint32_t index) {
    return index >= 0x1FFFFFFFu ? 1u : index + 1u;
}
inline constexpr std::uint32_t kMaxListeners = 4;

// 96ths of an octave with one step added away from zero: 1 gives 2^(2/96), and f(-i) = 1 / f(i).
[[nodiscard]] float ConvertPitchIndexToFrequency(int index);

// Kept for reporting; nothing here updates it.
struct CAudioStats {
    std::int32_t mFrame = 0, mIOPBytes = 0, mSPUBytes = 0, mEEBytes = 0, mTotalBytes = 0, mPlaying = 0, mStarted = 0;
};

// One deferred bank load; free while mpBank is null.
struct CBankStorage {
    Bank::CBank* mpBank = nullptr;
    std::int32_t mPriority = 0;
    char mName[128] = {};
    std::int32_t mOffset = 0;
    std::int32_t mLength = 0;
    std::uint64_t mLocation = 0;  // where the file lies on the disc
};

// The gate of deferred bank loads.
class IBankLoadControl {
public:
    virtual ~IBankLoadControl() = default;
    virtual void BankLoadStart(bool allow) = 0;
    [[nodiscard]] virtual bool BankLoadPending() = 0;
};

class TbOrvik final : public IBankLoadList, public IBankLoadControl {
public:
    TbOrvik();
    ~TbOrvik() override;
    TbOrvik(const TbOrvik&) = delete;
    TbOrvik& operator=(const TbOrvik&) = delete;

    bool Init(const TbSoundSystemInfo& info);
    void Process();
    void Close();
    // These do nothing on this back end.
    void Start() {}
    int StreamData(TbSoundPipeChannel*) { return 0; }
    void ConvertToCinematicPanning(TbSoundPosition&) {}
    int StopAll() { return 0; }
    int SetListenerDopplerScale(std::uint32_t, float) { return 0; }

    // The new channel handle, 0 when the bank can't play, or negative.
    int PlaySample(TbSoundSampleInfo& info);
    // 0 when sent, -1 on failure or a finished handle. With `opts`, writes the start values into the
    // play options instead of sending.
    int SetChannelInfo(int handle, SNDPLAYOPTS* opts, TbSoundSampleInfo& info);
    bool StopChannel(int handle);
    [[nodiscard]] bool IsHandleValid(int handle) const;
    bool PauseAll();
    bool RestartAll();
    [[nodiscard]] bool IsPaused() const { return mPaused; }
    void SetLowPassFilter(int cutoff) { mLowPassCutoff = cutoff; }
    void SetUsedChannels(int count);
    [[nodiscard]] int GetPercentageMemUsed() const;
    [[nodiscard]] float GetIOPCPUUsage() const;
    // The sound engine's count of main-processor voices in use.
    [[nodiscard]] int GetNumberOfPlayingChannels() const;
    // Volume goes through SetChannelInfo: reported, 0.
    int SetChannelVolume(std::uint32_t handle, TbSoundSampleInfo& info);

    bool SetListenerPosition(std::uint32_t count, const TbSoundPosition* positions);
    bool SetListenerVelocity(std::uint32_t count, const TbSoundPosition* velocities);
    bool SetListenerDirection(std::uint32_t count, const TbSoundPosition* front, const TbSoundPosition* top);
    void GetListenerDirection(float* position, float* forwards) const;
    [[nodiscard]] std::uint32_t GetNumListeners() const { return mNumListeners; }
    void Set3DReverbInfo(const T3DReverbInfo& info);

    // The effect block (`size` bytes, each read of it bounded by that) stays the caller's.
    bool RegisterReverbPresetData(char* data, EReverbPreset preset, int size);
    // The software reverb made anew with the preset's registered block, at `level`.
    bool SetReverb(EReverbPreset preset, float decay, float damping, float level);
    // Held to 0..1, given to every reverb processor there is.
    bool SetReverbLevel(float level);
    [[nodiscard]] std::int32_t GetReverbStatus() const { return mReverbStatus; }
    [[nodiscard]] const Snd::GlobalFxProcessor* GetSoftwareReverb() const { return mpSWReverb; }

    void SetFat(IFileFat* fat) { mpFileFat = fat; }
    void SetStreamingDebugHandler(IStreamingDebug* handler) { mpStreamingDebug = handler; }
    void SetCriticalDebugHandler(ICriticalDebug* handler) { mpCriticalDebugHandler = handler; }
    [[nodiscard]] IFileFat* GetFat() const { return mpFileFat; }
    [[nodiscard]] IStreamingDebug* GetStreamingDebugHandler() const { return mpStreamingDebug; }
    [[nodiscard]] ICriticalDebug* GetCriticalDebugHandler() const { return mpCriticalDebugHandler; }

    // Installs the read buffer and memory hook of asynchronous bank loads.
    void SetAsyncBuffer(const ISharedBuffer* buffer);
    // The asynchronous loader's memory, named after the bank the table is loading (which keeps it).
    static void* AsyncBankLoadMalloc(int size);
    static inline const ISharedBuffer* mpAsyncSharedBuf = nullptr;
    static inline TbOrvik* mpAsyncBankLoadMallocContext = nullptr;
    static inline CAudioStats mStats{};

    // The 3-D computation for a record with the incoming reverb send (-1: from the distance).
    [[nodiscard]] Placement Get3DParameters(const TbSoundSampleInfo& info, std::int32_t reverbSend) const;
    // The off-camera ducking factor for a sound h degrees aside and v degrees above or below the view.
    [[nodiscard]] static float CalcOffCameraDucking(const TbOffScreenDucking& ducking, int h, int v);

    // Finishes a bank's load that has started and takes the bank out of the deferred load table.
    void FlushFromBankLoadList(Bank::CBank* bank) override;
    // Orders the pending loads by where their files lie, then lets them run or holds them.
    void BankLoadStart(bool allow) override;
    [[nodiscard]] bool BankLoadPending() override { return mBanksToProcess > 0; }
    [[nodiscard]] bool IsBankLoadAllowed() const { return mbBankLoadProcessOk; }
    // Places a load at the end of the table; false when the table is full or not made. Nothing in the
    // game adds one: the banks it registers load through their own ProcessLoad.
    bool AddToBankLoadList(Bank::CBank* bank, std::int32_t priority, const char* name, std::int32_t offset,
                           std::int32_t length);
    // The table's entry at `index`, or null.
    [[nodiscard]] const CBankStorage* GetBankLoadEntry(std::int32_t index) const;

    [[nodiscard]] std::uint32_t GetMaxChannels() const { return mMaxChannels; }
    [[nodiscard]] std::int32_t GetMaxBanks() const { return mMaxBanks; }
    [[nodiscard]] StreamPlayer& GetStreamPlayer() { return mStreamPlayer; }
    [[nodiscard]] PacketStreamPlayer& GetPacketStreamPlayer() { return mPacketStreamPlayer; }

private:
    int StreamSample(TbSoundSampleInfo& info);
    int PacketStreamSample(TbSoundSampleInfo& info);
    void ProcessBankLoadList();
    // Frees the entry at `index` and closes the gap.
    void RemoveFromLoadList(std::int32_t index);
    void ShiftLoadList(std::int32_t index);

    struct CCustomReverb {
        void* mpData = nullptr;
        EReverbPreset mPreset = eNoReverb;
        float mDecay = 0.0f;  // carried, never applied
        float mDamping = 0.0f;
        std::int32_t mSize = 0;
    };

    std::array<CCustomReverb, eMaxReverb> mpCustomReverbs{};
    std::array<std::int32_t, eMaxReverb> mSndReverbLookup = kSndReverbLookup;
    std::int32_t mCurrentBankToAdd = 0;
    std::int32_t mBanksToProcess = 0;
    std::int32_t mCurrentBankToProcess = 0;
    CBankStorage* mpProcessedBanks = nullptr;
    void* mpHeap = nullptr;  // nothing sets it
    std::uint32_t mMaxChannels = 0;
    std::uint32_t mSystemSampleRate = 22050;
    std::array<CListener, kMaxListeners> mListener{};
    std::uint32_t mNumListeners = 0;
    std::int32_t mMaxBanks = 0;
    bool mEAXSupported = false;
    bool mDTSEnabled = false;
    bool mFull3D = true;
    bool mPaused = false;
    bool mRestart = false;
    bool mbBankLoadProcessOk = true;
    bool mFrontLoadStarted = false;  // the table's first load has been stepped: it keeps its place
    IStreamingDebug* mpStreamingDebug = nullptr;
    IFileFat* mpFileFat = nullptr;
    ICriticalDebug* mpCriticalDebugHandler = nullptr;
    Snd::GlobalFxProcessor* mpSWReverb = nullptr;
    Snd::GlobalFxProcessor* mpHWReverb = nullptr;
    Snd::GlobalFxProcessor* mpIOPReverb = nullptr;
    std::int32_t mReverbStatus = 0;
    std::int32_t mLowPassCutoff = -1;
    float mReverbMinDist = 0.0f;
    float mReverbMaxDist = 100.0f;
    StreamPlayer mStreamPlayer;
    PacketStreamPlayer mPacketStreamPlayer;
};

}  // namespace audio::BriselRT
