// The programs' sound as a user gets it with -sound: the four-channel mix and the remotes' speakers as WAV
// files that follow the run's own clock. Without movies the boot plays nothing, so the mix is silence of the
// run's length; with them the logos and the title's opening movie play their soundtracks through the sound
// engine.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "audio/game/sound_tables.h"
#include "tests/e2e/board_music.h"
#include "tests/e2e/classic_person_script.h"
#include "tests/e2e/pack_tones.h"
#include "tests/e2e/program_paths.h"
#include "tests/e2e/program_process.h"
#include "tests/support/wav_measure.h"
#include "tools/sound/sound_pack.h"

namespace sound_program_e2e {  // unity builds join the end-to-end tests' files
namespace {

namespace fs = std::filesystem;

class SoundProgramTest : public testing::Test {
protected:
    void SetUp() override {
        mRoot = fs::temp_directory_path() / ("vantor-sound-" + std::to_string(::getpid()));
        fs::remove_all(mRoot);
        fs::create_directories(mRoot / "sound");
    }
    void TearDown() override { fs::remove_all(mRoot); }

    fs::path mRoot;
};

// 100 steps of 50 ms are 5 s: 1666 whole frames of 96 samples.
TEST_F(SoundProgramTest, TheEngineProgramWritesItsMixAndSpeakersAlongItsClock) {
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::Vantor(), "-NoFMV", "-saveroot=" + (mRoot / "save").string(),
                                     "-sound=" + (mRoot / "sound").string(), "-MaxFrames=100"},
                                    {}, 300);
    EXPECT_EQ(run.status, 1) << run.err;  // the limit ends the run
    EXPECT_NE(run.err.find("vantor: writing the sound into"), std::string::npos) << run.err;
    wav::Sound mix;
    std::string error;
    ASSERT_TRUE(wav::Read((mRoot / "sound" / "mix.wav").string(), mix, &error)) << error;
    EXPECT_EQ(mix.channels, 4);
    EXPECT_EQ(mix.rate, 32000);
    EXPECT_EQ(mix.Frames(), 1666 * 96);
    EXPECT_EQ(wav::Peak(mix.samples), 0);
    for (int c = 0; c < 4; ++c) {
        wav::Sound remote;
        ASSERT_TRUE(wav::Read((mRoot / "sound" / ("remote" + std::to_string(c) + ".wav")).string(), remote, &error))
            << error;
        EXPECT_EQ(remote.channels, 1);
        EXPECT_EQ(remote.rate, 6000);
    }
}

// Where the tone at `hz` first reaches `level` in the front left channel, to a stretch of `hop` frames (each
// measured over two); -1 when it never does.
std::int64_t ToneOnset(const wav::Sound& mix, double hz, double level, std::int64_t hop, std::int64_t from = 0) {
    for (std::int64_t at = from; at + 2 * hop <= mix.Frames(); at += hop) {
        if (wav::ToneLevel(mix.Channel(0, at, at + 2 * hop), mix.rate, hz) >= level) {
            return at;
        }
    }
    return -1;
}

// The boot as a person answers it (the autosave warning and the new save's question, each lit with the d-pad
// and chosen with A) up to the title, whose opening movie carries the tune: four rising notes of a quarter of
// a second each, heard from the movie's first frame in the mix's front channels. As the opening ends and its
// loop starts, the screen plays the sound pack's "page_back", heard as its two tones.
TEST_F(SoundProgramTest, TheTitlesOpeningMoviePlaysItsTuneAndItsLoopThePacksPageBack) {
    const fs::path script = mRoot / "walk.txt";
    {
        std::ofstream out(script);
        out << "0 200 -\n0 2 DOWN\n0 10 -\n0 2 A\n0 150 -\n0 2 DOWN\n0 10 -\n0 2 A\n0 500 -\n";
    }
    const program_process::ProcessRun run = program_process::RunProcess(
        {program_paths::Vantor(), "-saveroot=" + (mRoot / "save").string(), "-sound=" + (mRoot / "sound").string(),
         "-remotes=" + script.string(), "-MaxFrames=900"},
        {}, 300);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err.find("sound engine did not start"), std::string::npos) << run.err;
    wav::Sound mix;
    std::string error;
    ASSERT_TRUE(wav::Read((mRoot / "sound" / "mix.wav").string(), mix, &error)) << error;
    const std::vector<std::int16_t> left = mix.Channel(0);
    ASSERT_GT(wav::Peak(left), 1000) << "the mix is silent";
    const std::int64_t ms = mix.rate / 1000;
    const std::int64_t hop = 25 * ms;
    const std::vector<std::int64_t> onsets = wav::Onsets(left, 500.0, 320);
    constexpr std::int64_t kNote = 32000 / 4;
    const double notes[] = {392.0, 440.0, 493.88, 523.25};
    // The tune's first G, after the logos' soundtracks (logo_sound_program_test.cpp).
    std::int64_t start = -1;
    for (const std::int64_t onset : onsets) {
        if (std::abs(wav::PitchHz(mix.Channel(0, onset + kNote / 4, onset + kNote * 3 / 4), mix.rate) - notes[0]) <
            notes[0] * 0.02) {
            start = onset;
            break;
        }
    }
    ASSERT_GE(start, 0) << "the title's tune never played";
    for (int n = 0; n < 4; ++n) {
        // The middle of each note, clear of the steps between them.
        const std::int64_t from = start + n * kNote + kNote / 4;
        EXPECT_NEAR(wav::PitchHz(mix.Channel(0, from, from + kNote / 2), mix.rate), notes[n], notes[n] * 0.02)
            << "note " << n;
        EXPECT_GT(wav::Rms(mix.Channel(1, from, from + kNote / 2)), 500.0) << "note " << n << " on the right";
    }

    // "page_back" as the opening's second ends and its loop is started.
    const Tools::TonePair tones = pack_tones::TonesOf("GUI", "page_back");
    constexpr double kPackLevel = 300.0;
    const std::int64_t low = ToneOnset(mix, tones.low, kPackLevel, hop, start);
    ASSERT_GE(low, 0) << "page_back (" << tones.low << " and " << tones.high << " Hz) is never heard";
    EXPECT_GE(low, start + 900 * ms) << "page_back before the opening ends";
    EXPECT_LE(low, start + 1600 * ms) << "page_back long after the opening ends";
    EXPECT_NEAR(static_cast<double>(ToneOnset(mix, tones.high, kPackLevel, hop, start) - low), 0.0,
                static_cast<double>(hop));
}

