// The name of the compressed file a stream request reads.
#pragma once
#include <string>
#include <string_view>

namespace SOV {

inline constexpr std::size_t kStreamPathLength = 256;  // characters of the stream's path, terminator included

// A request names a ".str" file; the disc holds it compressed under a name ending in "rpk": the last
// three characters are replaced when the third-last is 's' (so "Game.str" reads "Game.rpk"), otherwise
// the three characters starting seven from the end. False for a name too short for the rule or too long
// for the stream's path.
[[nodiscard]] bool StreamDiscName(std::string_view requested, std::string& discName);

}  // namespace SOV
