// A movie's soundtrack: a sound stream's chunks ("SCHl" header, "SCDl" data, "SCEl" end, as vantor-sound
// writes them) placed among the movie's pictures so that each piece of sound arrives a little before its
// time: the header with the first picture, each data chunk a few pictures before the one its first
// sample belongs to, the end after the last.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Tools {

inline constexpr int kSoundtrackLeadFrames = 5;

struct SoundtrackChunk {
    std::vector<std::uint8_t> bytes;  // the whole chunk, header included
    std::uint32_t firstFrame;         // the picture before which it goes
};

// The stream's chunks with their places in a movie of `fps` pictures a second; false, with the reason,
// for a stream that is not one: a chunk that leaves the file or is shorter than its header, a first
// chunk that is not a header, a chunk whose type is not a sound stream's, or a header without its rate.
[[nodiscard]] bool PlaceSoundtrack(const std::vector<std::uint8_t>& stream, std::uint32_t fps,
                                   std::vector<SoundtrackChunk>& chunks, std::string& error);

}  // namespace Tools
