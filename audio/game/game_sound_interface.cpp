/*
 * Turns the game's sound requests into calls on emitters, the ambience manager, the speech and the
 * host's music and speaker. Effects share a fixed set of slots, each remembering the definition it
 * plays until SimUpdate finds it silent. Snapshot holds and releases are only noted when asked for
 * and are carried out by Update, which also pauses the music under a cut-scene. SimUpdate runs the
 * timed work: the return from a music branch and the ducking under speech. Initialise must come
 * first, as it sets the hash that ducking uses.
 */
#include "audio/game/game_sound_interface.h"

#include "audio/game/audio_snapshots.h"
#include "audio/game/game_speech.h"
#include "audio/game/vorble2_manager.h"
#include "entities/camera_position_services.h"
#include "entities/entity_audio.h"
#include "framework/clocks/clocks.h"
#include "render/shader/platform_trace.h"

namespace BrimboAudio {

namespace {

// Times the music branch only. Ducking is timed by the ticks given to SimUpdate, and the two must
// not be mixed in one ElapsedMs call.
[[nodiscard]] cTime SoundSimulationNow() {
    return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
}

[[nodiscard]] AmbienceManager* BoardAmbienceManager() {
    return gAudioManager.mpAmbienceManager;
}

// The board ambience is heard where the listener is: the camera.
[[nodiscard]] cVector AmbienceListenerPosition() {
    const iCameraPositionServices* camera = Service<iCameraPositionServices>::Get();
    return camera != nullptr ? camera->CameraPosition() : cVector(0.0f, 0.0f, 0.0f, 1.0f);
}

}  // namespace

std::int32_t GameSoundInterface::ElapsedMs(const cTime& now, const cTime& since) {
    // Three ticks make a millisecond and the rest is cut off: 3000 ticks give 1000 ms, 299 give
    // 99.
    return (now - since).mTicks / 3;
}

bool GameSoundInterface::Playing(const SfxEmitter& slot) {
    return slot.m_pEmitter != nullptr && slot.m_pEmitter->IsPlaying();
}

// The emitter is made at the slot's first use and afterwards only given the new category. The slot
// keeps the address of the definition, so that must outlive the sound.
void GameSoundInterface::StartOnSlot(SfxEmitter& slot, const Def& sound) {
    if (slot.m_pEmitter == nullptr) {
        slot.m_pEmitter = audio::helper::CreateSFXEmitter(sound.mCategory.mHash);
    } else {
        slot.m_pEmitter->AttachResource(audio::ResourceId{sound.mCategory.mHash});
    }
    if (slot.m_pEmitter == nullptr) {
        return;
    }
    slot.m_pEmitter->Stop();
    slot.m_pEmitter->PlayEvent(sound.mEvent.mHash);
    slot.m_pAudioEventDef = &sound;
}

std::int32_t GameSoundInterface::PlaySFX(const Def* sound, bool unique) {
    if (sound == nullptr) {
        return -1;
    }
    if (unique) {
        // Definitions are compared by address. A slot keeps its definition until the next
        // SimUpdate, so a sound that has just ended or been stopped still counts as present here.
        for (const SfxEmitter& slot : m_SfxEmitter) {
            if (slot.m_pAudioEventDef == sound) {
                return -1;
            }
        }
    }
    for (std::int32_t i = 0; i < kNumSfxSlots; ++i) {
        SfxEmitter& slot = m_SfxEmitter[static_cast<std::size_t>(i)];
        // The lowest idle slot is taken, and its index is what PlaySFXOnSlot, StopSFXOnSlot and
        // SetSFXPitch accept.
        if (!Playing(slot)) {
            StartOnSlot(slot, *sound);
            return i;
        }
    }
    return -1;  // every slot busy: nothing playing is cut
}

void GameSoundInterface::PlaySFXOnSlot(std::int32_t slot, const Def* sound) {
    if (sound == nullptr || !ValidSlot(slot)) {
        return;
    }
    SfxEmitter& s = m_SfxEmitter[static_cast<std::size_t>(slot)];
    // A busy slot keeps its sound and the request is dropped.
    if (!Playing(s)) {
        StartOnSlot(s, *sound);
    }
}

void GameSoundInterface::StopSFX(const Def* sound) {
    if (sound == nullptr) {
        return;
    }
    // Stops every slot with this definition, since a sound started without unique can hold
    // several. The definitions stay for SimUpdate to clear.
    for (SfxEmitter& slot : m_SfxEmitter) {
        if (slot.m_pAudioEventDef == sound && slot.m_pEmitter != nullptr) {
            slot.m_pEmitter->Stop();
        }
    }
}

void GameSoundInterface::StopSFXOnSlot(std::int32_t slot) {
    // ValidSlot is tested first because the array is indexed straight after it.
    if (ValidSlot(slot) && Playing(m_SfxEmitter[static_cast<std::size_t>(slot)])) {
        m_SfxEmitter[static_cast<std::size_t>(slot)].m_pEmitter->Stop();
    }
}

// Reaches only a sound that is already playing; a pitch set beforehand is dropped and not
// remembered, so call this after the start.
void GameSoundInterface::SetSFXPitch(std::int32_t slot, std::uint32_t pitch) {
    if (ValidSlot(slot) && Playing(m_SfxEmitter[static_cast<std::size_t>(slot)])) {
        m_SfxEmitter[static_cast<std::size_t>(slot)].m_pEmitter->SetPitch(static_cast<float>(pitch));
    }
}

void GameSoundInterface::PlayMusic(const Def* music) {
    // The current music is never cleared, so asking again for it never restarts it.
    if (music == nullptr || music == m_pCurrentMusic || !mHost.HasMusicHandler()) {
        return;
    }
    mHost.PlayMusicEvent(mHost.MusicChannel(music->mCategory.mHash), music->mEvent.mHash);
    m_pCurrentMusic = music;
    // The new music starts unpaused. With the flag left true, PauseMusic would refuse to pause it
    // under a cut-scene.
    m_MusicPaused = false;
}

// The flag makes repeated calls harmless, which Update relies on as it calls this or UnPauseMusic
// every time. A pause asked for elsewhere therefore lasts only until an Update without a
// cut-scene.
void GameSoundInterface::PauseMusic() {
    if (!m_MusicPaused && m_pCurrentMusic != nullptr && mHost.HasMusicHandler() && mHost.MusicPlaying()) {
        mHost.PauseMusicChannel(mHost.MusicChannel(m_pCurrentMusic->mCategory.mHash));
        m_MusicPaused = true;
    }
}

void GameSoundInterface::UnPauseMusic() {
    if (m_MusicPaused && m_pCurrentMusic != nullptr && mHost.HasMusicHandler() && mHost.MusicPlaying()) {
        mHost.UnPauseMusicChannel(mHost.MusicChannel(m_pCurrentMusic->mCategory.mHash));
        m_MusicPaused = false;
    }
}

void GameSoundInterface::BranchMusic(std::int32_t branch, std::int32_t timeOutMs) {
    // A branch with a time-out locks out others until SimUpdate ends it: after BranchMusic(2,
    // 4000), a BranchMusic(3, 0) within the four seconds is ignored. A time-out of 0 or less sets
    // no lock and no automatic return.
    if (!mHost.HasMusicHandler() || m_BranchTimeoutMS != 0) {
        return;
    }
    mHost.PathBranch(branch);
    m_StartTime = SoundSimulationNow();
    m_BranchTimeoutMS = timeOutMs > 0 ? timeOutMs : 0;
}

bool GameSoundInterface::IsMusicPlaying() {
    return mHost.HasMusicHandler() && mHost.MusicPlaying();
}

void GameSoundInterface::PlayAmbience(const Def* ambience) {
    AmbienceManager* manager = BoardAmbienceManager();
    if (ambience == nullptr || manager == nullptr) {
        return;
    }
    (void)manager->Play(ambience->mCategory.mHash, ambience->mEvent.mHash, AudioPriority::ePriorityHigh, false,
                        AmbienceListenerPosition());
    m_pCurrentAmbience = ambience;  // also when the stream was refused
}

void GameSoundInterface::StopAmbience(std::uint32_t fadeTime) {
    AmbienceManager* manager = BoardAmbienceManager();
    if (m_pCurrentAmbience == nullptr || manager == nullptr) {
        return;
    }
    // The fade is set before the stop so that it is already in place when the stream is told to
    // end.
    manager->SetFadeTime(fadeTime);
    manager->StopStream(m_pCurrentAmbience->mCategory.mHash, m_pCurrentAmbience->mEvent.mHash);
}

// Stops a stream by its hashes and leaves the fade time and m_pCurrentAmbience as they are.
void GameSoundInterface::StopAmbienceStream(std::uint32_t category, std::uint32_t event) {
    if (AmbienceManager* manager = BoardAmbienceManager()) {
        manager->StopStream(category, event);
    }
}

void GameSoundInterface::Speak(const Hash* line, std::int32_t player, std::int32_t number, Vorble2Callback* callback,
                               bool duck) {
    if (line == nullptr) {
        return;
    }
    IVorble2Sequence* sequence = GameSpeech::Play(line->mHash, player, number, callback);
    if (gVorble2Manager.GetDataSetCount() > 0) {  // a program without the presenter's lines says nothing
        PlatformTrace("Speech line %08X (%s) %s\n", static_cast<unsigned>(line->mHash),
                      line->mName != nullptr ? line->mName : "", sequence != nullptr ? "queued" : "refused");
    }
    // Only the line kept here ducks the other sound. An unducked or refused line stores null,
    // which also lets SimUpdate release a duck held for the line before.
    m_pCurrentSpeech = duck ? sequence : nullptr;
}

// Unlike Speak, this has no choice about ducking: a queued line is always kept as the current
// speech.
void GameSoundInterface::PlaySpeechLine(std::uint32_t line, std::uint32_t player, std::int32_t number) {
    m_pCurrentSpeech = GameSpeech::Play(line, static_cast<std::int32_t>(player), number, nullptr);
}

void GameSoundInterface::ClearCallback(const Vorble2Callback* callback) {
    gVorble2Manager.ClearCallback(callback);
}

bool GameSoundInterface::SpeechQueued() {
    return gVorble2Manager.AnyQueued();
}

void GameSoundInterface::EmergencyStop() {
    GameSpeech::EmergencyStop();
}

// Music is not included; it has its own pause in PauseMusic.
void GameSoundInterface::PauseAll() {
    if (AmbienceManager* manager = BoardAmbienceManager()) {
        manager->Pause(true);
    }
    GameSpeech::Pause(true);
    for (SfxEmitter& slot : m_SfxEmitter) {
        if (Playing(slot)) {
            slot.m_pEmitter->Pause();
        }
    }
}

void GameSoundInterface::UnPauseAll() {
    if (AmbienceManager* manager = BoardAmbienceManager()) {
        manager->Pause(false);
    }
    GameSpeech::Pause(false);
    for (SfxEmitter& slot : m_SfxEmitter) {
        if (Playing(slot)) {  // a paused emitter counts as playing
            slot.m_pEmitter->UnPause();
        }
    }
}

// Takes effect at the next Update, like any hold noted through HoldSnapshot.
void GameSoundInterface::MuteAll() {
    HoldSnapshot(audio::SoundNameHash(kEnvironmentMute), 0);
}

void GameSoundInterface::UnMuteAll() {
    ReleaseSnapshot(audio::SoundNameHash(kEnvironmentMute), 0);
}

// There is room for one hold, so a second one before the next Update replaces the first. A hash of
// 0 means no request.
void GameSoundInterface::HoldSnapshot(std::uint32_t hash, std::uint32_t fadeTime) {
    m_HoldSnapshot = {hash, fadeTime};
}

void GameSoundInterface::ReleaseSnapshot(std::uint32_t hash, std::uint32_t fadeTime) {
    m_ReleaseSnapshot = {hash, fadeTime};
}

void GameSoundInterface::PlayWiimoteSFXUnique(const Hash* sample, std::uint32_t controller, std::int32_t volume) {
    if (sample != nullptr) {
        // Full volume is 32768, so 16384 becomes 0.5.
        mHost.SpeakerPlaySampleUnique(sample->mHash, controller, static_cast<float>(volume) / 32768.0f);
    }
}

void GameSoundInterface::ResetWiimoteSpeaker(std::uint32_t controller) {
    mHost.SpeakerReset(controller);
}

void GameSoundInterface::Initialise() {
    GameSpeech::Init();
    m_SfxEmitter = {};
    m_pCurrentAmbience = nullptr;
    m_pCurrentMusic = nullptr;
    m_pCurrentSpeech = nullptr;
    m_SpeechSnapshotActive = false;
    // Counting from tick 0 means the first duck has to wait until SimUpdate's ticks are more than
    // kDuckMs along.
    m_LastSnapshotTime = cTime(0);
    m_MusicPaused = false;
    m_BranchTimeoutMS = 0;
    mSpeechSnapshotHash = audio::SoundNameHash(kSpeechDuck);
    mHost.SpeakerInitForConnections();
    m_HoldSnapshot = {};
    m_ReleaseSnapshot = {};
    m_CurrentSnapshot = {};
}

void GameSoundInterface::Update(std::int32_t) {
    if (mHost.CutscenePlaying()) {
        PauseMusic();
    } else {
        UnPauseMusic();
    }
    if (m_HoldSnapshot.m_Hash != 0) {
        // The state from before the frame stands: with the mute already on, UnMuteAll and MuteAll
        // between two Updates leave it on.
        if (m_HoldSnapshot.m_Hash == m_ReleaseSnapshot.m_Hash) {
            m_ReleaseSnapshot = {};  // a hold and a release of one snapshot in one frame cancel
        } else if (m_HoldSnapshot.m_Hash != m_CurrentSnapshot.m_Hash) {
            audio::helper::HoldSnapshot(m_HoldSnapshot.m_Hash, static_cast<float>(m_HoldSnapshot.m_FadeTime));
            PlatformTrace("Holding Snapshot %u\n", m_HoldSnapshot.m_Hash);
            m_CurrentSnapshot = m_HoldSnapshot;
        }
        m_HoldSnapshot = {};
    }
    if (m_ReleaseSnapshot.m_Hash != 0) {
        audio::helper::ReleaseSnapshot(m_ReleaseSnapshot.m_Hash, static_cast<float>(m_ReleaseSnapshot.m_FadeTime));
        PlatformTrace("Releasing Snapshot %u\n", m_ReleaseSnapshot.m_Hash);
        m_ReleaseSnapshot = {};
        // Without this the snapshot would still look current, and the next hold of it would be
        // skipped above.
        m_CurrentSnapshot.m_Hash = 0;
    }
}

void GameSoundInterface::SimUpdate(std::int32_t ticks) {
    const cTime now(ticks);
    GameSpeech::Update();  // the audio manager's step, until that module runs the speech itself
    // Clearing the definition of a silent slot is what allows PlaySFX to start a unique sound
    // again.
    for (SfxEmitter& slot : m_SfxEmitter) {
        if (!Playing(slot)) {
            slot.m_pAudioEventDef = nullptr;
        }
    }
    mHost.SpeakerUpdateSim();
    if (m_BranchTimeoutMS > 0 && ElapsedMs(SoundSimulationNow(), m_StartTime) >= m_BranchTimeoutMS) {
        // Cleared even without a music handler, since BranchMusic refuses new branches while it is
        // nonzero.
        m_BranchTimeoutMS = 0;
        if (mHost.HasMusicHandler()) {
            mHost.PathBranch(0);
        }
    }
    // Time since the duck last changed. Each change fades over kDuckMs and the next must wait
    // longer than that, so a hold and a release do not cut into each other's fade.
    const std::int32_t elapsed = ElapsedMs(now, m_LastSnapshotTime);
    if (!m_SpeechSnapshotActive) {
        if (m_pCurrentSpeech != nullptr && elapsed > kDuckMs) {
            audio::helper::HoldSnapshot(mSpeechSnapshotHash, static_cast<float>(kDuckMs));
            m_SpeechSnapshotActive = true;
            m_LastSnapshotTime = now;
        }
    } else {
        // A finished line is let go at once, but the release below may come some steps later. If
        // another ducked line starts in between, the pointer is set again and the duck simply
        // stays on.
        if (m_pCurrentSpeech != nullptr && (m_pCurrentSpeech->GetStatus() == IVorble2Sequence::CLEAR ||
                                            m_pCurrentSpeech->GetStatus() == IVorble2Sequence::PLAYED)) {
            m_pCurrentSpeech = nullptr;
        }
        if (m_pCurrentSpeech == nullptr && elapsed > kDuckMs) {
            audio::helper::ReleaseSnapshot(mSpeechSnapshotHash, static_cast<float>(kDuckMs));
            m_SpeechSnapshotActive = false;
            m_LastSnapshotTime = now;
        }
    }
}

}  // namespace BrimboAudio
