/*
 * Chooses and starts the game's music events as play moves between idle, wander, scripted and
 * combat music. The conductor keeps the current state and polls the host at each simulation step
 * to notice when music has ended. The wander handler picks an event from the trigger locations
 * reached, and the combat handler follows a fight through the events of the current combat type.
 * Both get the conductor from its Init and reach the host through it. Categories and events travel
 * as name hashes, and a category is turned into a channel just before an event is played.
 */
#include "audio/game/music_conductor.h"

#include <cstring>

#include "assets/zone/audio_runtime_services.h"
#include "framework/clocks/clocks.h"

namespace {

std::uint32_t MusicHash(const char* name) {
    return audio::SoundNameHash(name);
}

// Our names for the wander category and the two combat types beside "Default"; nothing in this game plays them.
constexpr const char* kWanderCategory = "WanderMusic";
constexpr const char* kMusicCategory = "TevMusic";

struct CombatTypeNames {
    const char* mType;
    const char* mStart;
    const char* mWin;
    const char* mLose;
};
constexpr CombatTypeNames kCombatTypes[] = {
    {"Default", "Combat_Light_Start", "Combat_Light_Win", "Combat_Light_Lose"},
    {"Standoff", "Combat_Standoff_Start", "Combat_Standoff_Win", "Combat_Standoff_Lose"},
    {"Skirmish", "Combat_Skirmish_Start", "Combat_Skirmish_Win", "Combat_Skirmish_Lose"},
};

}  // namespace

// The first argument is dropped: the event keeps only its own hash, and the wander handler plays
// it on the category set in its Init.
MusicEvent::MusicEvent(const char*, const char* event) : mEvent(MusicHash(event)) {}

// The bits do not follow from the chapter number, so the masks given to AddWanderEvent must use
// the same table. A mask of 0x402 covers chapters 2 and 7 but not 4. Other chapters give 0, which
// matches no event.
std::uint16_t GetBitUniqueChapterID(std::int32_t chapter) {
    switch (chapter) {
        case 2:
            return 0x2;
        case 4:
            return 0x4;
        case 7:
            return 0x400;
        default:
            return 0;
    }
}

// Grades a trigger against this event: wrong chapter or unrelated location, location matched only,
// or full match with the criteria function deciding whether to play.
WanderEventReturnState MusicWanderEventInfo::AttemptMatch(std::uint32_t location, std::uint32_t prev,
                                                          std::uint32_t currentTime, std::uint16_t chapterBit) const {
    if ((mChapter & chapterBit) == 0) {
        return eWander_CriteriaNotMatched;
    }
    WanderEventReturnState result = eWander_CriteriaNotMatched;
    if (location == mNextLocation || location == mPreviousLocation) {
        result = eWander_TriggerIdMatchedOnly;
    }
    // A full match needs the move from the previous to the next location, where a previous
    // location of 0 means from anywhere. The replay delay must be exceeded: played at 10000 with a
    // delay of 60000, the event is refused at 70000 and accepted at 70001. A last play time of 0
    // means not played yet.
    if (location == mNextLocation && (prev == mPreviousLocation || mPreviousLocation == 0) &&
        (mLastPlayTime + mReplayDelay < currentTime || mLastPlayTime == 0)) {
        // An event with no criteria function counts as DontPlay.
        result = mpCriteriaFunction != nullptr && mpCriteriaFunction() ? eWander_CriteriaMatched_Play
                                                                       : eWander_CriteriaMatched_DontPlay;
    }
    return result;
}

void MusicWanderHandler::Init(GameMusicConductor* conductor) {
    mpConductor = conductor;
    mPreviousTriggerId = 0;
    mEventCount = 0;
    // In milliseconds, like NowMs: the wait after music ends before the handler becomes ready
    // again.
    mPlayDelay = 30000;
    mLastEventID = kNoEvent;
    mMusicHash = MusicHash(kWanderCategory);
    mLastEventHash = 0;
}

