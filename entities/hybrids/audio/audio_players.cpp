/*
 * Turns audio mail into playback. Init hashes the seed's message names and opens a reader on one
 * mailbox; SimUpdate then updates the plugins, drains the mail and calls a play, stop or apply
 * handler when an id matches a hash. The two ambience players also keep a next-trigger time and an
 * active flag, so that one play message can repeat a sound until a stop message arrives. The
 * reverb player discards its mail and works from flags shared by its instances. The tables at the
 * end describe the classes to the hybrid system.
 */
#include "entities/hybrids/audio/audio_players.h"

#include "entities/hybrid_system/start_up_types.h"

#include <cmath>
#include <cstddef>

#include "entities/camera_position_services.h"
#include "entities/hybrid_system/hybrid_registry.h"
#include "entities/hybrids/audio/audio_mail_message.h"
#include "entities/hybrids/audio/audio_mailboxes.h"
#include "entities/hybrids/level_curve.h"
#include "framework/random/random_number.h"

// Bound at compile time to the same object as gMixerMailbox, so the reference itself is valid
// before any dynamic initialisation has run.
constinit cMailbox& cHybridMixerPlayer::smMailbox = gMixerMailboxStartUp.Object();

namespace {

[[nodiscard]] std::uint32_t MessageHash(const char* name) {
    return name != nullptr ? audio::helper::MakeHash(name) : 0u;
}

[[nodiscard]] AudioPriority::EAudioPriority Priority(std::uint32_t value) {
    return static_cast<AudioPriority::EAudioPriority>(value);
}

}  // namespace

// Mail is noticed only in SimUpdate, so a player that slept would miss its play message. The
// handle must be created before Init attaches it to the mailbox.
void cHybridAudioPlayerBase::InitPlayer(cMailbox& mailbox) {
    SetState(HybridState::kDontSleep, true);
    mhMailbox.Create();
    mhMailbox.Init(&mailbox, true, false);
}

void cHybridAudioPlayerBase::DeInitPlayer() {
    mhMailbox.Deinit();
    mhMailbox.Destroy();
}

// Both tests must hold before AudioMessageId casts: the id shows the type, and the size shows that
// the body reaches as far as m_MessageId. A larger body passes.
bool cHybridAudioPlayerBase::IsAudioMessage(const cMailMessage& mail) {
    return mail.muID == cAudioMailMessage::suMailMessageClassID && mail.muSize >= sizeof(cAudioMailMessage);
}

// Valid only after IsAudioMessage has returned true for the same mail, because the downcast is
// unchecked.
std::uint32_t cHybridAudioPlayerBase::AudioMessageId(const cMailMessage& mail) {
    return static_cast<const cAudioMailMessage&>(mail).m_MessageId;
}

// The clock runs at three ticks a millisecond, so 9000 ticks give 3000; any remainder is dropped.
std::uint32_t cHybridAudioPlayerBase::Milliseconds(const cTime& time) {
    return static_cast<std::uint32_t>(time.mTicks / 3);
}

// ---- ambience ----

void HybridSeedAmbiencePlayer_Init(HybridSeed* seed) {
    HybridSeed_Init(seed);  // the placement too, so that a seed made here never holds stale bytes
    auto* ambience = static_cast<HybridSeedAmbiencePlayer*>(seed);
    ambience->mPlayMsg = nullptr;
    ambience->mStopMsg = nullptr;
    ambience->mRetriggerTime = 0;
    ambience->mTimeOfDay = 15;
    ambience->mPriority = AudioPriority::ePriorityHigh;
}

bool cHybridAmbiencePlayer::Init(HybridSeed* seed) {
    const bool result = Hybrid::Init(seed);
    const auto* ambience = static_cast<const HybridSeedAmbiencePlayer*>(seed);
    InitPlayer(gAmbienceMailbox);
    sAmbiencePlayerAttributes& a = mAmbiencePlayerAttributes;
    a.mPlayMsg = MessageHash(ambience->mPlayMsg);
    a.mStopMsg = MessageHash(ambience->mStopMsg);
    a.mTimeOfDay = ambience->mTimeOfDay != 0 ? ambience->mTimeOfDay : 15;
    a.mPriority = Priority(ambience->mPriority);
    // The seed holds seconds while mNow counts milliseconds: 5 becomes 5000.
    a.mRetriggerTime = ambience->mRetriggerTime * 1000u;
    // Zero lets the first play message through as soon as the clock has passed 0.
    a.mTriggerTime = 0;
    a.mbActive = false;
    return result;
}

