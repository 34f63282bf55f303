// The game's sound interface: sound effects on 16 emitter slots, one current music event with pause and timed
// branches, the board ambience, speech lines that duck the rest of the mix while they play, mixer snapshot
// requests applied once a frame, and samples on the remotes' speakers. It serves the iGameSoundServices slot.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "audio/game/game_sound_services.h"
#include "foundation/maths/time.h"

namespace audio {
// Only pointers to this type and to IVorble2Sequence are needed below, so forward declarations are
// enough.
class IEmitter;
}
class IVorble2Sequence;

namespace BrimboAudio {

// What the interface reaches outside game audio: the audio runtime's music, the cut-scene player and the
// remotes' speaker. The program's form drives the real ones; tests give their own.
class GameSoundHost {
public:
    virtual ~GameSoundHost() = default;
    [[nodiscard]] virtual bool HasMusicHandler() = 0;  // false while music is off
    // Turns a music category into the channel number that the play, pause and unpause calls below
    // take; a category must not be passed to them directly.
    [[nodiscard]] virtual std::int32_t MusicChannel(std::uint32_t category) = 0;
    virtual void PlayMusicEvent(std::int32_t channel, std::uint32_t event) = 0;
    virtual void PauseMusicChannel(std::int32_t channel) = 0;
    virtual void UnPauseMusicChannel(std::int32_t channel) = 0;
    [[nodiscard]] virtual bool MusicPlaying() = 0;
    virtual void PathBranch(std::int32_t branch) = 0;
    [[nodiscard]] virtual bool CutscenePlaying() = 0;
    virtual void SpeakerInitForConnections() = 0;
    virtual void SpeakerUpdateSim() = 0;
    // The volume is a float here, whereas PlayWiimoteSFXUnique is given an integer on a 0 to 32768
    // scale, so a value has to be converted on the way.
    virtual void SpeakerPlaySampleUnique(std::uint32_t sample, std::uint32_t controller, float volume) = 0;
    virtual void SpeakerReset(std::uint32_t controller) = 0;
};

// Overrides every call of iGameSoundServices but SetAudioManagerDisabled, whose empty default
// stands.
class GameSoundInterface final : public iGameSoundServices {
public:
    static constexpr std::int32_t kNumSfxSlots = 16;
    static constexpr std::int32_t kDuckMs = 200;
    static constexpr const char* kSpeechDuck = "speech-duck";
    static constexpr const char* kEnvironmentMute = "environment-mute";

    // The host is kept by reference and not owned, so it must outlive this object.
    explicit GameSoundInterface(GameSoundHost& host) : mHost(host) {}

    std::int32_t PlaySFX(const Def* sound, bool unique) override;
    void PlaySFXOnSlot(std::int32_t slot, const Def* sound) override;
    void StopSFX(const Def* sound) override;
    void StopSFXOnSlot(std::int32_t slot) override;
    void SetSFXPitch(std::int32_t slot, std::uint32_t pitch) override;

    void PlayMusic(const Def* music) override;
    void PauseMusic() override;
    void UnPauseMusic() override;
    void BranchMusic(std::int32_t branch, std::int32_t timeOutMs) override;
    [[nodiscard]] bool IsMusicPlaying() override;

    void PlayAmbience(const Def* ambience) override;
    void StopAmbience(std::uint32_t fadeTime) override;
    void StopAmbienceStream(std::uint32_t category, std::uint32_t event) override;

