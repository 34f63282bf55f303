/*
 * Plays samples on the speakers built into the remotes. A play request finds its sample by hash
 * and reserves a voice record in the channel's manager; UpdateSim switches the speaker on and,
 * when the delay is over, starts a platform voice. The audio frame callback moves each voice
 * through its states, while a periodic alarm takes the mixed remote samples, encodes them and
 * sends them as packets. Simulation and callbacks share the managers, so the simulation side masks
 * interrupts while it changes them. InitForConnections has to run before any of this can be heard.
 */
#include "input/speaker/wiimote_speaker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/hash/fnv.h"
#include "foundation/memory/global_allocator.h"
#include "framework/clocks/clocks.h"
#include "framework/commandline/command_line.h"
#include "input/pad/pad_manager.h"
#include "input/speaker/wiiwav_header.h"
#include "platform/ai/ai.h"
#include "platform/os/os_address_space.h"
#include "platform/os/os_interrupt.h"
#include "platform/os/os_report.h"
#include "platform/wpad/wpad.h"

WiimoteSpeaker gWiimoteSpeaker;

namespace wiimote_speaker {

constexpr std::uint32_t kVoicePriority = 15;
constexpr std::int64_t kAlarmPeriodNs = 6666667;
constexpr int kEnvelopeSamples = 160;
constexpr std::uint32_t kZeroBufferBytes = 256;
constexpr std::int32_t kStaleSamples = 0x7FFFFFFF;  // all the remote mix holds

// The host's one guard of state shared with the callbacks.
using Masked = Host::InterruptsMasked;

// The console waited here for the remote link to settle between commands.
void DoMagicDelay() {
    static std::uint32_t magicCounter = 0;
    while (++magicCounter < 10000) {
    }
    // Without this the count would stay at its limit and later calls would leave the loop on the
    // first test.
    magicCounter = 0;
}

void SetHalves(std::uint32_t value, std::uint16_t& hi, std::uint16_t& lo) {
    hi = static_cast<std::uint16_t>(value >> 16);
    lo = static_cast<std::uint16_t>(value & 0xFFFF);
}

std::uint16_t ClampVolume(std::uint16_t v) {
    return v >= 32768 ? 32768 : v;
}

void FillVoiceSampleData(const WiiWavHeader& h, AXPBADDR& addr, AXPBADPCMLOOP& loop, AXPBADPCM& adpcm, AXPBSRC& src) {
    // Voice addresses count 4-bit samples, two to a byte, and the header's offsets are relative to
    // the data behind it. Data at console address 0x1000 gives n = 0x2000, so an end_address of
    // 100 becomes 0x2064.
    const std::uint32_t n = 2u * (Host::AddressSpace::ToConsole(&h) + static_cast<std::uint32_t>(sizeof(WiiWavHeader)));
    addr = {};
    addr.loopFlag = h.loop_flag;
    addr.format = h.format;
    // A sample that does not loop gets a loop address in the shared zero buffer, so a voice
    // running past its end does not read on into other memory. The extra 2 skips the one-byte
    // header that opens an ADPCM frame.
    const std::uint32_t loopAddress =
        h.loop_flag != 0 ? h.loop_start + n : 2u * Host::AddressSpace::ToConsole(ChannelManager::GetZeroBuffer()) + 2u;
    SetHalves(loopAddress, addr.loopAddressHi, addr.loopAddressLo);
    SetHalves(h.end_address + n, addr.endAddressHi, addr.endAddressLo);
    SetHalves(h.current_address + n, addr.currentAddressHi, addr.currentAddressLo);
    adpcm = {};
    for (int i = 0; i < 16; ++i) {
        // The flat list becomes eight pairs: coef[5] goes to a[2][1].
        adpcm.a[i / 2][i % 2] = h.coef[i];
    }
    adpcm.gain = h.gain;
    adpcm.pred_scale = h.ps;
    adpcm.yn1 = h.yn1;
    adpcm.yn2 = h.yn2;
    loop = {};
    // The decoder needs its predictor history restored when it jumps back; without a loop these
    // stay zero.
    if (h.loop_flag != 0) {
        loop.loop_pred_scale = h.lps;
        loop.loop_yn1 = h.lyn1;
        loop.loop_yn2 = h.lyn2;
    }
    src = {};
    // A 16.16 fixed-point step against the 32000 Hz output: 32000 gives 65536, halves 1 and 0, and
    // 16000 gives 32768, halves 0 and 0x8000.
    const auto ratio = static_cast<std::uint32_t>(65536.0f * (static_cast<float>(h.sample_rate.Get()) / 32000.0f));
    SetHalves(ratio, src.ratioHi, src.ratioLo);
}

}  // namespace wiimote_speaker

