// The game's audio manager module ("AudioManager"): it makes the audio module of the audio runtime (kept in
// gAudioMain), steps it and the game's audio managers once a simulation step on the render clock, and runs
// the pause and chapter fades. It serves the level flow's audio calls, the game's snapshot and cut-scene calls,
// and, once the audio module runs, the lower subsystems' per-frame audio step.
//
// The class is AudioManagerModule beside the record gAudioManager (entity_audio.h), the manager pointers that
// libraries linked before game audio read; the module fills that record.
#pragma once
#include <cstdint>

#include "audio/game/audio_home_menu.h"
#include "audio/game/audio_listener.h"
#include "audio/game/audio_manager_fades.h"
#include "audio/game/audio_manager_hosts.h"
#include "audio/game/collision_audio.h"
#include "framework/modules/module.h"
#include "framework/services/flow_neighbour_services.h"
#include "framework/services/game_audio_services.h"

namespace audio {
class AudioModule;
}

class QRTAudioManagerImpl;
class StreamAmbienceManager;

class AudioManagerModule final : public iModule,
                                 public iFlowAudioServices,
                                 public iGameAudioServices,
                                 private audio::IAudioFadeTargets {
public:
    static constexpr std::int32_t kAmbienceFadeMs = 2000;

    AudioManagerModule();
    ~AudioManagerModule() override;

    [[nodiscard]] const char* GetpModuleName() const override { return "AudioManager"; }
    // Makes the audio module with the global allocator, whatever allocator is passed.
    eCallResult PreInit(QV::Allocator::ITaggedAllocator* allocator) override;
    eCallResult PostDeInit() override;
    eCallResult Init() override;
    eCallResult DeInit() override;
    eCallResult SimUpdate(const cTime& time) override;
    // Nothing while a level load is between steps 12 and 15 and the game runs; else the simulation step.
    eCallResult LoadUpdate(const cTime& time) override;

    void PauseGame(std::int32_t fade);
    void UnPauseGame() override;

    // iFlowAudioServices
    [[nodiscard]] AudioPauseState PauseState() const override { return mFades.GetState(); }
    void StartChapterEndFade(std::int32_t milliseconds) override;
    void StartChapterBeginFade(std::int32_t milliseconds) override;
    void ChapterEnd() override;
    void Reset() override;
    void KillAllConversations() override;
    void SpeechOnChapterLoad() override {}
    void SpeechOnChapterUnload() override {}
    void TrimStaticAllocators() override;
    void Update() override;
    bool ProcessBankLoading() override;
    [[nodiscard]] bool AllStopsComplete() const override;

    // iGameAudioServices
    void HoldSnapshot(std::uint32_t snapshot, float fade) override;
    void ReleaseSnapshot(std::uint32_t snapshot, float fade) override;
    [[nodiscard]] bool AudioPaused() override { return mFades.GetState() == eAudioPaused; }
    void PlaySpeechLine(std::uint32_t lineHash) override;

    [[nodiscard]] audio::AudioModule* GetAudioModule() const { return mpAudioMain; }
    [[nodiscard]] AudioListener* GetListener() const { return mpListener; }

    bool mbPlaySpeech2d = false;

    // iGameAudioServices: the cut-scene player's soundtrack.
    bool CutscenePlayByMovieName(const char* movieName) override;
    void CutsceneStop() override;
    bool CutscenePlay(std::uint32_t categoryHash, std::uint32_t eventHash) override;
    [[nodiscard]] MOVRA::iAV_PLAYER_ExternalAudioSync* CutsceneAudioClock() override { return &mCutsceneClock; }
    [[nodiscard]] bool CutsceneStreamTime(std::int32_t& time) override;
    // The main speech emitter's line, which the subtitles follow.
    [[nodiscard]] bool SpeechStreamTime(std::int32_t& time) override;

    [[nodiscard]] GameMusicConductor* GetMusicConductor() const { return mpMusicConductor; }
    [[nodiscard]] QRTAudioManagerImpl* GetQRTAudioManager() const { return mpQRTAudioManager; }
    [[nodiscard]] StreamAmbienceManager* GetAmbienceManager() const { return mpAmbienceManager; }
    [[nodiscard]] AudioCollisionManagerImpl& GetCollisionManager() { return mAudioCollisionManager; }
    [[nodiscard]] CutscenePlayer& GetCutscenePlayer() { return mCutscenePlayer; }
    // What the game's speech player plays its lines through.
    [[nodiscard]] RuntimeSpeechHost& GetSpeechHost() { return mSpeechHost; }

private:
    // The render clock in milliseconds.
    [[nodiscard]] static std::int32_t Now();
    void UpdateManagers(std::uint32_t renderTicks);

    // audio::IAudioFadeTargets
    void SetSnapshot(std::uint32_t snapshot, std::int32_t fade) override;
    void PauseCutscene() override;
    void ResumeCutscene() override;
    void PauseSpeech() override;
    void ResumeSpeech() override;
    void PauseAmbience(bool pause) override;
    void PauseAllSFX() override;
    void UnPauseAllSFX() override;
    void PlayMusicEvent(std::uint32_t category, std::uint32_t event) override;
    void StopSpeech() override;
    void ResetMusic(std::uint32_t category) override;
    void ResetLowPass() override;

    QV::Allocator::ITaggedAllocator* mpAllocator = nullptr;
    audio::AudioModule* mpAudioMain = nullptr;
    AudioListener* mpListener = nullptr;
    audio::AudioManagerFades mFades{*this};

    RuntimeConductorHost mConductorHost{mpAudioMain};
    GameMusicConductor* mpMusicConductor = nullptr;
    QRTAudioManagerImpl* mpQRTAudioManager = nullptr;
    StreamAmbienceManager* mpAmbienceManager = nullptr;
    AudioCollisionManagerImpl mAudioCollisionManager;
    AudioCollisionResourceHandler mAudioCollisionResourceHandler{mAudioCollisionManager};
    bool mCollisionHandlerAdded = false;
    RuntimeCutsceneHost mCutsceneHost{mpAudioMain};
    CutscenePlayer mCutscenePlayer{mCutsceneHost};
    CutsceneMovieClock mCutsceneClock{mCutscenePlayer};
    RuntimeSpeechHost mSpeechHost{mpAudioMain};
    AudioHomeMenuServices mHomeMenu{*this};
};

extern AudioManagerModule gAudioManagerModule;
