/*
 * Checks the parser that turns a text description into an RpmModel, the writer that lays such a
 * model out as bytes, and the writer of checker textures. The parser tests feed a short source to
 * ParseRpmSource and compare the sub-models, vertices, bones or morph streams it fills in with
 * figures worked out by hand. One test goes further and renders the parsed triangles through a GX
 * command buffer and the host rasteriser, with and without culling, to see which way the faces are
 * wound. ExpectTheMorphMovesTheLevel decodes a morph's byte stream for both the plain and the
 * skinned morph tests. GX state is global, so the drawing code resets it before and after each
 * picture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "platform/gx/gx_display.h"
#include "platform/gx/gx_draw.h"
#include "platform/gx/gx_vertex.h"
#include "platform/gx/rasteriser.h"
#include "tools/formats/rpm7_writer.h"

namespace {

// A morph's stream moves exactly the vertices at height `level`, each up by the float whose bits are `up`:
// runs of consecutive vertices, each a header (count, step, offset of the first position) and the deltas.
void ExpectTheMorphMovesTheLevel(const Tools::RpmPrimitive& prim, const std::vector<std::uint8_t>& stream, float level,
                                 std::uint32_t up) {
    const auto& triangles = prim.triangles;
    const auto be32 = [&](std::size_t at) {
        return std::uint32_t{stream[at]} << 24 | std::uint32_t{stream[at + 1]} << 16 |
               std::uint32_t{stream[at + 2]} << 8 | stream[at + 3];
    };
    // A matrix index (skinned), position, normal, colour, texture coordinates; the first position follows the
    // primitive header, the triangles command and count, and its own matrix index.
    const std::uint32_t index = (prim.format & Tools::RpmPrimitive::kMatrixIndex) != 0 ? 1 : 0;
    // Twelve bytes of position, three of normal, four of colour and four of texture coordinates
    // make 23; a skinned vertex has one byte of matrix index in front.
    const std::uint32_t stride = 23 + index;
    // The draw command takes one byte and its vertex count two, which leaves 32 of the 35 for the
    // primitive header.
    const std::uint32_t first = 35 + index;
    std::size_t moved = 0;
    // The step depends on the run just read, so the loop has no increment of its own.
    for (std::size_t at = 0; at < stream.size();) {
        // One word packs the run: the count in the top 6 bits, the step in the next 6 and the byte
        // offset in the low 20. A run thus holds at most 63 vertices, and a longer stretch needs
        // several.
        const std::uint32_t run = be32(at);
        const std::uint32_t count = run >> 26;
        EXPECT_EQ(run >> 20 & 0x3F, stride);
        for (std::uint32_t k = 0; k < count; ++k) {
            // Turns the byte offset back into a vertex number: in a skinned primitive an offset of
            // 84 gives (84 - 36) / 24 = 2. An offset below the first position wraps round to a
            // huge number, which the next check stops before it is used as an index.
            const std::uint32_t vertex = ((run & 0xFFFFF) - first) / stride + k;
            // A failed ASSERT leaves only this helper; the calling test carries on after it.
            ASSERT_LT(vertex, triangles.size());
            EXPECT_EQ(triangles[vertex].pos[1], level) << vertex;
            // Past the run's 4-byte header each delta is three floats of 4 bytes, so the last 4
            // picks the y component. Comparing bits rather than floats also pins the byte order.
            EXPECT_EQ(be32(at + 4 + 12 * k + 4), up);
        }
        moved += count;
        at += 4 + 12 * count;
    }
    // The loop shows that what moves lies at the level; the total shows that nothing at the level
    // was left behind.
    EXPECT_EQ(moved, static_cast<std::size_t>(std::count_if(triangles.begin(), triangles.end(), [&](const auto& v) {
                  return v.pos[1] == level;
              })));
    // Without this an empty stream would pass for a level that no vertex has.
    EXPECT_GT(moved, 0u);
}

TEST(RpmSource, BoxesBecomeOneSubModelEachWithTheirBounds) {
    Tools::RpmModel model;
    std::vector<Tools::RpmChecker> checkers;
    std::string error;
    // The material line names texture 0, which the checker line before it has just declared. The
    // comment line is skipped, and the checkers come back through the optional last argument.
    ASSERT_TRUE(
        Tools::ParseRpmSource("# a token\nmodel 2 1\nchecker brass 16 4 F286 B103\nmaterial 0 blend 2\n"
                              "box 0 -1 0 -1 1 2 1 ffffffff\nbox 0 -0.5 2 -0.5 0.5 3 0.5 80808080\n",
                              model, error, &checkers))
        << error;
    EXPECT_EQ(model.type, 2u);
    EXPECT_EQ(model.flags, 1u);
    ASSERT_EQ(model.subModels.size(), 2u);
    // Six faces of two triangles, with three corners each and none shared.
    EXPECT_EQ(model.primitives[0].triangles.size(), 36u);
    // The model's bounds join those of its boxes: the top at 3 comes from the second box, the left
    // side at -1 from the first.
    EXPECT_EQ(model.bounds.max[1], 3.0f);
    EXPECT_EQ(model.bounds.min[0], -1.0f);
    EXPECT_EQ(model.materials[0].blendMode, 2);
    ASSERT_EQ(checkers.size(), 1u);
    EXPECT_EQ(model.textures, (std::vector<std::string>{"brass"}));
    EXPECT_EQ(checkers[0].colourB, 0xB103);
}

// A solid's triangles drawn from outside, from above and from below, with back faces culled as the models ask:
// every pixel shows what the solid shows with nothing culled, and only the faces turned away are dropped
// (wound the other way, the near faces would go and the inside show). A box, a lathed solid with a crease, a
// smooth lathed knob and an extruded star, whose outline turns both ways.
TEST(RpmSource, SolidsTurnTheirOutsideToTheEye) {
    // After the colour a lathe lists pairs of radius and height, and the y of -1 centres these
    // two-high solids on the origin the eye looks at. The star's outline runs clockwise and its
    // depths from 0.4 to -0.4, while the figure in the texture test runs anticlockwise from -0.1
    // to 0.1, so between them both directions are covered.
    const char* const kSolids[] = {
        "box 0 -1 -1 -1 1 1 1 ffffffff\n",
        "lathe 0 0 -1 0 12 wrap ffffffff 0 0 1 0 1 0 1 1.2 0.6 2 0 2\n",
        "lathe 0 0 -1 0 16 top ffffffff 0 0 0.8 0.3 1 1 0.7 1.7 0 2\n",
        "extrude 0 0.4 -0.4 ffffffff 0 1.2 0.3 0.4 1.1 0.35 0.45 -0.15 0.7 -1 0 -0.45 -0.7 -1 -0.45 -0.15 -1.1 0.35 "
        "-0.3 0.4\n",
    };
    for (const char* solid : kSolids) {
        SCOPED_TRACE(solid);
        Tools::RpmModel model;
        std::string error;
        ASSERT_TRUE(Tools::ParseRpmSource(std::string("model 2 1\nmaterial none\n") + solid, model, error)) << error;
        const std::vector<Tools::RpmVertex>& corners = model.primitives.at(0).triangles;
        ASSERT_EQ(corners.size() % 3, 0u);
        constexpr std::uint32_t kSize = 48;
        // Renders the triangles once and returns the picture, the number of triangles drawn and
        // the number of pixels covered. The picture has two entries for each pixel, its depth and
        // then its packed colour.
        const auto draw = [&corners](const std::array<float, 3>& eye, GXCullMode cull) {
            Host::ResetGX();
            // GX writes its commands into this buffer, which lives only as long as the call; they
            // are replayed from it below, and GX is reset before it goes.
            std::vector<std::uint8_t> memory(1 << 17);
            GXFifoObj fifo{};
            GXInitFifoBase(&fifo, memory.data(), static_cast<std::uint32_t>(memory.size()));
            GXSetCPUFifo(&fifo);
            GXSetViewport(0, 0, kSize, kSize, 0, 1);
            const float n = 1.0f, f = 100.0f;
            // GX clip space runs from -w at the near plane to 0 at the far one. With n = 1 and f =
            // 100, a point at z = -1 gets 1/99 - 100/99 = -1 with w = 1, and one at z = -100 gets
            // 100/99 - 100/99 = 0.
            const float perspective[4][4] = {
                {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -n / (f - n), -f * n / (f - n)}, {0, 0, -1, 0}};
            GXSetProjection(perspective, GX_PERSPECTIVE);
            // Looking at the solid's centre, y up, the eye looking down its own -z.
            const auto unit = [](std::array<float, 3> v) {
                const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                return std::array<float, 3>{v[0] / l, v[1] / l, v[2] / l};
            };
            const auto cross = [](const std::array<float, 3>& a, const std::array<float, 3>& b) {
                return std::array<float, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                                            a[0] * b[1] - a[1] * b[0]};
            };
            const auto dot = [](const std::array<float, 3>& a, const std::array<float, 3>& b) {
                return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
            };
            // The solid sits round the origin, so the direction from it to the eye is the eye's
            // own position. An eye on the y axis would make the cross product below zero and its
            // unit vector undefined; the three eyes used keep off it.
            const std::array<float, 3> back = unit(eye);
            const std::array<float, 3> right = unit(cross({0, 1, 0}, back));
            const std::array<float, 3> up = cross(back, right);
            // The rows are the eye's axes, and the last column moves the eye to the origin. From
            // (3, 2.5, 4) the solid's centre lands at z = -5.59, well between the near and far
            // planes.
            const float view[3][4] = {{right[0], right[1], right[2], -dot(right, eye)},
                                      {up[0], up[1], up[2], -dot(up, eye)},
                                      {back[0], back[1], back[2], -dot(back, eye)}};
            GXLoadPosMtxImm(view, GX_PNMTX0);
            GXSetCurrentMtx(GX_PNMTX0);
            // The depth test lets the nearest face win whatever the drawing order, which is why a
            // closed solid must look the same with its far faces culled or kept.
            GXSetZMode(true, GX_LEQUAL, true);
            GXSetCullMode(cull);
            GXBegin(GX_TRIANGLES, 0, static_cast<std::uint16_t>(corners.size()));
            for (const Tools::RpmVertex& v : corners) {
                GXPosition3f32(v.pos[0], v.pos[1], v.pos[2]);
                // Each face its own colour, from its outward normal.
                GXColor4u8(static_cast<std::uint8_t>(128 + v.normal[0]), static_cast<std::uint8_t>(128 + v.normal[1]),
                           static_cast<std::uint8_t>(128 + v.normal[2]), 255);
            }
            GXEnd();
            Host::GXRasteriser rasteriser(kSize, kSize);
            // The replay covers just what was written, from the start of the buffer to the write
            // position.
            EXPECT_TRUE(Host::GXRasterise(fifo.base, fifo.base + fifo.write, rasteriser));
            std::vector<std::uint32_t> depth;
            std::size_t covered = 0;
            for (std::uint32_t y = 0; y < kSize; ++y) {
                for (std::uint32_t x = 0; x < kSize; ++x) {
                    const Host::GXRgba c = rasteriser.FrameBuffer().At(x, y);
                    depth.push_back(rasteriser.DepthAt(x, y));
                    depth.push_back(static_cast<std::uint32_t>(c.r) << 16 | c.g << 8 | c.b);
                    // A unit normal is stored with length 64, so each channel of a drawn colour
                    // lies between 64 and 192, and a face towards +x is (192, 128, 128). Black can
                    // therefore stand for the background.
                    covered += c.r != 0 || c.g != 0 || c.b != 0 ? 1 : 0;
                }
            }
            Host::ResetGX();
            return std::tuple{depth, rasteriser.TrianglesDrawn(), covered};
        };
        for (const std::array<float, 3>& eye :
             {std::array{3.0f, 2.5f, 4.0f}, std::array{-4.0f, -2.0f, 3.0f}, std::array{2.0f, -3.0f, -5.0f}}) {
            SCOPED_TRACE(std::to_string(eye[0]) + " " + std::to_string(eye[1]) + " " + std::to_string(eye[2]));
            // The picture with nothing culled is the reference: depth alone decides there what is
            // visible, whichever way the triangles are wound.
            const auto [whole, all, seen] = draw(eye, GX_CULL_NONE);
            const auto [culled, front, ignored] = draw(eye, GX_CULL_BACK);
            std::size_t differing = 0;
            for (std::size_t i = 0; i < whole.size(); ++i) {
                differing += culled[i] != whole[i] ? 1 : 0;
            }
            EXPECT_EQ(differing, 0u) << "depths and colours";
            // With culling off, the count must be the whole triangle list.
            EXPECT_EQ(all, corners.size() / 3);
            // Seen from outside, a closed solid has some faces turned away, so equal counts would
            // mean that culling did nothing.
            EXPECT_LT(front, all) << "the faces turned away are culled";
            // Two empty pictures would also agree with each other, so the solid has to cover some
            // pixels.
            EXPECT_GT(seen, 20u) << "the solid is in the picture";
        }
    }
}

// A lathed solid's normals are smooth along its profile and point outwards, and part where a point repeats:
// the side of a creased drum is level, its lid straight up. Wrapped, the texture goes once round; seen from
// above, the axis takes the texture's centre.
TEST(RpmSource, LathedSolidsAreSmoothOutwardsAndCreasedWhereAPointRepeats) {
    Tools::RpmModel model;
    std::string error;
    // The first profile repeats no point and is smooth throughout. The second, a drum about x = 5,
    // gives (1, 0) and (1, 1) twice, which creases both of its rims.
    ASSERT_TRUE(Tools::ParseRpmSource("model 2 1\nmaterial none\n"
                                      "lathe 0 0 0 0 12 wrap 808080ff 0 0 1 0 1.4 1 1 2 0 2.2\n"
                                      "lathe 0 5 0 0 8 top 808080ff 0 0 1 0 1 0 1 1 1 1 0 1\n",
                                      model, error))
        << error;
    ASSERT_EQ(model.subModels.size(), 2u);
    // The drum reaches furthest in x, its axis at 5 plus a radius of 1, and the knob furthest up.
    EXPECT_FLOAT_EQ(model.bounds.max[0], 6.0f);
    EXPECT_FLOAT_EQ(model.bounds.max[1], 2.2f);
    const auto& knob = model.primitives[0].triangles;
    std::int16_t maxU = 0;
    for (const Tools::RpmVertex& v : knob) {
        // The dot product of the normal with the direction from the knob's middle, (0, 1, 0), is
        // positive when the normal points away from it.
        const float out = v.normal[0] * v.pos[0] + v.normal[1] * (v.pos[1] - 1.0f) + v.normal[2] * v.pos[2];
        EXPECT_GT(out, 0.0f) << v.pos[0] << " " << v.pos[1] << " " << v.pos[2];
        maxU = std::max(maxU, v.uv[0]);
        if (v.pos[1] == 1.0f) {  // the widest point, between two segments: its normal is level
            // The profile widens by 0.4 up to this point and narrows by 0.4 after it, over the
            // same height, so the upward and downward parts of the two segments' normals cancel.
            EXPECT_EQ(v.normal[1], 0);
        }
    }
    // Texture coordinates are fixed point with 4096 for 1.0. The last segment must end at 4096 and
    // not return to 0, or it would squeeze the whole texture backwards into itself.
    EXPECT_EQ(maxU, 4096) << "once round";
    std::size_t side = 0;
    std::size_t lid = 0;
    for (const Tools::RpmVertex& v : model.primitives[1].triangles) {
        const float r = std::hypot(v.pos[0] - 5.0f, v.pos[2]);
        // Seen from above, the texture spans the drum's width: x = 4 gives 0, the axis at x = 5
        // gives 2048 and x = 6 gives 4096. The slack of 2 is for rounding.
        EXPECT_NEAR(v.uv[0], 2048 + 2048 * (v.pos[0] - 5.0f), 2.0f);
        EXPECT_NEAR(v.uv[1], 2048 + 2048 * v.pos[2], 2.0f);
        // Points on the rim belong to both lid and side, with a different normal for each, so the
        // height alone cannot tell them apart. Leaving the rim out keeps just the lid's points at
        // the axis.
        if (v.pos[1] == 1.0f && r < 0.999f) {
            EXPECT_EQ(v.normal[1], 64);
            ++lid;
        } else if (v.pos[1] > 0 && v.pos[1] < 1) {
            ADD_FAILURE() << "no vertex between the rims";
        } else if (v.normal[1] == 0) {
            // Each component is rounded to a whole number, which changes the length a little: at
            // 45 degrees the normal is (45, 45), 63.6 long.
            EXPECT_NEAR(std::hypot(v.normal[0], v.normal[2]), 64.0f, 1.5f);
            ++side;
        }
    }
    // Both kinds of vertex must have turned up, or the checks in the branches above would have
    // tested nothing.
    EXPECT_GT(side, 0u);
    EXPECT_GT(lid, 0u);
}

// An extruded figure's faces show the texture upright over its bounds, the back mirrored so the figure reads
// the same turned round; a box with an atlas gives each face its own cell; a figure turned a quarter faces +x.
TEST(RpmSource, ExtrusionsAndAtlasBoxesMapTheirTexture) {
    Tools::RpmModel model;
    std::string error;
    // The outline is a house two wide and two high. The turn applies to the solids after it, so
    // the same house is read once straight and once turned.
    ASSERT_TRUE(Tools::ParseRpmSource("model 2 1\nmaterial none\nextrude 0 -0.1 0.1 808080ff 0 0 2 0 2 1 1 2 0 1\n"
                                      "box 0 0 0 0 1 1 1 808080ff atlas 3 2\nturn 90\n"
                                      "extrude 0 -0.1 0.1 808080ff 0 0 2 0 2 1 1 2 0 1\n",
                                      model, error))
        << error;
    ASSERT_EQ(model.subModels.size(), 3u);
    // A quarter turn takes (x, z) to (z, -x): the width from 0 to 2 becomes z from 0 to -2, and
    // the depth of 0.1 becomes x. The tolerance is there because the cosine of 90 degrees does not
    // come out as an exact zero in floating point.
    EXPECT_NEAR(model.subModels[2].bounds.max[2], 0.0f, 1e-5f);
    EXPECT_NEAR(model.subModels[2].bounds.min[2], -2.0f, 1e-5f);
    EXPECT_NEAR(model.subModels[2].bounds.max[0], 0.1f, 1e-5f);
    const auto& turned = model.primitives[2].triangles;
    EXPECT_TRUE(std::any_of(turned.begin(), turned.end(), [](const Tools::RpmVertex& v) {
        return v.normal[0] == 64 && v.normal[2] == 0;
    })) << "the front faces +x";
    for (const Tools::RpmVertex& v : model.primitives[0].triangles) {
        // A level normal with no z belongs to the walls along the outline, which are not mapped
        // like the front and back.
        if (v.normal[2] == 0) {
            continue;
        }
        // The right edge, x = 2, has u = 1 on the front and u = 0 on the back. Below, v runs
        // downwards, from 0 at the height of 2 to 4096 at the foot.
        const float u = v.normal[2] > 0 ? v.pos[0] / 2 : 1 - v.pos[0] / 2;
        EXPECT_EQ(v.uv[0], static_cast<std::int16_t>(u * 4096)) << v.pos[0] << " " << v.pos[1];
        EXPECT_EQ(v.uv[1], static_cast<std::int16_t>((2 - v.pos[1]) / 2 * 4096)) << v.pos[1];
    }
    const auto& box = model.primitives[1].triangles;
    ASSERT_EQ(box.size(), 36u);
    for (std::size_t face = 0; face < 6; ++face) {
        for (std::size_t k = 0; k < 6; ++k) {
            const Tools::RpmVertex& v = box[face * 6 + k];
            // Cells are filled row by row, three across and two down. Face 4 is in column 1 of row
            // 1, so u lies between 1364 and 2731 and v between 2048 and 4096. The columns need a
            // slack of 1 because 4096 does not divide by 3; the rows divide evenly.
            EXPECT_GE(v.uv[0], 4096 * static_cast<int>(face % 3) / 3 - 1) << face;
            EXPECT_LE(v.uv[0], 4096 * static_cast<int>(face % 3 + 1) / 3 + 1) << face;
            EXPECT_GE(v.uv[1], 2048 * static_cast<int>(face / 3)) << face;
            EXPECT_LE(v.uv[1], 2048 * static_cast<int>(face / 3 + 1)) << face;
        }
    }
}

// Each bone moves its box: a root is its own parent, and the model-to-bone matrix takes the joint to the
// origin.
TEST(RpmSource, BonesMakeABoneMapOneBonePerBox) {
    Tools::RpmModel model;
    std::string error;
    ASSERT_TRUE(
        Tools::ParseRpmSource("model 2 1\nmaterial none\nbox 0 0 0 0 1 1 1 ff\nbox 0 0 1 0 1 2 1 ff\n"
                              "bone body - 0 0.5 0\nbone head body 0.5 1 0.25\n",
                              model, error))
        << error;
    ASSERT_TRUE(model.hasBoneMap);
    EXPECT_EQ(model.boneMap.names, (std::vector<std::string>{"body", "head"}));
    // Both entries are 0 for different reasons: body is bone 0 and its own parent, while head has
    // body as its parent.
    EXPECT_EQ(model.boneMap.parents, (std::vector<std::uint8_t>{0, 0}));
    ASSERT_EQ(model.boneMap.modelToBone.size(), 2u);
    // Joints are given in model space, not relative to the parent: head's y of 1 comes back as -1,
    // though body's joint is already at 0.5.
    EXPECT_EQ(model.boneMap.modelToBone[1][12], -0.5f);
    EXPECT_EQ(model.boneMap.modelToBone[1][13], -1.0f);
    EXPECT_EQ(model.boneMap.modelToBone[1][14], -0.25f);
    EXPECT_EQ(model.boneMap.modelToBone[1][15], 1.0f);
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(Tools::WriteRpm7(model, bytes, error)) << error;
}

// A morph moves every vertex on one face of its box: each run's positions lie on that face, and together
// they are all of them. A name morphing several boxes is one morph target; the table gives each box's slots.
TEST(RpmSource, MorphsMoveTheFacesOfTheirBoxesByName) {
    Tools::RpmModel model;
    std::string error;
    ASSERT_TRUE(
        Tools::ParseRpmSource("model 2 1\nmaterial none\nbox 0 0 0 0 1 1 1 ff\nbox 0 0 1 0 1 2 1 ff\n"
                              "morph grow 1 +y 0 2 0\nmorph wide 0 +x 1 0 0\nmorph wide 1 -x -1 0 0\n",
                              model, error))
        << error;
    // Targets are numbered in the order their names first appear, so grow is 0 and wide is 1.
    EXPECT_EQ(model.morphNames, (std::vector<std::string>{"grow", "wide"}));
    // The table runs box by box, not in the order of the morph lines: box 0 has wide alone, {1},
    // and box 1 has grow and wide, {0, 1}. Box 1's slots therefore begin at 1.
    EXPECT_EQ(model.morphTable, (std::vector<std::uint8_t>{1, 0, 1}));
    const Tools::RpmPrim& top = model.subModels[1].levels[0].prims[0];
    ASSERT_TRUE(top.hasBlendShapes);
    EXPECT_EQ(top.blendShapes.firstSlot, 1);
    ASSERT_EQ(top.blendShapes.shapes.size(), 2u);
    EXPECT_EQ(model.subModels[0].levels[0].prims[0].blendShapes.firstSlot, 0);

    // Shape 0 of the second box is grow. Its +y face is at height 2, and 0x40000000 is the float
    // 2.0.
    ExpectTheMorphMovesTheLevel(model.primitives[top.primitive], top.blendShapes.shapes[0], 2.0f, 0x40000000u);
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(Tools::WriteRpm7(model, bytes, error)) << error;
}

// In a skinned model every solid, lathed, extruded or a box, moves with the bone it is bound to, by name and
// in any order of the bones; its vertices carry the matrix index its one-bone table fills, and a morph of a
// lathe's top moves its whole top ring.
TEST(RpmSource, SkinnedSolidsMoveWithTheBonesTheyAreBoundTo) {
    Tools::RpmModel model;
    std::string error;
    // The solids are bound to head before the bone line that declares it, so the name can be
    // looked up only later. A bind holds until the next one, which is how the box after the lathe
    // also gets head.
    ASSERT_TRUE(Tools::ParseRpmSource("model 4 1\nskinned\nmaterial none\nbone body - 0 0 0\n"
                                      "bind head\nlathe 0 0 1 0 8 wrap ff 0 0 0.5 0 0.5 0 0.4 0.5 0.4 0.5 0 0.5\n"
                                      "box 0 0 1.5 0 1 2 1 ff\n"
                                      "bind body\nextrude 0 -0.1 0.1 ff 0 0 1 0 0 1\n"
                                      "bone head body 0 1 0\nmorph tall 0 +y 0 0.5 0\n",
                                      model, error))
        << error;
    ASSERT_EQ(model.subModels.size(), 3u);
    // Body is declared first and is bone 0, head is bone 1: the lathe and the box follow head, the
    // extrusion body.
    const std::uint8_t bones[] = {1, 1, 0};
    for (std::size_t solid = 0; solid < 3; ++solid) {
        const Tools::RpmPrim& prim = model.subModels[solid].levels[0].prims[0];
        EXPECT_EQ(prim.boneTable, (std::vector<std::uint8_t>{1, bones[solid], 0})) << solid;
        const Tools::RpmPrimitive& primitive = model.primitives[prim.primitive];
        EXPECT_NE(primitive.format & Tools::RpmPrimitive::kMatrixIndex, 0u) << solid;
        // A table of one bone has a single entry to point at, so the index is 0 whichever bone the
        // solid follows.
        EXPECT_TRUE(std::all_of(primitive.triangles.begin(), primitive.triangles.end(),
                                [](const Tools::RpmVertex& v) { return v.matrix == 0; }));
    }
    const Tools::RpmPrim& crown = model.subModels[0].levels[0].prims[0];
    ASSERT_TRUE(crown.hasBlendShapes);
    // The profile ends at 0.5 above a base at y = 1, hence the level of 1.5; 0x3F000000 is the
    // float 0.5. The top rim is creased, and the copies for the side and the lid must both move or
    // the solid would split open there.
    ExpectTheMorphMovesTheLevel(model.primitives[crown.primitive], crown.blendShapes.shapes[0], 1.5f, 0x3F000000u);
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(Tools::WriteRpm7(model, bytes, error)) << error;
}

TEST(RpmSource, MalformedLinesAreRefusedByLine) {
    std::string tooMany = "model 2 0\nmaterial none\nbox 0 0 0 0 1 1 1 ff\n";
    for (int m = 0; m <= 64; ++m) {
        tooMany += "morph m" + std::to_string(m) + " 0 +y 0 1 0\n";
    }
    struct Case {
        const char* text;
        const char* error;
    };
    // A mistake that can be pinned to a line is reported with its number, even a bind whose bone
    // can be looked up only later. What can be judged only for the model as a whole, such as the
    // number of bones against the number of solids, has no line number. The geometry cases cover a
    // negative radius, a profile that goes nowhere, fewer than three segments, an outline that
    // crosses itself or has no area, and equal depths.
    const Case cases[] = {
        {"model 2\n", "line 1: model needs"},
        {"model 2 0\nmaterial 3\n", "line 2: no texture 3"},
        {"model 2 0\nmaterial none\nbox 1 0 0 0 1 1 1 ff\n", "line 3: no material 1"},
        {"model 2 0\nmaterial none\nbox 0 0 0 0 1 1\n", "line 3: box needs"},
        {"model 2 0\nchecker c 16 3 F286 B103\n", "line 2: checker needs"},
        {"model 2 0\nmaterial none shine 3\n", "line 2: unknown material key shine"},
        {"cube 0 0 0\n", "line 1: unknown word cube"},
        {"model 2 0\nmaterial none\n", "a model needs a material and a solid"},
        {"model 2 0\nmaterial none\nbox 0 0 0 0 1 1 1 ff\nmorph m 0 +y 0 1\n", "line 4: morph needs"},
        {"model 2 0\nmaterial none\nbox 0 0 0 0 1 1 1 ff\nmorph m 0 +y 0 1 0 7\n", "line 4: morph needs"},
        {"model 2 0\nmaterial none\nbox 0 0 0 0 1 1 1 ff\nmorph m 0 up 0 1 0\n", "line 4: morph face up"},
        {"model 2 0\nmaterial none\nmorph m 0 +y 0 1 0\nbox 0 0 0 0 1 1 1 ff\n", "line 3: morph m: no solid 0"},
        {"model 2 0\nmaterial none\nbox 0 0 0 0 1 1 1 ff\nmorph m 0 +y 0 1e99 0\n", "line 4: morph needs"},
        {"model 2 0\nmaterial none\nbox 0 0 0 0 1 1 1 ff\nmorph m 0 +y 0 1 0\nmorph m 0 -y 0 1 0\n",
         "line 5: morph m moves solid 0 twice"},
        {tooMany.c_str(), "line 68: more than 64 morph targets"},
        {"model 2 0\nmaterial none\nbox 0 0 0 0 1 1 1 ff\nbone a - 0 0\n", "line 4: bone needs"},
        {"model 2 0\nmaterial none\nbox 0 0 0 0 1 1 1 ff\nbone a b 0 0 0\n", "line 4: bone a: no earlier bone b"},
        {"model 2 0\nmaterial none\nbox 0 0 0 0 1 1 1 ff\nbone a - 0 0 0\nbone b a 0 0 0\n",
         "a model of 2 bones has 1 solids"},
        {"model 2 0\nmaterial none\nbox 0 0 0 0 1 1 1 ff\nskinned\nbone a - 0 0 0\n",
         "line 4: skinned comes before the first solid"},
        {"model 2 0\nskinned\nmaterial none\nbox 0 0 0 0 1 1 1 ff\n", "a skinned model needs its bones"},
        {"model 2 0\nmaterial none\nbox 0 0 0 0 1 1 1 ff atlas 2 2\n", "line 3: a box's atlas needs"},
        {"model 2 0\nmaterial none\nbox 0 0 0 0 1 1 1 ff round\n", "line 3: a box's atlas needs"},
        {"model 2 0\nmaterial none\nlathe 0 0 0 0 8 wrap ff 0 0 1\n", "line 3: lathe needs"},
        {"model 2 0\nmaterial none\nlathe 0 0 0 0 8 spiral ff 0 0 1 1\n", "line 3: lathe needs"},
        {"model 2 0\nmaterial none\nlathe 0 0 0 0 8 wrap ff\n", "line 3: lathe needs"},
        {"model 2 0\nmaterial none\nlathe 0 0 0 0 8 wrap ff 0 0 1 x\n", "line 3: lathe needs"},
        {"model 2 0\nmaterial none\nlathe 0 0 0 0 8 wrap ff 1 0 1 0\n", "line 3: lathe: the profile"},
        {"model 2 0\nmaterial none\nlathe 0 0 0 0 8 wrap ff 0 0 -1 1\n", "line 3: lathe: the profile"},
        {"model 2 0\nmaterial none\nlathe 0 0 0 0 2 wrap ff 0 0 1 1\n", "line 3: lathe: the profile"},
        {"model 2 0\nmaterial none\nlathe 1 0 0 0 8 wrap ff 0 0 1 1\n", "line 3: no material 1"},
        {"model 2 0\nmaterial none\nextrude 0 0 1 ff 0 0 1 0\n", "line 3: extrude: the outline"},
        {"model 2 0\nmaterial none\nextrude 0 0 1 ff 0 0 1 1 1 0 0 1\n", "line 3: extrude: the outline"},
        {"model 2 0\nmaterial none\nextrude 0 0 1 ff 0 0 1 1 2 2\n", "line 3: extrude: the outline"},
        {"model 2 0\nmaterial none\nextrude 0 1 1 ff 0 0 1 0 0 1\n", "line 3: extrude: the outline"},
        {"model 2 0\nmaterial none\nextrude 0 0 1 ff 0 0 1 0 0\n", "line 3: extrude needs"},
        {"model 2 0\nmaterial none\nbind a\n", "line 3: bind is for a skinned model"},
        {"model 2 0\nskinned\nbind\n", "line 3: bind needs"},
        {"model 2 0\nskinned\nbind a b\n", "line 3: bind needs"},
        {"model 4 1\nskinned\nmaterial none\nbone a - 0 0 0\nbind b\nbox 0 0 0 0 1 1 1 ff\n",
         "line 5: bind b: no such bone"},
        {"model 4 1\nskinned\nmaterial none\nbone a - 0 0 0\nbox 0 0 0 0 1 1 1 ff\nbind a\n"
         "lathe 0 0 0 0 8 wrap ff 0 0 1 1\n",
         "solid 0 comes before the first bind"},
        {"model 2 0\nturn\n", "line 2: turn needs"},
        {"model 2 0\nturn 90 degrees\n", "line 2: turn needs"},
    };
    for (const Case& c : cases) {
        Tools::RpmModel model;
        std::string error;
        EXPECT_FALSE(Tools::ParseRpmSource(c.text, model, error)) << c.text;
        // Searching backwards from position 0 can match only there, so the message must begin with
        // the expected text; what follows it is free.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
    }
}

TEST(RpmWriter, RefusesDescriptionsItCannotLayOut) {
    Tools::RpmModel model;
    // A material is supplied so that the missing primitive is what the writer stumbles on.
    model.materials = {Tools::RpmMaterial{}};
    Tools::RpmLevel level;
    level.prims = {Tools::RpmPrim{}};  // primitive 0, but there is none
    model.subModels = {Tools::RpmSubModel{{}, {level}}};
    std::vector<std::uint8_t> out;
    std::string error;
    EXPECT_FALSE(Tools::WriteRpm7(model, out, error));
    EXPECT_NE(error.find("primitive index 0"), std::string::npos);

    // With primitive 0 now present the first refusal is gone, and the writer gets as far as the
    // two copy bounds, which do not fit the otherwise default level.
    model.primitives.resize(1);
    model.subModels[0].levels[0].copyBounds.resize(2);
    EXPECT_FALSE(Tools::WriteRpm7(model, out, error));
    EXPECT_NE(error.find("copy bounds"), std::string::npos);
}

TEST(RpmWriter, CheckerTexturesAreShapeFilesOfWholeTiles) {
    const std::vector<std::uint8_t> shape = Tools::WriteCheckerTexture({"c", 8, 4, 0xF286, 0xB103});
    // The signature's 4 bytes and 8 x 8 texels of 2 bytes each are the least the file can hold.
    ASSERT_GE(shape.size(), 4u + 8 * 8 * 2);
    EXPECT_EQ(std::string(shape.begin(), shape.begin() + 4), "SHPG");
    // The last 128 bytes are the four tiles of 16 texels: A, B, B, A.
    const std::size_t texels = shape.size() - 128;
    // A tile is 4 x 4 texels, or 32 bytes, and the squares are 4 texels wide, so each tile has a
    // single colour. Offsets 0, 32 and 96 are the first, second and fourth tile, and 0xF2 is the
    // high byte of 0xF286, stored first.
    EXPECT_EQ(shape[texels], 0xF2);
    EXPECT_EQ(shape[texels + 32], 0xB1);
    EXPECT_EQ(shape[texels + 96], 0xF2);
}

}  // namespace
