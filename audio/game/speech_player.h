// The speech player: the sequencer's lines on one main emitter, emotes on four emote emitters. Each emitter
// follows its speaker, fades out on request and can be disabled. The main emitter plays streamed lines that no
// category describes, through a one-event category image of its own rewritten for every line.
#pragma once
#include <array>
#include <cstdint>

#include "audio/game/speech_cutscene_handler.h"
#include "audio/game/speech_line_image.h"
#include "audio/game/speech_sequence.h"
#include "entities/hybrid_reference/hybrid_ref.h"
#include "foundation/maths/time.h"

namespace audio {
class IEmitter;
}

// What the speech player reaches of the audio runtime and the game; every call answers "nothing" without audio.
class iSpeechAudioHost {
public:
    virtual ~iSpeechAudioHost() = default;
    // Null without the sound-effect handler.
    [[nodiscard]] virtual audio::IEmitter* CreateEmitter(std::uint32_t category) = 0;
    virtual void RemoveEmitter(audio::IEmitter* emitter) = 0;
    // Lists an image that is already fixed up and registers it under the hash; false without the handler.
    virtual bool RegisterImage(std::uint32_t hash, void* image, std::uint32_t size) = 0;
    virtual void RemoveResource(std::uint32_t hash) = 0;
    // The playing stream's position in ms; -1 without the sound-effect handler.
    [[nodiscard]] virtual std::int32_t StreamCurrentTime(audio::IEmitter& emitter) = 0;
    // 1 when the runtime knows the bank, 0 when not, -1 without audio.
    [[nodiscard]] virtual std::int32_t BankExists(const char* bankName) = 0;
    [[nodiscard]] virtual bool SmallReverbZone() { return false; }
    [[nodiscard]] virtual bool PlaySpeech2d() { return false; }
    [[nodiscard]] virtual bool CutscenePlaying() { return false; }
    virtual void SubtitleEnd(bool sequenceEnded) { (void)sequenceEnded; }
};

class SpeechPlayer;

class SpeechEmitter : public iSpeechEmitter {
public:
    SpeechEmitter() = default;
    SpeechEmitter(const SpeechEmitter&) = delete;
    SpeechEmitter& operator=(const SpeechEmitter&) = delete;

    void Stop(int fadeMs) override;
    virtual void Init(SpeechPlayer* player) { m_pSpeechPlayer = player; }
    virtual void Deinit() {}
    virtual void Update(const cTime& now);

    // False when disabled or without a runtime emitter.
    bool PlayInternal(std::uint32_t eventId, std::uint8_t speaker, std::uint8_t listener);
    void Pause();
    void UnPause();
    [[nodiscard]] bool IsPlaying() override;
    [[nodiscard]] std::int32_t GetStreamCurrentTime() override;
    void UpdateSpeakerPosition();
    void Disable();
    void Enable() { m_Disabled = false; }

    [[nodiscard]] audio::IEmitter* GetEmitter() const { return m_pEmitter; }
    [[nodiscard]] std::uint32_t GetPlayTime() const { return m_PlayTime; }
    [[nodiscard]] bool IsDisabled() const { return m_Disabled; }
    [[nodiscard]] const HybridRef& GetSpeaker() const { return m_Speaker; }
    [[nodiscard]] std::int32_t GetCurrentVolume() const { return m_CurrentVolume; }

protected:
    [[nodiscard]] iSpeechAudioHost* Host() const;
    void StopNow();

    SpeechPlayer* m_pSpeechPlayer = nullptr;
    audio::IEmitter* m_pEmitter = nullptr;
    HybridRef m_Speaker;
    HybridRef m_Listener;
    std::uint32_t m_PlayTime = 0;
    bool m_Disabled = false;
    std::int32_t m_FadeStartTime = 0;  // 0: no fade; -1: a fade of m_FadeEndTime ms from the next update
    std::int32_t m_FadeEndTime = 0;
    std::int32_t m_CurrentVolume = 100;
};

class SNDSpeechEmitter final : public SpeechEmitter {
public:
    enum StartState : std::int32_t { NONE = 0, STARTING = 1, STARTED = 2 };
    static constexpr const char* kCategoryName = "##DummyBRISELMap";
    static constexpr int kRetries = 5;
    static constexpr std::uint32_t kStartTimeoutMs = 5000;