using wiimote_speaker::Masked;

// ---- VoiceInfo ----

void VoiceInfo::Reset(ChannelManager* owner) {
    m_pChannelManager = owner;
    // This only forgets the platform voice. ChannelManager::Reset hands it back to the library
    // before calling here.
    m_pVoice = nullptr;
    m_pSampleInfo = nullptr;
    m_DelayStartTime = 0;
    m_TargetVol = 0;
    m_VolumeEnvelope = {};
    // A record still in use is counted out of the owner set above; one already freed leaves the
    // count alone.
    SetVoiceState(kVoiceState_Freed);
}

void VoiceInfo::SetVoiceState(eVoiceState state) {
    // Only the step from in use to freed tells the manager, so setting Freed twice cannot count a
    // voice out twice. The platform voice is not released here; Free does that.
    if (m_VoiceState != kVoiceState_Freed && state == kVoiceState_Freed) {
        m_pSampleInfo = nullptr;
        m_pVoice = nullptr;
        if (m_pChannelManager != nullptr) {
            m_pChannelManager->OnVoiceFree();
        }
    }
    m_VoiceState = state;
}

void VoiceInfo::Free() {
    // The voice is returned to the library before the record is counted out, because a record
    // without a sample can be handed out again at once.
    if (m_pVoice != nullptr) {
        AXFreeVoice(m_pVoice);
        m_pVoice = nullptr;
    }
    if (m_VoiceState != kVoiceState_Freed) {
        m_pSampleInfo = nullptr;
        if (m_pChannelManager != nullptr) {
            m_pChannelManager->OnVoiceFree();
        }
    }
    m_VoiceState = kVoiceState_Freed;
}

void VoiceInfo::AXVoiceFreedCallback(void* context) {
    if (context == nullptr) {
        return;
    }
    // The library calls this when it takes the voice away itself, so the pointer is dropped
    // without AXFreeVoice. The state test keeps a freed record from being counted out again.
    auto* voice = static_cast<VoiceInfo*>(context);
    if (voice->m_VoiceState != kVoiceState_Freed) {
        voice->m_pVoice = nullptr;
        voice->m_pSampleInfo = nullptr;
        if (voice->m_pChannelManager != nullptr) {
            voice->m_pChannelManager->OnVoiceFree();
        }
    }
    voice->m_VoiceState = kVoiceState_Freed;
}

void VoiceInfo::AcquireAndStartPlaying(int c, std::uint16_t volume) {
    // The record must already hold its sample. The address, coefficients and rate all have to be
    // in place before the voice runs, which is why it is only prepared here and set running by the
    // next audio frame.
    _AXVPB* voice = AXAcquireVoice(wiimote_speaker::kVoicePriority, AXVoiceFreedCallback, this);
    if (voice == nullptr) {
        OSReport("WARNING! Voice Acquisition failed!\n");
    } else {
        AXPBADDR addr;
        AXPBADPCMLOOP loop;
        AXPBADPCM adpcm;
        AXPBSRC src;
        wiimote_speaker::FillVoiceSampleData(*static_cast<const WiiWavHeader*>(m_pSampleInfo->m_pData), addr, loop,
                                             adpcm, src);
        AXSetVoiceType(voice, 0);
        AXSetVoiceAddr(voice, &addr);
        AXSetVoiceAdpcm(voice, &adpcm);
        AXSetVoiceAdpcmLoop(voice, &loop);
        AXSetVoiceSrcType(voice, 1);
        AXSetVoiceSrc(voice, &src);
    }
    m_pVoice = voice;
    // On failure the sample stays in the record with no voice, so UpdateSim tries again at its
    // next step.
    if (m_pVoice == nullptr) {
        OSReport("ChannelManager::AcquireAndStartPlaying: AquireVoiceADPCM failed.\n");
        return;
    }
    // The next packet is then encoded with the first flag, and the Playing state lets the alarm
    // begin to stream this channel.
    m_pChannelManager->m_bFirst = true;
    m_pChannelManager->m_State = kSpeakerState_Playing;
    m_VolumeEnvelope = {volume, 0};
    AXSetVoiceVe(m_pVoice, &m_VolumeEnvelope);
    AXSetVoiceMix(m_pVoice, &m_VoiceOffMix);
    AXSetVoiceRmtOn(m_pVoice, 1);
    m_RemoteVoiceMix = {};
    // Only the pair belonging to this channel gets the volume, so the sound reaches that remote
    // alone: channel 2 sets vMain2 and vAux2 and the rest stay zero.
    switch (c) {
        case 0:
            m_RemoteVoiceMix.vMain0 = m_RemoteVoiceMix.vAux0 = volume;
            break;
        case 1:
            m_RemoteVoiceMix.vMain1 = m_RemoteVoiceMix.vAux1 = volume;
            break;
        case 2:
            m_RemoteVoiceMix.vMain2 = m_RemoteVoiceMix.vAux2 = volume;
            break;
        case 3:
            m_RemoteVoiceMix.vMain3 = m_RemoteVoiceMix.vAux3 = volume;
            break;
        default:
            break;
    }
    AXSetVoiceRmtMix(m_pVoice, &m_RemoteVoiceMix);
    m_VoiceState = kVoiceState_Start;
}

