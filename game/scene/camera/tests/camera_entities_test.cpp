// The board's camera entity types: registration, the seed layout, the shot and the original transform,
// and every camera of the demo board loaded from our level source.
#include "game/scene/camera/camera_entities.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "entities/hybrid_system/hybrid_loader.h"
#include "entities/hybrid_system/hybrid_manager.h"
#include "foundation/hash/elf_hash.h"
#include "game/scene/camera/tests/camera_fixture.h"
#include "tools/formats/board_level.h"
#include "tools/formats/entity_writer.h"

namespace {

class CameraEntityTest : public BoardCameraFixture {};

TEST_F(CameraEntityTest, BothTypesAndTheirPluginsRegister) {
    for (const char* type : {"VNCameraHybrid", "VNCameraHotSpotHybrid"}) {
        EXPECT_NE(gHybridManager.GetpHybridInfo(type), nullptr) << type;
    }
    for (const char* plugin : {"VNCameraPlugin", "VNCameraHotSpotPlugin"}) {
        EXPECT_NE(gHybridManager.GetpPluginInfo(plugin), nullptr) << plugin;
    }
    EXPECT_EQ(gHybridManager.GetPluginEnum("VNCameraPlugin"), 17u);
}

// Writes one attribute at a time into an empty seed by its hashed name and looks for the value at
// the offset in the table, so a field that moves in the seed, or a renamed attribute, fails here.
TEST_F(CameraEntityTest, LevelAttributesLandAtTheirSeedOffsets) {
    const HybridPluginInfo* info = gHybridManager.GetpPluginInfo("VNCameraPlugin");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->mSeedSize, 96u);
    alignas(16) std::uint8_t seed[96] = {};
    // Four different bytes, so a value that lands a byte off or is only partly copied does not
    // compare equal.
    const std::uint32_t word = 0xA1B2C3D4u;
    const std::uint32_t words[4] = {1, 2, 3, 4};
    const struct {
        const char* name;
        std::uint32_t offset;
        bool wide;
    } expected[] = {{"FOV", 16, false},          {"FollowOrbitOffset", 32, true},
                    {"LerpSpeed", 48, false},    {"Near", 52, false},
                    {"Far", 56, false},          {"Type", 60, false},
                    {"PathNodeType", 64, false}, {"NextPathCam", 68, true}};
    for (const auto& e : expected) {
        // Wiped each time so that a match can only come from the attribute just built.
        std::memset(seed, 0, sizeof seed);
        info->mpAttributeTable->BuildAttribute(
            ELFHASH::BuildHash(e.name), e.wide ? static_cast<const void*>(words) : static_cast<const void*>(&word),
            seed);
        std::uint32_t at = 0;
        std::memcpy(&at, seed + e.offset, 4);
        EXPECT_EQ(at, e.wide ? 1u : word) << e.name;
        if (e.wide) {
            // A wide attribute is four words: FollowOrbitOffset puts 1 at 32 and 4 at 44, so the
            // check covers both ends of the block.
            std::memcpy(&at, seed + e.offset + 12, 4);
            EXPECT_EQ(at, 4u) << e.name;
        }
    }
}

// Seeds a camera at (5, 6, 7), then turns and moves its entity: the live shot must follow, while
// m_OriginalPos keeps the place of creation.
TEST_F(CameraEntityTest, TheShotFollowsTheEntityWhilePathsKeepItsFirstPlace) {
    auto* hybrid = static_cast<cVNCameraHybrid*>(Create(
        "VNCameraHybrid", "BoardCam12",
        [](HybridPluginSeed& seed) {
            auto& s = static_cast<cVNCameraPluginSeed&>(seed);
            s.m_FOV = 42.0f;
            s.m_NearClipDistance = 2.0f;
            s.m_FarClipDistance = 640.0f;
            s.m_Type = PathCamera;
            s.m_PathNodeType = End;
            s.m_LerpSpeed = 0.75f;
            // The seed holds the offset as raw words, so the float goes in by its bits; word 1
            // comes out as y.
            s.m_FollowOrbitOffset[1] = std::bit_cast<std::uint32_t>(6.0f);
            s.m_NextPathCamera.m_Data[0] = 99;
        },
        cVector(5.0f, 6.0f, 7.0f, 1.0f)));
    ASSERT_NE(hybrid, nullptr);
    cVNCameraPlugin* camera = FindBoardCamera("BoardCam12");
    ASSERT_EQ(camera, &hybrid->mCamera);
    EXPECT_EQ(mManager->GetShotByName("BoardCam12"), camera);
    EXPECT_FLOAT_EQ(camera->m_State.m_Fov, 42.0f);
    EXPECT_FLOAT_EQ(camera->m_State.m_NearClipDistance, 2.0f);
    EXPECT_FLOAT_EQ(camera->m_State.m_FarClipDistance, 640.0f);
    EXPECT_EQ(camera->m_Type, PathCamera);
    EXPECT_EQ(camera->m_PathNodeType, End);
    EXPECT_FLOAT_EQ(camera->m_LerpSpeed, 0.75f);
    EXPECT_FLOAT_EQ(camera->m_FollowOrbitOffset.y, 6.0f);
    EXPECT_EQ(camera->m_NextPathCamera.m_Data[0], 99u);
    EXPECT_FALSE(camera->m_Fading);

    hybrid->mPosition.BuildRotateY(1.5707964f);  // turned a quarter and moved
    hybrid->mPosition.wa = cVector(-1.0f, 2.0f, -3.0f, 1.0f);
    const CameraShotState& state = camera->UpdateShotState();
    EXPECT_FLOAT_EQ(state.m_Position.x, -1.0f);
    // The target lies one unit down the entity's -z. After the quarter turn za lies along x, so a
    // shot still using the first orientation would miss by about one unit.
    EXPECT_NEAR(state.m_TargetPosition.x - state.m_Position.x, -hybrid->mPosition.za.x, 1e-6f);
    EXPECT_NEAR(state.m_TargetPosition.z - state.m_Position.z, -hybrid->mPosition.za.z, 1e-6f);
    EXPECT_FLOAT_EQ(camera->m_OriginalPos.wa.x, 5.0f);
    EXPECT_FLOAT_EQ(camera->m_OriginalPos.za.z, 1.0f);
}

