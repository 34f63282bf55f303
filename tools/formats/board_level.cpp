/*
 * Builds the entities of a board level and packs them into stream files. BuildBoardLevel makes a
 * tile entity for each square and appends the entities parsed from the level text. SplitBoardLevel
 * sorts such a list into board, tokens, pieces and environment, and WriteBoardLevelStreams packs
 * each share into its own .rpk through PackStream. The asset lists in BoardLevelStreams must be
 * filled between those last two calls, because splitting resets the whole struct.
 */
#include "tools/formats/board_level.h"

#include <cstdio>
#include <limits>
#include <utility>

#include "foundation/strings/whole_number.h"
#include "tools/formats/rpk_writer.h"
#include "tools/formats/stream_image_writer.h"

namespace Tools {

namespace {

constexpr std::uint32_t kPropertyKind = 0;

// Each side's squares are turned a quarter more than the last side's, so that a square's own axes read the
// same on every side: x along the side (against the way round), z out from the board. What stands on a
// square (pieces, buildings, tags, the presenter) is placed in those axes. The axes carry the square's size,
// a side across and its thickness up, which the game reads back as the square's extent: its pick box, its
// dimming quad and frame, the board's extent and the spread of what stands on it.
void PlaceSquare(std::size_t index, float (&matrix)[16]) {
    static constexpr float kSideAxes[4][2][3] = {
        {{1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {-1, 0, 0}}, {{-1, 0, 0}, {0, 0, -1}}, {{0, 0, -1}, {1, 0, 0}}};
    // Ten squares to a side: index 13 is on side 1, whose x axis is world +z and whose outward
    // axis is world -x.
    const auto& axes = kSideAxes[(index / 10) % 4];
    for (int i = 0; i < 3; ++i) {
        matrix[i] = axes[0][i] * kSquareStep;
        // Only the y component of the up axis is set, so squares lie flat.
        matrix[4 + i] = i == 1 ? kSquareThickness : 0.0f;
        matrix[8 + i] = axes[1][i] * kSquareStep;
    }
    const std::array<float, 2> centre = SquareCentre(index);
    // Elements 12 to 14 hold the position. Elements 3, 7, 11 and 15 are not written here and keep
    // what the caller's matrix held.
    matrix[12] = centre[0];
    matrix[13] = 0.0f;
    matrix[14] = centre[1];
}

EntityAttribute U32(const char* name, std::uint32_t value) {
    EntityAttribute a;
    a.name = name;
    a.words[0] = value;
    return a;
}

}  // namespace

// Returns x and z. Within a side, along falls by one step for each square, and each case turns it
// a quarter further round the board. Index 0 is the corner (edge, edge), and index 13 lies at
// (-edge, edge - 3 steps). The directions must match kSideAxes in PlaceSquare, or squares would
// face the wrong way.
std::array<float, 2> SquareCentre(std::size_t index) {
    const float along = kBoardEdge - kSquareStep * static_cast<float>(index % 10);
    switch (index / 10) {
        case 0:
            return {along, kBoardEdge};
        case 1:
            return {-kBoardEdge, along};
        case 2:
            return {-along, -kBoardEdge};
        default:
            return {kBoardEdge, -along};
    }
}

// The tiles come first, in board order, and the entities of the text follow in theirs. Whichever
// way it fails, out ends up empty.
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
            // A property is named by its key alone; other squares get their index in front, so
            // that squares sharing a key still have different names. The buffer cuts names at 95
            // characters.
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
    // Parses the text from start up to end as one entity. Before the first 'entity' line start is
    // npos and there is nothing to parse, so text ahead of that line is passed over.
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
        // The newline belongs to the line it ends. A last line without one runs to the end of the
        // text.
        const std::size_t end = next == std::string_view::npos ? levelText.size() : next + 1;
        ++line;
        // The word must open the line and be followed by a space; an indented one stays part of
        // the current entity.
        if (levelText.substr(at, 7) == "entity ") {
            if (!flush(at)) {
                return false;
            }
            start = at;
        }
        at = end;
    }
    // No further 'entity' line closes the last entity, so the end of the text does. Text without
    // entities still succeeds, leaving the tiles alone.
    return flush(levelText.size());
}

