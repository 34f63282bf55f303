// Which source drives the music channel: scripted music events, wander music (events started by moving from one
// named trigger area to another) or combat music. Wander events are bound to chapter bits this game's chapters do
// not have, and nothing starts combat, so only scripted events sound; the conductor still cycles its states.
#pragma once
#include <array>
#include <cstdint>
#include <forward_list>

#include "entities/entity_audio.h"

namespace audio {
class MusicHandler;
}

// Declared ahead because both handlers keep a pointer to the conductor, while the conductor,
// defined last, contains both handlers by value.
class GameMusicConductor;

// What the conductor plays through: the runtime's music handler (null when music is off) and the current chapter.
class iMusicConductorHost {
public:
    virtual ~iMusicConductorHost() = default;
    [[nodiscard]] virtual bool HasAudioModule() = 0;
    [[nodiscard]] virtual audio::MusicHandler* GetMusicHandler() = 0;
    [[nodiscard]] virtual bool IsMusicPlaying() = 0;
    [[nodiscard]] virtual std::int32_t CurrentChapter() = 0;
};

// A default event holds hash 0, which lets the fixed wander table exist with empty entries before
// anything is added.
struct MusicEvent {
    MusicEvent() = default;
    MusicEvent(const char* category, const char* event);
    std::uint32_t mEvent = 0;
};

enum WanderEventReturnState : std::uint32_t {
    eWander_CriteriaMatched_Play = 0,
    eWander_CriteriaMatched_DontPlay = 1,
    eWander_TriggerIdMatchedOnly = 2,
    eWander_CriteriaNotMatched = 3,
};

struct MusicWanderEventInfo {
    MusicEvent mEvent;
    std::uint32_t mPreviousLocation = 0;  // 0: any
    std::uint32_t mNextLocation = 0;
    std::uint32_t mReplayDelay = 0;
    std::uint32_t mLastPlayTime = 0;  // 0: never
    // A plain function pointer carries no state, so a condition has to find whatever it tests by
    // itself.
    bool (*mpCriteriaFunction)() = nullptr;
    std::uint16_t mChapter = 0;

    // Being const, it cannot stamp mLastPlayTime; whoever acts on a match that plays has to record
    // the time.
    [[nodiscard]] WanderEventReturnState AttemptMatch(std::uint32_t location, std::uint32_t prev,
                                                      std::uint32_t currentTime, std::uint16_t chapterBit) const;
};

// The bit of a chapter in the wander events' chapter masks; this game's chapters have none.
[[nodiscard]] std::uint16_t GetBitUniqueChapterID(std::int32_t chapter);

class MusicWanderHandler {
public:
    enum States : std::uint32_t {
        eWanderState_DeActive = 0,
        eWanderState_Playing = 1,
        eWanderState_Ready = 2,
        eWanderState_Waiting = 3
    };
    static constexpr std::size_t kMaxEvents = 26;
    // Valid indices run from 0 to 25, so 27 cannot name an entry; mLastEventID starts with it.
    static constexpr std::uint8_t kNoEvent = 27;

    void Init(GameMusicConductor* conductor);
    // Changes the state alone. The remembered area and the last event survive a DeActivate and
    // Activate pair, so the handler does not come back blank.
    void Activate() { mState = eWanderState_Ready; }
    void DeActivate() { mState = eWanderState_DeActive; }
    void SimUpdate();
    void EnteredTrigger(std::uint32_t triggerId) { StartPlaying(triggerId); }
    // Stores the area without trying to start an event, which is how it differs from
    // EnteredTrigger.
    void SetLocation(std::uint32_t id) { mPreviousTriggerId = id; }
    [[nodiscard]] std::uint32_t GetPlayDelayTimer() const;
    void AddWanderEvent(std::uint16_t chapter, const MusicEvent& event, const char* location, const char* prevlocation,
                        std::uint32_t replayDelay, bool (*criteria)());
    void PlayMusicEvent(std::uint32_t mpfNameId, std::uint32_t event);

    [[nodiscard]] States GetState() const { return mState; }
    [[nodiscard]] std::uint32_t GetPreviousTriggerId() const { return mPreviousTriggerId; }
    [[nodiscard]] std::uint32_t GetLastEventHash() const { return mLastEventHash; }
    [[nodiscard]] std::uint8_t GetEventCount() const { return mEventCount; }
    // The index must be below kMaxEvents. An entry that has not been filled yet is a default one
    // with event hash 0.
    [[nodiscard]] const MusicWanderEventInfo& GetEvent(std::size_t i) const { return mWanderEvents[i]; }

private:
    void StartPlaying(std::uint32_t triggerId);

