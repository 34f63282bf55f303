/*
 * Drives one scene square through its updates and reads back its building slots, ownership tag,
 * recorded sounds and mortgage quad. The tests write the rules' side directly (condition, lock
 * level, mortgage flag) and set the game clock by hand, so each delay is checked just before and
 * exactly at its end. The square reads both through globals, the board's game state and the game
 * clock, so they must be set before Update is called. MortgageTest adds the texture and material
 * managers and catches the quads through the draw hook.
 */
#include <gtest/gtest.h>

#include <vector>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "framework/modules/render_scene.h"
#include "game/scene/tests/scene_board_state.h"
#include "game/scene/tiles/game_scene_tile.h"
#include "game/scene/tiles/tile_sounds.h"
#include "render/framework/layer_manager.h"
#include "render/shader/engine_material_manager.h"
#include "render/shader/engine_texture_manager.h"
#include "render/shader/tests/texture_test_memory.h"

namespace {

using Building = cVNGameSceneTile::Building;
constexpr std::int32_t kSite = 1;     // a site of the standard board
constexpr std::int32_t kStation = 5;  // a station

class SceneTileTest : public testing::Test {
protected:
    // The square gets its type and index by hand, since no entity is attached. Without one its
    // world matrix is the identity and its scale 1, which is why the expected positions below are
    // plain numbers.
    void SetUp() override {
        gSoundRecording.Reset();
        tile.mType = PROPERTY;
        tile.mIndex = kSite;
    }
    // Sets the rules' condition and runs one update at that time.
    void Step(float seconds, std::int32_t condition) {
        // Condition and clock come before the update, because Update compares the condition with
        // what stands and stamps new buildings with the global clock.
        board.Property(kSite)->m_PropertyCondition = condition;
        scene_test::BoardState::SetClock(seconds);
        tile.Update(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]);
    }

    // Declared before the square, so the game state is installed first and taken out only after
    // the square is gone.
    scene_test::BoardState board;
    cVNGameSceneTile tile;
};

// Standing buildings take fixed places along the square's edge, the first slot the last place of its row.
TEST_F(SceneTileTest, HousesStandAtTheirPlacesForEachCount) {
    // Each x is half a table offset, dealt from the row's end. For three houses the row names
    // offsets 0.75, 0.25 and -0.25, so slot 0 gets -0.125, slot 1 gets 0.125 and slot 2 gets
    // 0.375. The lock level stays as loaded: five houses need it above 5, since a condition equal
    // to it raises a hotel.
    const struct {
        std::int32_t houses;
        std::vector<float> x;  // per slot, in half-square units of an identity square
    } cases[] = {
        {1, {0.0f}},
        {2, {-0.125f, 0.125f}},
        {3, {-0.125f, 0.125f, 0.375f}},
        {4, {-0.375f, -0.125f, 0.125f, 0.375f}},
        {5, {-0.375f, -0.125f, 0.0f, 0.125f, 0.375f}},
    };
    for (const auto& c : cases) {
        // A new square for each count, so that nothing standing from the case before is adjusted
        // instead of built.
        cVNGameSceneTile square;
        square.mType = PROPERTY;
        square.mIndex = kSite;
        board.Property(kSite)->m_PropertyCondition = c.houses;
        square.Update(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]);
        EXPECT_EQ(square.CountBuildings(), c.houses);
        for (std::size_t i = 0; i < c.x.size(); ++i) {
            const Building& slot = square.GetBuilding(static_cast<std::int32_t>(i));
            EXPECT_EQ(slot.type, Building::HOUSE) << c.houses << " slot " << i;
            EXPECT_EQ(slot.state, Building::CREATING);
            EXPECT_FLOAT_EQ(slot.position.x, c.x[i]) << c.houses << " slot " << i;
            // The row's depth is 0.8 half-squares, which is 0.4 on a square of scale 1.
            EXPECT_FLOAT_EQ(slot.position.z, 0.4f);
        }
        // The first slot past the expected ones must be unused.
        EXPECT_EQ(square.GetBuilding(static_cast<std::int32_t>(c.x.size())).type, Building::NONE);
    }
}

