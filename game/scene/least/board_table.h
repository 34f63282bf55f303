// The squares of a board as a text table, for running the rules without the 3-D board: a header line
// "kind,value,property,group,key", then one line per square in board order. Lines starting with '#'
// are skipped. Kinds: Property, Ziruru, ZevaderizOdive, Free, GoTo, Jail, Tax, Go; property kinds
// Site, Utility, Station, or '-' for other squares.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "game/scene/tiles/game_scene_tile.h"

namespace Vant {

inline constexpr std::size_t kBoardTableSquares = 40;

// Reads exactly 40 squares. A malformed table is refused whole with the line and reason in *error.
bool ReadBoardTable(const char* data, std::size_t size, std::vector<cVNGameSceneTile>& tiles, std::string* error);

}  // namespace Vant