TEST_F(CameraEntityTest, AHotSpotIsNoCamera) {
    Create("VNCameraHotSpotHybrid", "HotSpotA", [](HybridPluginSeed& seed) {
        // The ID is checked before the cast, so a seed of another plugin is left alone and not
        // written as a hot spot.
        if (seed.mID == cVNCameraHotSpotPlugin::kEnum) {
            static_cast<cVNCameraHotSpotPluginSeed&>(seed).m_CameraToSelect.m_Data[0] = 7;
        }
    });
    Hybrid* hybrid = gHybridManager.GetpHybridFromEntityName("HotSpotA", 0);
    ASSERT_NE(hybrid, nullptr);
    auto* spot = static_cast<cVNCameraHotSpotHybrid*>(hybrid);
    EXPECT_EQ(spot->mHotSpot.m_CameraToSelect.m_Data[0], 7u);
    // HotSpotA exists as a hybrid, yet the camera lookup answers null for it, just as for an
    // unknown name and for a null one.
    EXPECT_EQ(FindBoardCamera("HotSpotA"), nullptr);
    EXPECT_EQ(FindBoardCamera("Missing"), nullptr);
    EXPECT_EQ(FindBoardCamera(nullptr), nullptr);
}

// Entity sources one after another, each from its "entity" line.
std::vector<std::string> SplitSources(const std::string& text) {
    // Text before the first entity line is dropped: a note, "entity A", "x" and "entity B" on four
    // lines give two sources, "entity A" with "x", and "entity B".
    std::vector<std::string> sources;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("entity ", 0) == 0) {
            sources.emplace_back();
        }
        if (!sources.empty()) {
            sources.back() += line + "\n";
        }
    }
    return sources;
}

TEST_F(CameraEntityTest, EveryDemoBoardCameraLoadsFromTheLevelSource) {
    std::ifstream file("data/demo/board_cameras.txt", std::ios::binary);
    ASSERT_TRUE(file) << "run from the repository root";
    std::ostringstream text;
    text << file.rdbuf();
    // Keeps each asset's bytes until the test ends. Growing the outer vector moves the inner ones,
    // but their buffers stay where they are, so addresses given to the loader hold.
    std::vector<std::vector<std::uint8_t>> assets;
    for (const std::string& source : SplitSources(text.str())) {
        Tools::EntitySource entity;
        std::string error;
        ASSERT_TRUE(Tools::ParseEntitySource(source, entity, error)) << error;
        assets.push_back(Tools::WriteEntityAsset(entity));
        const std::string name = entity.name + ".Entity";
        ASSERT_NE(HybridLoader_HybridCreate(assets.back().data(), static_cast<std::uint32_t>(assets.back().size()),
                                            name.c_str()),
                  0)
            << name;
    }
    gHybridManager.LinkDeferredHybrids();
    std::vector<std::string> names;
    // The numbered cameras go first so that names[i] is the camera of square i in the last loop.
    for (int i = 0; i < 40; ++i) {
        names.push_back("BoardCam" + std::to_string(i));
    }
    for (const char* name : {"Diagonal", "Diagonal43", "GUICam", "GUICam43", "DiceRollCam", "FlyByCamera"}) {
        names.emplace_back(name);
    }
    for (const std::string& name : names) {
        const cVNCameraPlugin* camera = FindBoardCamera(name.c_str());
        ASSERT_NE(camera, nullptr) << name;
        EXPECT_GT(camera->m_State.m_Fov, 0.0f) << name;
        EXPECT_GT(camera->m_State.m_FarClipDistance, camera->m_State.m_NearClipDistance) << name;
        EXPECT_GT(camera->m_OriginalPos.za.y, 0.0f) << name << " looks down at the board";  // -z points down
    }
    // A square's name is printed along its outer edge, to be read from outside the board: each square's
    // camera stands beyond its square, seen from the board's middle, and looks back down onto it.
    for (std::size_t i = 0; i < Tools::kBoardSquares; ++i) {
        const cMatrix& at = FindBoardCamera(names[i].c_str())->m_OriginalPos;
        const std::array<float, 2> square = Tools::SquareCentre(i);
        // The dot product of square-to-camera with middle-to-square, positive when the camera is
        // farther out. With the square at (10, 0), a camera at x 16 gives 6 * 10 = 60 and one at x
        // 7 gives -30.
        const float out = (at.wa.x - square[0]) * square[0] + (at.wa.z - square[1]) * square[1];
        EXPECT_GT(out, 0.0f) << names[i] << " stands inside the board";
        // Steps along -z until the height is zero. At height 8 with za (0.6, 0.8, 0) the reach is
        // 10, so a camera at x 16 looks at x 16 - 6 = 10. It relies on za.y being above zero, as
        // checked in the loop before.
        const float reach = at.wa.y / at.za.y;  // along -z down to the board's face
        EXPECT_NEAR(at.wa.x - reach * at.za.x, square[0], 1.0f) << names[i];
        EXPECT_NEAR(at.wa.z - reach * at.za.z, square[1], 1.0f) << names[i];
    }
}

}  // namespace