// A sound directory that is not there is refused before the run starts, with what the option wants.
TEST_F(SoundProgramTest, ASoundDirectoryThatIsNotThereIsRefused) {
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::Vantor(), "-NoFMV", "-saveroot=" + (mRoot / "save").string(),
                                     "-sound=" + (mRoot / "missing").string(), "-MaxFrames=20"},
                                    {}, 300);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("-sound needs a directory that exists"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("reached its limit"), std::string::npos) << run.err;
}

TEST_F(SoundProgramTest, TheMiniGameProgramWritesItsMixToo) {
    const program_process::ProcessRun run = program_process::RunProcess(
        {program_paths::MiniGame(), "-Game=GoToJail", "-MaxFrames=40", "-sound=" + (mRoot / "sound").string()}, {},
        300);
    wav::Sound mix;
    std::string error;
    ASSERT_TRUE(wav::Read((mRoot / "sound" / "mix.wav").string(), mix, &error)) << error << run.err;
    EXPECT_EQ(mix.channels, 4);
    EXPECT_GT(mix.Frames(), 0);
    EXPECT_TRUE(fs::exists(mRoot / "sound" / "remote0.wav"));
}

// The loudest 5 ms (or less) of the front left channel's first differences over [from, to): the percussion
// hits' hiss is strong there, notes and tones weak.
double Hiss(const wav::Sound& mix, const std::int64_t from, const std::int64_t to) {
    const std::vector<std::int16_t> part = mix.Channel(0, std::max<std::int64_t>(from - 1, 0), to);
    const std::size_t kWindow = std::min<std::size_t>(160, part.size() - 1);
    double loudest = 0.0;
    for (std::size_t at = 1; at + kWindow <= part.size(); at += kWindow / 2) {
        double sum = 0.0;
        for (std::size_t i = at; i < at + kWindow; ++i) {
            const double d = static_cast<double>(part[i]) - part[i - 1];
            sum += d * d;
        }
        loudest = std::max(loudest, std::sqrt(sum / kWindow));
    }
    return loudest;
}

