// Turns the rules engine's events into what the board shows and plays. An event that needs time on
// screen holds the manager until its scene action ends it; a speech line the manager starts holds it from
// queued to ended. The rules engine holds its own update while the manager is busy, and an event's
// follow-up runs on the first update after it is free.
#pragma once
#include <cstdint>

#include "audio/game/audio_interface.h"
#include "game/rules/services/board_scene_services.h"

class cVNTile;
class cVNAction;

namespace Vant {

class cVNGameState;

// True when the game's theme is theme 0.
[[nodiscard]] bool IsTellus();

// How the manager speaks a line; the game's sound interface unless a test installs its own.
class iSceneSpeech {
public:
    virtual ~iSceneSpeech() = default;
    virtual void Play(const BrimboAudio::AudioHash* line, long number, long playerId, Vorble2Callback* callback) = 0;
    // Every line stops at once.
    virtual void EmergencyStop() {}
};

// The move actions live above the scene; once linked in they install these. Each writes its action's
// parameters and hands the action back for the manager to start. Without them the roll starts nothing
// and the moves end at once.
struct sSceneMoveActions {
    cVNAction* (*rollDice)() = nullptr;
    cVNAction* (*moveToken)(cVNPlayerState* player, cVNTile* tile, bool backwards) = nullptr;
    cVNAction* (*moveMrVant)(std::int32_t tile) = nullptr;
};
inline sSceneMoveActions gSceneMoveActions;

// The presentation and celebration actions live above the scene as well and install these the same way;
// an event whose starter is missing ends at once.
struct sScenePresentationActions {
    cVNAction* (*dealCounters)() = nullptr;
    cVNAction* (*tileProcessed)(eVNEvent event) = nullptr;  // the begin or end marker
    cVNAction* (*transition)(eVNEvent event) = nullptr;     // before the auction, accounts or trading
    cVNAction* (*propertyCelebration)(cVNPlayerState* player, cVNTile* tile, eVNEvent event, bool destroyingSet,
                                      bool showStamp) = nullptr;
    cVNAction* (*setCelebration)(cVNTile* tile) = nullptr;
    cVNAction* (*houseCelebration)(cVNTile* tile) = nullptr;
    cVNAction* (*zevaderizOdive)(cVNTile* tile) = nullptr;
    // Builds the list of changes from the owners of the 28 properties before and after.
    cVNAction* (*propertiesTransferred)(cVNBasePlayer* const* before, cVNBasePlayer* const* after,
                                        cVNGameState* state) = nullptr;
    cVNAction* (*flyBy)() = nullptr;
    cVNAction* (*endGame)(bool humanWinner) = nullptr;
};
inline sScenePresentationActions gScenePresentationActions;

class cVNGameSceneManager : public Vorble2Callback {
public:
    static constexpr std::int32_t kNoPlayerId = -1;

    void Init(cVNSimulator* simulator);
    void Deinit();
    void TriggerEvent(eVNEvent event, cVNPlayerState* player, cVNTile* tile, bool bShowStamp, bool lbFlag);
    void TriggerEvent(eVNEvent event, cVNBasePlayer* const* ownershipBefore, cVNBasePlayer* const* ownershipAfter);
    void TriggerEvent(eVNEvent event, const BrimboAudio::AudioHash* line, long n);
    void TriggerEvent(eVNEvent event, long n, void* a, void* b);
    void WaitForEvent(eVNEvent event);
    void EventEnded(eVNEvent event);
    void PlaySpeechAndWait(const BrimboAudio::AudioHash* line);
    void PlaySpeechAndWait(const BrimboAudio::AudioHash* line, long number);
    void PlaySpeechAndWait(const BrimboAudio::AudioHash* line, unsigned long playerId);
    void Update();
    void ShowingNonInGameScreen(bool showing);
    void PlayMusicFlavour(const cVNTile* tile);

    void VorbleQueued(Vorble2Element* element, Vorble2CallState& state) override;
    void VorblePlayEnd(Vorble2Element* element, Vorble2CallState& state) override;

    // The rules engine holds while this is true.
    [[nodiscard]] bool IsBusy() const { return m_bPausedForEvent || m_pVorblePauseElement != nullptr; }

    static cVNGameSceneManager m_Manager;

    cVNSimulator* m_pSimulator = nullptr;
    cVNGameState* m_pGameState = nullptr;
    cVNPlayerState* m_pEventPlayer = nullptr;
    eVNEvent m_eCurrentEvent = eVNE_NumEvents;
    Vorble2Element* m_pVorblePauseElement = nullptr;
    bool m_bPausedForEvent = false;
    // Off: nothing sets it. When set, a human seat's Accept press stops a pending line at once.
    bool m_bAllowSpeechSkipping = false;

private:
    // Waits for the event and starts its action; an event whose action this scene does not have ends at
    // once, so the rules never wait for it.
    void WaitForAction(eVNEvent event, cVNAction* action);
    void FollowUp();
    [[nodiscard]] bool HumanSkipsSpeech() const;
    void PlayLine(const BrimboAudio::AudioHash* line, long number, long playerId);
};

}  // namespace Vant