int cHybridAmbiencePlayer::DeInit() {
    DeInitPlayer();
    mAmbiencePlayerAttributes.mbActive = false;
    return Hybrid::DeInit();
}

// The draw lies between -0.3 and 0.3, and a negative one adds nothing. With now at 10000 and an
// interval of 5000, a draw of 0.2 gives 16000, while -0.2 gives 15000. Without a random manager
// the extra delay is 0.
std::uint32_t cHybridAmbiencePlayer::CalcNextTriggerTime(std::uint32_t now, std::uint32_t retriggerTime) {
    RandomNumberManager* random = RandomNumberManager::GetInstance();
    const float x = random != nullptr ? random->NonCriticalFRand(-RETRIGGER_VARIANCE, RETRIGGER_VARIANCE) : 0.0f;
    const float product = x * static_cast<float>(retriggerTime);
    std::uint32_t extra = 0;
    // Converting a negative or too large float to unsigned is undefined, so large products are
    // capped and those not above zero leave extra at 0.
    if (product >= 4294967296.0f) {
        extra = 0xFFFFFFFFu;
    } else if (product > 0.0f) {
        extra = static_cast<std::uint32_t>(product);
    }
    return now + retriggerTime + extra;
}

// Runs for a play message and again on each update while mbActive is set. A refused request is
// dropped, not queued: a play message that comes too early on an inactive player has no later
// effect.
void cHybridAmbiencePlayer::OnPlay() {
    sAmbiencePlayerAttributes& a = mAmbiencePlayerAttributes;
    if (!IsReadyForRetrigger() || !IsValidTimeOfDay() || mAmbience.IsPlaying()) {
        return;
    }
    mAmbience.Play(false, a.mPriority);
    // Repeating needs a stop message to end it, so a player without one plays once for each
    // accepted play message.
    if (a.mStopMsg != 0) {
        a.mbActive = true;
    }
    // The wait counts from the start of the sound, not its end, so an active player whose sound
    // outlasts the wait repeats it on the first update after it finishes.
    a.mTriggerTime = CalcNextTriggerTime(mNow, a.mRetriggerTime);
}

// The trigger time is left alone, so a play message soon after a stop is still refused until that
// time has passed.
void cHybridAmbiencePlayer::OnStop() {
    mAmbience.Stop();
    mAmbiencePlayerAttributes.mbActive = false;
}

void cHybridAmbiencePlayer::SimUpdate(const cTime& time) {
    // Set before the mail is read, because OnPlay both tests against mNow and schedules from it.
    mNow = Milliseconds(time);
    PluginsUpdate(time);
    // Messages are handled in order, so a play followed by a stop in the same update ends stopped.
    ReadMail([this](std::uint32_t id) {
        if (id == mAmbiencePlayerAttributes.mPlayMsg) {
            OnPlay();
        }
        if (id == mAmbiencePlayerAttributes.mStopMsg) {
            OnStop();
        }
    });
    // Retries on every update; OnPlay itself returns early until the wait is over and the previous
    // sound has ended.
    if (mAmbiencePlayerAttributes.mbActive) {
        OnPlay();
    }
}

// ---- ambience along a spline ----

void HybridSeedAmbienceSplinePlayer_Init(HybridSeed* seed) {
    HybridSeed_Init(seed);
    auto* spline = static_cast<HybridSeedAmbienceSplinePlayer*>(seed);
    spline->mRetriggerTime = 30;
    spline->mTimeOfDay = 15;
    spline->mPriority = AudioPriority::ePriorityNormal;
    spline->mbStreamed = 1;
    spline->mbSnapToControlPoints = 0;
}