void VoiceInfo::AXUpdateFrameCallback(int) {
    // One state per audio frame: the first call sets the voice running, the second only moves on,
    // and the third is the earliest that checks whether it has stopped.
    switch (m_VoiceState) {
        case kVoiceState_Start:
            AXSetVoiceState(m_pVoice, AX_PB_STATE_RUN);
            m_VoiceState = kVoiceState_Started;
            break;
        case kVoiceState_Started:
            m_VoiceState = kVoiceState_Playing;
            break;
        case kVoiceState_Playing: {
            // A voice that played to its end is found stopped here, and its record becomes
            // available again.
            if (m_pVoice == nullptr || m_pVoice->pb.state == AX_PB_STATE_STOP) {
                Free();
                break;
            }
            using wiimote_speaker::ClampVolume;
            std::uint16_t current = m_VolumeEnvelope.currentVolume;
            if (current != 0) {
                // Applies the ramp the last frame asked for. The delta was cut toward zero, so the
                // sum cannot pass the target.
                current = ClampVolume(static_cast<std::uint16_t>(current + m_VolumeEnvelope.currentDelta *
                                                                               wiimote_speaker::kEnvelopeSamples));
            }
            const std::uint16_t target = ClampVolume(m_TargetVol);
            m_VolumeEnvelope.currentVolume = current;
            // Spreads the change over one frame of 160 samples. From 32768 to 16384 the delta is
            // -102, which brings the next frame to 16448; the remaining 64 divides to 0 and the
            // volume rests there.
            m_VolumeEnvelope.currentDelta = static_cast<std::int16_t>(
                (static_cast<int>(target) - static_cast<int>(current)) / wiimote_speaker::kEnvelopeSamples);
            AXSetVoiceVe(m_pVoice, &m_VolumeEnvelope);
            break;
        }
        case kVoiceState_WantsToStop:
            // The stop asked for by StopAllSounds is carried out here, so the library voice is
            // released from the audio callback.
            Free();
            break;
        case kVoiceState_Freed:
            break;
    }
}

// ---- ChannelManager ----

ChannelManager::ChannelManager() {
    for (VoiceInfo& voice : m_Voices) {
        voice.m_pChannelManager = nullptr;
        // Set first because Reset reads the old state to decide whether a voice must be counted
        // out.
        voice.m_VoiceState = kVoiceState_Freed;
        voice.Reset(nullptr);
    }
    m_NumActiveVoices = 0;
    Reset();
}

// Platform voices go back to the library here, so none can later call back into a record that holds
// another sample; the count restarts from zero with the voices.
void ChannelManager::Reset() {
    Masked masked;
    // Off is set before the voices are cleared, so the last one counted out cannot turn a Playing
    // channel to Ready.
    m_State = kSpeakerState_Off;
    m_NextState = kSpeakerState_Invalid;
    m_bFirst = true;
    for (VoiceInfo& voice : m_Voices) {
        if (voice.m_pVoice != nullptr) {
            AXFreeVoice(voice.m_pVoice);
            voice.m_pVoice = nullptr;
        }
        voice.Reset(this);
    }
    m_NumActiveVoices = 0;
}

void ChannelManager::StopAllSounds() {
    for (VoiceInfo& voice : m_Voices) {
        // The sample pointer, not the state, tells whether a record is taken: a voice waiting for
        // its delay holds a sample while its state is still Freed.
        if (voice.m_pSampleInfo != nullptr) {
            voice.SetVoiceState(kVoiceState_WantsToStop);
        }
    }
}