// GoToJail's music as a user hears it: after the instructions' tune, the project's one-bar tune at 120
// beats a minute, each of its four notes on a beat of the bar the first G places, bar after bar without
// drifting, and a percussion hit from the bank track on each of those beats, none between them; when the
// game ends, its end music comes in on a bar line (its first note, the G below, opens a bar), broadened: its
// quick notes, 250 ms each in its tune, last 375 ms (the end sets the time stretch to 1.5, and the tune's
// stream carries the analysis), each at its own pitch.
TEST_F(SoundProgramTest, GoToJailsMusicFallsOnTheProjectsBeatsAndItsEndOnABarLine) {
    const program_process::ProcessRun run = program_process::RunProcess(
        {program_paths::MiniGame(), "-Game=GoToJail", "-MaxFrames=1400", "-sound=" + (mRoot / "sound").string()}, {},
        300);
    wav::Sound mix;
    std::string error;
    ASSERT_TRUE(wav::Read((mRoot / "sound" / "mix.wav").string(), mix, &error)) << error << run.err;
    constexpr std::int64_t kBeat = 32000 / 2;
    constexpr std::int64_t kHop = 32000 / 100;
    const double loop[] = {523.25, 659.25, 783.99, 659.25};
    constexpr double kEndsFirst = 392.0;
    constexpr double kHit = 3000.0;  // a hit's hiss; the notes alone stay under 1000
    auto pitch = [&mix](std::int64_t from, std::int64_t length) {
        return wav::PitchHz(mix.Channel(0, from, from + length), mix.rate);
    };
    // The beat's note: of the tune's notes and the end's first, the one whose tone is loudest. A pitch estimate
    // is led astray by the game's sounds over the tune (the whistle and siren, the engine, the runners' jumps
    // and landings, a runner safe or caught), whose tones line up with multiples of the notes' periods.
    auto note = [&mix, &loop](std::int64_t from, std::int64_t length) {
        const std::vector<std::int16_t> part = mix.Channel(0, from, from + length);
        double loudest = kEndsFirst;
        for (const double hz : loop) {
            loudest = wav::ToneLevel(part, mix.rate, hz) > wav::ToneLevel(part, mix.rate, loudest) ? hz : loudest;
        }
        return loudest;
    };
    auto near = [](double hz, double want) { return std::abs(hz - want) < want * 0.02; };
    auto hiss = [&mix](std::int64_t from, std::int64_t to) { return Hiss(mix, from, to); };
    constexpr std::int64_t kMs = 32;
    // Where that hiss first passes a hit's level over a millisecond; -1 when it never does.
    auto onset = [&mix, &hiss](std::int64_t from, std::int64_t to) -> std::int64_t {
        for (std::int64_t at = from; at + kMs <= to; at += kMs / 4) {
            if (hiss(at, at + kMs) > kHit) {
                return at;
            }
        }
        return -1;
    };
    // The loop's G is its third beat, and no other tune's: the bar starts two beats before it. The countdown's
    // voice, over the instructions' tune, passes through that pitch now and then, but never holds the G.
    auto heldG = [&](std::int64_t at) {
        return near(pitch(at, kHop), loop[2]) &&
               wav::ToneLevel(mix.Channel(0, at, at + 10 * kHop), mix.rate, loop[2]) > 1000.0;
    };
    std::int64_t g = 0;
    while (g + kHop <= mix.Frames() && !heldG(g)) {
        g += kHop;
    }
    ASSERT_LT(g + kHop, mix.Frames()) << "GoToJail's tune never played";
    const std::int64_t start = g - 2 * kBeat;
    std::int64_t endBeat = -1;
    int bars = 0;
    std::vector<double> hits;  // each beat's hiss
    std::vector<std::int64_t> onsets;
    for (std::int64_t beat = 0; start + (beat + 1) * kBeat <= mix.Frames() && endBeat < 0; ++beat) {
        // The beat's first 190 ms, clear of the step into it: the end's first note lasts 250 ms.
        const double hz = note(start + beat * kBeat + kBeat / 16, kBeat * 3 / 8);
        if (near(hz, kEndsFirst)) {
            endBeat = beat;
        } else {
            // The timeline's whistle and siren sound over the first beat, as the tune comes in.
            if (beat > 0) {
                EXPECT_NEAR(hz, loop[beat % 4], loop[beat % 4] * 0.02) << "beat " << beat;
            }
            bars += beat % 4 == 3 ? 1 : 0;
            const std::int64_t at = start + beat * kBeat;
            hits.push_back(hiss(at - 20 * kMs, at + 30 * kMs));
            EXPECT_LT(hiss(at + 100 * kMs, at + 400 * kMs), 2000.0)
                << "a hit between beats " << beat << " and " << beat + 1;
            onsets.push_back(onset(at - 20 * kMs, at + 30 * kMs));
        }
    }
    EXPECT_GE(bars, 4) << "the bar loops";
    ASSERT_GE(endBeat, 0) << "the end music never came";
    EXPECT_EQ(endBeat % 4, 0) << "the end enters on beat " << endBeat % 4 + 1 << " of a bar";
    // The end's first quick notes, G and C, each held 375 ms: at 300 ms the G still sounds, where at its tune's
    // own speed the C would have come in, and at 625 ms the C, where the E would have. (The program ends
    // before the rest of the end is heard.)
    {
        const double ends[] = {kEndsFirst, 523.25, 659.25};  // the E too, which a C held too short would be
        const std::int64_t e = start + endBeat * kBeat;
        constexpr std::int64_t kNote = 375 * kMs;
        ASSERT_LT(e + 2 * kNote + 100 * kMs, mix.Frames()) << "the end came too late to be heard out";
        auto endNote = [&](std::int64_t from) {
            const std::vector<std::int16_t> part = mix.Channel(0, from, from + 100 * kMs);
            double loudest = ends[0];
            for (const double hz : ends) {
                loudest = wav::ToneLevel(part, mix.rate, hz) > wav::ToneLevel(part, mix.rate, loudest) ? hz : loudest;
            }
            return loudest;
        };
        for (int n = 0; n < 2; ++n) {
            const std::int64_t from = e + n * kNote;
            EXPECT_EQ(endNote(from + 50 * kMs), ends[n]) << "the end's note " << n;
            EXPECT_EQ(endNote(from + 250 * kMs), ends[n]) << "the end's note " << n << " held on";
            EXPECT_NEAR(pitch(from + 50 * kMs, 250 * kMs), ends[n], ends[n] * 0.02) << "the end's note " << n;
        }
    }

    // The percussion enters on the tune's next beat and hits every beat of every bar, the bar line the
    // loudest, until the end is asked for in the last bar; there it stops after the beat it plays.
    bool stopped = false;
    for (std::size_t beat = 1; beat < hits.size(); ++beat) {
        const bool hit = hits[beat] > kHit;
        if (beat + 4 < static_cast<std::size_t>(endBeat)) {
            EXPECT_TRUE(hit) << "no hit on beat " << beat << ": " << hits[beat];
        }
        EXPECT_FALSE(stopped && hit) << "a hit on beat " << beat << " after the percussion stopped";
        stopped = stopped || !hit;
        if (!hit) {
            continue;
        }
        if (beat % 4 == 0) {
            EXPECT_GT(hits[beat], 2 * hits[beat - 1]) << "the bar line's hit is the accented one, beat " << beat;
        }
        // On the tune's beat, bar after bar: the grid is found to 10 ms, and each hit is placed again on the
        // tune's beat by the player's service, a few milliseconds early or late.
        const std::int64_t at = start + static_cast<std::int64_t>(beat) * kBeat;
        EXPECT_NEAR(static_cast<double>(onsets[beat] - at), 0.0, 20.0 * kMs) << "beat " << beat;
    }
}