TEST_F(SceneTileTest, HousesAppearAfterThreeSecondsWithTheirFireworks) {
    // Both houses are started by this one update, which repeats single additions until the count
    // matches the condition. Their three seconds therefore run from 0.
    Step(0.0f, 2);
    Step(2.9f, 2);
    EXPECT_EQ(tile.GetBuilding(0).state, Building::CREATING);
    EXPECT_FALSE(gSoundRecording.Played(Sounds::SFX::Properties::g_HouseFireworks));
    Step(3.0f, 2);
    EXPECT_EQ(tile.GetBuilding(0).state, Building::CREATED);
    EXPECT_EQ(tile.GetBuilding(1).state, Building::CREATED);
    // Each slot plays its own fireworks, so two houses give two plays.
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::Properties::g_HouseFireworks), 2);
    Step(3.5f, 1);  // one sold: the last house goes at once
    EXPECT_EQ(tile.GetBuilding(1).type, Building::NONE);
    EXPECT_EQ(tile.GetBuilding(0).state, Building::CREATED);
    EXPECT_FLOAT_EQ(tile.GetBuilding(0).position.x, 0.0f);  // the one left moves to the centre
}

TEST_F(SceneTileTest, FourHousesBecomeOneHotelAfterThreeSeconds) {
    // With the lock level at 5, conditions up to 4 are houses and 5 is the hotel.
    board.Property(kSite)->m_LockLevel = 5;
    Step(0.0f, 4);
    Step(3.0f, 4);
    // Reaching the lock level empties all the slots and starts the hotel in slot 0, timed from
    // 10.0, so it is finished at 13.0.
    Step(10.0f, 5);
    EXPECT_EQ(tile.GetBuilding(0).type, Building::HOTEL);
    EXPECT_EQ(tile.GetBuilding(0).state, Building::CREATING);
    for (std::int32_t i = 1; i < cVNGameSceneTile::kNumBuildingSlots; ++i) {
        EXPECT_EQ(tile.GetBuilding(i).type, Building::NONE) << i;
    }
    // One hotel counts as the lock level, here 5, so that the count can equal the rules'
    // condition.
    EXPECT_EQ(tile.CountBuildings(), 5);
    Step(12.9f, 5);
    EXPECT_EQ(tile.GetBuilding(0).state, Building::CREATING);
    Step(13.0f, 5);
    EXPECT_EQ(tile.GetBuilding(0).state, Building::CREATED);
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::Properties::g_HotelFireworks), 1);
    EXPECT_FLOAT_EQ(tile.GetBuilding(0).position.x, 0.0f);
}

// A hotel losing a level leaves four houses waiting until it has gone: at once, or after an earthquake.
TEST_F(SceneTileTest, AHotelLosingALevelLeavesFourHousesOnceItHasGone) {
    // Without the earthquake the hotel's delay is 0, and the same update removes it and finishes
    // the four houses. With it the hotel stays for five seconds, from 4.0 to 9.0.
    for (const bool quake : {false, true}) {
        cVNGameSceneTile square;
        square.mType = PROPERTY;
        square.mIndex = kSite;
        cVNPropertyTile& rules = *board.Property(kSite);
        rules.m_LockLevel = 5;
        rules.m_PropertyCondition = 5;
        scene_test::BoardState::SetClock(0.0f);
        square.Update(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]);
        scene_test::BoardState::SetClock(3.0f);
        square.Update(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]);
        // The hotel must be finished before it loses its level, or the rest would test an
        // interrupted construction.
        ASSERT_EQ(square.GetBuilding(0).state, Building::CREATED);

        square.mEarthQuake = quake;
        rules.m_PropertyCondition = 4;
        scene_test::BoardState::SetClock(4.0f);
        square.Update(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]);
        // The update uses the flag up, so a later sale is not taken for another earthquake.
        EXPECT_FALSE(square.mEarthQuake);
        // The waiting houses count already, while the hotel on its way out does not. Otherwise the
        // next update would try to correct the count again.
        EXPECT_EQ(square.CountBuildings(), 4) << quake;
        if (quake) {
            EXPECT_EQ(square.GetBuilding(0).state, Building::DESTROYING);
            for (std::int32_t i = 1; i <= 4; ++i) {
                EXPECT_EQ(square.GetBuilding(i).state, Building::SPAWNING) << i;
            }
            scene_test::BoardState::SetClock(8.9f);
            square.Update(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]);
            EXPECT_EQ(square.GetBuilding(0).state, Building::DESTROYING);
            scene_test::BoardState::SetClock(9.0f);
            square.Update(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]);
        }
        EXPECT_EQ(square.GetBuilding(0).type, Building::NONE) << quake;
        for (std::int32_t i = 1; i <= 4; ++i) {
            EXPECT_EQ(square.GetBuilding(i).type, Building::HOUSE) << quake << " slot " << i;
            EXPECT_EQ(square.GetBuilding(i).state, Building::CREATED) << quake << " slot " << i;
        }
        EXPECT_EQ(square.CountBuildings(), 4);
    }
}

