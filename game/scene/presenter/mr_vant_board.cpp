/*
 * Answers where a board square is and which camera looks at it, for any integer index. A square
 * comes from the installed source if there is one, otherwise from the scene tile's offset and the
 * tile entity's matrix. Camera names come from the board service, with a built name as fallback.
 */
#include "game/scene/presenter/mr_vant_board.h"

#include <cstdio>

#include "foundation/core/service.h"
#include "game/rules/board/tile.h"
#include "game/rules/services/board_scene_services.h"
#include "game/scene/board/game_scene_board.h"

namespace Vant {

namespace {

constexpr std::int32_t kBoardSquares = 40;

// The second modulo handles negatives: -1 gives -1 + 40 = 39, and 43 gives 3.
std::int32_t Wrap(std::int32_t index) {
    return ((index % kBoardSquares) + kBoardSquares) % kBoardSquares;
}

bool IsCornerType(std::int32_t type) {
    return type == eTT_Free || type == eTT_GoTo || type == eTT_Jail || type == eTT_Go;
}

}  // namespace

sMrVantSquare GetMrVantSquare(std::int32_t index) {
    index = Wrap(index);
    sMrVantSquare square;
    square.world.BuildIdentity();
    if (gpMrVantSquare != nullptr) {
        if (!gpMrVantSquare(index, square)) {
            // Drops whatever the source wrote before it failed.
            square = sMrVantSquare{};
            square.world.BuildIdentity();
        }
        return square;
    }
    if (const cVNGameSceneTile* const scene = gVnGameSceneBoard.GetSceneTile(index)) {
        square.offset = scene->GetMrVantOffset(false);
    }
    if (const cHybridVNTile* const tile = gVnGameSceneBoard.Entities().GetTileHybrid(index)) {
        square.world = tile->mPosition;
        square.yScale = tile->mPosition.ya.Length();
        square.corner = IsCornerType(tile->mType);
    } else {
        square.corner = index % 10 == 0;
    }
    return square;
}

const char* GetMrVantCameraName(std::int32_t index) {
    index = Wrap(index);
    if (const iBoardSceneServices* const board = Service<iBoardSceneServices>::Get()) {
        if (const char* const name = board->GetMrVantCameraName(index)) {
            return name;
        }
    }
    // One buffer per square, so a name stays valid when another square is asked for.
    static char names[kBoardSquares][16];
    std::snprintf(names[index], sizeof names[index], "BoardCam%d", static_cast<int>(index));
    return names[index];
}

}  // namespace Vant