void ChannelManager::PlaySampleUnique(SampleInfo* sample, int c, float volume, std::uint32_t delay) {
    for (const VoiceInfo& voice : m_Voices) {
        // A sample already waiting or playing on this channel makes the request do nothing, not
        // even change the volume. A null sample from a failed lookup matches no record and is
        // turned away by PlaySample.
        if (voice.m_pSampleInfo != nullptr && voice.m_pSampleInfo == sample) {
            return;
        }
    }
    PlaySample(sample, c, volume, delay);
}

void ChannelManager::PlaySample(SampleInfo* sample, int c, float volume, std::uint32_t delay) {
    // Voices read samples by console address: data outside that space cannot be played.
    if (sample == nullptr || Host::AddressSpace::ToConsole(sample->m_pData) == 0) {
        return;
    }
    // With all records taken no new voice starts, but the loop below still sets the volume of a
    // voice that already holds this sample.
    if (VoiceInfo* voice = AllocVoiceInfo()) {
        OSReport("Wiimote PlaySample: %s\n", sample->m_Name);
        voice->m_pSampleInfo = sample;
        // Asked for at 5000 with a delay of 200, the voice becomes due at the first UpdateSim
        // whose clock reads 5201 or more, as the test there is strict.
        voice->m_DelayStartTime = WiimoteSpeaker::NowMs() + delay;
        OnVoiceAlloc(c);
    }
    for (VoiceInfo& voice : m_Voices) {
        if (voice.m_pSampleInfo == sample) {
            // The volume must lie from 0 to 1: 0.5 gives 16384 and 1.0 gives 32768, while 2.0
            // would give 65536 and wrap to 0.
            voice.m_TargetVol = static_cast<std::uint16_t>(static_cast<std::int32_t>(32768.0f * volume));
            break;
        }
    }
}

VoiceInfo* ChannelManager::AllocVoiceInfo() {
    for (VoiceInfo& voice : m_Voices) {
        // The record is not marked as taken here; the caller has to store a sample in it before
        // asking again, or it gets the same one.
        if (voice.m_pSampleInfo == nullptr) {
            return &voice;
        }
    }
    return nullptr;
}

void ChannelManager::OnVoiceAlloc(int) {
    ++m_NumActiveVoices;
}

void ChannelManager::OnVoiceFree() {
    // The count covers waiting voices as well as sounding ones and never goes below zero.
    if (m_NumActiveVoices > 0) {
        --m_NumActiveVoices;
    }
    // When the last voice leaves, Ready stops the alarm from streaming this channel but keeps the
    // speaker on for the next sound.
    if (m_NumActiveVoices == 0 && m_State == kSpeakerState_Playing) {
        m_State = kSpeakerState_Ready;
    }
}

void ChannelManager::SetStateBySpeakerControl(int, eSpeakerState state) {
    // Records a state without sending a command, for when the speaker's real state has changed on
    // its own.
    m_State = state;
}

void ChannelManager::SetNextState(int c, eSpeakerState state, bool process) {
    m_NextState = state;
    // Without process the request waits for the next UpdateSim, which deals with it before any
    // voice.
    if (process) {
        ProcessNextState(c);
    }
}

void ChannelManager::MaybeOn(int c) {
    if (m_State == kSpeakerState_Off) {
        m_NextState = kSpeakerState_On;
        ProcessNextState(c);
    }
}

void ChannelManager::ProcessNextState(int c) {
    const eSpeakerState next = m_NextState;
    // The request is cleared before the command goes out, since the command's callback may store a
    // new one that a later clear would wipe.
    m_NextState = kSpeakerState_Invalid;
    switch (next) {
        case kSpeakerState_Off:
            WPADControlSpeaker(c, WPAD_SPEAKER_OFF, WiimoteSpeaker::SpeakerControlOffHook);
            break;
        case kSpeakerState_On:
            WPADControlSpeaker(c, WPAD_SPEAKER_ON, WiimoteSpeaker::SpeakerControlOnHook);
            break;
        case kSpeakerState_Ready:
            WPADControlSpeaker(c, WPAD_SPEAKER_PLAY, WiimoteSpeaker::SpeakerControlPlayHook);
            break;
        case kSpeakerState_Playing:
            // The remote has no command for this state; it only marks that the channel streams.
            m_State = kSpeakerState_Playing;
            break;
        case kSpeakerState_Muted:
            WPADControlSpeaker(c, WPAD_SPEAKER_MUTE, WiimoteSpeaker::SpeakerControlMuteHook);
            break;
        case kSpeakerState_UnMuted:
            WPADControlSpeaker(c, WPAD_SPEAKER_UNMUTE, WiimoteSpeaker::SpeakerControlUnMuteHook);
            break;
        case kSpeakerState_Invalid:
            break;
    }
    wiimote_speaker::DoMagicDelay();
}