// HOME pressed by a person in the middle of GoToJail: the music falls silent within the menu's 100 ms fade,
// stays silent with every other sound while the menu is open, and comes back over a second once it closes,
// the tune going on where it was.
TEST_F(SoundProgramTest, HomeHoldsTheGamesSoundAndFadesTheMusicUntilTheMenuCloses) {
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::MiniGame(), "-Game=GoToJail", "-Humans=0", "-MaxFrames=1000",
                                     "-sound=" + (mRoot / "sound").string()},
                                    "0 100 -\n0 2 A\n0 100 -\n0 2 A\n0 200 -\n0 2 HOME\n0 600 -\n", 300);
    wav::Sound mix;
    std::string error;
    ASSERT_TRUE(wav::Read((mRoot / "sound" / "mix.wav").string(), mix, &error)) << error << run.err;
    const std::vector<std::int16_t> left = mix.Channel(0);
    const std::int64_t ms = mix.rate / 1000;
    const std::vector<std::int64_t> onsets = wav::Onsets(left, 500.0, static_cast<int>(10 * ms));
    ASSERT_FALSE(onsets.empty()) << "no music";
    // The silences of a second or more once the music has begun: the menu's alone.
    std::vector<wav::Run> held;
    for (const wav::Run& gap : wav::Gaps(left, 1.0, static_cast<int>(10 * ms), 1000 * ms)) {
        if (gap.from > onsets.front()) {
            held.push_back(gap);
        }
    }
    ASSERT_EQ(held.size(), 1u) << "the music never fell silent, or fell silent more than once";
    const wav::Run menu = held.front();
    ASSERT_LT(menu.to + 2000 * ms, mix.Frames()) << "the music never came back";
    EXPECT_GT(wav::Rms(mix.Channel(0, menu.from - 1000 * ms, menu.from - 200 * ms)), 1000.0) << "playing until HOME";
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(wav::Peak(mix.Channel(c, menu.from, menu.to)), 0) << "channel " << c << " while the menu is open";
    }
    // Faded back in: its first quarter second well under the level a second later.
    const double back = wav::Rms(mix.Channel(0, menu.to, menu.to + 250 * ms));
    const double full = wav::Rms(mix.Channel(0, menu.to + 1250 * ms, menu.to + 2250 * ms));
    EXPECT_GT(full, 1000.0);
    EXPECT_LT(back, full / 2) << "the music came back at once";
    const double loop[] = {523.25, 659.25, 783.99};
    bool tune = false;
    for (std::int64_t at = menu.to + 1250 * ms; at + 100 * ms <= menu.to + 2250 * ms; at += 50 * ms) {
        const double hz = wav::PitchHz(mix.Channel(0, at, at + 100 * ms), mix.rate);
        for (const double note : loop) {
            tune = tune || std::abs(hz - note) < note * 0.02;
        }
    }
    EXPECT_TRUE(tune) << "GoToJail's tune does not go on after the menu";
}

// The mix of the mini-game `game` as its computer players play its first 500 frames, its sound written under
// `root`; false, with the program's log in `why`, when there is none.
bool HearMiniGame(const char* game, const fs::path& root, wav::Sound& mix, std::string& why) {
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::MiniGame(), std::string("-Game=") + game, "-MaxFrames=500",
                                     "-sound=" + (root / "sound").string()},
                                    {}, 300);
    if (wav::Read((root / "sound" / "mix.wav").string(), mix, &why)) {
        return true;
    }
    why += run.err;
    return false;
}

// Of the twenty tenths of a second from `from`, how many hold the tone at `level` or more.
int TenthsHeld(const wav::Sound& mix, double hz, std::int64_t from, double level) {
    const std::int64_t tenth = 100 * (mix.rate / 1000);
    int held = 0;
    for (std::int64_t at = from; at < from + 20 * tenth; at += tenth) {
        held += wav::ToneLevelAt(mix, hz, at) >= level ? 1 : 0;
    }
    return held;
}

// Where the tone at `hz` first reaches `level` and holds it for the next `tenths` tenths of a second; -1 when it
// never does, placed to a `hop` like ToneOnset (finer than wav::HeldToneOnset's tenth). The mini-games' spoken
// instructions and countdown pass through a tone's band now and then without holding it.
std::int64_t HeldOnset(const wav::Sound& mix, double hz, double level, std::int64_t hop, int tenths,
                       std::int64_t from = 0) {
    const std::int64_t tenth = 100 * (mix.rate / 1000);
    for (std::int64_t at = ToneOnset(mix, hz, level, hop, from); at >= 0;
         at = ToneOnset(mix, hz, level, hop, at + hop)) {
        int held = 0;
        while (held < tenths && wav::ToneLevelAt(mix, hz, at + hop + held * tenth) >= level) {
            ++held;
        }
        if (held == tenths) {
            return at;
        }
    }
    return -1;
}