TEST_F(SceneTileTest, AnEarthquakeTakesOneHouseAfterFiveSecondsWithItsExplosion) {
    Step(0.0f, 2);
    Step(3.0f, 2);
    tile.mEarthQuake = true;
    // Removal takes the last house first, so slot 1 goes and slot 0 stays. The delay runs from 4.0
    // and ends at 9.0.
    Step(4.0f, 1);
    EXPECT_FALSE(tile.mEarthQuake);
    EXPECT_EQ(tile.GetBuilding(1).state, Building::DESTROYING);
    Step(8.9f, 1);
    EXPECT_EQ(tile.GetBuilding(1).state, Building::DESTROYING);
    EXPECT_FALSE(gSoundRecording.Played(Sounds::SFX::ZevaderizOdive::g_EarthquakeExplode));
    Step(9.0f, 1);
    EXPECT_EQ(tile.GetBuilding(1).type, Building::NONE);
    // The explosion belongs to the slot's end and not to the start of the quake, hence its absence
    // at 8.9.
    EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::ZevaderizOdive::g_EarthquakeExplode));
}

TEST_F(SceneTileTest, BuildingsFollowOnlyPropertySquaresAndShowableConditions) {
    tile.mType = TAX;
    // The rules' square 1 is still a property with three houses; the scene's own type alone keeps
    // them from being built.
    Step(0.0f, 3);
    EXPECT_EQ(tile.CountBuildings(), 0);
    tile.mType = PROPERTY;
    // A condition beyond the hotel cannot be shown: the update returns instead of trying for ever.
    board.Property(kSite)->m_LockLevel = 5;
    Step(1.0f, 7);
    EXPECT_EQ(tile.CountBuildings(), 0);
    // Coming back to a condition that can be shown must work, so the refused one may leave nothing
    // behind in the slots.
    Step(2.0f, 1);
    EXPECT_EQ(tile.CountBuildings(), 1);
}

// A tag already down comes off before the new owner's goes on; each sounds for its owner's seat.
TEST_F(SceneTileTest, SwitchingAPlacedTagTakesTheOldOneOffFirst) {
    // The two markers tie tag models 33 and 44 to seats 1 and 2, which is how the square finds
    // whose sound to play.
    cHybridVNPlayer red;
    red.mPlayerIndex = 1;
    red.mOwnershipTagGuid = 33;
    cHybridVNPlayer green;
    green.mPlayerIndex = 2;
    green.mOwnershipTagGuid = 44;
    gVnGameSceneBoard.AddPlayer(&red);
    gVnGameSceneBoard.AddPlayer(&green);
    cHybridVNToken owner;

    tile.SwitchTag(33, &owner);
    EXPECT_EQ(tile.mTag.state, cVNGameSceneTile::STARTPLACING);
    // The start state lasts for one update, which plays the sound and goes straight on to the
    // slide.
    Step(0.0f, 0);
    EXPECT_EQ(tile.mTag.state, cVNGameSceneTile::PLACING);
    EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::Tags::g_Out[1]));
    Step(0.4f, 0);
    EXPECT_EQ(tile.mTag.state, cVNGameSceneTile::PLACED);

    // The clock moves before the switch because SwitchTag stamps the slide's start with it. At 0.4
    // the removal would be over by the next step.
    scene_test::BoardState::SetClock(1.0f);
    tile.SwitchTag(44, &owner);
    EXPECT_EQ(tile.mTag.state, cVNGameSceneTile::STARTREMOVING);
    Step(1.0f, 0);
    EXPECT_EQ(tile.mTag.state, cVNGameSceneTile::REMOVING);
    EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::Tags::g_In[1]));
    Step(1.4f, 0);
    EXPECT_EQ(tile.mTag.state, cVNGameSceneTile::STARTPLACING);
    // The old tag's last update only prepares the new one; the new owner's sound comes with the
    // update after it.
    Step(1.5f, 0);
    EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::Tags::g_Out[2]));
    Step(1.8f, 0);
    EXPECT_EQ(tile.mTag.state, cVNGameSceneTile::PLACED);
    EXPECT_EQ(tile.mTag.tagGuid, 44u);
    EXPECT_EQ(tile.mTag.lastTagGuid, 33u);

    tile.RemoveTag();  // no tag model was made here: nothing to take off
    EXPECT_EQ(tile.mTag.state, cVNGameSceneTile::EMPTY);
    gVnGameSceneBoard.FinishGame();  // forgets the markers
}

