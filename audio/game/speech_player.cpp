/*
 * Plays queued speech through one main emitter for lines and a set of emitters for emotes. The
 * shared base binds speaker and listener, starts the event, follows the speaker's position and
 * runs fades. The main emitter owns the image its lines are played from and rewrites it before
 * each start, then watches the stream until the line is heard, asking again or giving up if it is
 * not. Emote emitters attach to a category that is already available. The player must be updated
 * regularly, because fades, retries and the release of speakers happen only there.
 */
#include "audio/game/speech_player.h"

#include <limits>
#include <new>

#include "audio/game/conversation_interface.h"
#include "entities/hybrid_system/hybrid.h"
#include "foundation/memory/global_allocator.h"
#include "framework/services/audio_main.h"
#include "framework/services/game_audio_services.h"

namespace {

std::int32_t Milliseconds(const cTime& now) {
    return now.mTicks / 3;
}

}  // namespace

iSpeechAudioHost* SpeechEmitter::Host() const {
    return m_pSpeechPlayer != nullptr ? &m_pSpeechPlayer->Host() : nullptr;
}

// Returns true once the event has been handed over, which does not mean it can be heard. A speaker
// without a participant still plays, but no position is set. Clearing the fade times keeps a fade
// begun for the previous sound from stopping this one.
bool SpeechEmitter::PlayInternal(std::uint32_t eventId, std::uint8_t speaker, std::uint8_t listener) {
    if (m_Disabled || m_pEmitter == nullptr) {
        return false;
    }
    m_Speaker.UnRegister();
    if (Hybrid* hybrid = gGameVorbleInterface.GetParticipant(speaker)) {
        m_Speaker.Register(hybrid);
    }
    // This is the simulation clock, not the time passed to Update, so it must be compared only
    // with GetTimeMs.
    m_PlayTime = Vorble2ExternalLinkage::GetTimeMs();
    m_Listener.UnRegister();
    if (listener != 0) {
        if (Hybrid* hybrid = gGameVorbleInterface.GetParticipant(listener)) {
            m_Listener.Register(hybrid);
        }
    }
    m_FadeStartTime = 0;
    m_FadeEndTime = 0;
    m_pEmitter->PlayEvent(eventId);
    // The runtime's emitters take what they are given; whether it sounds shows in the next steps.
    UpdateSpeakerPosition();
    m_pEmitter->SetVolume(100.0f);
    m_CurrentVolume = 100;
    return true;
}

void SpeechEmitter::Stop(int fadeMs) {
    if (m_pEmitter != nullptr) {
        if (fadeMs <= 0) {
            StopNow();
        } else {
            // No current time is at hand here, so -1 asks the next Update to start the fade, and
            // m_FadeEndTime holds the duration until then. The speaker is released at once, so the
            // sound no longer follows it while fading.
            m_FadeStartTime = -1;
            m_FadeEndTime = fadeMs;
        }
    }
    m_Speaker.UnRegister();
}

void SpeechEmitter::StopNow() {
    m_FadeStartTime = 0;
    m_FadeEndTime = 0;
    if (m_pEmitter != nullptr) {
        m_pEmitter->Stop();
    }
}

// Drives the fade and lets go of the participants when the sound has ended. After Stop(200), an
// Update at 5000 sets the fade from 5000 to 5200; at 5050 the volume is 100 - 50 * 100 / 200 = 75,
// at 5200 it is 0, and the first Update after that stops the sound.
void SpeechEmitter::Update(const cTime& now) {
    const std::int32_t t = Milliseconds(now);
    if (m_pEmitter != nullptr) {
        m_pEmitter->Update();
        std::int32_t volume = 100;
        if (m_FadeStartTime != 0) {
            if (m_FadeStartTime == -1) {
                m_FadeStartTime = t;
                m_FadeEndTime = t + m_FadeEndTime;
            }
            if (t > m_FadeEndTime) {
                // The local volume is still 100 here, so the code below sets the emitter back to
                // full volume after a finished fade.
                StopNow();
            } else if (m_FadeEndTime > m_FadeStartTime) {
                // Widened to 64 bits because the elapsed time is multiplied by 100 before the
                // division.
                const std::int64_t gone = static_cast<std::int64_t>(t) - m_FadeStartTime;
                volume = static_cast<std::int32_t>(100 - gone * 100 / (m_FadeEndTime - m_FadeStartTime));
            }
        }
        if (volume != m_CurrentVolume) {
            m_pEmitter->SetVolume(static_cast<float>(volume));
            m_CurrentVolume = volume;
        }
    }
    if (m_Speaker.IsBound()) {
        if (IsPlaying()) {
            UpdateSpeakerPosition();
        } else {
            m_Speaker.UnRegister();
            m_Listener.UnRegister();
        }
    }
}

