/*
 * Tests the die pick on three fake dice placed on known pointer rays, one of them without physics.
 * Enabling the selection turns the dice into boxes of the shared region selection; moving the
 * pointer and stepping then changes the selected die, its target scale, the message and the sound.
 * Highlight effects are diverted through the global hooks into a log. Hooks, log and sound
 * recording are all global, so they are set up afresh for each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "game/scene/dice/die.h"
#include "game/scene/selection/die_selection.h"
#include "game/scene/selection/selection_actions.h"
#include "game/scene/selection/tests/fake_die_entity.h"
#include "game/scene/selection/tests/selection_fixture.h"

namespace selection_test {
namespace {

// Static because the hook lambdas capture nothing and so cannot reach the fixture; each entry
// holds the die and true for highlight, false for unhighlight.
struct HighlightLog {
    static inline std::vector<std::pair<const cVNBoardDie*, bool>> calls;
};

class DieSelectionTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        gSoundRecording.Reset();
        HighlightLog::calls.clear();
        mInstalledHooks = gDieSelectionHooks;
        gDieSelectionHooks.highlight = [](cVNBoardDie& die, std::int32_t) {
            HighlightLog::calls.push_back({&die, true});
        };
        gDieSelectionHooks.unhighlight = [](cVNBoardDie& die, std::int32_t) {
            HighlightLog::calls.push_back({&die, false});
        };
        (void)mSelection.Init();
        // The second argument turns the X axis up, so this die reads 1; mTwo keeps its Y axis up
        // and reads 2.
        mOne.Set(OnRay(100.0f, 100.0f), true, true);
        mTwo.Set(OnRay(500.0f, 100.0f), false, true);
        mNoPhysics.Set(OnRay(320.0f, 400.0f), false, false);
        mDice[0].m_pEntity = &mOne;
        mDice[1].m_pEntity = &mTwo;
        mDice[2].m_pEntity = &mNoPhysics;
        cVNBoardDie* offered[3] = {&mDice[0], &mDice[1], &mDice[2]};
        mSelection.EnableSelection(&mPlayer, offered, 3);
    }
    void TearDown() override {
        (void)mSelection.DeInit();
        // The hooks go back only after DeInit, so an effect switched off during shutdown would
        // still go to the log.
        gDieSelectionHooks = mInstalledHooks;
        gSoundRecording.Reset();
        SelectionTest::TearDown();
    }
    [[nodiscard]] cVector OnRay(float x, float y) const { return BoxOnRay(x, y, 10.0f).Mat.wa; }
    // The pointer moves first, and Update sits between two render passes, so one Step both finds
    // the die under the new position and lets the selection react to it.
    void Step(float x, float y) {
        Point(x, y);
        mSelection.Render(mScene, cTime(0));
        mSelection.Update(cTime(0));
        mSelection.Render(mScene, cTime(0));
    }

    // Members are destroyed in reverse order, so the entities outlive the dice that point to them.
    FakeDieEntity mOne;
    FakeDieEntity mTwo;
    FakeDieEntity mNoPhysics;
    cVNBoardDie mDice[3];
    cVNGameSceneDieSelection mSelection;
    sDieSelectionHooks mInstalledHooks;
};

TEST_F(DieSelectionTest, OnlyDiceWithPhysicsGetABox) {
    EXPECT_EQ(gVNGameSceneRegionSelection.Regions().size(), 2u);
    EXPECT_EQ(mSelection.GetState(), cVNGameSceneDieSelection::SELECTING);
    // Points straight at the third die, which has no box: nothing is selected and the prompt
    // stays.
    Step(320.0f, 400.0f);
    EXPECT_FALSE(mSelection.CurrentlySelectedDieAvailable());
    EXPECT_EQ(mSelection.LastMessage(), cVNGameSceneDieSelection::kPickDie);
}

TEST_F(DieSelectionTest, ADiesBoxIsItsBodysAndASwitchedOffDieIsNotOffered) {
    // The pick begun in SetUp already has its boxes, so it is ended and started again once the
    // size of mTwo has changed.
    mSelection.Disable();
    mTwo.SetBox(cVector(2.0f, 3.0f, 4.0f));
    cVNBoardDie* offered[2] = {&mDice[0], &mDice[1]};
    mSelection.EnableSelection(&mPlayer, offered, 2);
    ASSERT_EQ(gVNGameSceneRegionSelection.Regions().size(), 2u);
    const SelectRegion& box = gVNGameSceneRegionSelection.Regions()[1];
    EXPECT_FLOAT_EQ(box.width, 2.0f);
    EXPECT_FLOAT_EQ(box.height, 3.0f);
    EXPECT_FLOAT_EQ(box.depth, 4.0f);
    // Switching the die off is seen at once, without enabling the selection again.
    mTwo.SetOff(true);
    EXPECT_TRUE(IsDieOffered(mDice[0]));
    EXPECT_FALSE(IsDieOffered(mDice[1]));
}

TEST_F(DieSelectionTest, MovingFromDieToDieSwapsTheirSizeAndEffectWithOneSoundEach) {
    const BrimboAudio::AudioEventDefinition navigate{"common", "mg_results_dice_navigate"};
    Step(100.0f, 100.0f);
    Step(100.0f, 100.0f);  // staying plays nothing more
    EXPECT_EQ(mSelection.CurrentlySelectedDie(), &mDice[0]);
    EXPECT_FLOAT_EQ(mDice[0].m_TargetScale, cVNGameSceneDieSelection::kSelectedScale);
    EXPECT_EQ(mSelection.LastMessage(), cVNGameSceneDieSelection::kDieHighlightedSingular);  // a 1
    EXPECT_EQ(gSoundRecording.CountPlayed(navigate), 1);

    Step(500.0f, 100.0f);
    EXPECT_EQ(mSelection.CurrentlySelectedDie(), &mDice[1]);
    EXPECT_FLOAT_EQ(mDice[0].m_TargetScale, 1.0f);
    EXPECT_FLOAT_EQ(mDice[1].m_TargetScale, cVNGameSceneDieSelection::kSelectedScale);
    EXPECT_EQ(mSelection.LastMessage(), cVNGameSceneDieSelection::kDieHighlightedPlural);  // a 2
    EXPECT_EQ(gSoundRecording.CountPlayed(navigate), 2);
    // The old die's effect ends before the new one's begins, and the repeated first Step adds no
    // entry.
    const std::vector<std::pair<const cVNBoardDie*, bool>> expected = {
        {&mDice[0], true}, {&mDice[0], false}, {&mDice[1], true}};
    EXPECT_EQ(HighlightLog::calls, expected);

    Step(320.0f, 224.0f);  // off the dice
    EXPECT_FALSE(mSelection.CurrentlySelectedDieAvailable());
    EXPECT_FLOAT_EQ(mDice[1].m_TargetScale, 1.0f);
    EXPECT_EQ(mSelection.LastMessage(), cVNGameSceneDieSelection::kPickDie);

    mSelection.Disable();
    EXPECT_EQ(mSelection.GetState(), cVNGameSceneDieSelection::DISABLED);
    EXPECT_FALSE(gVNGameSceneRegionSelection.IsAcquired());
}

}  // namespace
}  // namespace selection_test
