/*
 * Runs a small state machine that moves the sound between play, pause and chapter transition. The
 * request methods act on the targets at once, enter a fade state and store a deadline; Step,
 * called on the same clock, later turns that state into its resting one and does the work that has
 * to wait for the fade's end. mPauseState decides what a request does, so a pause inside a
 * transition takes another path than one during play.
 */
#include "audio/game/audio_manager_fades.h"

#include "framework/services/game_audio_services.h"

namespace audio {

namespace {

using Flow = iFlowAudioServices;

}  // namespace

void AudioManagerFades::PauseGame(const std::int32_t fade, const std::int32_t now) {
    switch (mPauseState) {
        case Flow::eAudioFadeToPause:
        case Flow::eAudioPaused:
        case Flow::eAudioFadeToUnPause:
        case Flow::eAudioUnPaused:
        case Flow::eAudioFadeToGame:
            mTargets.SetSnapshot(SoundNameHash(kChapterSnapshot), fade);
            mTargets.PauseCutscene();
            mTargets.PauseSpeech();
            // With now at 5000 and a fade of 500 the deadline is 5500. Ambience plays on until
            // Step reaches it, so it fades with the mix instead of cutting off.
            mPauseStateChangeTime = now + fade;
            mPauseState = Flow::eAudioFadeToPause;
            break;
        case Flow::eAudioFadeToTransition:
        case Flow::eAudioTransition:
            // The transition has set the snapshot already, so besides the effects only the
            // cut-scene is held here.
            mTargets.PauseCutscene();
            mPauseState = Flow::eAudioTransitionPaused;
            break;
        case Flow::eAudioTransitionPaused:
            break;
    }
    mTargets.PauseAllSFX();
}

void AudioManagerFades::UnPauseGame(const std::int32_t now) {
    switch (mPauseState) {
        case Flow::eAudioFadeToPause:
        case Flow::eAudioPaused:
        case Flow::eAudioFadeToUnPause:
        case Flow::eAudioUnPaused:
            mTargets.SetSnapshot(SoundNameHash(kDefaultSnapshot), kUnPauseFadeMs);
            mPauseStateChangeTime = now + kUnPauseFadeMs;
            mTargets.ResumeCutscene();
            mTargets.ResumeSpeech();
            mTargets.PauseAmbience(false);
            mPauseState = Flow::eAudioFadeToGame;
            break;
        case Flow::eAudioFadeToTransition:
            mTargets.ResumeCutscene();
            mTargets.ResumeSpeech();
            mTargets.PauseAmbience(false);
            break;
        case Flow::eAudioTransitionPaused:
            mTargets.ResumeCutscene();
            mPauseState = Flow::eAudioTransition;
            break;
        case Flow::eAudioTransition:
        case Flow::eAudioFadeToGame:
            break;
    }
    mTargets.UnPauseAllSFX();
}

void AudioManagerFades::StartChapterEndFade(const std::int32_t fade, const std::int32_t now) {
    // A level can end out of a pause: what the pause held is released first, so that it fades out
    // with the mix.
    if (mPauseState == Flow::eAudioFadeToPause || mPauseState == Flow::eAudioPaused ||
        mPauseState == Flow::eAudioFadeToUnPause) {
        mTargets.ResumeCutscene();
        mTargets.ResumeSpeech();
        mTargets.PauseAmbience(false);
        mTargets.UnPauseAllSFX();
    }
    mPauseStateChangeTime = now + fade;
    mTargets.SetSnapshot(SoundNameHash(kChapterSnapshot), fade);
    mPauseState = Flow::eAudioFadeToTransition;
}

void AudioManagerFades::StartChapterBeginFade(const std::int32_t fade, const std::int32_t now) {
    // Without a chapter end before it there is nothing to fade back from, and state and deadline
    // stay untouched.
    if (mPauseState != Flow::eAudioFadeToTransition && mPauseState != Flow::eAudioTransition &&
        mPauseState != Flow::eAudioTransitionPaused) {
        return;
    }
    mTargets.SetSnapshot(SoundNameHash(kDefaultSnapshot), fade);
    mPauseStateChangeTime = now + fade;
    mPauseState = Flow::eAudioFadeToGame;
}

void AudioManagerFades::Step(const std::int32_t now) {
    // Resting states get past this test too, since their deadline stays in the past; they end in
    // the default case.
    if (mPauseStateChangeTime > now) {
        return;
    }
    switch (mPauseState) {
        case Flow::eAudioFadeToPause:
            mTargets.PauseAmbience(true);
            mPauseState = Flow::eAudioPaused;
            break;
        case Flow::eAudioFadeToUnPause:
        case Flow::eAudioFadeToGame:
            mPauseState = Flow::eAudioUnPaused;
            break;
        case Flow::eAudioFadeToTransition:
            mPauseState = Flow::eAudioTransition;
            mTargets.PlayMusicEvent(SoundNameHash(kLegacyMusicCategory), SoundNameHash("Fadeout1s"));
            mTargets.StopSpeech();
            break;
        default:
            break;
    }
}

void AudioManagerFades::Reset(const std::int32_t now) {
    // From eAudioPaused this starts the usual fade to the game; from eAudioTransition it only lets
    // the sound effects go and the state stays.
    if (mPauseState == Flow::eAudioPaused || mPauseState == Flow::eAudioTransition) {
        UnPauseGame(now);
    }
    mTargets.PlayMusicEvent(SoundNameHash(kLegacyMusicCategory), SoundNameHash("ResetMusicLogic"));
    mTargets.ResetMusic(SoundNameHash(kLegacyMusicCategory));
    mTargets.ResetLowPass();
    mTargets.StopSpeech();
}

}  // namespace audio