void ChannelManager::SpeakerControlOffCallback(int, std::int32_t result) {
    // With no controller there is nothing left to switch off, so that result counts as off too.
    if (result == WPAD_ERR_NONE || result == WPAD_ERR_NO_CONTROLLER) {
        m_State = kSpeakerState_Off;
    }
}

void ChannelManager::SpeakerControlOnCallback(int c, std::int32_t result) {
    if (result == WPAD_ERR_NONE) {
        m_State = kSpeakerState_On;
        // Switching on is two commands: On is followed at once by play, and only the reply to play
        // makes the channel Ready. Other errors leave the state as it was, so a channel still Off
        // is tried again by UpdateSim while a voice waits.
        m_NextState = kSpeakerState_Ready;
        ProcessNextState(c);
    } else if (result == WPAD_ERR_NO_CONTROLLER) {
        m_State = kSpeakerState_Off;
    }
}

void ChannelManager::SpeakerControlPlayCallback(int, std::int32_t result) {
    if (result == WPAD_ERR_NONE) {
        m_State = kSpeakerState_Ready;
    }
}

void ChannelManager::SpeakerControlMuteCallback(int, std::int32_t result) {
    if (result == WPAD_ERR_NONE) {
        m_State = kSpeakerState_Muted;
    }
}

void ChannelManager::SpeakerControlUnMuteCallback(int c, std::int32_t result) {
    if (result == WPAD_ERR_NONE) {
        m_State = kSpeakerState_UnMuted;
        // UnMuted is only passed through: voices start in Ready or Playing, so play is sent again
        // to get there.
        m_NextState = kSpeakerState_Ready;
        ProcessNextState(c);
    }
}

void ChannelManager::UpdateSim(int c) {
    // A waiting request uses up the whole step; voices are looked at from the next one.
    if (m_NextState != kSpeakerState_Invalid) {
        ProcessNextState(c);
        return;
    }
    const std::uint32_t now = WiimoteSpeaker::NowMs();
    for (VoiceInfo& voice : m_Voices) {
        // A channel without samples sends no commands, so an idle speaker stays off or muted.
        if (voice.m_pSampleInfo == nullptr) {
            continue;
        }
        // The command's reply has to bring the speaker to Ready before a voice can start, so the
        // step ends here and the voice keeps waiting.
        if (m_State == kSpeakerState_Off) {
            m_NextState = kSpeakerState_On;
            ProcessNextState(c);
            return;
        }
        if (m_State == kSpeakerState_Muted) {
            m_NextState = kSpeakerState_UnMuted;
            ProcessNextState(c);
            return;
        }
        if (voice.m_pVoice != nullptr) {
            continue;
        }
        // A voice that is due also waits until the speaker is ready. Playing is allowed too, so
        // that several sounds can overlap on one remote.
        if (voice.m_DelayStartTime < now && (m_State == kSpeakerState_Ready || m_State == kSpeakerState_Playing)) {
            voice.AcquireAndStartPlaying(c, voice.m_TargetVol);
        }
    }
}

void ChannelManager::AXUpdateFrameCallback(int c) {
    for (VoiceInfo& voice : m_Voices) {
        voice.AXUpdateFrameCallback(c);
    }
}

void ChannelManager::StopSample(const SampleInfo* sample) {
    for (VoiceInfo& voice : m_Voices) {
        // Empty records hold a null sample, so without the null test a null argument would match
        // them and count them out.
        if (sample == nullptr || voice.m_pSampleInfo != sample) {
            continue;
        }
        // Released at once and not through WantsToStop, because the caller is about to give up the
        // data the voice reads.
        if (voice.m_pVoice != nullptr) {
            AXFreeVoice(voice.m_pVoice);
            voice.m_pVoice = nullptr;
        }
        voice.m_pSampleInfo = nullptr;
        // Set directly, since SetVoiceState would count out a started voice itself and the call
        // below would count it a second time.
        voice.m_VoiceState = kVoiceState_Freed;
        OnVoiceFree();  // pending or started, the voice was counted when it took the sample
    }
}

