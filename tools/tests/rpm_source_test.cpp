#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/formats/rpm7_writer.h"

namespace {

TEST(RpmSource, BoxesBecomeOneSubModelEachWithTheirBounds) {
    Tools::RpmModel model;
    std::vector<Tools::RpmChecker> checkers;
    std::string error;
    ASSERT_TRUE(
        Tools::ParseRpmSource("# a token\nmodel 2 1\nchecker brass 16 4 F286 B103\nmaterial 0 blend 2\n"
                              "box 0 -1 0 -1 1 2 1 ffffffff\nbox 0 -0.5 2 -0.5 0.5 3 0.5 80808080\n",
                              model, error, &checkers))
        << error;
    EXPECT_EQ(model.type, 2u);
    EXPECT_EQ(model.flags, 1u);
    ASSERT_EQ(model.subModels.size(), 2u);
    EXPECT_EQ(model.primitives[0].triangles.size(), 36u);
    EXPECT_EQ(model.bounds.max[1], 3.0f);
    EXPECT_EQ(model.bounds.min[0], -1.0f);
    EXPECT_EQ(model.materials[0].blendMode, 2);
    ASSERT_EQ(checkers.size(), 1u);
    EXPECT_EQ(model.textures, (std::vector<std::string>{"brass"}));
    EXPECT_EQ(checkers[0].colourB, 0xB103);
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
    EXPECT_EQ(model.boneMap.parents, (std::vector<std::uint8_t>{0, 0}));
    ASSERT_EQ(model.boneMap.modelToBone.size(), 2u);
    EXPECT_EQ(model.boneMap.modelToBone[1][12], -0.5f);
    EXPECT_EQ(model.boneMap.modelToBone[1][13], -1.0f);
    EXPECT_EQ(model.boneMap.modelToBone[1][14], -0.25f);
    EXPECT_EQ(model.boneMap.modelToBone[1][15], 1.0f);
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(Tools::WriteRpm7(model, bytes, error)) << error;
}

TEST(RpmSource, MalformedLinesAreRefusedByLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"model 2\n", "line 1: model needs"},
        {"model 2 0\nmaterial 3\n", "line 2: no texture 3"},
        {"model 2 0\nmaterial none\nbox 1 0 0 0 1 1 1 ff\n", "line 3: no material 1"},
        {"model 2 0\nmaterial none\nbox 0 0 0 0 1 1\n", "line 3: box needs"},
        {"model 2 0\nchecker c 16 3 F286 B103\n", "line 2: checker needs"},
        {"model 2 0\nmaterial none shine 3\n", "line 2: unknown material key shine"},
        {"cube 0 0 0\n", "line 1: unknown word cube"},
        {"model 2 0\nmaterial none\n", "a model needs a material and a box"},
        {"model 2 0\nmaterial none\nbox 0 0 0 0 1 1 1 ff\nbone a - 0 0\n", "line 4: bone needs"},
        {"model 2 0\nmaterial none\nbox 0 0 0 0 1 1 1 ff\nbone a b 0 0 0\n", "line 4: bone a: no earlier bone b"},
        {"model 2 0\nmaterial none\nbox 0 0 0 0 1 1 1 ff\nbone a - 0 0 0\nbone b a 0 0 0\n",
         "a model of 2 bones has 1 boxes"},
    };
    for (const Case& c : cases) {
        Tools::RpmModel model;
        std::string error;
        EXPECT_FALSE(Tools::ParseRpmSource(c.text, model, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
    }
}

TEST(RpmWriter, RefusesDescriptionsItCannotLayOut) {
    Tools::RpmModel model;
    model.materials = {Tools::RpmMaterial{}};
    Tools::RpmLevel level;
    level.prims = {Tools::RpmPrim{}};  // primitive 0, but there is none
    model.subModels = {Tools::RpmSubModel{{}, {level}}};
    std::vector<std::uint8_t> out;
    std::string error;
    EXPECT_FALSE(Tools::WriteRpm7(model, out, error));
    EXPECT_NE(error.find("primitive index 0"), std::string::npos);

    model.primitives.resize(1);
    model.subModels[0].levels[0].copyBounds.resize(2);
    EXPECT_FALSE(Tools::WriteRpm7(model, out, error));
    EXPECT_NE(error.find("copy bounds"), std::string::npos);
}

TEST(RpmWriter, CheckerTexturesAreShapeFilesOfWholeTiles) {
    const std::vector<std::uint8_t> shape = Tools::WriteCheckerTexture({"c", 8, 4, 0xF286, 0xB103});
    ASSERT_GE(shape.size(), 4u + 8 * 8 * 2);
    EXPECT_EQ(std::string(shape.begin(), shape.begin() + 4), "SHPG");
    // The last 128 bytes are the four tiles of 16 texels: A, B, B, A.
    const std::size_t texels = shape.size() - 128;
    EXPECT_EQ(shape[texels], 0xF2);
    EXPECT_EQ(shape[texels + 32], 0xB1);
    EXPECT_EQ(shape[texels + 96], 0xF2);
}

}  // namespace