    void Init(SpeechPlayer* player) override;
    // Hands the emitter back and frees the image; the program's player lives to the end and never calls it.
    void Deinit() override;
    void Update(const cTime& now) override;
    void Stop(int fadeMs) override;

    void Register();
    void Unregister();
    bool Play(Vorble2Element& element, const Vorble2Format::BriselPatch* patches, const char* bankName,
              std::int32_t bankExists);
    bool Play(std::uint32_t id, std::uint8_t speaker, std::uint8_t listener);
    bool Play2d(std::uint32_t id);
    void OnChapterLoad() {}
    void OnChapterUnload() {}

    // The stream's position; once a started stream has run out while the emitter still plays, the last position
    // it reported, so that its subtitles stay where they were rather than start again from 0.
    [[nodiscard]] std::int32_t GetLineTime();
    [[nodiscard]] StartState GetStartState() const { return m_StartState; }
    [[nodiscard]] std::uint32_t GetLastPlayedHash() const { return m_LastPlayedHash; }
    [[nodiscard]] const DummyBRISELData* GetImage() const { return m_pDummyBRISELData; }

private:
    bool PlayInternalWrapper(std::uint32_t id, std::uint8_t speaker, std::uint8_t listener);
    [[nodiscard]] bool SmallRoom() const;

    // In console memory, as the runtime reads the image by its console addresses.
    DummyBRISELData* m_pDummyBRISELData = nullptr;
    std::uint32_t m_CategoryHash = 0;
    StartState m_StartState = NONE;
    std::uint32_t m_LastPlayedHash = 0;
    std::int32_t m_RetryCount = 0;
    std::int32_t m_LastStreamTime = -1;
};

class BRISELSpeechEmitter final : public SpeechEmitter {
public:
    // Hands its emitter back.
    void Deinit() override;
    bool Play(std::uint32_t category, std::uint32_t eventId, std::uint8_t speaker, std::uint8_t listener);
};

class SpeechPlayer final : public iVorble2Playback {
public:
    static constexpr std::size_t kEmoteEmitters = 4;

    explicit SpeechPlayer(iSpeechAudioHost& host) : mHost(host) {}

    void Init();
    void Deinit();
    void Update(const cTime& now);
    // The first bound emote emitter; without one, the one that started longest ago, stopped.
    [[nodiscard]] BRISELSpeechEmitter* GetEmoteEmitter();
    void PauseSpeech(bool pause);
    void EmergencyStop();
    void Disable();
    void Enable();

    iSpeechEmitter* PlaySpeechEvent(Vorble2Element& element, const Vorble2Format::BriselPatch* patches,
                                    const char* bankName, std::int32_t bankId) override;
    iSpeechEmitter* PlayEmoteEvent(std::uint32_t category, std::uint32_t id, std::uint8_t speaker) override;
    [[nodiscard]] std::int32_t BankExists(const char* bankName) override { return mHost.BankExists(bankName); }
    [[nodiscard]] bool IsCutscenePlaying() override { return mHost.CutscenePlaying(); }
    void OnSubtitleEnd(bool sequenceEnded) override { mHost.SubtitleEnd(sequenceEnded); }
    [[nodiscard]] bool IsLineCutsceneRunning() override {
        return m_SpeechUserDataHandler.GetCorvelHandler().IsActive();
    }
    void AbortLineCutscene() override { m_SpeechUserDataHandler.GetCorvelHandler().Abort(); }

    [[nodiscard]] iSpeechAudioHost& Host() const { return mHost; }
    [[nodiscard]] SNDSpeechEmitter& MainEmitter() { return m_MainEmitter; }
    [[nodiscard]] BRISELSpeechEmitter& EmoteEmitter(std::size_t i) { return m_EmoteEmitters[i]; }
    [[nodiscard]] SpeechUserDataHandler& UserDataHandler() { return m_SpeechUserDataHandler; }

private:
    iSpeechAudioHost& mHost;
    SNDSpeechEmitter m_MainEmitter;
    std::array<BRISELSpeechEmitter, kEmoteEmitters> m_EmoteEmitters;
    SpeechUserDataHandler m_SpeechUserDataHandler;
};
