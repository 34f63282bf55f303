// The sound pack's music: the music project gains an event for every music sound of the game's table that
// our own project lacks, each looping a bar of a tune of its own, its pack number's two tones in turn.
#pragma once
#include <string>
#include <vector>

#include "tools/sound/sound_pack.h"

namespace Tools {

// A tune's recipe, named as the project's "sample tune=" line names it.
struct PackTune {
    std::string name;
    std::string recipe;
};

// The tune file of the pack's n-th sound.
[[nodiscard]] std::string PackTuneName(std::size_t n);

// `handMade` (a music project recipe) with, for each sound of `category` in `sounds` whose event it lacks
// (names folding alike being one), a sample naming its tune, an audio node of the music track that loops it,
// and an event that fades the music in, goes to that node at once and stops the percussion track. Sounds are
// numbered as PackSoundNumber says. False, with the reason, for a project we cannot read or more sounds than
// tone pairs.
[[nodiscard]] bool MakePackMusic(const std::vector<PackSound>& sounds, const std::string& category,
                                 const std::string& handMade, std::string& project, std::vector<PackTune>& tunes,
                                 std::string& error);

}  // namespace Tools
