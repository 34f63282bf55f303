// A mortgaged square's marker reaches the frame through the world's flat quad.
#include <gtest/gtest.h>

#include <cstring>

#include "game/scene/tiles/game_scene_tile.h"
#include "render/shader/tests/draw_loop_fixture.h"

namespace {

using TileFlatQuadTest = draw_loop_fixture::DrawLoopTest;

TEST_F(TileFlatQuadTest, TheMarkerIsQueuedUnderItsMaterialAndMatrix) {
    ASSERT_NE(gpDrawFlatQuad3D, nullptr);
    const std::int16_t material = Material(0, 5);
    sFlatQuad3D quad;
    quad.matrix.BuildIdentity();
    // An offset away from the origin makes this matrix differ from the identity, so the comparison
    // at the end can tell the two apart.
    quad.matrix.wa = cVector(3.0f, -2.0f, 7.0f, 1.0f);
    quad.corners[0] = cVector(-0.5f, 0.52f, 0.45f, 1.0f);
    quad.corners[1] = cVector(0.5f, 0.52f, 0.45f, 1.0f);
    quad.corners[2] = cVector(0.5f, 0.52f, -0.5f, 1.0f);
    quad.corners[3] = cVector(-0.5f, 0.52f, -0.5f, 1.0f);
    quad.colour = 0x80808080u;
    quad.material = material;
    gpDrawFlatQuad3D(quad);

    const PrimitiveDmaList& list = *RenderRegionManager::PrimitiveList;
    // The list keeps one chain per material, so the quad is looked up under the material it was
    // given.
    const auto* entry = reinterpret_cast<const PrimitiveParameters*>(list.start[material]);
    ASSERT_NE(entry, nullptr);
    // No next entry means that the chain holds this one quad.
    EXPECT_EQ(entry->next, nullptr);
    EXPECT_EQ(entry->flags, 0x8020u);
    EXPECT_NE(entry->prim, nullptr);
    // Adding the same matrix again yields its stored form, and the first 48 bytes of that are
    // compared with what the queued entry refers to.
    const std::uint8_t* const expected = Scene::Add_Matrix(&quad.matrix);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(std::memcmp(entry->matref1, expected, 48), 0);  // the square's own matrix, not the identity
}

}  // namespace