// TrainRide as its computer drivers play it, heard under its music: as play starts, the horn (311 Hz, 700 ms)
// and the start's beep (1250 Hz, 300 ms) sound together, and the trains move off, each of the tracks' two
// loops (110 and 165 Hz) humming from then on while they run. None of it is heard before play.
TEST_F(SoundProgramTest, TrainRidesHornStartAndTracksAreHeardAsPlayStarts) {
    wav::Sound mix;
    std::string error;
    ASSERT_TRUE(HearMiniGame("TrainRide", mRoot, mix, error)) << error;
    const std::int64_t ms = mix.rate / 1000;
    const std::int64_t hop = 25 * ms;
    constexpr double kHorn = 311.13, kBeep = 1250.0, kTracks = 110.0, kTracks2 = 165.0;
    constexpr double kLevel = 1000.0;  // each is heard at 2000 or more, the music under 400 at each
    const std::int64_t horn = HeldOnset(mix, kHorn, kLevel, hop, 5);
    ASSERT_GE(horn, 0) << "no horn";
    const std::int64_t before = std::max<std::int64_t>(horn - 4 * hop, 0);  // past the countdown's voice
    EXPECT_NEAR(static_cast<double>(ToneOnset(mix, kBeep, kLevel, hop, before) - horn), 0.0, static_cast<double>(hop))
        << "the horn and the beep at once";
    auto level = [&mix](double hz, std::int64_t from) { return wav::ToneLevelAt(mix, hz, from); };
    EXPECT_GT(level(kHorn, horn + 500 * ms), kLevel) << "the horn holds";
    EXPECT_LT(level(kHorn, horn + 1000 * ms), kLevel / 10) << "the horn plays once";
    EXPECT_LT(level(kBeep, horn + 500 * ms), kLevel / 10) << "the beep plays once";
    for (const double hz : {kTracks, kTracks2}) {
        const std::int64_t hum = ToneOnset(mix, hz, kLevel, hop, before);
        ASSERT_GE(hum, 0) << hz << " Hz never heard";
        EXPECT_NEAR(static_cast<double>(hum - horn), 0.0, static_cast<double>(2 * hop)) << hz << " Hz";
        EXPECT_EQ(TenthsHeld(mix, hz, hum, kLevel), 20) << hz << " Hz, while every train still runs";
    }
}

// GoToJail's timeline as play starts, through the mini-games' sound slots, while the music plays on: the
// police whistle blown twice (2900 Hz, 150 ms, the second blast 300 ms after the first, each on a voice of its
// own: a multi event) and, with its first blast, the siren's wail, high then low (1900 Hz then 1500 Hz, 300 ms
// each, stitched on one voice without a gap), each heard once. The countdown's voice before them, heard
// unducked, reaches both bands now and then, so the whistle is the first held for a tenth and a hop, and the
// siren is looked for at it.
TEST_F(SoundProgramTest, GoToJailsTimelineBlowsTheWhistleTwiceAndWailsTheSirenHighThenLowAsPlayStarts) {
    wav::Sound mix;
    std::string error;
    ASSERT_TRUE(HearMiniGame("GoToJail", mRoot, mix, error)) << error;
    const std::int64_t ms = mix.rate / 1000;
    const std::int64_t hop = 25 * ms;
    constexpr double kWhistle = 2900.0, kHigh = 1900.0, kLow = 1500.0;
    constexpr double kLevel = 1200.0;  // each is heard ahead, at 2400 or more in each front speaker
    const std::int64_t whistle = HeldOnset(mix, kWhistle, kLevel, hop, 1);
    ASSERT_GE(whistle, 0) << "no whistle";
    const std::int64_t siren = ToneOnset(mix, kHigh, kLevel, hop, std::max<std::int64_t>(whistle - 4 * hop, 0));
    // Asked for together; the whistle's blast is a child voice that its multi instance starts on a later pass.
    EXPECT_NEAR(static_cast<double>(whistle - siren), 2.0 * hop, static_cast<double>(2 * hop))
        << "the whistle and the siren at once";
    auto level = [&mix](double hz, std::int64_t from) { return wav::ToneLevelAt(mix, hz, from); };
    // The blasts, each a tenth measured inside it, and the gaps after them.
    EXPECT_GT(level(kWhistle, whistle + 25 * ms), kLevel) << "the first blast";
    EXPECT_LT(level(kWhistle, whistle + 175 * ms), kLevel / 10) << "the gap between the blasts";
    EXPECT_GT(level(kWhistle, whistle + 325 * ms), kLevel) << "the second blast";
    EXPECT_LT(level(kWhistle, whistle + 500 * ms), kLevel / 10) << "two blasts, no more";
    EXPECT_LT(level(kWhistle, whistle + 800 * ms), kLevel / 10) << "two blasts, no more";
    // The wail: its high part, then its low one straight after, then nothing.
    EXPECT_GT(level(kHigh, siren + 100 * ms), kLevel) << "the siren's high part";
    EXPECT_LT(level(kLow, siren + 100 * ms), kLevel / 10) << "the low part waits for the high one";
    EXPECT_NEAR(static_cast<double>(ToneOnset(mix, kLow, kLevel, hop, siren) - siren), 300.0 * ms,
                static_cast<double>(2 * hop))
        << "the low part joins the high one";
    EXPECT_GT(level(kLow, siren + 400 * ms), kLevel) << "the siren's low part";
    EXPECT_LT(level(kHigh, siren + 400 * ms), kLevel / 10) << "the high part plays once";
    EXPECT_LT(level(kLow, siren + 700 * ms), kLevel / 10) << "the low part plays once";
    EXPECT_GT(wav::Rms(mix.Channel(0, whistle + 1000 * ms, whistle + 3000 * ms)), 1000.0) << "the music plays on";
}

