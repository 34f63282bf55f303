// The sample banks of a music project's bank tracks: each sub-bank that names a sound recipe gets that
// recipe's bank, as the file the music player loads for it (the track's name, the sub-bank's number, ".mus").
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Tools {

struct MusicProjectLayout;

struct MusicSubBankFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// Reads each named recipe from `dir` and fills the sub-bank's aram (KB) when the recipe left it 0; false with
// the error (naming the recipe) when one is missing or bad.
[[nodiscard]] bool MakeMusicSubBanks(MusicProjectLayout& layout, const std::string& dir,
                                     std::vector<MusicSubBankFile>& files, std::string& error);

}  // namespace Tools