bool cHybridAmbienceSplinePlayer::Init(HybridSeed* seed) {
    const bool result = Hybrid::Init(seed);
    const auto* spline = static_cast<const HybridSeedAmbienceSplinePlayer*>(seed);
    InitPlayer(gAmbienceMailbox);
    sAmbienceSplinePlayerAttributes& a = mAmbienceSplinePlayerAttributes;
    a.mPlayMsg = MessageHash(spline->mPlayMsg);
    a.mStopMsg = MessageHash(spline->mStopMsg);
    a.mRetriggerTime = spline->mRetriggerTime;
    a.mbStreamed = spline->mbStreamed != 0;
    a.mbSnapToControlPoints = spline->mbSnapToControlPoints != 0;
    a.mPriority = Priority(spline->mPriority);
    a.mTimeOfDay = spline->mTimeOfDay;
    // The curve is copied out of the level data, so that lengths written into it never touch the asset.
    mVectors = ReadLevelCurve(spline->mBezier);
    // Built on a pointer into mVectors, so that vector must not be resized while the curve is in
    // use.
    mBezier = BezierAttribute(mVectors.data(), static_cast<std::uint32_t>(mVectors.size()));
    a.mTriggerTime = 0;
    mClosestIndex = 0;
    a.mbActive = false;
    return result;
}

int cHybridAmbienceSplinePlayer::DeInit() {
    DeInitPlayer();
    mAmbienceSplinePlayerAttributes.mbActive = false;
    return Hybrid::DeInit();
}

// The ready test is the ambience player's, written inline. Equality is still too early: with a
// trigger time of 15000 the first chance comes at 15001.
void cHybridAmbienceSplinePlayer::OnPlay() {
    sAmbienceSplinePlayerAttributes& a = mAmbienceSplinePlayerAttributes;
    if (mNow <= a.mTriggerTime || mAudio.IsPlaying()) {
        return;
    }
    if (IsStreamed()) {
        mAudio.PlayStreamed(a.mPriority);
    } else {
        mAudio.Play();
    }
    if (a.mStopMsg != 0) {
        a.mbActive = true;
    }
    a.mTriggerTime = cHybridAmbiencePlayer::CalcNextTriggerTime(mNow, a.mRetriggerTime);
}

void cHybridAmbienceSplinePlayer::OnStop() {
    mAudio.Stop();
    mAmbienceSplinePlayerAttributes.mbActive = false;
}

// Moves the sound to the place on the curve nearest the camera, so that the source keeps level
// with a listener moving beside it. Without a camera or a curve the last position stays.
void cHybridAmbienceSplinePlayer::FollowCamera() {
    const iCameraPositionServices* camera = Service<iCameraPositionServices>::Get();
    if (camera == nullptr || mBezier.IsEmpty()) {
        return;  // no camera to follow, or no curve to follow it along
    }
    const cVector position = camera->CameraPosition();
    cVector point;
    if (mAmbienceSplinePlayerAttributes.mbSnapToControlPoints) {
        // Parameter 0 gives the control point itself, so the source jumps from point to point
        // instead of sliding along the curve.
        mClosestIndex = mBezier.GetClosestControlPoint(position, false, true);
        point = mBezier.EvaluateFromControlPoint(mClosestIndex, 0.0f);
    } else {
        std::int32_t index = 0;
        float t = 0.0f;
        point = mBezier.GetClosestPointOnSpline(position, index, t);
        mClosestIndex = index;
    }
    // The translation row needs a w of 1 for the matrix to stay affine, whatever w the curve
    // returned.
    mPosition.wa = cVector(point.x, point.y, point.z, 1.0f);
    mAudio.mpPosition = &mPosition.wa;
}

void cHybridAmbienceSplinePlayer::SimUpdate(const cTime& time) {
    mNow = Milliseconds(time);
    PluginsUpdate(time);
    ReadMail([this](std::uint32_t id) {
        if (id == mAmbienceSplinePlayerAttributes.mPlayMsg) {
            OnPlay();
        }
        if (id == mAmbienceSplinePlayerAttributes.mStopMsg) {
            OnStop();
        }
    });
    // A playing sound follows the camera; once it has ended, an active player tries to start it
    // again. A sound restarted here is first placed on the next update.
    if (mAudio.IsPlaying()) {
        FollowCamera();
    } else if (mAmbienceSplinePlayerAttributes.mbActive) {
        OnPlay();
    }
}

// ---- sound effects, music, mixer ----

bool cHybridSoundFXPlayer::Init(HybridSeed* seed) {
    const bool result = Hybrid::Init(seed);
    const auto* sfx = static_cast<const HybridSeedSoundFXPlayer*>(seed);
    InitPlayer(gSoundFXMailbox);
    mSoundFXPlayerAttributes.mPlayMsg = MessageHash(sfx->mPlayMsg);
    mSoundFXPlayerAttributes.mStopMsg = MessageHash(sfx->mStopMsg);
    return result;
}

