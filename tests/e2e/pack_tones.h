// The tone pairs by which the end-to-end tests hear the disc's sounds: the pack gives each sound two tones of
// its own, numbered as the sound tables list them.
#pragma once
#include <cstdint>
#include <vector>

#include "audio/game/sound_tables.h"
#include "tests/support/wav_measure.h"
#include "tools/sound/sound_pack.h"
#include "tools/sound/sound_pack_speaker.h"

namespace pack_tones {

// Each of a pack sound's tones, heard alone ahead in the mix, reaches about 1900 in the four speakers together:
// half that is heard.
inline constexpr double kPackLevel = 950.0;
inline constexpr int kStepMs = 25;

// The two tones of the sound with these names (a test failure, and tones of nothing, for one not in the tables).
[[nodiscard]] Tools::TonePair TonesOf(const char* category, const char* event);
[[nodiscard]] Tools::TonePair TonesOf(const Sounds::Def& def);

// The two tones of the remote speaker sample, numbered as the pack numbers them: in the table's order, a name
// met again being the one sample (a test failure, and tones of nothing, for one not in the table).
[[nodiscard]] Tools::TonePair SpeakerTonesOf(const Sounds::Line& line);

// Where the sound starts, heard in all four speakers together (wherever the mix places it): each step at which
// both its tones reach the level over the next tenth of a second, when they did not at the step before.
[[nodiscard]] std::vector<std::int64_t> Onsets(const wav::Sound& sound, const Tools::TonePair& tones, double level,
                                               int stepMs);
// The same for a sound of the tables, at the pack's level, every 25 ms.
[[nodiscard]] std::vector<std::int64_t> Onsets(const wav::Sound& sound, const Sounds::Def& def);
// Whether the sound of the tables that set in at `onset` is heard on, not cut short: both its tones still at the
// pack's level three steps on, halfway through the pack's sounds of 150 ms.
[[nodiscard]] bool HeardOn(const wav::Sound& sound, const Sounds::Def& def, std::int64_t onset);

}  // namespace pack_tones