namespace {

constexpr std::uint32_t kEntityAlignment = 16;
constexpr std::uint32_t kAssetAlignment = 32;  // models' and textures' data

[[nodiscard]] bool IsDie(const EntitySource& entity) {
    return entity.name.starts_with("Vantor_Die");
}

[[nodiscard]] const EntityAttribute* FindAttribute(const EntitySource& entity, std::string_view name) {
    for (const EntityAttribute& a : entity.attributes) {
        if (a.name == name) {
            return &a;
        }
    }
    return nullptr;
}

[[nodiscard]] bool PackStream(const std::vector<EntitySource>& entities, const std::vector<StreamAsset>& assets,
                              std::string path, std::vector<StreamFile>& out, std::string& error) {
    StreamImageWriter writer;
    std::vector<std::pair<std::string, int>> groups;
    for (const StreamAsset& asset : assets) {
        // Assets of one type share a group, created when the type first appears, so groups follow
        // the order of the asset list. -1 means that no group exists yet for this type.
        int group = -1;
        for (const auto& [type, number] : groups) {
            group = type == asset.type ? number : group;
        }
        if (group < 0) {
            group = writer.AddGroup(asset.type, kAssetAlignment);
            groups.emplace_back(asset.type, group);
        }
        writer.AddAsset(group, asset.name, asset.bytes);
    }
    // Entities go in last, in a group of their own that is added even when the list is empty.
    const int entityGroup = writer.AddGroup("Entity", kEntityAlignment);
    for (const EntitySource& entity : entities) {
        writer.AddAsset(entityGroup, entity.name + ".Entity", WriteEntityAsset(entity));
    }
    std::vector<std::uint8_t> image;
    RpkOutput rpk;
    if (!writer.Build(image, error) || !WriteRpk(image, RpkHeader::Long, rpk, error)) {
        error = path + ": " + error;
        return false;
    }
    out.push_back({std::move(path), std::move(rpk.bytes)});
    return true;
}

}  // namespace

bool ParsePieceNumber(const std::string_view text, std::uint32_t& number) {
    // The lower bound of 1 matches the file names, where a piece's number is its token index plus
    // 1.
    return KRELL::ParseWholeNumber(text, std::uint32_t{1}, std::numeric_limits<std::uint32_t>::max(), number);
}

bool SplitBoardLevel(const std::vector<EntitySource>& level, BoardLevelStreams& out, std::string& error) {
    // Drops any asset lists already in out as well, so attach assets only after this call.
    out = BoardLevelStreams{};
    for (const EntitySource& entity : level) {
        if (entity.className == "HybridVNTile") {
            out.board.push_back(entity);
        } else if (entity.className == "HybridVNToken") {
            const EntityAttribute* index = FindAttribute(entity, "Index");
            // The index picks the token's own stream, so a token without a usable one fails the
            // whole split instead of landing in the environment.
            if (index == nullptr || index->kind != EntityAttribute::Kind::U32) {
                error = "token " + entity.name + " has no whole-number Index";
                out = BoardLevelStreams{};
                return false;
            }
            // Tokens that share an index gather in one list and end up in the same stream.
            out.tokens[index->words[0]].push_back(entity);
        } else if (entity.className == "HybridVNPlayer" || IsDie(entity)) {
            // Dice are told by their name, not their class. The test comes after those for tiles
            // and tokens, so it cannot claim either.
            out.pieces.push_back(entity);
        } else {
            out.environment.push_back(entity);
        }
    }
    return true;
}

// Writes the environment, the pieces, one board for each language and one stream for each token
// index, in that order. The first failure stops further packing and keeps its message, and out is
// then emptied, so callers get the full set or nothing.
bool WriteBoardLevelStreams(const BoardLevelStreams& streams, const std::string& theme,
                            const std::vector<std::string>& languages, std::vector<StreamFile>& out,
                            std::string& error) {
    out.clear();
    bool ok = PackStream(streams.environment, streams.environmentAssets, "ENV_" + theme + ".rpk", out, error) &&
              PackStream(streams.pieces, streams.piecesAssets, "PIECES_" + theme + ".rpk", out, error);
    for (const std::string& language : languages) {
        // Each language gets the same board entities; only the path differs.
        ok = ok && PackStream(streams.board, {}, "BOARD_" + theme + "/" + language + ".rpk", out, error);
    }
    for (const auto& [index, assets] : streams.tokenAssets) {
        // Such assets would otherwise be left out unnoticed, because the loop below walks the
        // tokens and not the assets.
        if (ok && !streams.tokens.contains(index)) {
            error = "assets for token " + std::to_string(index) + ", which the level has not";
            ok = false;
        }
    }
    for (const auto& [index, tokens] : streams.tokens) {
        const auto assets = streams.tokenAssets.find(index);
        // A token without assets is still packed, with an empty asset list. Index 0 becomes
        // PIECE_1 in the path.
        ok = ok && PackStream(tokens, assets != streams.tokenAssets.end() ? assets->second : std::vector<StreamAsset>{},
                              "PIECES_" + theme + "/PIECE_" + std::to_string(index + 1) + "_" + theme + ".rpk", out,
                              error);
    }
    if (!ok) {
        out.clear();
    }
    return ok;
}

}  // namespace Tools