int cHybridSoundFXPlayer::DeInit() {
    DeInitPlayer();
    return Hybrid::DeInit();
}

// There is no clock or active flag here: each matching play message calls Play at once, and
// repeats come only from more mail.
void cHybridSoundFXPlayer::SimUpdate(const cTime& time) {
    PluginsUpdate(time);
    ReadMail([this](std::uint32_t id) {
        if (id == mSoundFXPlayerAttributes.mPlayMsg) {
            OnPlay();
        }
        if (id == mSoundFXPlayerAttributes.mStopMsg) {
            OnStop();
        }
    });
}

bool cHybridMusicPlayer::Init(HybridSeed* seed) {
    const bool result = Hybrid::Init(seed);
    InitPlayer(gMusicMailbox);
    mMusicPlayerAttributes.mPlayMsg = MessageHash(static_cast<const HybridSeedMusicPlayer*>(seed)->mPlayMsg);
    return result;
}

int cHybridMusicPlayer::DeInit() {
    DeInitPlayer();
    return Hybrid::DeInit();
}

void cHybridMusicPlayer::SimUpdate(const cTime& time) {
    PluginsUpdate(time);
    ReadMail([this](std::uint32_t id) {
        if (id == mMusicPlayerAttributes.mPlayMsg) {
            OnPlay();
        }
    });
}

bool cHybridMixerPlayer::Init(HybridSeed* seed) {
    const bool result = Hybrid::Init(seed);
    InitPlayer(gMixerMailbox);
    mMixerPlayerAttributes.mApplyMsg = MessageHash(static_cast<const HybridSeedMixerPlayer*>(seed)->mApplyMsg);
    return result;
}

int cHybridMixerPlayer::DeInit() {
    DeInitPlayer();
    return Hybrid::DeInit();
}

void cHybridMixerPlayer::SimUpdate(const cTime& time) {
    PluginsUpdate(time);
    ReadMail([this](std::uint32_t id) {
        if (id == mMixerPlayerAttributes.mApplyMsg) {
            mMixer.Apply();
        }
    });
}

// ---- reverb ----

bool cHybridReverbPlayer::Init(HybridSeed* seed) {
    const bool result = Hybrid::Init(seed);
    const auto* reverb = static_cast<const HybridSeedReverbPlayer*>(seed);
    InitPlayer(gReverbMailbox);
    // Used as a pending flag, not as an id to match: a nonzero hash makes this player apply its
    // reverb on its first update.
    mReverbPlayerAttributes.mSetReverbMsg = MessageHash(reverb->mSetReverbMsg);
    mReverbPlayerAttributes.mLevel = reverb->mLevel;
    mReverbPlayerAttributes.mType = reverb->mType;
    return result;
}

int cHybridReverbPlayer::DeInit() {
    DeInitPlayer();
    // Without this reset the global would dangle. The test keeps the claim of another player that
    // has applied its reverb since.
    if (g_pCurrentReverb == this) {
        g_pCurrentReverb = nullptr;
    }
    return Hybrid::DeInit();
}

void cHybridReverbPlayer::SimUpdate(const cTime& time) {
    PluginsUpdate(time);
    // Nothing reacts to reverb mail, but it is read and dropped, so that it does not wait in the post
    // office's pool for this reader for ever.
    ReadMail([](std::uint32_t) {});
    KRELL::Framework::AudioMain* audio = KRELL::Framework::gAudioMain;
    sReverbPlayerAttributes& r = mReverbPlayerAttributes;
    // The flags belong to the class, so the first reverb player to update takes the request and
    // clears it for the others. If both are set, start wins and stop waits for the next update of
    // a reverb player.
    if (smStartReverb != 0) {
        r.mSetReverbMsg = 1;
        smStartReverb = 0;
    } else if (smStopReverb != 0) {
        if (audio != nullptr) {
            audio->Set3DReverbInfo(0.0f, 100.0f);
            mReverb.SetLevel(0.0f);
        }
        // Cleared even when there is no audio system, so the request does not linger and fire
        // later.
        smStopReverb = 0;
    }
    // Zeroed again at the end of the block, so that level and distances are set once per request
    // and not on every update.
    if (r.mSetReverbMsg != 0) {
        OnSetLevel();
        g_pCurrentReverb = this;
        if (audio != nullptr) {
            // LARGE gives 5 and 40; any other type value, not just SMALL, gives 5 and 20.
            audio->Set3DReverbInfo(5.0f, r.mType == LARGE ? 40.0f : 20.0f);
        }
        r.mSetReverbMsg = 0;
    }
}

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Each table pairs a plugin member's byte offset with its plugin kind and ends with End(). The
// warning is silenced because these classes have virtual functions, so they are not
// standard-layout and offsetof is only conditionally supported.
HybridPluginOffset gAmbiencePlayerOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridAmbiencePlayer, mAmbience), PluginAmbience::kEnum),
    HybridPluginOffset::End()};
