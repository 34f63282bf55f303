// How the end-to-end tests hear the boards' own music and the Tellus board's ambience
// (data/demo/sounds/music_board.recipe, music_market.recipe and board_tellus.recipe): tunes of four two-second
// bars, looped, each bar over a held bass note of its own, and distant birds calling above the music and the
// sound pack's tones.
#pragma once
#include <array>
#include <cstdint>

#include "tests/support/wav_measure.h"

namespace board_music {

// The bars' bass notes, in the tune's order: C, A, F and G.
inline constexpr std::array<double, 4> kBass = {130.81, 110.0, 174.61, 196.0};
// Market Town's bars: D, B (an octave up), G and A.
inline constexpr std::array<double, 4> kMarketBass = {146.83, 246.94, 196.0, 110.0};
inline constexpr int kBarMs = 2000;
// Each bass note heard in the mix reaches about 2400.
inline constexpr double kLevel = 1000.0;

// Where the tune starts in the first channel: its first bar's bass held at the level for 300 ms; -1 when it
// never is.
[[nodiscard]] std::int64_t Start(const wav::Sound& mix);
// The same for Market Town's tune.
[[nodiscard]] std::int64_t MarketStart(const wav::Sound& mix);
// The music's level over the half second from `at`: the middle one of its five tenths, each the loudest of the
// bass notes there (a voice over the music reaches them now and then, and a bar's change dips a tenth).
[[nodiscard]] double Level(const wav::Sound& mix, std::int64_t at);
// The birds' level over the tenth of a second from `at`: 4.3 to 6.4 kHz, where nothing else of the game sounds.
[[nodiscard]] double BirdsLevel(const wav::Sound& mix, std::int64_t at);
// How many tenths of a second from `from` on, before `to`, a bird is heard in.
[[nodiscard]] int BirdTenths(const wav::Sound& mix, std::int64_t from, std::int64_t to);

// The mean level, tenth by tenth over [from, to), of 460 to 1200 Hz: above every note of the board's music and
// under every tone of the sound pack's, where a voice has its first formants.
[[nodiscard]] double VoiceBandLevel(const wav::Sound& mix, std::int64_t from, std::int64_t to);

}  // namespace board_music