// The frame of the game at which the mini-game program reports `phase` ("play", "results") on standard error;
// -1 when it never does.
int PhaseFrame(const std::string& err, const std::string& phase) {
    const std::string tail = " of the game: " + phase + "\n";
    const std::size_t at = err.find(tail);
    if (at == std::string::npos) {
        return -1;
    }
    const std::size_t from = err.rfind(' ', at - 1);
    return std::stoi(err.substr(from + 1, at - from - 1));
}

// GoToJail with a person running (player 0 shakes the remote from the countdown on and never jumps, so he
// knocks into the obstacles) against three computer runners, heard under its music. The police car's engine
// turns over (140 Hz) as play starts, with the whistle; then idles, putter after putter with no gap, 195,
// 225 and 255 Hz in turn, 400 ms each (a continuous multi event: its start sound first, then its sounds top
// to bottom); and when the last runner is home or caught it dies away (105 Hz, its stop sound), and no putter
// is heard again. Every jump (a pluck at 740 Hz) is followed by its landing (311 Hz) 21 steps later, as the
// runner comes down; every obstacle knocked into clangs (1245 Hz) and the clatter after it (830 Hz) follows
// as the clang ends (a stitched event of 16-bit sounds, timed by their lengths). The percussion's hits, a
// hiss on every beat, reach all of these tones for a moment: only tenths clear of a hit are measured.
TEST_F(SoundProgramTest, GoToJailsEngineRunsTillTheLastRunnerIsDoneAndTheRunnersAreHeard) {
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::MiniGame(), "-Game=GoToJail", "-Humans=0", "-MaxFrames=1400",
                                     "-sound=" + (mRoot / "sound").string()},
                                    "0 10 -\n0 1 A\n0 10 -\n0 1 A\n0 82 -\n0 400 - shake 3\n", 300);
    ASSERT_EQ(run.status, 0) << run.err;
    const int play = PhaseFrame(run.err, "play");
    const int results = PhaseFrame(run.err, "results");
    ASSERT_GT(play, 0) << run.err;
    ASSERT_GT(results, play) << run.err;
    wav::Sound mix;
    std::string error;
    ASSERT_TRUE(wav::Read((mRoot / "sound" / "mix.wav").string(), mix, &error)) << error;
    const std::int64_t ms = mix.rate / 1000;
    const std::int64_t hop = 25 * ms;
    const std::int64_t tenth = 100 * ms;
    constexpr double kStart = 140.0, kStop = 105.0, kJump = 740.0, kLand = 311.0, kClang = 1245.0, kClatter = 830.0;
    constexpr double kPutters[3] = {195.0, 225.0, 255.0};
    // Each is heard at twice its level or more; where it is not, under a fifth of it.
    constexpr double kPutterLevel = 40.0, kEngineLevel = 100.0, kRunnerLevel = 150.0, kKnockLevel = 300.0;
    auto clear = [&](std::int64_t at) {
        return at >= 0 && at + tenth <= mix.Frames() && Hiss(mix, at, at + tenth) < 2000.0;
    };
    auto level = [&mix](double hz, std::int64_t from) { return wav::ToneLevelAt(mix, hz, from); };
    // The first clear tenth after `from` at which the tone reaches `want` when the last clear tenth at least 50 ms
    // before it was under half of that (it set in there); -1 when none does.
    auto onset = [&](double hz, double want, std::int64_t from) -> std::int64_t {
        std::vector<std::pair<std::int64_t, double>> heardAt;  // each clear tenth so far and the tone in it
        for (std::int64_t at = std::max<std::int64_t>(from, 0); at + tenth <= mix.Frames(); at += hop) {
            if (!clear(at)) {
                continue;
            }
            const double heard = level(hz, at);
            const auto before = std::find_if(heardAt.rbegin(), heardAt.rend(),
                                             [at, hop](const auto& tenthAt) { return at - tenthAt.first >= 2 * hop; });
            if (heard >= want && before != heardAt.rend() && before->second < want / 2) {
                return at;
            }
            heardAt.emplace_back(at, heard);
        }
        return -1;
    };

    // The whistle as play starts; the countdown's voice before it passes through the engine's low tones.
    const std::int64_t whistle = HeldOnset(mix, 2900.0, 600.0, hop, 1);
    ASSERT_GE(whistle, 0) << "no whistle";
    const std::int64_t start = onset(kStart, kEngineLevel, whistle - 300 * ms);
    ASSERT_GE(start, 0) << "the engine never turns over";
    EXPECT_NEAR(static_cast<double>(start - whistle), 0.0, 300.0 * ms) << "the engine starts with play";
    const std::int64_t first = onset(kPutters[0], kPutterLevel, start);
    ASSERT_GE(first, 0) << "the engine never idles";
    EXPECT_NEAR(static_cast<double>(first - start), 400.0 * ms, 200.0 * ms) << "it idles once it has turned over";
    const std::int64_t stop = onset(kStop, kEngineLevel, first);
    ASSERT_GE(stop, 0) << "the engine never dies away";
    // Play ends (all runners done) as many steps of 50 ms after its start as the program counts.
    EXPECT_NEAR(static_cast<double>(stop - whistle), (results - play) * 50.0 * ms, 200.0 * ms)
        << "the engine stops when the last runner is done";

    // The putters, in turn from the first to the stop, each measured over its clear tenths.
    int putters = 0;
    for (std::int64_t slot = first; slot + 400 * ms <= stop; slot += 400 * ms, ++putters) {
        double heard[3] = {};
        for (std::int64_t at = slot + 50 * ms; at + tenth <= slot + 350 * ms; at += hop) {
            for (int p = 0; clear(at) && p < 3; ++p) {
                heard[p] = std::max(heard[p], level(kPutters[p], at));
            }
        }
        const int loudest = static_cast<int>(std::max_element(heard, heard + 3) - heard);
        EXPECT_EQ(loudest, putters % 3) << "putter " << putters;
        EXPECT_GT(heard[loudest], kPutterLevel) << "putter " << putters;
    }
    EXPECT_GE(putters, 20);
    // No gap: every clear tenth from the first putter to the stop holds one.
    for (std::int64_t at = first; at + tenth <= stop; at += 50 * ms) {
        double heard = 0.0;
        for (const double hz : kPutters) {
            heard = std::max(heard, level(hz, at));
        }
        EXPECT_TRUE(!clear(at) || heard > kPutterLevel / 2) << "a gap in the engine " << (at - first) / ms << " ms on";
    }
    // Dying away, and nothing of the engine after it.
    EXPECT_GT(level(kStop, stop + tenth), kEngineLevel);
    EXPECT_LT(level(kStop, stop + 900 * ms), kEngineLevel / 5) << "the engine dies away in 0.7 s";
    // From when the last runner's own sound has died away (caught, its low note has an overtone near the first
    // putter's), no putter holds for two tenths (the end's notes set in with a touch of every low tone at once).
    for (std::int64_t at = stop + 600 * ms; at + 2 * tenth <= mix.Frames(); at += tenth) {
        for (const double hz : kPutters) {
            const bool held = clear(at) && clear(at + tenth) && level(hz, at) >= kPutterLevel / 2 &&
                              level(hz, at + tenth) >= kPutterLevel / 2;
            EXPECT_FALSE(held) << hz << " Hz after the engine stopped, " << (at - stop) / ms << " ms on";
        }
    }

    // Jumps, and their landings 21 steps (1050 ms) later (heard then, though another runner's may overlap it);
    // a computer runner who reaches the safe house in the air, as each may once, never lands.
    int jumps = 0;
    int landed = 0;
    for (std::int64_t at = onset(kJump, kRunnerLevel, first); at >= 0 && at < stop;
         at = onset(kJump, kRunnerLevel, at + 2 * hop)) {
        bool lands = false;
        for (std::int64_t land = at + 950 * ms; land <= at + 1200 * ms; land += hop) {
            lands = lands || (clear(land) && level(kLand, land) >= kRunnerLevel);
        }
        landed += lands ? 1 : 0;
        ++jumps;
    }
    EXPECT_GE(landed, 3);
    EXPECT_GE(landed, jumps - 3) << "jumps that never land";
    // Each obstacle knocked: the clang, and the clatter as it ends (150 ms on).
    int knocks = 0;
    for (std::int64_t at = onset(kClang, kKnockLevel, start); at >= 0 && at < stop;
         at = onset(kClang, kKnockLevel, at + 2 * hop)) {
        EXPECT_NEAR(static_cast<double>(onset(kClatter, kKnockLevel, at) - at), 150.0 * ms, 100.0 * ms)
            << "the knock " << (at - start) / ms << " ms into play";
        ++knocks;
    }
    EXPECT_GE(knocks, 1) << "the person never knocked into an obstacle";
}

