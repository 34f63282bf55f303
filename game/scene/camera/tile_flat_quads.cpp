// The squares' mortgage markers go to the frame as the world's flat quads. The squares sit below the world
// services, so the world's drawing is handed to them from here, above both.
#include "game/scene/tiles/game_scene_tile.h"
#include "world/display/display_utils.h"

namespace {

const bool s_FlatQuadInstalled = [] {
    gpDrawFlatQuad3D = [](const sFlatQuad3D& quad) {
        BrimboDisplayUtils::DrawFlatQuad3D(quad.corners[0], quad.corners[1], quad.corners[2], quad.corners[3],
                                           quad.colour, quad.matrix, quad.material);
    };
    return true;
}();

}  // namespace
