/*
 * Turns a sound's place in the tables into its pair of tones, then measures a recorded mix for
 * that pair to tell where the sound sets in and whether it lasts. Both kinds of lookup record a
 * miss as a non-fatal failure, so the caller still gets a value-initialised pair and the test runs
 * on.
 */
#include "tests/e2e/pack_tones.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace pack_tones {

Tools::TonePair TonesOf(const char* category, const char* event) {
    const std::int64_t number = Tools::PackSoundNumber(
        Sounds::kAllDefinitions, [](const Sounds::Def* d) { return std::make_pair(d->mCategory.mName, d->mEvent.mName); },
        category, event);
    EXPECT_GE(number, 0) << category << " " << event << " is not in the sound tables";
    return number < 0 ? Tools::TonePair{} : Tools::PackTonePair(static_cast<std::size_t>(number));
}

Tools::TonePair TonesOf(const Sounds::Def& def) {
    return TonesOf(def.mCategory.mName, def.mEvent.mName);
}

Tools::TonePair SpeakerTonesOf(const Sounds::Line& line) {
    std::vector<std::string> names;
    for (const Sounds::Line* sample : Sounds::kAllSpeakerSamples) {
        // A repeated name takes no number: A, B, A, C makes C number 2, not 3.
        if (std::find(names.begin(), names.end(), sample->mName) == names.end()) {
            names.emplace_back(sample->mName);
        }
    }
    const auto at = std::find(names.begin(), names.end(), line.mName);
    EXPECT_NE(at, names.end()) << line.mName << " is not a speaker sample of the tables";
    return at == names.end() ? Tools::TonePair{}
                             : Tools::SpeakerTonePair(static_cast<std::size_t>(at - names.begin()));
}

std::vector<std::int64_t> Onsets(const wav::Sound& sound, const Tools::TonePair& tones, const double level,
                                 const int stepMs) {
    // At 48000 frames a second, 25 ms is 1200 frames. stepMs must come to at least one frame, or
    // the loop would stand still.
    const std::int64_t step = static_cast<std::int64_t>(stepMs) * sound.rate / 1000;
    std::vector<std::int64_t> onsets;
    bool sounding = false;
    // The measured tenth of a second must fit whole before the end of the sound.
    for (std::int64_t at = 0; at + sound.rate / 10 <= sound.Frames(); at += step) {
        const bool both = wav::SpeakersToneLevelAt(sound, tones.low, at) >= level &&
                          wav::SpeakersToneLevelAt(sound, tones.high, at) >= level;
        // Steps heard as no, yes, yes, no, yes give two onsets; a sound already there at frame 0
        // counts as one.
        if (both && !sounding) {
            onsets.push_back(at);
        }
        sounding = both;
    }
    return onsets;
}

std::vector<std::int64_t> Onsets(const wav::Sound& sound, const Sounds::Def& def) {
    return Onsets(sound, TonesOf(def), kPackLevel, kStepMs);
}

bool HeardOn(const wav::Sound& sound, const Sounds::Def& def, const std::int64_t onset) {
    const Tools::TonePair tones = TonesOf(def);
    // At 48000 frames a second this is onset + 3600, 75 ms on.
    const std::int64_t at = onset + 3 * static_cast<std::int64_t>(kStepMs) * sound.rate / 1000;
    return wav::SpeakersToneLevelAt(sound, tones.low, at) >= kPackLevel &&
           wav::SpeakersToneLevelAt(sound, tones.high, at) >= kPackLevel;
}

}  // namespace pack_tones
