#include "tools/formats/board_level.h"

#include <cstdio>

namespace Tools {

namespace {

constexpr float kSquareStep = 10.0f;
constexpr float kEdge = 50.0f;
constexpr std::uint32_t kPropertyKind = 0;

// Round the board from the start corner: ten squares a side.
void PlaceSquare(std::size_t index, float (&matrix)[16]) {
    const float along = kEdge - kSquareStep * static_cast<float>(index % 10);
    float x = 0.0f;
    float z = 0.0f;
    switch (index / 10) {
        case 0:
            x = along, z = kEdge;
            break;
        case 1:
            x = -kEdge, z = along;
            break;
        case 2:
            x = -along, z = -kEdge;
            break;
        default:
            x = kEdge, z = -along;
            break;
    }
    matrix[12] = x;
    matrix[13] = 0.0f;
    matrix[14] = z;
}

EntityAttribute U32(const char* name, std::uint32_t value) {
    EntityAttribute a;
    a.name = name;
    a.words[0] = value;
    return a;
}

}  // namespace

bool BuildBoardLevel(const std::vector<BoardSquare>& squares, std::string_view levelText,
                     std::vector<EntitySource>& out, std::string& error) {
    out.clear();
    if (squares.size() != kBoardSquares) {
        error = "a board has 40 squares, not " + std::to_string(squares.size());
        return false;
    }
    for (std::size_t i = 0; i < squares.size(); ++i) {
        const BoardSquare& square = squares[i];
        EntitySource tile;
        char name[96];
        if (square.kind == kPropertyKind) {
            std::snprintf(name, sizeof name, "%s", square.key.c_str());
        } else {
            std::snprintf(name, sizeof name, "Square%02zu%s", i, square.key.c_str());
        }
        tile.name = name;
        tile.className = "HybridVNTile";
        PlaceSquare(i, tile.matrix);
        tile.attributes = {U32("The Index Of The Tile", static_cast<std::uint32_t>(i)),
                           U32("The Type Of Tile", square.kind), U32("The Type Of Property", square.property),
                           U32("The Value Of The Tile", square.value),
                           U32("The Group Of The Tile", static_cast<std::uint32_t>(square.group))};
        out.push_back(std::move(tile));
    }
    // One entity source from each "entity" line to the next.
    std::size_t start = std::string_view::npos;
    std::size_t line = 0;
    const auto flush = [&](std::size_t end) {
        if (start == std::string_view::npos) {
            return true;
        }
        EntitySource entity;
        std::string reason;
        if (!ParseEntitySource(levelText.substr(start, end - start), entity, reason)) {
            error = "the entity before line " + std::to_string(line) + ": " + reason;
            out.clear();  // a level is taken whole or not at all
            return false;
        }
        out.push_back(std::move(entity));
        return true;
    };
    for (std::size_t at = 0; at < levelText.size();) {
        const std::size_t next = levelText.find('\n', at);
        const std::size_t end = next == std::string_view::npos ? levelText.size() : next + 1;
        ++line;
        if (levelText.substr(at, 7) == "entity ") {
            if (!flush(at)) {
                return false;
            }
            start = at;
        }
        at = end;
    }
    return flush(levelText.size());
}

}  // namespace Tools
