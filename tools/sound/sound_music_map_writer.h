// Music path maps ("WDLx" 5.2, big-endian) and projects (".mpf", little-endian) from recipes of ours.
//
//   project vantor                         the project's name (first line)
//   map id=0 compatibility=1               the map's project id and compatibility word
//   track music selector=0x01000001 first=0 purge=0 aram=0 mram=0   a track: its name, selector and info
//   subbank priority=1 aram=64 mram=0      a sub-bank of the last track
//   subbank bank=drums.recipe              one whose sample bank is that sound recipe's, written as the
//                                          track's sub-bank file; aram, unless given, is its size in KB
//   sample position=0 ms=2000              a sample entry (a stream's offset / 128, or sub-bank << 16 | index)
//   sample tune=theme.recipe               one whose stream is that tune's, packed into the stream track's
//                                          file, which gives its position and length
//   sample tune=end.recipe stretch         one whose stream also carries the tune's time-stretch analysis
//   node audio sample=0 slot=0 label=0 beats=4 bars=2 note=4 sync=0 section=0 routing=0 random=0
//        repeat=0 follow sliced event=0    a node: audio, section, loop, random or event
//   branch 0-127 1                         a branch of the last node: control values, target node
//   event start id=5 lifetime=0 first=0 priority=0 nostart   an event: its name and fields
//   action 0x00000000 0x00000000 0x00000000   an action of the last event: target, operation, operand
//   variable 0                             a variable's starting value
//   routing                                a new routing table (numbered from 1)
//   route 1 2                              in the last routing table: node 1 becomes node 2
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Tools {

struct MusicBranch {
    int low = 0;
    int high = 127;
    int target = 0;
};

struct MusicNode {
    int type = 0;  // above 0 audio (sample entry type - 1), 0 section, -1 loop, -2 random, -3 event
    int slot = 0;
    int label = 0;
    int repeat = 0;
    int routing = 0;
    int random = 0;
    int beats = 0;
    int bars = 0;
    int section = 0;
    int note = 0;
    int sync = 0;
    bool follow = false;
    bool sliced = false;
    int event = 0;
    std::vector<MusicBranch> branches;
};

struct MusicEvent {
    std::string name;
    std::uint32_t lifetime = 0;
    int id = 0;
    int first = 0;
    int priority = 0;
    bool noStart = false;
    std::vector<std::array<std::uint32_t, 3>> actions;
};

struct MusicSubBank {
    std::uint32_t priority = 0;
    std::uint32_t aram = 0;
    std::uint32_t mram = 0;
    std::string bank;  // the sound recipe of its sample bank, or empty
};

struct MusicTrack {
    std::string name;
    std::uint32_t selector = 0;
    std::uint32_t first = 0;
    int purge = 0;
    std::uint32_t aram = 0;
    std::uint32_t mram = 0;
    std::vector<MusicSubBank> subBanks;
};

struct MusicProjectLayout {
    std::string name;
    int projectId = 0;
    int compatibility = 0;
    std::vector<MusicTrack> tracks;
    std::vector<std::array<std::uint32_t, 2>> samples;  // position, duration ms
    std::vector<std::string> sampleTunes;               // per sample: its tune's recipe, or empty
    std::vector<bool> sampleStretch;                    // per sample: its tune's stream carries the analysis
    std::vector<MusicNode> nodes;
    std::vector<MusicEvent> events;
    std::vector<std::int32_t> variables;
    std::vector<std::vector<std::array<int, 2>>> routing;  // per table: node replaced, replacement
};

// False for a bad recipe, the error naming the recipe and the line.
[[nodiscard]] bool ParseMusicRecipe(const std::string& text, const std::string& name, MusicProjectLayout& layout,
                                    std::string& error);
[[nodiscard]] std::vector<std::uint8_t> WriteMusicMap(const MusicProjectLayout& layout);
// The project file around the map: its name, the map, the track and event tables (event references with
// the map's project-id bit).
[[nodiscard]] std::vector<std::uint8_t> WriteMusicProject(const MusicProjectLayout& layout);

}  // namespace Tools