void MusicWanderHandler::SimUpdate() {
    if (mState == eWanderState_Playing) {
        // Going to eIdle lets the conductor's next step record the time of the silence and enter
        // wander again; the play delay is counted from that time.
        if (mpConductor == nullptr || !mpConductor->Host().IsMusicPlaying()) {
            mState = eWanderState_Waiting;
            if (mpConductor != nullptr) {
                (void)mpConductor->SetState(GameMusicConductor::eIdle);
            }
        }
    } else if (mState == eWanderState_Waiting && GetPlayDelayTimer() > mPlayDelay) {
        mState = eWanderState_Ready;
    }
}

std::uint32_t MusicWanderHandler::GetPlayDelayTimer() const {
    // Without a conductor the timer stays at 0 and the delay never runs out, so the handler
    // remains waiting.
    return mpConductor != nullptr ? mpConductor->GetTimeSinceMusicEnded() : 0;
}

void MusicWanderHandler::AddWanderEvent(std::uint16_t chapter, const MusicEvent& event, const char* location,
                                        const char* prevlocation, std::uint32_t replayDelay, bool (*criteria)()) {
    // Events beyond the table's size are dropped without notice.
    if (mEventCount >= kMaxEvents) {
        return;
    }
    MusicWanderEventInfo& info = mWanderEvents[mEventCount++];
    info.mEvent = event;
    // A null pointer or the text "NULL" becomes 0, which AttemptMatch reads as any previous
    // location. The null test must come first, as strcmp cannot take one.
    info.mPreviousLocation =
        prevlocation == nullptr || std::strcmp(prevlocation, "NULL") == 0 ? 0 : MusicHash(prevlocation);
    info.mNextLocation = MusicHash(location);
    info.mReplayDelay = replayDelay;
    info.mLastPlayTime = 0;
    info.mpCriteriaFunction = criteria;
    info.mChapter = chapter;
}

// Starts an event only when the handler is ready, and refuses the one it started last, so the same
// piece is not played twice running.
void MusicWanderHandler::PlayMusicEvent(std::uint32_t mpfNameId, std::uint32_t event) {
    if (mState != eWanderState_Ready || event == mLastEventHash || mpConductor == nullptr ||
        !mpConductor->Host().HasAudioModule()) {
        return;
    }
    audio::MusicHandler* music = mpConductor->Host().GetMusicHandler();
    if (music == nullptr) {
        return;
    }
    music->PlayEvent(music->GetChannel(mpfNameId), static_cast<int>(event));
    mLastEventHash = event;
    mState = eWanderState_Playing;
}

void MusicWanderHandler::StartPlaying(std::uint32_t triggerId) {
    const std::uint32_t now = GameMusicConductor::NowMs();
    // Read once before the loop, so that all events are compared with the same previous trigger
    // although SetLocation is called inside it.
    const std::uint32_t previous = mPreviousTriggerId;
    const std::uint16_t chapterBit =
        mpConductor != nullptr ? GetBitUniqueChapterID(mpConductor->Host().CurrentChapter()) : 0;
    for (std::uint8_t i = 0; i < mEventCount; ++i) {
        if (i == mLastEventID) {
            continue;
        }
        MusicWanderEventInfo& info = mWanderEvents[i];
        switch (info.AttemptMatch(triggerId, previous, now, chapterBit)) {
            case eWander_TriggerIdMatchedOnly:
            case eWander_CriteriaMatched_DontPlay:
                SetLocation(triggerId);
                // While the handler is not ready nothing could start, so the search ends once the
                // location is noted; when ready, a later event may still match in full.
                if (mState != eWanderState_Ready) {
                    return;
                }
                break;
            case eWander_CriteriaMatched_Play:
                SetLocation(triggerId);
                if (mpConductor != nullptr && !mpConductor->Host().IsMusicPlaying()) {
                    PlayMusicEvent(mMusicHash, info.mEvent.mEvent);
                    mState = eWanderState_Playing;
                    mLastEventID = i;
                    info.mLastPlayTime = now;
                }
                // The first full match ends the search even if music was already playing, so
                // events added earlier take precedence.
                return;
            case eWander_CriteriaNotMatched:
                break;
        }
    }
}

