// Hybrids that place sounds, music, mixer settings and reverb in a level: each listens on one of the five
// audio mailboxes and reacts to the audio messages whose id is one of its own message-name hashes. The
// reverb player instead follows two class-wide requests.
#pragma once
#include <cstdint>
#include <vector>

#include "entities/hybrids/bezier_attribute.h"
#include "entities/plugins/audio/plugin_audio.h"
#include "entities/plugins/audio/plugin_sound_controls.h"
#include "framework/mail/mailbox.h"

// A player's read handle on its mailbox.
class cHybridAudioPlayerBase : public Hybrid {
protected:
    // Sets the never-sleep bit and binds the handle as a reader.
    void InitPlayer(cMailbox& mailbox);
    void DeInitPlayer();
    // Hands every unread audio message id to react, oldest first, and marks every message read.
    template <class React>
    void ReadMail(React react) {
        while (const cMailMessage* mail = mhMailbox.GetMail()) {
            if (IsAudioMessage(*mail)) {
                react(AudioMessageId(*mail));
            }
            mhMailbox.SetMailAsReadAndDelete();
        }
    }
    // The simulation clock in milliseconds.
    [[nodiscard]] static std::uint32_t Milliseconds(const cTime& time);

public:
    cMailboxHandle mhMailbox;

private:
    [[nodiscard]] static bool IsAudioMessage(const cMailMessage& mail);
    [[nodiscard]] static std::uint32_t AudioMessageId(const cMailMessage& mail);
};

struct alignas(16) HybridSeedAmbiencePlayer : HybridSeed {
    const char* mPlayMsg;
    const char* mStopMsg;
    std::uint32_t mRetriggerTime;
    std::uint32_t mTimeOfDay;
    std::uint32_t mPriority;
};

void HybridSeedAmbiencePlayer_Init(HybridSeed* seed);

class cHybridAmbiencePlayer final : public cHybridAudioPlayerBase {
public:
    static constexpr float RETRIGGER_VARIANCE = 0.3f;
    static inline std::uint32_t mBaseID = 0;

    bool Init(HybridSeed* seed) override;
    int DeInit() override;
    void SimUpdate(const cTime& time) override;

    void OnPlay();
    void OnStop();
    [[nodiscard]] bool IsReadyForRetrigger() const { return mNow > mAmbiencePlayerAttributes.mTriggerTime; }
    [[nodiscard]] bool IsValidTimeOfDay() const { return true; }  // the mask is stored, never tested
    // Now plus r plus up to 30 % of r, drawn from the non-critical stream.
    [[nodiscard]] static std::uint32_t CalcNextTriggerTime(std::uint32_t now, std::uint32_t retriggerTime);

    PluginAmbience mAmbience;
    struct sAmbiencePlayerAttributes {
        std::uint32_t mPlayMsg = 0;
        std::uint32_t mStopMsg = 0;
        std::uint32_t mRetriggerTime = 0;
        std::uint32_t mTriggerTime = 0;
        std::uint32_t mTimeOfDay = 0;
        bool mbActive = false;
        AudioPriority::EAudioPriority mPriority = AudioPriority::ePriorityHigh;
    } mAmbiencePlayerAttributes;
    std::uint32_t mNow = 0;  // milliseconds at the latest update
};

struct alignas(16) HybridSeedAmbienceSplinePlayer : HybridSeed {
    const char* mPlayMsg;
    const char* mStopMsg;
    HybridArrayRef mBezier;
    std::uint32_t mRetriggerTime;
    std::uint32_t mTimeOfDay;
    std::uint32_t mPriority;
    std::uint32_t mbStreamed;
    std::uint32_t mbSnapToControlPoints;
};

void HybridSeedAmbienceSplinePlayer_Init(HybridSeed* seed);

class cHybridAmbienceSplinePlayer final : public cHybridAudioPlayerBase {
public:
    static inline std::uint32_t mBaseID = 0;

    bool Init(HybridSeed* seed) override;
    int DeInit() override;
    void SimUpdate(const cTime& time) override;

