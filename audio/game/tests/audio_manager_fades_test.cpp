/*
 * Drives the pause and chapter fades as a state machine with no audio behind it. A Log takes the
 * place of the fade targets and writes each effect as a word, so one string shows both what
 * happened and in which order. An operation may start a fade by setting a state and a deadline,
 * and Step ends that fade once the time it is given reaches the deadline. Two tables check single
 * operations and single deadlines from a forced state; the later tests run longer sequences, where
 * one operation replaces the fade of another, and the reset on quitting a game.
 */
#include "audio/game/audio_manager_fades.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/services/game_audio_services.h"

namespace audio_manager_fades_test {

using Flow = iFlowAudioServices;

// Writes each effect as a word: what the fades did, in order.
class Log final : public audio::IAudioFadeTargets {
public:
    // A snapshot other than the default is written as the chapter one, with its fade time behind
    // it: a fade of 500 gives "chapter/500".
    void SetSnapshot(std::uint32_t snapshot, std::int32_t fade) override {
        Add((snapshot == audio::SoundNameHash("default") ? "default/" : "chapter/") + std::to_string(fade));
    }
    void PauseCutscene() override { Add("cutscene-"); }
    void ResumeCutscene() override { Add("cutscene+"); }
    void PauseSpeech() override { Add("speech-"); }
    void ResumeSpeech() override { Add("speech+"); }
    void PauseAmbience(bool pause) override { Add(pause ? "ambience-" : "ambience+"); }
    void PauseAllSFX() override { Add("sfx-"); }
    void UnPauseAllSFX() override { Add("sfx+"); }
    // The category is checked here because the word does not carry it; an event other than the
    // one-second fade out is written as "resetmusic".
    void PlayMusicEvent(std::uint32_t category, std::uint32_t event) override {
        EXPECT_EQ(category, audio::SoundNameHash(audio::kLegacyMusicCategory));
        Add(event == audio::SoundNameHash("Fadeout1s") ? "fadeout" : "resetmusic");
    }
    void StopSpeech() override { Add("speechstop"); }
    void ResetMusic(std::uint32_t) override { Add("musicstop"); }
    void ResetLowPass() override { Add("lowpass"); }

