// What the game flow, the level load and the chapter managers use of the subsystems above the
// framework (the entity object model's part is flow_entity_services.h). Each owner installs its part; an empty
// slot means the neighbour is absent and the call is skipped (a query then answers as the absent neighbour would:
// nothing playing, nothing loaded).
#pragma once
#include <cstdint>

#include "foundation/core/service.h"

// Game audio and the audio runtime.
class iFlowAudioServices {
public:
    enum AudioPauseState : std::int32_t {
        eAudioFadeToPause = 0,
        eAudioPaused = 1,
        eAudioFadeToUnPause = 2,
        eAudioUnPaused = 3,
        eAudioFadeToTransition = 4,
        eAudioTransition = 5,
        eAudioTransitionPaused = 6,
        eAudioFadeToGame = 7,
    };
    virtual ~iFlowAudioServices() = default;
    [[nodiscard]] virtual AudioPauseState PauseState() const = 0;  // AudioManager::mPauseState
    virtual void StartChapterEndFade(std::int32_t milliseconds) = 0;
    virtual void StartChapterBeginFade(std::int32_t milliseconds) = 0;
    virtual void ChapterEnd() = 0;             // AudioManager::ChapterEnd
    virtual void Reset() = 0;                  // AudioManager::Reset
    virtual void KillAllConversations() = 0;   // GameVorbleInterface::KillAllConversations
    virtual void SpeechOnChapterLoad() = 0;    // SNDSpeechEmitter::OnChapterLoad
    virtual void SpeechOnChapterUnload() = 0;  // SNDSpeechEmitter::OnChapterUnload
    virtual void TrimStaticAllocators() = 0;   // AudioMain::TrimStaticAllocators
    virtual void Update() = 0;                 // AudioMain::Update
    virtual bool ProcessBankLoading() = 0;     // AudioMain::ProcessBankLoading
    [[nodiscard]] virtual bool AllStopsComplete() const = 0;
};

// World services: the script manager and the cut-scene memory manager.
class iFlowWorldServices {
public:
    virtual ~iFlowWorldServices() = default;
    virtual void ClearAllZoneSubstitutes() = 0;
    virtual void RemoveAllTimerCallbacks() = 0;
    virtual void SetCurrentChapter(std::int32_t chapter) = 0;
    [[nodiscard]] virtual std::int32_t GetCurrentChapter() const = 0;  // m_GameState.m_CurrentChapterId
    virtual void ResetGameState() = 0;
    virtual void SetInMinigame(bool inMinigame) = 0;      // m_IsInMinigame
    virtual void SetFastBatchUnloading(bool enable) = 0;  // CutsceneMemoryManager
};

// Render framework: the fade renderer, the visibility module's level and the render heaps.
class iFlowRenderServices {
public:
    virtual ~iFlowRenderServices() = default;
    // cFadeRender::FadeRequest: direction 1 fades out to the colour, 0 fades in from it; colour 0xRRGGBB.
    virtual void FadeRequest(std::int32_t direction, float seconds, bool flag, std::uint32_t colour) = 0;
    [[nodiscard]] virtual bool IsFadeActive() const = 0;
    [[nodiscard]] virtual bool IsFadeTransitioning() const = 0;
    [[nodiscard]] virtual bool HasVisibilityLevel() const = 0;           // Visibility::VisibilityModule::mLevel
    [[nodiscard]] virtual std::int32_t VisibilityZoneCount() const = 0;  // its mNumZones
    virtual void DefragFirstHeap() = 0;  // DefragFreeSpace on the first of cHeapManager's heaps
};

// Front-end engine.
class iFlowFrontEndServices {
public:
    virtual ~iFlowFrontEndServices() = default;
    virtual void SetGameOSDHidden(bool hidden) = 0;  // FE::gSharedObjects.m_bGameOSDHidden
    virtual void ResetInGamePrompts() = 0;           // FE::InGamePrompts::Reset
    virtual void ClearSubtitles() = 0;               // FE::Subtitles::Clear
};

// The movie player controller, which lives in the framework but is built apart.
class iFlowMovieServices {
public:
    using PlaybackAttemptedCallback = void (*)(std::int32_t status, const char* name);
    virtual ~iFlowMovieServices() = default;
    [[nodiscard]] virtual bool HasPlayer() const = 0;  // m_pMoviePlayer is set
    virtual void SetPlaybackAttemptedCallback(PlaybackAttemptedCallback callback) = 0;
};