void SpeechEmitter::Pause() {
    if (m_pEmitter != nullptr) {
        m_pEmitter->Pause();
    }
}

void SpeechEmitter::UnPause() {
    if (m_pEmitter != nullptr) {
        m_pEmitter->UnPause();
    }
}

bool SpeechEmitter::IsPlaying() {
    return m_pEmitter != nullptr && m_pEmitter->IsPlaying();
}

std::int32_t SpeechEmitter::GetStreamCurrentTime() {
    iSpeechAudioHost* host = Host();
    return host != nullptr && m_pEmitter != nullptr ? host->StreamCurrentTime(*m_pEmitter) : -1;
}

void SpeechEmitter::UpdateSpeakerPosition() {
    if (m_pEmitter != nullptr && m_Speaker.IsBound()) {
        m_pEmitter->SetPos(m_Speaker.GetHybrid()->mPosition.wa);
    }
}

void SpeechEmitter::Disable() {
    m_Disabled = true;
    StopNow();
}

// The order matters: the image must exist and be filled before Register, and the hash must be set
// before it names both the resource and the emitter. If the allocation fails there is no emitter
// either, so later plays return false. A second call reuses the block and the emitter.
void SNDSpeechEmitter::Init(SpeechPlayer* player) {
    SpeechEmitter::Init(player);
    if (m_pDummyBRISELData == nullptr) {
        void* block =
            KRELL::GlobalAllocator::GetSingleton()->Alloc(sizeof(DummyBRISELData), "DummyBRISELData", 0, 16, 0);
        if (block == nullptr) {
            return;
        }
        m_pDummyBRISELData = new (block) DummyBRISELData{};
    }
    m_pDummyBRISELData->Init(DummyBRISELData::kBankNotLoaded, SmallRoom());
    m_CategoryHash = audio::SoundNameHash(kCategoryName);
    Register();
    if (iSpeechAudioHost* host = Host(); host != nullptr && m_pEmitter == nullptr) {
        m_pEmitter = host->CreateEmitter(m_CategoryHash);
    }
}

// Takes things down in the reverse order of Init: first the emitter, then the registered image,
// and last the memory that image lies in.
void SNDSpeechEmitter::Deinit() {
    iSpeechAudioHost* host = Host();
    if (host != nullptr && m_pEmitter != nullptr) {
        host->RemoveEmitter(m_pEmitter);
    }
    m_pEmitter = nullptr;
    if (host != nullptr && m_pDummyBRISELData != nullptr) {
        Unregister();
    }
    if (m_pDummyBRISELData != nullptr) {
        m_pDummyBRISELData->~DummyBRISELData();
        KRELL::GlobalAllocator::GetSingleton()->Free(m_pDummyBRISELData, sizeof(DummyBRISELData));
        m_pDummyBRISELData = nullptr;
    }
}

void SNDSpeechEmitter::Register() {
    if (iSpeechAudioHost* host = Host(); host != nullptr && m_pDummyBRISELData != nullptr) {
        host->RegisterImage(m_CategoryHash, m_pDummyBRISELData, kDummyBRISELImageSize);
    }
}

void SNDSpeechEmitter::Unregister() {
    if (iSpeechAudioHost* host = Host()) {
        host->RemoveResource(m_CategoryHash);
    }
}

bool SNDSpeechEmitter::SmallRoom() const {
    iSpeechAudioHost* host = Host();
    return host != nullptr && host->SmallReverbZone();
}