// Voices address it by its place in the console address space, so it comes from the game heap.
const void* ChannelManager::GetZeroBuffer() {
    // Allocated on first use and then shared by all voices. A failed allocation is remembered as
    // null and not tried again.
    static void* const buffer = [] {
        void* block = KRELL::GlobalAllocator::GetSingleton()->Alloc(wiimote_speaker::kZeroBufferBytes, "WiimoteSpeaker",
                                                                    0, 32, 0);
        if (block != nullptr) {
            std::memset(block, 0, wiimote_speaker::kZeroBufferBytes);
        }
        return block;
    }();
    return buffer;
}

// ---- WiimoteSpeaker ----

WiimoteSpeaker::WiimoteSpeaker() {
    // The static hooks are given no object and reach the speaker through this instance.
    SetInstance(this);
    OSCreateAlarm(&m_Alarm);
}

// Unlike the console, the alarm is cancelled: it must not fire into a speaker that is gone.
WiimoteSpeaker::~WiimoteSpeaker() {
    for (int c = 0; c < kChannels; ++c) {
        SpeakerOff(c);
    }
    OSCancelAlarm(&m_Alarm);
    m_Samples.clear();
    m_Samples.shrink_to_fit();
}

// The streaming alarm is set here rather than at static construction: until then every speaker is
// Off and every firing would do nothing, and a program that never plays on a remote runs no alarm.
void WiimoteSpeaker::InitForConnections() {
    if (m_bInitForConnections) {
        return;
    }
    // Set before the setup below, so later calls return early and the libraries and alarm are
    // started once.
    m_bInitForConnections = true;
    AIInit(nullptr);
    AXInit();
    MIXInit();
    AXRegisterCallback(AXUpdateFrameHook);
    if (WiimoteSpeaker* self = Instance()) {
        // Nanoseconds to timer ticks, multiplied before dividing to keep the fraction: a clock of
        // 60000000 ticks a second would give 400000.
        const OSTime period = wiimote_speaker::kAlarmPeriodNs * kOSTimerClock / 1000000000;
        OSSetPeriodicAlarm(&self->m_Alarm, OSGetTime(), period, AlarmUpdateSpeakerHook);
    }
    // Registered last, so that a remote reported from here on finds the audio library and the
    // alarm already set up.
    PlatformPadManager::RegisterConnectCallback(PadConnectHook);
}

void WiimoteSpeaker::UpdateSim() {
    Masked masked;
    for (int c = 0; c < kChannels; ++c) {
        m_ChannelManager[c].UpdateSim(c);
    }
}

void WiimoteSpeaker::PlaySampleUnique(std::uint32_t hash, std::int32_t c, float volume, std::uint32_t delay) {
    if (c < 0 || c >= kChannels) {
        return;
    }
    Masked masked;
    // The lookup runs under the mask as well. An unknown hash gives null, which plays nothing.
    m_ChannelManager[c].PlaySampleUnique(FindByHash(hash), c, volume, delay);
}

void WiimoteSpeaker::StopAllSounds() {
    Masked masked;
    for (int c = 0; c < kChannels; ++c) {
        // Only connected channels are marked, since the audio callback that frees marked voices
        // steps only those.
        if ((m_PadConnectedMask & (1u << c)) != 0) {
            m_ChannelManager[c].StopAllSounds();
        }
    }
}

void WiimoteSpeaker::Reset(std::int32_t c) {
    if (c >= 0 && c < kChannels) {
        m_ChannelManager[c].Reset();
    }
}

void WiimoteSpeaker::SpeakerOff(std::int32_t c) {
    if (c >= 0 && c < kChannels) {
        Masked masked;
        // The command is sent at once, but the channel counts as Off only when the reply arrives.
        m_ChannelManager[c].SetNextState(c, kSpeakerState_Off, true);
    }
}

void WiimoteSpeaker::OnExitHomeMenu() {
    Masked masked;
    for (int c = 0; c < kChannels; ++c) {
        // The recorded state may no longer match the speaker. Forcing Off first is needed because
        // MaybeOn acts from that state alone.
        m_ChannelManager[c].SetStateBySpeakerControl(c, kSpeakerState_Off);
        m_ChannelManager[c].MaybeOn(c);
    }
}