HybridPluginOffset gAmbienceSplinePlayerOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridAmbienceSplinePlayer, mAudio), PluginAudio::kEnum),
    HybridPluginOffset::End()};
HybridPluginOffset gSoundFXPlayerOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridSoundFXPlayer, mAudio), PluginAudio::kEnum), HybridPluginOffset::End()};
HybridPluginOffset gMusicPlayerOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridMusicPlayer, mMusic), PluginMusic::kEnum), HybridPluginOffset::End()};
HybridPluginOffset gMixerPlayerOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridMixerPlayer, mMixer), PluginMixer::kEnum), HybridPluginOffset::End()};
HybridPluginOffset gReverbPlayerOffsets[] = {
    HybridPluginOffset::Entry(offsetof(cHybridReverbPlayer, mReverb), PluginReverb::kEnum), HybridPluginOffset::End()};
#pragma GCC diagnostic pop

// Each entry ties an attribute number and name to a seed field. The offset is taken from the
// member itself, so reordering the struct needs no change here.
HybridAttributeEntry gAmbiencePlayerMetaTags[] = {
    AttrString(0, "PlayMsg", SeedOffset(&HybridSeedAmbiencePlayer::mPlayMsg)),
    AttrString(1, "StopMsg", SeedOffset(&HybridSeedAmbiencePlayer::mStopMsg)),
    AttrU32(2, "Retrigger", SeedOffset(&HybridSeedAmbiencePlayer::mRetriggerTime)),
    AttrU32(3, "TimeofDay", SeedOffset(&HybridSeedAmbiencePlayer::mTimeOfDay)),
    AttrU32(4, "Priority", SeedOffset(&HybridSeedAmbiencePlayer::mPriority)),
    AttrEnd(),
};
HybridAttributeTable gAmbiencePlayerAttributeTable(gAmbiencePlayerMetaTags);
HybridInfo gAmbiencePlayerInfo("HybridAmbiencePlayer", &ConstructHybrid<cHybridAmbiencePlayer>, gAmbiencePlayerOffsets,
                               &cHybridAmbiencePlayer::mBaseID, sizeof(cHybridAmbiencePlayer),
                               sizeof(HybridSeedAmbiencePlayer), &gAmbiencePlayerAttributeTable,
                               &HybridSeedAmbiencePlayer_Init);

// The curve is an array attribute, which Init reads through ReadLevelCurve; the two flags are
// 32-bit numbers that Init compares with zero.
HybridAttributeEntry gAmbienceSplinePlayerMetaTags[] = {
    AttrString(0, "PlayMsg", SeedOffset(&HybridSeedAmbienceSplinePlayer::mPlayMsg)),
    AttrString(1, "StopMsg", SeedOffset(&HybridSeedAmbienceSplinePlayer::mStopMsg)),
    AttrArray(2, "Bezier", SeedOffset(&HybridSeedAmbienceSplinePlayer::mBezier)),
    AttrU32(3, "Retrigger", SeedOffset(&HybridSeedAmbienceSplinePlayer::mRetriggerTime)),
    AttrU32(4, "TimeofDay", SeedOffset(&HybridSeedAmbienceSplinePlayer::mTimeOfDay)),
    AttrU32(5, "Priority", SeedOffset(&HybridSeedAmbienceSplinePlayer::mPriority)),
    AttrU32(6, "Streamed?", SeedOffset(&HybridSeedAmbienceSplinePlayer::mbStreamed)),
    AttrU32(7, "SnapTo Ctrl Pts", SeedOffset(&HybridSeedAmbienceSplinePlayer::mbSnapToControlPoints)),
    AttrEnd(),
};
HybridAttributeTable gAmbienceSplinePlayerAttributeTable(gAmbienceSplinePlayerMetaTags);
HybridInfo gAmbienceSplinePlayerInfo("HybridAmbienceSplinePlayer", &ConstructHybrid<cHybridAmbienceSplinePlayer>,
                                     gAmbienceSplinePlayerOffsets, &cHybridAmbienceSplinePlayer::mBaseID,
                                     sizeof(cHybridAmbienceSplinePlayer), sizeof(HybridSeedAmbienceSplinePlayer),
                                     &gAmbienceSplinePlayerAttributeTable, &HybridSeedAmbienceSplinePlayer_Init);