// The id is drawn once and used for both the image and the event; a second draw could ask for an
// id the image does not hold. PrepareAs2d has to follow PrepareForPlaying, which would otherwise
// reset the 2-D settings.
bool SNDSpeechEmitter::Play(Vorble2Element& element, const Vorble2Format::BriselPatch* patches, const char* bankName,
                            std::int32_t bankExists) {
    const std::uint32_t id = element.PickRandomId();
    if (m_pDummyBRISELData != nullptr) {
        m_pDummyBRISELData->PrepareForPlaying(id, &element, patches, bankName, bankExists, SmallRoom());
        iSpeechAudioHost* host = Host();
        if (element.Has(Vorble2Format::kNot3D) || gGameVorbleInterface.IsUsingConversationCamera() ||
            (host != nullptr && host->PlaySpeech2d())) {
            m_pDummyBRISELData->PrepareAs2d();
        }
    }
    return PlayInternalWrapper(id, element.m_Speaker, element.m_Listener);
}

// With no element or patch table the line is prepared as 2-D, and it uses the bank name and slot
// left by the line before it.
bool SNDSpeechEmitter::Play(std::uint32_t id, std::uint8_t speaker, std::uint8_t listener) {
    if (m_pDummyBRISELData != nullptr) {
        m_pDummyBRISELData->PrepareForPlaying(id, nullptr, nullptr, nullptr, -1, SmallRoom());
    }
    return PlayInternalWrapper(id, speaker, listener);
}

bool SNDSpeechEmitter::Play2d(std::uint32_t id) {
    if (m_pDummyBRISELData != nullptr) {
        m_pDummyBRISELData->PrepareForPlaying(id, nullptr, nullptr, nullptr, -1, SmallRoom());
        m_pDummyBRISELData->PrepareAs2d();
    }
    return PlayInternalWrapper(id, 1, 0);
}

bool SNDSpeechEmitter::PlayInternalWrapper(std::uint32_t id, std::uint8_t speaker, std::uint8_t listener) {
    m_StartState = STARTING;
    // Forgets the previous line's stream time, which Update would otherwise take as proof that the
    // new line has started.
    m_LastStreamTime = -1;
    m_RetryCount = 0;
    const bool played = PlayInternal(id, speaker, listener);
    m_LastPlayedHash = played ? id : 0;
    return played;
}

void SNDSpeechEmitter::Stop(int fadeMs) {
    SpeechEmitter::Stop(fadeMs);
    // Leaving STARTING keeps the next Update from taking the silence for a failed start and
    // playing the line again.
    m_StartState = NONE;
}

// Follows a line from STARTING to STARTED, which is reached when the stream first reports a time.
// While the emitter is silent, a starting line is asked for again, once per Update, up to kRetries
// times. A line that had already started is taken as finished and goes to NONE.
void SNDSpeechEmitter::Update(const cTime& now) {
    SpeechEmitter::Update(now);
    if (m_pEmitter == nullptr) {
        return;
    }
    if (!m_pEmitter->IsPlaying()) {
        if (m_StartState == STARTING && m_RetryCount < kRetries) {
            m_pEmitter->PlayEvent(m_LastPlayedHash);
            ++m_RetryCount;
        } else {
            m_StartState = NONE;
        }
        m_LastStreamTime = -1;
        return;
    }
    // A time of -1 does not overwrite the last known one, so GetLineTime can still answer during a
    // gap.
    if (const std::int32_t time = GetStreamCurrentTime(); time != -1) {
        m_LastStreamTime = time;
    }
    if (m_StartState == STARTING) {
        const std::uint32_t simNow = Vorble2ExternalLinkage::GetTimeMs();
        if (m_LastStreamTime == -1) {
            // The emitter claims to play but the stream has shown no time, so the line is dropped
            // once the wait exceeds kStartTimeoutMs.
            if (simNow - m_PlayTime > kStartTimeoutMs) {
                StopNow();
                m_StartState = NONE;
            }
        } else {
            m_StartState = STARTED;
            // From here on the play time counts from when the stream was first seen running, not
            // from the request.
            m_PlayTime = simNow;
        }
    }
}

// If the stream last reported 1200 and now gives -1, the answer is 1200. It is -1 when no time has
// been seen since the line was started or the emitter was last found silent.
std::int32_t SNDSpeechEmitter::GetLineTime() {
    const std::int32_t time = GetStreamCurrentTime();
    return time != -1 ? time : m_LastStreamTime;
}