void MusicCombatHandler::Init(GameMusicConductor* conductor) {
    mpConductor = conductor;
    mCurrentCombatType = MusicHash("Default");
    // Init may run again: AddCombatEvent skips types it already holds.
    for (const CombatTypeNames& t : kCombatTypes) {
        AddCombatEvent(kMusicCategory, t.mStart, "NONE_Combat1_NearlyWon", "NONE_Combat1_NearlyLost", t.mWin, t.mLose,
                       "NONE_Combat1_Leave", "NONE_Combat1_Return", t.mType);
    }
}

// A name that was not registered is accepted, but GetEventInfo then finds nothing and the combat
// calls play no event.
void MusicCombatHandler::SetCombatType(const char* name) {
    mCurrentCombatType = MusicHash(name);
}

const MusicCombatEventInfo* MusicCombatHandler::GetEventInfo() const {
    for (const MusicCombatEventInfo& info : mCombatData) {
        if (info.mId == mCurrentCombatType) {
            return &info;
        }
    }
    return nullptr;
}

void MusicCombatHandler::AddCombatEvent(const char* mpf, const char* start, const char* winning, const char* losing,
                                        const char* win, const char* lose, const char* exit, const char* ret,
                                        const char* type) {
    const std::uint32_t id = MusicHash(type);
    for (const MusicCombatEventInfo& info : mCombatData) {
        if (info.mId == id) {
            return;  // a type registered twice keeps its first events
        }
    }
    // Filled by position, and all the fields are hashes, so a swapped pair would go unnoticed by
    // the compiler. The list order does not matter, as lookups go by id.
    mCombatData.push_front({id, MusicHash(mpf), MusicHash(start), MusicHash(winning), MusicHash(losing), MusicHash(win),
                            MusicHash(lose), MusicHash(exit), MusicHash(ret)});
}

// The caller names the field to play by a pointer to member, so one lookup serves all the combat
// events.
void MusicCombatHandler::Play(std::uint32_t MusicCombatEventInfo::*event) {
    if (const MusicCombatEventInfo* info = GetEventInfo()) {
        PlayMusicEvent(info->mMpf, info->*event);
    }
}

// The conductor enters eCombat only when there is a music handler to play on.
void MusicCombatHandler::PlayMusicEvent(std::uint32_t mpfNameId, std::uint32_t event) {
    if (mpConductor == nullptr || !mpConductor->Host().HasAudioModule()) {
        return;
    }
    audio::MusicHandler* music = mpConductor->Host().GetMusicHandler();
    if (music == nullptr) {
        return;
    }
    (void)mpConductor->SetState(GameMusicConductor::eCombat);
    music->PlayEvent(music->GetChannel(mpfNameId), static_cast<int>(event));
}

// The combat state is 0 with no fight, 1 during one and 2 after leaving it. Start, Exit, Start,
// Win goes 0, 1, 2, 1, 0, and the second Start plays the return event. The state moves on even
// when no event could be played.
void MusicCombatHandler::Start() {
    if (mState == 0) {
        Play(&MusicCombatEventInfo::mStartEvent);
        mState = 1;
    } else if (mState == 2) {
        Return();
    }
}

void MusicCombatHandler::Win() {
    // A fight that was left is in state 2 and must be returned to before it can be won or lost.
    if (mState == 1) {
        Play(&MusicCombatEventInfo::mWinEvent);
        mState = 0;
    }
}

void MusicCombatHandler::Lose() {
    if (mState == 1) {
        Play(&MusicCombatEventInfo::mLoseEvent);
        mState = 0;
    }
}