// GoToHospital as its computer runners play it, heard under its music: the ambulance's engine (130 Hz) hums
// through the intro, falls silent for the countdown and comes back with the siren (1700 Hz) as the ambulance
// drives off, both holding while the runners chase it. The siren is not heard before.
TEST_F(SoundProgramTest, GoToHospitalsEngineHumsThroughTheIntroAndReturnsWithTheSiren) {
    wav::Sound mix;
    std::string error;
    ASSERT_TRUE(HearMiniGame("GoToHospital", mRoot, mix, error)) << error;
    const std::int64_t ms = mix.rate / 1000;
    const std::int64_t hop = 25 * ms;
    constexpr double kEngine = 130.0, kSiren = 1700.0;
    constexpr double kLevel = 900.0;  // each is heard at 1800 or more, the music under 300 at each
    auto level = [&mix](double hz, std::int64_t from) { return wav::ToneLevelAt(mix, hz, from); };
    auto held = [&mix](double hz, std::int64_t from) { return TenthsHeld(mix, hz, from, kLevel); };
    const std::int64_t engine = HeldOnset(mix, kEngine, kLevel, hop, 20);
    ASSERT_GE(engine, 0) << "no engine";
    const std::int64_t siren = HeldOnset(mix, kSiren, kLevel, hop, 20, engine);
    ASSERT_GE(siren, 0) << "no siren";
    ASSERT_LT(siren + 2500 * ms, mix.Frames()) << "the siren came too late to be heard out";
    EXPECT_GT(siren - engine, 3000 * ms) << "the siren with the intro";
    EXPECT_LT(level(kEngine, siren - 1000 * ms), kLevel / 4) << "the engine during the countdown";
    EXPECT_EQ(held(kSiren, siren + hop), 20) << "the siren while the runners chase";
    EXPECT_EQ(held(kEngine, siren + hop), 20) << "the engine while the runners chase";
}

