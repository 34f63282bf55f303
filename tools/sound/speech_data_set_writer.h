// Speech data sets (" VVV" version 27) from our text sources: the bank-name prefix, the two patch tables, the
// element tree (by indentation, two spaces a level, one root) and an index of every named element.
//
//   # a comment
//   bank speech/presenter                   the streamed bank's path prefix
//   vorble reset=50 weight=1 priority=40 expire=50    a Vorble patch (times in 100 ms), numbered from 0
//   brisel 1 50 100 127 80 0 0 0 0           a Brisel patch: distances, volumes, duck, pitches, reverbs
//   group Presenter-Auction play=random cycle
//     line S6_0338A_MRV_ALL-1 vorble=1 speaker=1 alt=S6_0338A_MRV_ALL-2 if playerid 2 or number 5
//     silence 500
//
// Element kinds: group, line, emote, silence (its name is the length in ms). Keys: vorble, brisel, speaker,
// listener, play (random, first, all, none), alt (repeatable). Flags: once, children-once, cycle, exhaust,
// keep-duck, flat, disabled. After "if", the condition tokens: numbers stand as they are, words by their hash.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Tools {

struct SpeechElementSource {
    std::uint32_t mId = 0;
    std::string mName;
    std::uint16_t mFlags = 0;  // type, play type and flags as stored
    std::uint8_t mSpeaker = 0, mListener = 0, mVorble = 0, mBrisel = 0;
    std::vector<std::uint32_t> mAlternatives;
    std::vector<std::size_t> mChildren;  // indices into the element list
    bool mHasConditions = false;
    std::vector<std::uint32_t> mTokens;
};

struct SpeechDataSetSource {
    std::string mBank;
    std::vector<std::array<std::uint8_t, 8>> mVorble;   // as stored
    std::vector<std::array<std::uint8_t, 12>> mBrisel;  // as stored
    std::vector<SpeechElementSource> mElements;         // the root first
};

// False for a bad source, the error naming the source and the line.
[[nodiscard]] bool ParseSpeechDataSet(const std::string& text, const std::string& name, SpeechDataSetSource& out,
                                      std::string& error);
[[nodiscard]] std::vector<std::uint8_t> WriteSpeechDataSet(const SpeechDataSetSource& source);

}  // namespace Tools