    // Single spaces between words and none in front, so an expected string must match word for
    // word and in order.
    void Add(const std::string& word) { mText += mText.empty() ? word : " " + word; }
    std::string mText;
};

enum class Op { kPause, kUnPause, kEndFade, kBeginFade };

TEST(AudioManagerFades, EveryOperationFromEveryState) {
    struct Case {
        Flow::AudioPauseState from;
        Op op;
        Flow::AudioPauseState to;
        const char* effects;
        bool deadline;  // the deadline moved to now + fade
    };
    // Outside a transition a pause holds cut-scene, speech and effects but not yet the ambience,
    // which waits for the fade's end. During a transition it sets no snapshot and leaves speech
    // alone. An end fade from a pause first resumes what was held: from eAudioPaused the four "+"
    // words come before "chapter/500", and the deadline is 10000 + 500. A begin fade acts on the
    // three transition states and does nothing elsewhere.
    const Case cases[] = {
        {Flow::eAudioUnPaused, Op::kPause, Flow::eAudioFadeToPause, "chapter/500 cutscene- speech- sfx-", true},
        {Flow::eAudioFadeToGame, Op::kPause, Flow::eAudioFadeToPause, "chapter/500 cutscene- speech- sfx-", true},
        {Flow::eAudioPaused, Op::kPause, Flow::eAudioFadeToPause, "chapter/500 cutscene- speech- sfx-", true},
        {Flow::eAudioFadeToTransition, Op::kPause, Flow::eAudioTransitionPaused, "cutscene- sfx-", false},
        {Flow::eAudioTransition, Op::kPause, Flow::eAudioTransitionPaused, "cutscene- sfx-", false},
        {Flow::eAudioTransitionPaused, Op::kPause, Flow::eAudioTransitionPaused, "sfx-", false},
        {Flow::eAudioFadeToPause, Op::kUnPause, Flow::eAudioFadeToGame, "default/1000 cutscene+ speech+ ambience+ sfx+",
         false},
        {Flow::eAudioUnPaused, Op::kUnPause, Flow::eAudioFadeToGame, "default/1000 cutscene+ speech+ ambience+ sfx+",
         false},
        {Flow::eAudioFadeToTransition, Op::kUnPause, Flow::eAudioFadeToTransition, "cutscene+ speech+ ambience+ sfx+",
         false},
        {Flow::eAudioTransitionPaused, Op::kUnPause, Flow::eAudioTransition, "cutscene+ sfx+", false},
        {Flow::eAudioTransition, Op::kUnPause, Flow::eAudioTransition, "sfx+", false},
        {Flow::eAudioFadeToGame, Op::kUnPause, Flow::eAudioFadeToGame, "sfx+", false},
        {Flow::eAudioPaused, Op::kEndFade, Flow::eAudioFadeToTransition, "cutscene+ speech+ ambience+ sfx+ chapter/500",
         true},
        {Flow::eAudioUnPaused, Op::kEndFade, Flow::eAudioFadeToTransition, "chapter/500", true},
        {Flow::eAudioFadeToGame, Op::kEndFade, Flow::eAudioFadeToTransition, "chapter/500", true},
        {Flow::eAudioTransition, Op::kBeginFade, Flow::eAudioFadeToGame, "default/500", true},
        {Flow::eAudioTransitionPaused, Op::kBeginFade, Flow::eAudioFadeToGame, "default/500", true},
        {Flow::eAudioUnPaused, Op::kBeginFade, Flow::eAudioUnPaused, "", false},
        {Flow::eAudioFadeToGame, Op::kBeginFade, Flow::eAudioFadeToGame, "", false},
        // The state nothing enters behaves as a pause, and the remaining sources of each row.
        {Flow::eAudioFadeToUnPause, Op::kPause, Flow::eAudioFadeToPause, "chapter/500 cutscene- speech- sfx-", true},
        {Flow::eAudioPaused, Op::kUnPause, Flow::eAudioFadeToGame, "default/1000 cutscene+ speech+ ambience+ sfx+",
         false},
        {Flow::eAudioFadeToUnPause, Op::kUnPause, Flow::eAudioFadeToGame,
         "default/1000 cutscene+ speech+ ambience+ sfx+", false},
        {Flow::eAudioFadeToPause, Op::kEndFade, Flow::eAudioFadeToTransition,
         "cutscene+ speech+ ambience+ sfx+ chapter/500", true},
        {Flow::eAudioFadeToUnPause, Op::kEndFade, Flow::eAudioFadeToTransition,
         "cutscene+ speech+ ambience+ sfx+ chapter/500", true},
        {Flow::eAudioFadeToTransition, Op::kEndFade, Flow::eAudioFadeToTransition, "chapter/500", true},
        {Flow::eAudioTransition, Op::kEndFade, Flow::eAudioFadeToTransition, "chapter/500", true},
        {Flow::eAudioTransitionPaused, Op::kEndFade, Flow::eAudioFadeToTransition, "chapter/500", true},
        {Flow::eAudioFadeToTransition, Op::kBeginFade, Flow::eAudioFadeToGame, "default/500", true},
        {Flow::eAudioFadeToPause, Op::kBeginFade, Flow::eAudioFadeToPause, "", false},
        {Flow::eAudioPaused, Op::kBeginFade, Flow::eAudioPaused, "", false},
        {Flow::eAudioFadeToUnPause, Op::kBeginFade, Flow::eAudioFadeToUnPause, "", false},
    };
    for (const Case& c : cases) {
        Log log;
        audio::AudioManagerFades fades(log);
        // Forces the state without any effect or deadline, so the log holds just what the
        // operation did.
        fades.SetState(c.from);
        switch (c.op) {
            case Op::kPause:
                fades.PauseGame(500, 10000);
                break;
            case Op::kUnPause:
                fades.UnPauseGame(10000);
                break;
            case Op::kEndFade:
                fades.StartChapterEndFade(500, 10000);
                break;
            case Op::kBeginFade:
                fades.StartChapterBeginFade(500, 10000);
                break;
        }
        const std::string what = std::to_string(c.from) + " op " + std::to_string(static_cast<int>(c.op));
        EXPECT_EQ(fades.GetState(), c.to) << what;
        EXPECT_EQ(log.mText, c.effects) << what;
        // False means the deadline is not looked at, not that it stood still: UnPauseGame brings a
        // fade time of its own, 1000, which would not match 10500.
        if (c.deadline) {
            EXPECT_EQ(fades.GetDeadline(), 10500) << what;
        }
    }
}

// A deadline that passed ends the four fading states and nothing else.
TEST(AudioManagerFades, APassedDeadlineEndsOnlyTheFades) {
    struct Case {
        Flow::AudioPauseState from;
        Flow::AudioPauseState to;
        const char* effects;
    };
    // Two endings have effects: the pause fade now holds the ambience, and the transition fade
    // sends the music its fade out before stopping speech. The resting states ignore the deadline.
    const Case cases[] = {
        {Flow::eAudioFadeToPause, Flow::eAudioPaused, "ambience-"},
        {Flow::eAudioPaused, Flow::eAudioPaused, ""},
        {Flow::eAudioFadeToUnPause, Flow::eAudioUnPaused, ""},
        {Flow::eAudioUnPaused, Flow::eAudioUnPaused, ""},
        {Flow::eAudioFadeToTransition, Flow::eAudioTransition, "fadeout speechstop"},
        {Flow::eAudioTransition, Flow::eAudioTransition, ""},
        {Flow::eAudioTransitionPaused, Flow::eAudioTransitionPaused, ""},
        {Flow::eAudioFadeToGame, Flow::eAudioUnPaused, ""},
    };
    for (const Case& c : cases) {
        Log log;
        audio::AudioManagerFades fades(log);
        // SetState sets no deadline, so a real fade supplies one. Its effects are wiped from the
        // log, and the forced state then keeps the deadline of 1500.
        fades.StartChapterEndFade(500, 1000);  // a deadline at 1500
        log.mText.clear();
        fades.SetState(c.from);
        // One short of the deadline changes nothing; the deadline itself, 1500, already counts as
        // passed.
        fades.Step(1499);
        EXPECT_EQ(fades.GetState(), c.from) << c.from;
        EXPECT_EQ(log.mText, "") << c.from;
        fades.Step(1500);
        EXPECT_EQ(fades.GetState(), c.to) << c.from;
        EXPECT_EQ(log.mText, c.effects) << c.from;
    }
}

TEST(AudioManagerFades, FadesEndOnTheRenderClock) {
    Log log;
    audio::AudioManagerFades fades(log);
    // A pause undone before its fade ended: the ambience was never paused.
    fades.PauseGame(500, 0);
    fades.Step(100);
    fades.UnPauseGame(100);
    EXPECT_EQ(fades.GetState(), Flow::eAudioFadeToGame);
    // The un-pause at 100 replaced the pause's deadline of 500 with 100 + 1000. Had the old one
    // stayed, the fade would be over by this step.
    fades.Step(1099);
    EXPECT_EQ(fades.GetState(), Flow::eAudioFadeToGame);
    fades.Step(1100);
    EXPECT_EQ(fades.GetState(), Flow::eAudioUnPaused);
    EXPECT_EQ(log.mText.find("ambience-"), std::string::npos);

    // A pause that ran its course pauses the ambience.
    log.mText.clear();
    fades.PauseGame(500, 2000);
    fades.Step(2500);
    EXPECT_EQ(fades.GetState(), Flow::eAudioPaused);
    EXPECT_EQ(log.mText, "chapter/500 cutscene- speech- sfx- ambience-");

    // A chapter's end: the music fades out once and speech stops when the fade is over; the next level's
    // start fades back in.
    log.mText.clear();
    // Forced back into the game, so no un-pause words come into the log.
    fades.SetState(Flow::eAudioUnPaused);
    fades.StartChapterBeginFade(300, 3000);  // nothing while in the game
    fades.StartChapterEndFade(2000, 3000);
    fades.Step(4999);
    EXPECT_EQ(fades.GetState(), Flow::eAudioFadeToTransition);
    fades.Step(5000);
    // A second step past the deadline adds nothing: the state has already left the fade, which is
    // why "fadeout" appears once in the log.
    fades.Step(5100);
    EXPECT_EQ(fades.GetState(), Flow::eAudioTransition);
    EXPECT_EQ(log.mText, "chapter/2000 fadeout speechstop");
    // The fade back runs from 6000 for 1500, so the step at 7500 lands exactly on its deadline.
    fades.StartChapterBeginFade(1500, 6000);
    fades.Step(7500);
    EXPECT_EQ(fades.GetState(), Flow::eAudioUnPaused);
}

TEST(AudioManagerFades, QuittingAGameResetsTheMusicAndComesBackFromAPause) {
    Log log;
    audio::AudioManagerFades fades(log);
    fades.SetState(Flow::eAudioPaused);
    // Reset first does what an un-pause does in the current state, then resets the music, low-pass
    // and speech. From a pause that means the whole resume and a fade to the game.
    fades.Reset(0);
    EXPECT_EQ(fades.GetState(), Flow::eAudioFadeToGame);
    EXPECT_EQ(log.mText, "default/1000 cutscene+ speech+ ambience+ sfx+ resetmusic musicstop lowpass speechstop");
    log.mText.clear();
    fades.SetState(Flow::eAudioTransition);
    // An un-pause in a transition leaves the state as it is, so the reset does too, but the music,
    // low-pass and speech steps still follow.
    fades.Reset(0);
    EXPECT_EQ(fades.GetState(), Flow::eAudioTransition);  // only the sound effects come back
    EXPECT_EQ(log.mText, "sfx+ resetmusic musicstop lowpass speechstop");
}

}  // namespace audio_manager_fades_test