TEST_F(SceneTileTest, OnlyTheFourCornerKindsAreCorners) {
    // TAX is the case to watch: IsCornerTile accepts kinds from FREE upwards and leaves out TAX by
    // name, so a kind added after FREE would count as a corner too.
    const struct {
        std::int32_t type;
        bool corner;
    } cases[] = {{PROPERTY, false}, {ZIRURU, false}, {ZEVADERIZODIVE, false}, {FREE, true}, {GOTO, true}, {JAIL, true},
                 {TAX, false},      {GO, true}};
    for (const auto& c : cases) {
        tile.mType = c.type;
        EXPECT_EQ(tile.IsCornerTile(), c.corner) << c.type;
    }
}

class MortgageTest : public SceneTileTest {
protected:
    void SetUp() override {
        SceneTileTest::SetUp();
        // The managers start before the layer manager, which registers textures and materials with
        // them; TearDown closes them in the opposite order.
        ASSERT_TRUE(Scene::Init(&memory, &memory, texture_test::kSmallestFrame, 1));
        ASSERT_TRUE(EngineTextureManager::Init(&memory, &memory));
        EngineMaterialManager::Init(nullptr);
        LayerManager::Init();
        // The quad list is static so that the lambda can reach it without a capture.
        gpDrawFlatQuad3D = [](const sFlatQuad3D& quad) { sQuads.push_back(quad); };
        sQuads.clear();
    }
    void TearDown() override {
        // The hook is cleared first, so that no later draw adds to this test's list.
        gpDrawFlatQuad3D = nullptr;
        EngineMaterialManager::Close();
        EngineTextureManager::Close();
        Scene::Close();
    }

    static inline std::vector<sFlatQuad3D> sQuads;
    texture_test::TextureTestMemory memory;
};

TEST_F(MortgageTest, TheMarkerMaterialBlendsOverTheBoardAndKeepsDestinationAlpha) {
    tile.Init(0, 0, "Mortgage_property_squares.tga", "mortgage_UtilStation_squares.tga");
    const EngineMaterial* material = EngineMaterialManager::Find(tile.mMortgageTag.material);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->rstate.alpha_mode, 2u);
    EXPECT_EQ(material->rstate.zdepthtest_enable, 1u);
    EXPECT_EQ(material->rstate.zdepthtest_method, 2u);
    EXPECT_EQ(material->rstate.zwrite_enable, 1u);
    // Setting the alpha mode also sets a frame mask, so this value holds only if Init sets its own
    // mask afterwards.
    EXPECT_EQ(material->rstate.frame_mask, 0xFF000000u);
    EXPECT_EQ(material->texture_list[0].tex_handle, tile.mMortgageTag.texture);
    tile.Deinit();
    // Deinit must also forget the handle, or a second call would unregister the material again.
    EXPECT_EQ(tile.mMortgageTag.material, EngineMaterialManager::INVALID_MATERIAL_HANDLE);
}

// A mortgaged square shows one grey half-transparent quad sized by its kind; an unmortgaged one none.
TEST_F(MortgageTest, AMortgagedSquareDrawsItsQuad) {
    sRenderScene scene;
    // Render draws nothing without a view, so one is needed even though its matrix is not checked.
    scene.mViewCount = 1;
    const struct {
        std::int32_t square;
        std::int32_t propertyType;
        float x, back;
    } cases[] = {{kSite, SITE, 0.52f, -0.53f}, {kStation, STATION, 0.5f, -0.5f}};
    for (const auto& c : cases) {
        cVNGameSceneTile square;
        square.mType = PROPERTY;
        // The square's own kind chooses the texture in Init, while the size of the quad follows
        // the kind held by the rules.
        square.mPropertyType = c.propertyType;
        square.mIndex = c.square;
        square.Init(0, 0, "Mortgage_property_squares.tga", "mortgage_UtilStation_squares.tga");
        sQuads.clear();
        square.Render(scene);
        // An unmortgaged square is rendered first, to show that the flag alone brings the quad.
        EXPECT_TRUE(sQuads.empty());
        board.Property(c.square)->m_Mortgaged = true;
        square.Render(scene);
        ASSERT_EQ(sQuads.size(), 1u);
        EXPECT_EQ(sQuads[0].colour, 0x80808080u);
        EXPECT_EQ(sQuads[0].material, square.mMortgageTag.material);
        EXPECT_FLOAT_EQ(sQuads[0].corners[1].x, c.x);
        EXPECT_FLOAT_EQ(sQuads[0].corners[2].z, c.back);
        EXPECT_FLOAT_EQ(sQuads[0].corners[0].z, 0.45f);
        EXPECT_FLOAT_EQ(sQuads[0].corners[0].y, 0.52f);
        square.Deinit();
    }
}

}  // namespace