    // A plain line is Speak with no seat, no number and no callback, and with the duck on.
    void PlaySpeech(const Hash* line) override { Speak(line, -1, -1, nullptr, true); }
    // The seat goes through a signed cast, so 0xFFFFFFFF would arrive as -1, which Speak takes for
    // no seat.
    void PlaySpeechByPlayerId(const Hash* line, std::uint32_t player) override {
        Speak(line, static_cast<std::int32_t>(player), -1, nullptr, true);
    }
    // Both shorter forms above end here, so a change to how a line starts or ducks reaches them
    // too.
    void Speak(const Hash* line, std::int32_t player, std::int32_t number, Vorble2Callback* callback,
               bool duck) override;
    void PlaySpeechLine(std::uint32_t line, std::uint32_t player, std::int32_t number) override;
    // Speak takes the callback as a raw pointer, so an owner that goes away before its line has
    // ended must withdraw the callback first.
    void ClearCallback(const Vorble2Callback* callback) override;
    [[nodiscard]] bool SpeechQueued() override;
    void EmergencyStop() override;

    void PauseAll() override;
    void UnPauseAll() override;
    void MuteAll() override;
    void UnMuteAll() override;
    void HoldSnapshot(std::uint32_t hash, std::uint32_t fadeTime) override;
    void ReleaseSnapshot(std::uint32_t hash, std::uint32_t fadeTime) override;

    void PlayWiimoteSFXUnique(const Hash* sample, std::uint32_t controller, std::int32_t volume) override;
    void ResetWiimoteSpeaker(std::uint32_t controller) override;

    void Initialise() override;
    void SimUpdate(std::int32_t ticks) override;
    void Update(std::int32_t ticks) override;

    // What a test may look at.
    [[nodiscard]] const Def* SlotSound(std::int32_t slot) const {
        // The range test has to come before the cast: the -1 that PlaySFX returns when nothing
        // started would become a huge index. With the test it gives null.
        return ValidSlot(slot) ? m_SfxEmitter[static_cast<std::size_t>(slot)].m_pAudioEventDef : nullptr;
    }
    [[nodiscard]] const Def* CurrentMusic() const { return m_pCurrentMusic; }
    [[nodiscard]] const Def* CurrentAmbience() const { return m_pCurrentAmbience; }
    [[nodiscard]] bool SpeechDuckHeld() const { return m_SpeechSnapshotActive; }
    [[nodiscard]] std::uint32_t CurrentSnapshot() const { return m_CurrentSnapshot.m_Hash; }

private:
    struct SfxEmitter {
        audio::IEmitter* m_pEmitter = nullptr;
        const Def* m_pAudioEventDef = nullptr;
    };
    struct sSnapshot {
        std::uint32_t m_Hash = 0;
        std::uint32_t m_FadeTime = 0;
    };

    [[nodiscard]] static bool ValidSlot(std::int32_t slot) { return slot >= 0 && slot < kNumSfxSlots; }
    [[nodiscard]] static bool Playing(const SfxEmitter& slot);
    // Takes a reference where the public calls take a pointer, so a null definition must be turned
    // away before this is reached.
    void StartOnSlot(SfxEmitter& slot, const Def& sound);
    [[nodiscard]] static std::int32_t ElapsedMs(const cTime& now, const cTime& since);

    GameSoundHost& mHost;
    // The empty braces start all 16 entries with no emitter and no definition.
    std::array<SfxEmitter, kNumSfxSlots> m_SfxEmitter{};
    // A pointer and not a copy, so the definition behind it has to stay valid for as long as it is
    // current; the same goes for the music below.
    const Def* m_pCurrentAmbience = nullptr;
    const Def* m_pCurrentMusic = nullptr;
    IVorble2Sequence* m_pCurrentSpeech = nullptr;
    bool m_SpeechSnapshotActive = false;
    cTime m_LastSnapshotTime{0};
    bool m_MusicPaused = false;
    std::int32_t m_BranchTimeoutMS = 0;
    cTime m_StartTime{0};
    // Each record has room for one hash and its fade, so one hold and one release can stand side
    // by side. CurrentSnapshot() reads the third record only.
    sSnapshot m_HoldSnapshot;
    sSnapshot m_ReleaseSnapshot;
    sSnapshot m_CurrentSnapshot;
    std::uint32_t mSpeechSnapshotHash = 0;
};

}  // namespace BrimboAudio
