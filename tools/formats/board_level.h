// A board level of our own: the 40 square entities from the board table's rows, placed round the edge of
// the board, and the level's other entities from our text source (entity sources one after another, each
// starting at its "entity" line).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/formats/entity_writer.h"

namespace Tools {

struct BoardSquare {
    std::uint32_t kind = 0;      // tile type
    std::uint32_t value = 0;     // price or tax
    std::uint32_t property = 0;  // site, utility or station
    std::int32_t group = -1;
    std::string key;  // a property's square is named by its key, which the property values match
};

inline constexpr std::size_t kBoardSquares = 40;

// False with a reason for another count of squares or a malformed entity source.
[[nodiscard]] bool BuildBoardLevel(const std::vector<BoardSquare>& squares, std::string_view levelText,
                                   std::vector<EntitySource>& out, std::string& error);

}  // namespace Tools
