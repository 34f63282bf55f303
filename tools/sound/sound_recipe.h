// Recipes of ours for sound banks: text lines that name patches and the timbres we synthesise for them
// (tones, noise and plucked notes), parsed into what the bank writer takes.
//
//   # a comment
//   names dice_1 dice_2         the runtime's sample names of the patches that follow, one each (first line):
//                               the bank then starts with their "BATH" table
//   patch                       a new patch; "empty" leaves an entry without one
//   timbre tone hz=440 ms=250 codec=adpcm keys=0-127 root=69 envelope=5:127,20:0 release=1 loop=0
//   layer pluck hz=330 ms=500 at=250 level=0.2   mixed into the patch's last timbre from 250 ms on, inside it
//
// Timbre kinds: tone (a sine), note (a sine with two overtones, dying away), noise (white, seeded), pad (a sine
// held, with soft edges), pluck (a sine struck and dying away), birds (seeded calls of chirps from 4.2 to
// 6.5 kHz, at a rate of 16000 or more).
// Keys: hz, ms, rate, level (0..1), codec (pcm16, adpcm, xa: XA blocks, which never loop), channels (1..6),
// keys=low-high, root, priority, volume, pan, loop (the first looped sample), envelope=ticks:level,..., start (the
// envelope's first level, 127 unless given), release, user, seed, smooth (noise low-passed twice, its loudness
// kept: 0 white, up to 0.999), gap (ms of silence after the sound, in the sample: a looped sample then pulses).
// A layer takes hz, ms, level, seed, smooth and at.
#pragma once
#include <string>
#include <vector>

#include "tools/sound/sound_bank_writer.h"

namespace Tools {

// The patches of a recipe; false for a bad one, the error naming the recipe and the line.
[[nodiscard]] bool ParseSoundRecipe(const std::string& text, const std::string& name, std::vector<SoundPatch>& patches,
                                    std::string& error);

// The patches of the recipe in the file at `path`; false, the error naming the file, when it cannot be read or
// its text is refused.
[[nodiscard]] bool ReadSoundRecipeFile(const std::string& path, std::vector<SoundPatch>& patches, std::string& error);

}  // namespace Tools