void BRISELSpeechEmitter::Deinit() {
    if (iSpeechAudioHost* host = Host(); host != nullptr && m_pEmitter != nullptr) {
        host->RemoveEmitter(m_pEmitter);
    }
    m_pEmitter = nullptr;
}

// The emitter is created on first use, since its category is not known before then; later plays
// attach the same one to the new category. Without a host none is created and the result is false.
bool BRISELSpeechEmitter::Play(std::uint32_t category, std::uint32_t eventId, std::uint8_t speaker,
                               std::uint8_t listener) {
    if (m_pEmitter == nullptr) {
        if (iSpeechAudioHost* host = Host()) {
            m_pEmitter = host->CreateEmitter(category);
        }
    } else {
        m_pEmitter->AttachResource(audio::ResourceId{category});
    }
    return PlayInternal(eventId, speaker, listener);
}

void SpeechPlayer::Init() {
    m_MainEmitter.Init(this);
    for (BRISELSpeechEmitter& emitter : m_EmoteEmitters) {
        emitter.Init(this);
    }
}

void SpeechPlayer::Deinit() {
    m_MainEmitter.Deinit();
    for (BRISELSpeechEmitter& emitter : m_EmoteEmitters) {
        emitter.Deinit();
    }
}

void SpeechPlayer::Update(const cTime& now) {
    m_MainEmitter.Update(now);
    for (BRISELSpeechEmitter& emitter : m_EmoteEmitters) {
        emitter.Update(now);
    }
    m_SpeechUserDataHandler.Process();
}

BRISELSpeechEmitter* SpeechPlayer::GetEmoteEmitter() {
    for (BRISELSpeechEmitter& emitter : m_EmoteEmitters) {
        if (emitter.GetSpeaker().IsBound()) {
            return &emitter;
        }
    }
    // Only an earlier play time replaces the candidate, so times of 900, 400 and 700 pick the
    // second, and equal times keep the first. The Stop(0) below cuts off whatever the chosen
    // emitter is still playing.
    BRISELSpeechEmitter* oldest = &m_EmoteEmitters[0];
    for (BRISELSpeechEmitter& emitter : m_EmoteEmitters) {
        if (emitter.GetPlayTime() < oldest->GetPlayTime()) {
            oldest = &emitter;
        }
    }
    oldest->Stop(0);
    return oldest;
}

void SpeechPlayer::PauseSpeech(bool pause) {
    const auto apply = [pause](SpeechEmitter& emitter) { pause ? emitter.Pause() : emitter.UnPause(); };
    apply(m_MainEmitter);
    for (BRISELSpeechEmitter& emitter : m_EmoteEmitters) {
        apply(emitter);
    }
}

void SpeechPlayer::EmergencyStop() {
    for (BRISELSpeechEmitter& emitter : m_EmoteEmitters) {
        emitter.Stop(0);
    }
    // Goes through the main emitter's own Stop, which also cancels a pending start, so the line is
    // not retried.
    m_MainEmitter.Stop(0);
}

void SpeechPlayer::Disable() {
    for (BRISELSpeechEmitter& emitter : m_EmoteEmitters) {
        emitter.Disable();
    }
    m_MainEmitter.Disable();
}

void SpeechPlayer::Enable() {
    for (BRISELSpeechEmitter& emitter : m_EmoteEmitters) {
        emitter.Enable();
    }
    m_MainEmitter.Enable();
}

// The main emitter is returned even when the line was refused, so the pointer does not tell
// whether anything plays.
iSpeechEmitter* SpeechPlayer::PlaySpeechEvent(Vorble2Element& element, const Vorble2Format::BriselPatch* patches,
                                              const char* bankName, std::int32_t bankId) {
    m_MainEmitter.Play(element, patches, bankName, bankId);
    return &m_MainEmitter;
}

iSpeechEmitter* SpeechPlayer::PlayEmoteEvent(std::uint32_t category, std::uint32_t id, std::uint8_t speaker) {
    BRISELSpeechEmitter* emitter = GetEmoteEmitter();
    emitter->Play(category, id, speaker, 0);
    return emitter;
}
