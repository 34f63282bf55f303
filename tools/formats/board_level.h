// A board level of our own: the 40 square entities from the board table's rows, placed round the edge of
// the board, and the level's other entities from our text source (entity sources one after another, each
// starting at its "entity" line).
#pragma once
#include <array>
#include <cstdint>
#include <map>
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
inline constexpr float kSquareStep = 10.0f;  // world units between square centres, a square's side
inline constexpr float kBoardEdge = 50.0f;   // the corners' centres are this far out on each axis
// A square is the picture on the board's face: thin, so that its top is near the face and a slanting pointer
// ray near its border is not caught by the side of the square beyond it.
inline constexpr float kSquareThickness = 0.1f;

// The centre (x, z) of a square on the board: round from the start corner, ten squares a side.
[[nodiscard]] std::array<float, 2> SquareCentre(std::size_t index);

// False with a reason for another count of squares or a malformed entity source.
[[nodiscard]] bool BuildBoardLevel(const std::vector<BoardSquare>& squares, std::string_view levelText,
                                   std::vector<EntitySource>& out, std::string& error);

// An asset of another type (a model) travelling with a stream's entities.
struct StreamAsset {
    std::string type;  // the asset group's type name, "QV3" for a model
    std::string name;  // its file name inside the stream
    std::vector<std::uint8_t> bytes;
};

// The game module's streams a board level travels in, by what each entity is.
struct BoardLevelStreams {
    std::vector<EntitySource> environment;                      // the board, general entities, plane, effects
    std::vector<EntitySource> board;                            // the squares (a stream per language)
    std::vector<EntitySource> pieces;                           // the players' markers and the dice
    std::map<std::uint32_t, std::vector<EntitySource>> tokens;  // by token index: a seat's own stream
    std::vector<StreamAsset> environmentAssets;                 // loaded before the entities that name them
    std::vector<StreamAsset> piecesAssets;
    std::map<std::uint32_t, std::vector<StreamAsset>> tokenAssets;  // by token index: in that seat's stream
};

// A token's number as its stream names it (PIECE_<n>): a whole number from 1.
[[nodiscard]] bool ParsePieceNumber(std::string_view text, std::uint32_t& number);

// False with a reason for a token entity without a whole-number "Index".
[[nodiscard]] bool SplitBoardLevel(const std::vector<EntitySource>& level, BoardLevelStreams& out, std::string& error);

struct StreamFile {
    std::string path;  // from the disc's chapter folder
    std::vector<std::uint8_t> bytes;
};

// The compressed stream files of a theme's level, named as the game module asks for them:
// ENV_<theme>, BOARD_<theme>/<language> for each language, PIECES_<theme> and
// PIECES_<theme>/PIECE_<index + 1>_<theme> for each token, with the token's own assets. Each entity is the
// asset "<name>.Entity"; the other assets come first, grouped by type. False with a reason for assets of a
// token the level has not.
[[nodiscard]] bool WriteBoardLevelStreams(const BoardLevelStreams& streams, const std::string& theme,
                                          const std::vector<std::string>& languages, std::vector<StreamFile>& out,
                                          std::string& error);

}  // namespace Tools