void MusicCombatHandler::Exit() {
    if (mState == 1) {
        Play(&MusicCombatEventInfo::mExitEvent);
        mState = 2;
    }
}

void MusicCombatHandler::Return() {
    if (mState == 2) {
        Play(&MusicCombatEventInfo::mReturnEvent);
        mState = 1;
    }
}

std::uint32_t GameMusicConductor::NowMs() {
    // Three clock ticks make a millisecond, so 3000 ticks give 1000. The cast wraps after about 49
    // days, which the unsigned difference in GetTimeSinceMusicEnded allows for.
    return static_cast<std::uint32_t>(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME].mTicks / 3);
}

void GameMusicConductor::Init() {
    mState = eIdle;
    mPreviousState = eIdle;
    mMusicWanderHandler.Init(this);
    mMusicCombatHandler.Init(this);
    mPlaying = false;
}

// Keeps the wander handler in step with the state: it is deactivated on leaving wander and
// activated on entering it. Setting the current state again changes nothing, so the previous state
// is kept.
bool GameMusicConductor::SetState(std::uint32_t state) {
    if (state == mState) {
        return true;
    }
    if (mState == eWander) {
        mMusicWanderHandler.DeActivate();
    } else if (state == eWander) {
        mMusicWanderHandler.Activate();
    }
    mPreviousState = mState;
    mState = state;
    return true;
}

// Ends in eIdle from whatever state was current, and deactivates the wander handler even if the
// conductor was idle already.
void GameMusicConductor::DeActivateWander() {
    if (mState != eIdle) {
        if (mState == eWander) {
            mMusicWanderHandler.DeActivate();
        }
        mPreviousState = mState;
        mState = eIdle;
    }
    mMusicWanderHandler.DeActivate();
}

void GameMusicConductor::SimUpdate() {
    const bool playing = mHost.IsMusicPlaying();
    if (mState >= eScripted && mState <= 4) {
        // Remembers that the scripted music was really heard; without this, an event that never
        // sounded would also reset the time music ended.
        if (!mPlaying && playing) {
            mPlaying = true;
        }
        if (!playing) {
            (void)SetState(eWander);
            if (mPlaying) {
                mTimeMusicEnded = NowMs();
            }
        }
    } else if (mState == eIdle) {
        // If music is still playing, the earlier end time is kept.
        if (!playing) {
            mTimeMusicEnded = NowMs();
        }
        (void)SetState(eWander);
    }
    // Runs last, so the handler works with the state and end time settled in this step.
    mMusicWanderHandler.SimUpdate();
}

void GameMusicConductor::PlayMusicEvent(std::uint32_t mpfNameId, std::uint32_t eventId) {
    // States above eScripted keep their music: a scripted event is refused there.
    if (mState > eScripted || !mHost.HasAudioModule()) {
        return;
    }
    audio::MusicHandler* music = mHost.GetMusicHandler();
    if (music == nullptr) {
        return;
    }
    if (mState != eScripted) {
        // The new piece has not been heard yet, so SimUpdate must see it playing before it may
        // record its end.
        mPlaying = false;
        if (mState == eWander) {
            mMusicWanderHandler.DeActivate();
        }
        mPreviousState = mState;
        mState = eScripted;
    }
    music->PlayEvent(music->GetChannel(mpfNameId), static_cast<int>(eventId));
}

// Only sends the fade-out event; the state stays as it is until SimUpdate finds that music has
// stopped.
void GameMusicConductor::StopMusic() {
    if (audio::MusicHandler* music = mHost.GetMusicHandler()) {
        music->PlayEvent(music->GetChannel(MusicHash(kMusicCategory)), static_cast<int>(MusicHash("Fadeout3s")));
    }
}

std::uint32_t GameMusicConductor::GetTimeSinceMusicEnded() const {
    // Unsigned subtraction stays right across a wrap: ended at 4294967000 and now at 704 gives
    // 1000.
    return NowMs() - mTimeMusicEnded;
}
