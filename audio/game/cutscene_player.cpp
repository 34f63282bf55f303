/*
 * Plays a soundtrack on one emitter, made at the first Play and reused until ReleaseEmitter. Play
 * starts an event and leaves its hash in m_LastPlayedHash; Update watches that hash and replays
 * the event until it sounds or the retries run out. Delayed starts and stops are time stamps
 * reckoned from mNowMs, with 0 meaning none, and they come due in Update, so the clock must be
 * told before a delay is asked for.
 */
#include "audio/game/cutscene_player.h"

#include <cstdio>
#include <cstring>

#include "framework/services/audio_main.h"
#include "framework/services/game_audio_services.h"

// The emitter goes back through mHost, so the host must outlive the player.
CutscenePlayer::~CutscenePlayer() {
    ReleaseEmitter();
}

void CutscenePlayer::ReleaseEmitter() {
    if (m_pEmitter != nullptr) {
        mHost.RemoveEmitter(m_pEmitter);
        m_pEmitter = nullptr;
    }
    m_LastPlayedHash = 0;
    m_DelayedStartTimeStamp = 0;
    m_DelayedStopTimeStamp = 0;
}

bool CutscenePlayer::PlayByMovieName(const char* name) {
    const char* dot = std::strchr(name, '.');
    const std::size_t length = dot != nullptr ? static_cast<std::size_t>(dot - name) : std::strlen(name);
    for (const MovieEventMapping& row : sg_MovieEventMappings) {
        // Only the part before the dot is compared: "PassportIce.x" compares 11 characters. A
        // shortened name matches too and the earliest row wins, so "Passport" plays
        // passport_explaination.
        if (std::strncmp(row.mMovie, name, length) == 0) {
            return Play(audio::SoundNameHash(row.mCategory), audio::SoundNameHash(row.mEvent));
        }
    }
    return Play(0, 0);
}

bool CutscenePlayer::Play(std::uint32_t category, std::uint32_t event) {
    mHost.SetSnapshot(audio::SoundNameHash("fmv-in"), 0);
    // A stop still pending from the sound before would otherwise cut this one short.
    m_DelayedStopTimeStamp = 0;
    m_LastPlayedHash = 0;
    if (m_pEmitter == nullptr) {
        m_pEmitter = mHost.CreateEmitter(category);
    } else {
        m_pEmitter->AttachResource(audio::ResourceId{category});
    }
    if (m_pEmitter == nullptr) {
        return false;
    }
    m_pEmitter->PlayEvent(event);
    if (!m_pEmitter->IsPlaying()) {  // the runtime has no such event
        return false;
    }
    m_LastPlayedHash = event;
    m_RetryCount = 0;
    return true;
}

bool CutscenePlayer::DelayedStart(std::uint32_t id, std::int32_t delayMs) {
    if (!Play(id, id)) {
        return false;
    }
    // The event is started first and then held; Update lets it go at the stamp, for example at
    // 1500 when mNowMs is 1000 and delayMs is 500.
    Pause();
    m_DelayedStartTimeStamp = mNowMs + delayMs;
    return true;
}

void CutscenePlayer::Stop() {
    mHost.SubtitlesEnd();
    StopNow();
}

void CutscenePlayer::StopNow() {
    m_DelayedStartTimeStamp = 0;
    if (m_pEmitter != nullptr) {
        m_pEmitter->Stop();
    }
    m_LastPlayedHash = 0;
}

void CutscenePlayer::DelayedStop(std::int32_t delayMs) {
    m_DelayedStopTimeStamp = mNowMs + delayMs;
}

bool CutscenePlayer::IsPlaying() const {
    return m_pEmitter != nullptr && m_pEmitter->IsPlaying();
}

void CutscenePlayer::Pause() {
    if (m_pEmitter != nullptr) {
        m_pEmitter->Pause();
        mHost.SubtitlesPause();
    }
}

void CutscenePlayer::UnPause() {
    if (m_pEmitter != nullptr) {
        m_pEmitter->UnPause();
        mHost.SubtitlesUnpause();
    }
}

std::int32_t CutscenePlayer::GetStreamCurrentTime() const {
    if (m_DelayedStartTimeStamp != 0 || m_pEmitter == nullptr) {
        return -1;
    }
    return mHost.StreamCurrentTime(*m_pEmitter);
}

void CutscenePlayer::Update(std::int32_t nowMs) {
    mNowMs = nowMs;
    if (m_LastPlayedHash != 0) {
        if (IsPlaying() && GetStreamCurrentTime() != -1) {
            m_LastPlayedHash = 0;  // it sounds
        } else if (!IsPlaying() && m_DelayedStartTimeStamp == 0 && m_RetryCount < kRetries) {
            char line[64];
            std::snprintf(line, sizeof line, "Cutscene player failed - Retry #%d\n", m_RetryCount);
            mHost.Report(line);
            // A nonzero hash implies an emitter, as ReleaseEmitter clears both. With kRetries at 5
            // the reports run from #0 to #4, one for each Update.
            m_pEmitter->PlayEvent(m_LastPlayedHash);
            ++m_RetryCount;
        } else {
            m_LastPlayedHash = 0;  // given up
        }
    }
    if (m_DelayedStartTimeStamp != 0 && m_DelayedStartTimeStamp <= nowMs) {
        m_DelayedStartTimeStamp = 0;
        if (m_pEmitter != nullptr) {
            m_pEmitter->UnPause();
            mHost.SubtitlesUnpause();
        }
    }
    // Tested after the delayed start, so when both are due in one Update the sound is let go and
    // then stopped.
    if (m_DelayedStopTimeStamp != 0 && m_DelayedStopTimeStamp <= nowMs) {
        mHost.SubtitlesEnd();
        StopNow();
        m_DelayedStopTimeStamp = 0;
    }
}