    void OnPlay();
    void OnStop();
    [[nodiscard]] bool IsStreamed() const { return mAmbienceSplinePlayerAttributes.mbStreamed; }

    PluginAudio mAudio;
    BezierAttribute mBezier;
    struct sAmbienceSplinePlayerAttributes {
        std::uint32_t mPlayMsg = 0;
        std::uint32_t mStopMsg = 0;
        std::uint32_t mRetriggerTime = 0;
        std::uint32_t mTriggerTime = 0;
        std::uint32_t mTimeOfDay = 0;
        bool mbStreamed = false;
        bool mbSnapToControlPoints = false;
        bool mbActive = false;
        AudioPriority::EAudioPriority mPriority = AudioPriority::ePriorityNormal;
    } mAmbienceSplinePlayerAttributes;
    std::int32_t mClosestIndex = 0;
    std::uint32_t mNow = 0;

private:
    void FollowCamera();

    std::vector<cVector> mVectors;  // the curve, copied out of the level data
};

struct alignas(16) HybridSeedSoundFXPlayer : HybridSeed {
    const char* mPlayMsg;
    const char* mStopMsg;
};

class cHybridSoundFXPlayer final : public cHybridAudioPlayerBase {
public:
    static inline std::uint32_t mBaseID = 0;

    bool Init(HybridSeed* seed) override;
    int DeInit() override;
    void SimUpdate(const cTime& time) override;
    void OnPlay() { mAudio.Play(); }
    void OnStop() { mAudio.Stop(); }

    PluginAudio mAudio;
    struct sSoundFXPlayerAttributes {
        std::uint32_t mPlayMsg = 0;
        std::uint32_t mStopMsg = 0;
    } mSoundFXPlayerAttributes;
};

struct alignas(16) HybridSeedMusicPlayer : HybridSeed {
    const char* mPlayMsg;
};

class cHybridMusicPlayer final : public cHybridAudioPlayerBase {
public:
    static inline std::uint32_t mBaseID = 0;

    bool Init(HybridSeed* seed) override;
    int DeInit() override;
    void SimUpdate(const cTime& time) override;
    void OnPlay() { mMusic.Play(); }

    PluginMusic mMusic;
    struct sMusicPlayerAttributes {
        std::uint32_t mPlayMsg = 0;
    } mMusicPlayerAttributes;
};

struct alignas(16) HybridSeedMixerPlayer : HybridSeed {
    const char* mApplyMsg;
};

class cHybridMixerPlayer final : public cHybridAudioPlayerBase {
public:
    static inline std::uint32_t mBaseID = 0;
    static cMailbox& smMailbox;  // "AudioMixer", the audio mailbox gMixerMailbox

    bool Init(HybridSeed* seed) override;
    int DeInit() override;
    void SimUpdate(const cTime& time) override;

    PluginMixer mMixer;
    struct sMixerPlayerAttributes {
        std::uint32_t mApplyMsg = 0;
    } mMixerPlayerAttributes;
};

enum EReverbType : std::uint32_t { LARGE = 0, SMALL = 1 };

struct alignas(16) HybridSeedReverbPlayer : HybridSeed {
    const char* mSetReverbMsg;
    float mLevel;
    std::uint32_t mType;
};

class cHybridReverbPlayer final : public cHybridAudioPlayerBase {
public:
    static inline std::uint32_t mBaseID = 0;
    static inline std::uint8_t smStartReverb = 0;
    static inline std::uint8_t smStopReverb = 0;

    bool Init(HybridSeed* seed) override;
    int DeInit() override;
    void SimUpdate(const cTime& time) override;
    void OnSetLevel() { mReverb.SetLevel(mReverbPlayerAttributes.mLevel); }

    PluginReverb mReverb;
    struct sReverbPlayerAttributes {
        std::uint32_t mSetReverbMsg = 0;
        float mLevel = 0.0f;
        std::uint32_t mType = LARGE;
    } mReverbPlayerAttributes;
};

// The reverb player that applied its reverb last, or null.
inline cHybridReverbPlayer* g_pCurrentReverb = nullptr;