// The board as a person reaches it, from the boot to a Classic game on the Tellus board against three
// computer seats: the autosave warning, the new save's question, the splash, the passport, the board's
// carousel, one remote and one person, the four seats and the summary's start; then `frames` on the board.
std::string ToTheBoard(const int frames) {
    return classic_person_script::BootQuestions() + classic_person_script::FourSeatsFromTheSplash() + "0 " +
           std::to_string(frames) + " -\n";
}

// The Tellus board's ambience as a person hears it on the board: once the level's sound category has loaded,
// the ambience's entity starts its loop, twelve seconds of a room tone with birds calling now and then, under
// the board's reverb. The loop is streamed from the disc a section at a time: every call comes round again
// twelve seconds later to the hundredth, as loud, so the stream goes on past every section's end without a
// gap.
TEST_F(SoundProgramTest, TheBoardsAmbienceLoopsUnderItsReverbWithoutAGap) {
    const program_process::ProcessRun run =
        program_process::RunProcess({program_paths::Vantor(), "-NoFMV", "-saveroot=" + (mRoot / "save").string(),
                                     "-edition=tellus", "-sound=" + (mRoot / "sound").string(), "-MaxFrames=2500"},
                                    ToTheBoard(400), 600);
    EXPECT_EQ(run.status, 1) << run.err;
    wav::Sound mix;
    std::string error;
    ASSERT_TRUE(wav::Read((mRoot / "sound" / "mix.wav").string(), mix, &error)) << error << run.err;
    const std::int64_t ms = mix.rate / 1000;
    constexpr std::int64_t kLoopMs = 12000;
    constexpr double kCall = 200.0;  // a call's tenths reach 300 to 1200, the room and the music's about 20
    // The first tenth, found to 10 ms, in which a bird is heard from `from` on; -1 when none is.
    auto call = [&mix, ms](const std::int64_t from) -> std::int64_t {
        for (std::int64_t at = from; at + 100 * ms <= mix.Frames(); at += 10 * ms) {
            if (board_music::BirdsLevel(mix, at) >= kCall) {
                return at;
            }
        }
        return -1;
    };
    const std::int64_t first = call(0);
    ASSERT_GE(first, 0) << "no bird ever called\n" << run.err;
    ASSERT_LT(first + (kLoopMs + 3000) * ms, mix.Frames()) << "the ambience started too late to be heard out";
    // Every call of the loop's first three seconds on, again a loop later.
    int calls = 0;
    for (std::int64_t at = call(first); at >= 0 && at < first + 3000 * ms; at = call(at + 400 * ms)) {
        const std::int64_t again = call(at + (kLoopMs - 200) * ms);
        ASSERT_GE(again, 0);
        EXPECT_NEAR(static_cast<double>(again - at), static_cast<double>(kLoopMs * ms), static_cast<double>(10 * ms))
            << "the call at " << at / ms << " ms, a loop later: a gap at a section's end";
        const double heard = board_music::BirdsLevel(mix, at + 50 * ms);
        EXPECT_NEAR(board_music::BirdsLevel(mix, again + 50 * ms), heard, heard * 0.1) << at / ms << " ms";
        ++calls;
    }
    EXPECT_GE(calls, 1);
    // Under the board's reverb (the hall preset) a call dies away over a fifth of a second after its last chirp,
    // where the sample itself falls silent within a few hundredths: 30 ms by 30 ms, 10 ms apart, its level falls
    // through the echoes' levels, lower each time.
    auto band = [&mix, ms](const std::int64_t at) {
        const std::vector<std::int16_t> stretch = mix.Channel(0, at, at + 30 * ms);
        double energy = 0.0;
        for (double hz = 4300.0; hz <= 6400.0; hz += 50.0) {
            const double level = wav::ToneLevel(stretch, mix.rate, hz);
            energy += level * level;
        }
        return std::sqrt(energy);
    };
    std::int64_t last = first;  // the last loud moment of the first call: 500 ms on, nothing as loud
    for (std::int64_t at = first; at < first + 1500 * ms; at += 10 * ms) {
        if (band(at) >= 1000.0) {
            last = at;
        } else if (at > last + 500 * ms) {
            break;
        }
    }
    int echoes = 0;
    double before = band(last);
    for (std::int64_t at = last + 10 * ms; at < last + 400 * ms; at += 10 * ms) {
        const double level = band(at);
        echoes += level > 20.0 && level < 500.0 && level < before ? 1 : 0;
        before = level;
    }
    EXPECT_GE(echoes, 8) << "the call at " << first / ms << " ms dies away at once: no reverb";
}

}  // namespace
}  // namespace sound_program_e2e