HybridAttributeEntry gSoundFXPlayerMetaTags[] = {
    AttrString(0, "PlayMsg", SeedOffset(&HybridSeedSoundFXPlayer::mPlayMsg)),
    AttrString(1, "StopMsg", SeedOffset(&HybridSeedSoundFXPlayer::mStopMsg)),
    AttrEnd(),
};
HybridAttributeTable gSoundFXPlayerAttributeTable(gSoundFXPlayerMetaTags);
// The sound effect, music, mixer and reverb seeds have no initialiser of their own and use the
// base one.
HybridInfo gSoundFXPlayerInfo("HybridSoundFXPlayer", &ConstructHybrid<cHybridSoundFXPlayer>, gSoundFXPlayerOffsets,
                              &cHybridSoundFXPlayer::mBaseID, sizeof(cHybridSoundFXPlayer),
                              sizeof(HybridSeedSoundFXPlayer), &gSoundFXPlayerAttributeTable, &HybridSeed_Init);

HybridAttributeEntry gMusicPlayerMetaTags[] = {
    AttrString(0, "PlayMsg", SeedOffset(&HybridSeedMusicPlayer::mPlayMsg)),
    AttrEnd(),
};
HybridAttributeTable gMusicPlayerAttributeTable(gMusicPlayerMetaTags);
HybridInfo gMusicPlayerInfo("HybridMusicPlayer", &ConstructHybrid<cHybridMusicPlayer>, gMusicPlayerOffsets,
                            &cHybridMusicPlayer::mBaseID, sizeof(cHybridMusicPlayer), sizeof(HybridSeedMusicPlayer),
                            &gMusicPlayerAttributeTable, &HybridSeed_Init);

HybridAttributeEntry gMixerPlayerMetaTags[] = {
    AttrString(0, "ApplyMsg", SeedOffset(&HybridSeedMixerPlayer::mApplyMsg)),
    AttrEnd(),
};
HybridAttributeTable gMixerPlayerAttributeTable(gMixerPlayerMetaTags);
}  // namespace

// The local static is built on the first call and only once, so the start-up table and the
// constant below can ask in either order and get the same object.
HybridInfo& HybridMixerPlayerRegistration() {
    static HybridInfo info("HybridMixerPlayer", &ConstructHybrid<cHybridMixerPlayer>, gMixerPlayerOffsets,
                           &cHybridMixerPlayer::mBaseID, sizeof(cHybridMixerPlayer), sizeof(HybridSeedMixerPlayer),
                           &gMixerPlayerAttributeTable, &HybridSeed_Init);
    return info;
}

namespace {

// At this file's start-up unless the program's start-up table registered it earlier.
const HybridInfo& gMixerPlayerInfo = HybridMixerPlayerRegistration();

HybridAttributeEntry gReverbPlayerMetaTags[] = {
    AttrString(0, "SetReverbMsg", SeedOffset(&HybridSeedReverbPlayer::mSetReverbMsg)),
    AttrU32(1, "Level", SeedOffset(&HybridSeedReverbPlayer::mLevel)),
    AttrU32(2, "Type", SeedOffset(&HybridSeedReverbPlayer::mType)),
    AttrEnd(),
};
HybridAttributeTable gReverbPlayerAttributeTable(gReverbPlayerMetaTags);
HybridInfo gReverbPlayerInfo("HybridReverbPlayer", &ConstructHybrid<cHybridReverbPlayer>, gReverbPlayerOffsets,
                             &cHybridReverbPlayer::mBaseID, sizeof(cHybridReverbPlayer), sizeof(HybridSeedReverbPlayer),
                             &gReverbPlayerAttributeTable, &HybridSeed_Init);

}  // namespace