SampleInfo* WiimoteSpeaker::FindByHash(std::uint32_t hash) {
    for (SampleInfo* sample : m_Samples) {
        if (sample->m_HashName == hash) {
            return sample;
        }
    }
    return nullptr;
}

SampleInfo* WiimoteSpeaker::FindByName(const char* baseName) {
    // An empty name is refused because strstr finds it in every string and would return the first
    // entry.
    if (baseName == nullptr || baseName[0] == '\0') {
        return nullptr;
    }
    for (SampleInfo* sample : m_Samples) {
        // A name matches anywhere inside an entry's name, so "hit.wav" also finds "big_hit.wav" if
        // that comes first. The caller has to compare hashes before changing the entry.
        if (std::strstr(sample->m_Name, baseName) != nullptr) {
            return sample;
        }
    }
    return nullptr;
}

void WiimoteSpeaker::AddSampleInfo(const char* name, std::uint32_t hash, const void* data, std::uint32_t) {
    // Hash 0 marks an entry emptied by ClearSample, which is used again before a new one is
    // allocated.
    SampleInfo* entry = FindByHash(0);
    if (entry == nullptr) {
        void* block = KRELL::GlobalAllocator::GetSingleton()->Alloc(sizeof(SampleInfo), "WiimoteSpeaker", 0, 16, 0);
        if (block == nullptr) {
            return;
        }
        entry = new (block) SampleInfo();
        m_Samples.push_back(entry);
    }
    if (!m_bInitDataLoad) {
        // While the option is present m_bInitDataLoad stays false, so each further sample looks it
        // up again.
        m_bDisabled = KRELL::Framework::CommandLine::FindOption("nowiispeaker");
        m_bInitDataLoad = !m_bDisabled;
    }
    // Masked so that no callback sees an entry with a new name and old data.
    Masked masked;
    std::snprintf(entry->m_Name, sizeof(entry->m_Name), "%s", name != nullptr ? name : "");
    // Only the pointer is kept, so the data must stay in place until ClearSample has run for this
    // entry.
    entry->m_pData = data;
    entry->m_HashName = hash;
}

void WiimoteSpeaker::ClearSample(SampleInfo* sample) {
    if (sample == nullptr) {
        return;
    }
    Masked masked;
    // Voices read the sample data directly, so they are stopped on every channel before the
    // pointer is dropped.
    for (ChannelManager& manager : m_ChannelManager) {
        manager.StopSample(sample);
    }
    sample->m_pData = nullptr;
    // The entry stays in the list, and this value offers it to AddSampleInfo again.
    sample->m_HashName = 0;
    sample->m_Name[0] = '\0';
}

void WiimoteSpeaker::ResetForTests() {
    // Stopped first so the alarm does not fire while samples and managers are being cleared.
    OSCancelAlarm(&m_Alarm);
    for (SampleInfo* sample : m_Samples) {
        ClearSample(sample);
    }
    Masked masked;
    for (ChannelManager& manager : m_ChannelManager) {
        manager.Reset();
    }
    m_PadConnectedMask = 0;
    m_bBadConnection = false;
    m_bInitDataLoad = false;
    m_bDisabled = false;
    // Lets InitForConnections run in full again and set the alarm cancelled above.
    m_bInitForConnections = false;
}

std::uint32_t WiimoteSpeaker::HashName(const char* name) {
    return name == nullptr ? 0 : Hash::Fnv1Folded(name);
}

std::uint32_t WiimoteSpeaker::NowMs() {
    return KRELL::Clocks::Time::GetTime();
}

void WiimoteSpeaker::PadConnectHook(std::int32_t c, std::int32_t reason) {
    wiimote_speaker::DoMagicDelay();
    WiimoteSpeaker* self = Instance();
    if (self != nullptr && c >= 0 && c < kChannels) {
        Masked masked;
        ChannelManager& manager = self->m_ChannelManager[c];
        if (reason == WPAD_REASON_CONNECTED) {
            // One bit per channel: channel 2 sets the value 4. The audio callback and
            // StopAllSounds skip channels whose bit is clear.
            self->m_PadConnectedMask |= 1u << c;
            // A remote that has just connected is taken as having its speaker off, whatever an
            // earlier connection left recorded, and is then switched on.
            manager.SetStateBySpeakerControl(c, kSpeakerState_Off);
            manager.SetNextState(c, kSpeakerState_On, true);
        } else if (reason == WPAD_REASON_DISCONNECTED) {
            self->m_PadConnectedMask &= ~(1u << c);
            // No command is sent, as there is no remote left to take it.
            manager.SetStateBySpeakerControl(c, kSpeakerState_Off);
        }
    }
    wiimote_speaker::DoMagicDelay();
}

