// The stream track's file of a music project: the tunes its samples name, each a Layer III stream on a
// 128-byte boundary, with the samples' positions and lengths taken from where each landed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Tools {

struct MusicProjectLayout;

// Reads each named tune's recipe from `dir`, encodes it once however many samples name it, and fills those
// samples' position and ms; the packed file, or nothing with the error (naming the tune) when a recipe is
// missing or bad, or no sample names a tune.
[[nodiscard]] std::vector<std::uint8_t> PackMusicTunes(MusicProjectLayout& layout, const std::string& dir, int kbps,
                                                       std::string& error);

}  // namespace Tools
