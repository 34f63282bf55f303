// The soundtrack of a cut-scene or a movie on one emitter: a start retried while it does not sound, a delayed
// start and stop, the subtitles kept in step, and the stream position the picture follows. Movies name their
// soundtrack through a table of their names.
#pragma once
#include <array>
#include <cstdint>

namespace audio {
class IEmitter;
}

// What the player reaches beyond its emitter: the mixer's snapshots, the stream position, the subtitles.
class iCutsceneAudioHost {
public:
    virtual ~iCutsceneAudioHost() = default;
    [[nodiscard]] virtual audio::IEmitter* CreateEmitter(std::uint32_t category) = 0;
    virtual void RemoveEmitter(audio::IEmitter* emitter) = 0;
    virtual void SetSnapshot(std::uint32_t hash, std::uint32_t fadeMs) = 0;
    // The playing stream's position in ms; -1 without the sound-effect handler.
    [[nodiscard]] virtual std::int32_t StreamCurrentTime(audio::IEmitter& emitter) = 0;
    virtual void SubtitlesEnd() = 0;
    virtual void SubtitlesPause() = 0;
    virtual void SubtitlesUnpause() = 0;
    virtual void Report(const char* line) { (void)line; }
};

struct MovieEventMapping {
    const char* mMovie;
    const char* mCategory;
    const char* mEvent;
};

inline constexpr std::array<MovieEventMapping, 13> sg_MovieEventMappings = {{
    {"VantorLogo", "logomovie", "brimbo_logo"},
    {"DunmoorLogo", "cutscenes", "qv_logo"},
    {"VantorRichestTutorialIntro", "cutscenes", "mrvantp_intro"},
    {"VantorAttract", "cutscenes", "vantor_attract"},
    {"RichestExplanation", "cutscenes", "richest_explaination"},
    {"PassportExplanation", "cutscenes", "passport_explaination"},
    {"PassportCardboard", "cutscenes", "passport_card"},
    {"PassportCheese", "cutscenes", "passport_cheese"},
    {"PassportDeco", "cutscenes", "passport_deco"},
    {"PassportFuture", "cutscenes", "passport_future"},
    {"PassportIce", "cutscenes", "passport_ice"},
    {"PassportJungle", "cutscenes", "passport_jungle"},
    {"PassportSweets", "cutscenes", "passport_sweets"},
}};

class CutscenePlayer {
public:
    static constexpr int kRetries = 5;

    explicit CutscenePlayer(iCutsceneAudioHost& host) : mHost(host) {}
    ~CutscenePlayer();
    CutscenePlayer(const CutscenePlayer&) = delete;
    CutscenePlayer& operator=(const CutscenePlayer&) = delete;

    // The row whose movie name begins the given name up to its first dot; category and event 0 without one.
    bool PlayByMovieName(const char* name);
    // True when the event plays: the runtime found it.
    bool Play(std::uint32_t category, std::uint32_t event);
    // Plays the id as category and event, held until delayMs have passed.
    bool DelayedStart(std::uint32_t id, std::int32_t delayMs);
    void Stop();
    void DelayedStop(std::int32_t delayMs);
    [[nodiscard]] bool IsPlaying() const;
    void Pause();
    void UnPause();
    // -1 while a delayed start is pending or without the sound-effect handler.
    [[nodiscard]] std::int32_t GetStreamCurrentTime() const;
    // nowMs: the render clock.
    void Update(std::int32_t nowMs);

    // Hands the emitter back, before the audio module that made it goes.
    void ReleaseEmitter();

    [[nodiscard]] std::uint32_t GetLastPlayedHash() const { return m_LastPlayedHash; }
    void SetNow(std::int32_t nowMs) { mNowMs = nowMs; }

private:
    void StopNow();

    iCutsceneAudioHost& mHost;
    audio::IEmitter* m_pEmitter = nullptr;
    std::uint32_t m_LastPlayedHash = 0;
    std::int32_t m_DelayedStopTimeStamp = 0;
    std::int32_t m_DelayedStartTimeStamp = 0;
    std::int32_t m_RetryCount = 0;
    std::int32_t mNowMs = 0;  // the render clock as last told
};

// The movie player's audio clock over the cut-scene player.
class CutScene_AudioSync {
public:
    explicit CutScene_AudioSync(CutscenePlayer& player) : mPlayer(player) {}
    [[nodiscard]] std::int32_t GetStreamCurrentTime() const {
        const std::int32_t time = mPlayer.GetStreamCurrentTime();
        return time == -1 ? 0 : time;
    }
    [[nodiscard]] bool IsAudioFinished() const { return !mPlayer.IsPlaying(); }
    void Pause() { mPlayer.Pause(); }
    void UnPause() { mPlayer.UnPause(); }

private:
    CutscenePlayer& mPlayer;
};