void WiimoteSpeaker::AXUpdateFrameHook() {
    WiimoteSpeaker* self = Instance();
    if (self == nullptr) {
        return;
    }
    Masked masked;
    for (int c = 0; c < kChannels; ++c) {
        if ((self->m_PadConnectedMask & (1u << c)) != 0) {
            self->m_ChannelManager[c].AXUpdateFrameCallback(c);
        }
    }
    MIXUpdateSettings();
}

void WiimoteSpeaker::AlarmUpdateSpeakerHook(OSAlarm*, OSContext*) {
    if (WiimoteSpeaker* self = Instance()) {
        self->AlarmUpdateSpeakerCallback();
    }
}

void WiimoteSpeaker::AlarmUpdateSpeakerCallback() {
    bool took = false;
    bool playing = false;
    for (int c = 0; c < kChannels; ++c) {
        ChannelManager& manager = m_ChannelManager[c];
        if (manager.m_State != kSpeakerState_Playing) {
            continue;
        }
        // Tells a channel still waiting for a full packet from no channel streaming at all. In the
        // first case nothing is advanced below, so the samples can add up.
        playing = true;
        std::int16_t buffer[kPacketSamples];
        if (AXRmtGetSamples(c, buffer, kPacketSamples) < kPacketSamples) {
            continue;
        }
        // Counted as taken even if the link is busy: those samples are dropped, and the sound
        // stays in time instead of falling behind.
        took = true;
        Masked masked;
        if (WPADCanSendStreamData(c)) {
            // The first flag is used up only when a packet is really encoded, so a busy link at
            // the start does not lose it. After that m_EncInfo carries the encoder from one packet
            // to the next.
            const std::uint32_t flag = manager.m_bFirst ? WENC_FLAG_FIRST : WENC_FLAG_CONT;
            manager.m_bFirst = false;
            std::uint8_t packet[kPacketBytes];
            WENCGetEncodeData(&manager.m_EncInfo, flag, buffer, kPacketSamples, packet);
            WPADSendStreamData(c, packet, kPacketBytes);
            m_bBadConnection = false;
        } else {
            m_bBadConnection = true;
        }
    }
    if (took) {
        // The read position is shared by all remotes, so it moves once after the loop; moved
        // inside, it would make later channels miss samples.
        AXRmtAdvancePtr(kPacketSamples);
    } else if (!playing) {
        // Nobody streams: the remote mix is let go as it comes, so a stream starts on the voice just
        // started rather than on up to a second of what was mixed before.
        AXRmtAdvancePtr(wiimote_speaker::kStaleSamples);
    }
}

void WiimoteSpeaker::SpeakerControlOffHook(std::int32_t c, std::int32_t result) {
    // Replies to speaker commands carry only a channel number, so this hook and the four below
    // find the manager through the instance and drop channels out of range.
    if (WiimoteSpeaker* self = Instance(); self != nullptr && c >= 0 && c < kChannels) {
        self->m_ChannelManager[c].SpeakerControlOffCallback(c, result);
    }
}

void WiimoteSpeaker::SpeakerControlOnHook(std::int32_t c, std::int32_t result) {
    if (WiimoteSpeaker* self = Instance(); self != nullptr && c >= 0 && c < kChannels) {
        self->m_ChannelManager[c].SpeakerControlOnCallback(c, result);
    }
}

void WiimoteSpeaker::SpeakerControlPlayHook(std::int32_t c, std::int32_t result) {
    if (WiimoteSpeaker* self = Instance(); self != nullptr && c >= 0 && c < kChannels) {
        self->m_ChannelManager[c].SpeakerControlPlayCallback(c, result);
    }
}

void WiimoteSpeaker::SpeakerControlMuteHook(std::int32_t c, std::int32_t result) {
    if (WiimoteSpeaker* self = Instance(); self != nullptr && c >= 0 && c < kChannels) {
        self->m_ChannelManager[c].SpeakerControlMuteCallback(c, result);
    }
}

void WiimoteSpeaker::SpeakerControlUnMuteHook(std::int32_t c, std::int32_t result) {
    if (WiimoteSpeaker* self = Instance(); self != nullptr && c >= 0 && c < kChannels) {
        self->m_ChannelManager[c].SpeakerControlUnMuteCallback(c, result);
    }
}
