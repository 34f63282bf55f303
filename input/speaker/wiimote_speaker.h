// Plays short samples on the speaker of each remote. Each remote has four voices; the audio library
// mixes a remote's voices into its output, and an alarm 150 times a second takes 40 samples of each
// playing remote's output, encodes them into a 20-byte packet and sends it. Before anything plays, a
// chain of speaker commands switches the remote's speaker on and into play mode.
//
// Four contexts meet here: the main thread, the remote library's callbacks, the audio frame and the
// alarm. On the host the last three run with the interrupt lock held, and every main-thread operation
// takes that same lock, so voice and speaker states never change under a reader's feet.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/core/singleton.h"
#include "platform/ax/ax.h"
#include "platform/os/os_alarm.h"
#include "platform/wpad/wenc.h"

enum eSpeakerState : std::int32_t {
    kSpeakerState_Off = 0,
    kSpeakerState_On = 1,
    kSpeakerState_Ready = 2,
    kSpeakerState_Playing = 3,
    kSpeakerState_Muted = 4,
    kSpeakerState_UnMuted = 5,
    kSpeakerState_Invalid = 6,  // as a next state: nothing pending
};

enum eVoiceState : std::int32_t {
    kVoiceState_Freed = 0,
    kVoiceState_Start = 1,
    kVoiceState_Started = 2,
    kVoiceState_Playing = 3,
    kVoiceState_WantsToStop = 4,
};

struct SampleInfo {
    // Kept inline: the record lives in the game heap for good and owns no other memory. Asset names
    // count 57 characters at most, so nothing that matters is cut.
    static constexpr std::size_t kMaxName = 64;
    char m_Name[kMaxName] = {};     // empty when the entry is free
    const void* m_pData = nullptr;  // header and data, owned by the asset manager
    std::uint32_t m_HashName = 0;   // 0: free
};

class ChannelManager;

class VoiceInfo {
public:
    void Reset(ChannelManager* owner);
    void SetVoiceState(eVoiceState state);
    void AcquireAndStartPlaying(int c, std::uint16_t volume);
    void AXUpdateFrameCallback(int c);
    static void AXVoiceFreedCallback(void* context);
    // Returns the platform voice and frees the record now (the audio side, or a stop that cannot wait).
    void Free();

    _AXVPB* m_pVoice = nullptr;
    _AXPBVE m_VolumeEnvelope{};
    std::uint32_t m_DelayStartTime = 0;
    ChannelManager* m_pChannelManager = nullptr;
    std::uint16_t m_TargetVol = 0;
    eVoiceState m_VoiceState = kVoiceState_Freed;
    SampleInfo* m_pSampleInfo = nullptr;

    static inline _AXPBMIX m_VoiceOffMix{};
    static inline _AXPBRMTMIX m_RemoteVoiceMix{};
};

class ChannelManager {
public:
    static constexpr int kVoices = 4;

    ChannelManager();
    // Returns every platform voice to the library and forgets the voices.
    void Reset();
    void StopAllSounds();
    void PlaySampleUnique(SampleInfo* sample, int c, float volume, std::uint32_t delay);
    void PlaySample(SampleInfo* sample, int c, float volume, std::uint32_t delay);
    [[nodiscard]] VoiceInfo* AllocVoiceInfo();
    void OnVoiceAlloc(int c);
    void OnVoiceFree();
    void SetStateBySpeakerControl(int c, eSpeakerState state);
    void SetNextState(int c, eSpeakerState state, bool process);
    void MaybeOn(int c);
    void ProcessNextState(int c);
    void SpeakerControlOffCallback(int c, std::int32_t result);
    void SpeakerControlOnCallback(int c, std::int32_t result);
    void SpeakerControlPlayCallback(int c, std::int32_t result);
    void SpeakerControlMuteCallback(int c, std::int32_t result);
    void SpeakerControlUnMuteCallback(int c, std::int32_t result);
    void UpdateSim(int c);
    void AXUpdateFrameCallback(int c);
    // Stops at once every voice that plays the sample (its memory is about to go).
    void StopSample(const SampleInfo* sample);
    [[nodiscard]] static const void* GetZeroBuffer();

    WENCInfo m_EncInfo{};
    VoiceInfo m_Voices[kVoices];
    eSpeakerState m_State = kSpeakerState_Off;
    eSpeakerState m_NextState = kSpeakerState_Invalid;
    bool m_bFirst = true;
    std::uint8_t m_NumActiveVoices = 0;
};

class WiimoteSpeaker : public BasicSingleton<WiimoteSpeaker> {
public:
    static constexpr int kChannels = 4;
    static constexpr int kPacketSamples = 40;
    static constexpr int kPacketBytes = 20;

    WiimoteSpeaker();
    ~WiimoteSpeaker();

    [[nodiscard]] static WiimoteSpeaker* Instance() { return GetInstance(); }
    static void InitForConnections();
    void UpdateSim();
    // volume 0.0 to 1.0; delay in milliseconds.
    void PlaySampleUnique(std::uint32_t hash, std::int32_t c, float volume, std::uint32_t delay);
    void StopAllSounds();
    void Reset(std::int32_t c);
    void SpeakerOff(std::int32_t c);
    void OnExitHomeMenu();
    void AddSampleInfo(const char* name, std::uint32_t hash, const void* data, std::uint32_t size);
    // The first entry whose name contains the base name; null for an empty base name.
    [[nodiscard]] SampleInfo* FindByName(const char* baseName);
    [[nodiscard]] SampleInfo* FindByHash(std::uint32_t hash);
    // Stops every voice of the sample, then frees the entry for reuse.
    void ClearSample(SampleInfo* sample);

    static void PadConnectHook(std::int32_t c, std::int32_t reason);
    static void AXUpdateFrameHook();
    static void AlarmUpdateSpeakerHook(OSAlarm* alarm, OSContext* context);
    static void SpeakerControlOffHook(std::int32_t c, std::int32_t result);
    static void SpeakerControlOnHook(std::int32_t c, std::int32_t result);
    static void SpeakerControlPlayHook(std::int32_t c, std::int32_t result);
    static void SpeakerControlMuteHook(std::int32_t c, std::int32_t result);
    static void SpeakerControlUnMuteHook(std::int32_t c, std::int32_t result);
    void AlarmUpdateSpeakerCallback();

    // Cancels the alarm, clears every sample and speaker and forgets InitForConnections (tests).
    void ResetForTests();

    // Name hash: FNV-1 of the name with A-Z folded; 0 for no name.
    [[nodiscard]] static std::uint32_t HashName(const char* name);
    // Milliseconds of the engine clock.
    [[nodiscard]] static std::uint32_t NowMs();

    ChannelManager m_ChannelManager[kChannels];
    std::vector<SampleInfo*> m_Samples;
    std::uint32_t m_PadConnectedMask = 0;
    OSAlarm m_Alarm{};
    bool m_bInitDataLoad = false;
    bool m_bDisabled = false;
    bool m_bBadConnection = false;

    static inline bool m_bInitForConnections = false;
};

extern WiimoteSpeaker gWiimoteSpeaker;