    // Borrowed back-pointer, null until Init sets it. The conductor contains this handler, so a
    // pointer to that owner stays good for the handler's whole life.
    GameMusicConductor* mpConductor = nullptr;
    States mState = eWanderState_DeActive;
    std::uint32_t mPreviousTriggerId = 0;
    std::uint32_t mPlayDelay = 30000;
    std::uint8_t mEventCount = 0;
    std::uint8_t mLastEventID = kNoEvent;
    std::array<MusicWanderEventInfo, kMaxEvents> mWanderEvents{};
    std::uint32_t mMusicHash = 0;
    std::uint32_t mLastEventHash = 0;
};

struct MusicCombatEventInfo {
    std::uint32_t mId = 0;  // the combat type's name hash
    std::uint32_t mMpf = 0;
    std::uint32_t mStartEvent = 0, mWinningEvent = 0, mLosingEvent = 0, mWinEvent = 0, mLoseEvent = 0, mExitEvent = 0,
                  mReturnEvent = 0;
};

class MusicCombatHandler {
public:
    void Init(GameMusicConductor* conductor);
    void SetCombatType(const char* name);
    [[nodiscard]] const MusicCombatEventInfo* GetEventInfo() const;
    void Start();
    void Win();
    void Lose();
    void Exit();
    void Return();
    void AddCombatEvent(const char* mpf, const char* start, const char* winning, const char* losing, const char* win,
                        const char* lose, const char* exit, const char* ret, const char* type);
    [[nodiscard]] std::uint32_t GetState() const { return mState; }

private:
    // The pointer to member picks which event of the combat type to send, for example
    // &MusicCombatEventInfo::mWinEvent. mId and mMpf have the same type, so the compiler would
    // accept them here too.
    void Play(std::uint32_t MusicCombatEventInfo::*event);
    void PlayMusicEvent(std::uint32_t mpfNameId, std::uint32_t event);

    GameMusicConductor* mpConductor = nullptr;
    std::uint32_t mState = 0;                             // 0 out of combat, 1 in combat, 2 left for a while
    // List nodes do not move, so a pointer to one entry stays valid while newer ones are put in
    // front of it.
    std::forward_list<MusicCombatEventInfo> mCombatData;  // newest first
    std::uint32_t mCurrentCombatType = 0;
};

class GameMusicConductor final : public MusicConductor {
public:
    enum State : std::uint32_t { eIdle = 0, eWander = 1, eScripted = 2, eCombat = 3 };

    // Binds the host and nothing more; until they are initialised, both handlers still hold a null
    // conductor pointer.
    explicit GameMusicConductor(iMusicConductorHost& host) : mHost(host) {}

    void Init();
    void DeInit() {}
    void SimUpdate();
    bool SetState(std::uint32_t state);
    void DeActivateWander();
    void PlayMusicEvent(std::uint32_t mpfNameId, std::uint32_t eventId) override;
    // The music project's fade-out, which only a project of the category "TevMusic" has.
    void StopMusic();
    [[nodiscard]] std::uint32_t GetTimeSinceMusicEnded() const;
    // The handler's EnteredTrigger is fed from here, so the id it works with is the one passed to
    // ExitedTrigger.
    void ExitedTrigger(std::uint32_t id) override { mMusicWanderHandler.EnteredTrigger(id); }
    void AddWanderEvent(std::uint16_t chapter, const MusicEvent& event, const char* location, const char* prevlocation,
                        std::uint32_t replayDelay, bool (*criteria)()) override {
        mMusicWanderHandler.AddWanderEvent(chapter, event, location, prevlocation, replayDelay, criteria);
    }

    [[nodiscard]] std::uint32_t GetState() const { return mState; }
    [[nodiscard]] std::uint32_t GetPreviousState() const { return mPreviousState; }
    [[nodiscard]] MusicWanderHandler& Wander() { return mMusicWanderHandler; }
    [[nodiscard]] MusicCombatHandler& Combat() { return mMusicCombatHandler; }
    [[nodiscard]] iMusicConductorHost& Host() const { return mHost; }
    // A 32-bit millisecond count wraps after about 49.7 days. Subtracting an earlier reading as
    // unsigned still gives the right elapsed time across one wrap, whereas comparing two readings
    // with < does not.
    [[nodiscard]] static std::uint32_t NowMs();

private:
    // Held by reference, so the host must outlive the conductor.
    iMusicConductorHost& mHost;
    std::uint32_t mState = eIdle;
    std::uint32_t mPreviousState = eIdle;
    std::uint32_t mTimeMusicEnded = 0;
    MusicWanderHandler mMusicWanderHandler;
    MusicCombatHandler mMusicCombatHandler;
    bool mPlaying = false;
};
