// The school-bag game launched through the manager with the demo disc's packages: computer players bag
// their books, books fall and are caught by their own bags only, the bell, the clock and the hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "foundation/maths/rand_table.h"
#include "game/minigames/schooltax/minigame_schooltax.h"
#include "game/minigames/schooltax/schooltax_sounds.h"
#include "game/minigames/tests/minigame_launch_fixture.h"

namespace {

using namespace SchoolTax;
// Plays the school-bag game on its loaded packages and checks where books go, who gets which place
// and which sounds are heard. Launch brings a game to its playing state; the tests then write
// straight into its books, counters, computer states or clock and run ticks to see the game
// respond. Each tick updates before it draws. Tests that place books or counters themselves first
// put the computer players to rest, so that no other hand disturbs the setup. Books lie in one
// array grouped by owner, while the hand, the prompt and the bag's landing area are reached
// through each player's component.
constexpr const char* kSchoolTaxFolder = "schooltax";
namespace TaxSfx = Sounds::SFX::Minigame::SchoolTax;

class SchoolTaxGameTest : public MiniGameLaunchTest {
protected:
    // A game of count players, loaded and playing.
    cMiniGameSchoolTax* Launch(const std::uint8_t count) {
        gSoundRecording.Reset();
        // Only the player count is set here. Human flags and wealths must be written before
        // calling Launch, as some tests do.
        manager.mData.mu8NumPlayers = count;
        manager.LaunchMiniGame(eMiniGame_SchoolTax);
        auto* game = dynamic_cast<cMiniGameSchoolTax*>(manager.CurrentGame());
        EXPECT_NE(game, nullptr);
        if (game == nullptr) {
            return nullptr;
        }
        LoadOwn(*game, kSchoolTaxFolder, cMiniGameSchoolTax::kPackage);
        LoadFramework(*game, kSchoolTaxFolder, cMiniGameSchoolTax::kIntroPackage,
                      cMiniGameSchoolTax::kEndStatesPackage);
        // Each player needs three packages: its own, its hand's, and the shake prompt's from the
        // common folder.
        for (std::uint32_t p = 0; p < count; ++p) {
            cMGComponentSchoolTaxPerPlayer* player = game->PerPlayer(p);
            EXPECT_NE(player, nullptr);
            Load(*player, kSchoolTaxFolder, cMGComponentSchoolTaxPerPlayer::kPackage);
            Load(player->m_PointerComponent, kSchoolTaxFolder, cMGComponentSchoolTaxPerPlayer::kPointerPackage);
            Load(player->m_ControlPromptsComponent, "common", "PushWiimoteDownWii.fng");
        }
        Load(*game->m_pTimerComponent, "common", cMGComponentTimer::kPackage);
        PassScreens(*game, kSchoolTaxFolder, cMiniGameSchoolTax::kInstructionPackage);
        RunUntil(*game, eMiniGameFrameworkState_Update, 20 * 10);
        return game;
    }
    std::uint32_t mSavedRandPos = 0;

    // A frame drawn as well: the hands carry what they hold as they are drawn.
    void Tick() {
        Frame();
        manager.Render();
    }
    // Runs ticks until the state is reached or the limit is used up. A miss ends only this method,
    // so the calling test carries on.
    void PlayUntil(const cMiniGameFramework& game, const eMiniGameFrameworkState state, const int limit) {
        for (int frames = 0; frames < limit && game.meMiniGameFrameworkState != state; ++frames) {
            Tick();
        }
        ASSERT_EQ(game.meMiniGameFrameworkState, state);
    }
    static Book& BookOf(cMiniGameSchoolTax& game, const std::uint32_t owner, const std::uint32_t number) {
        // Every owner has kBooksPerPlayer slots, whether used or not. The number must stay below
        // that, or the reference lands on the next player's book.
        return game.m_Books[owner * kBooksPerPlayer + number];
    }
    // A book let go at (x, y), as a hand would leave it.
    static void Drop(Book& book, const float x, const float y) {
        // Without this flag the book would hang where it is placed, since a book never grabbed
        // does not fall. Depth is kept as it was.
        book.m_BeenGrabbedBefore = true;
        book.m_State = eBS_Idle;
        book.SetPosition(FEVector3{x, y, book.GetPosition().z});
    }
    // Computer players left standing still.
    static void Idle(cMiniGameSchoolTax& game) {
        // A state of eAI_Human means no computer moves that player's hand, and with no input
        // either it stays still.
        for (SchoolTax::AIState& state : game.m_AIStates) {
            state = eAI_Human;
        }
    }
};

TEST_F(SchoolTaxGameTest, ComputerPlayersBagTheirBooksToTheirResults) {
    const std::int32_t wealths[4] = {4000, 3000, 2000, 1000};
    std::copy(std::begin(wealths), std::end(wealths), manager.mData.manPlayerTotalWealth);
    cMiniGameSchoolTax* game = Launch(4);
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(manager.mbInvalidFEngObjectRequested) << "the game names an object its packages lack";
    // The richest needs six books and the poorest three; the rest are put away off the screen.
    EXPECT_EQ((std::vector<int>(std::begin(game->m_NumBooksLeft), std::end(game->m_NumBooksLeft))),
              (std::vector<int>{6, 5, 4, 3}));
    // Player 3 needs three books, numbers 0 to 2, so number 3 is the first one put away; player 0
    // needs six, so number 5 is still in play.
    EXPECT_EQ(BookOf(*game, 3, 3).m_State, eBS_NotUsed);
    EXPECT_EQ(BookOf(*game, 3, 3).GetPosition().x, 900.0f);
    EXPECT_EQ(BookOf(*game, 0, 5).m_State, eBS_Idle);
    PlayUntil(*game, eMiniGameFrameworkState_WaitForExit, 20 * 40);
    int full = 0;
    for (std::uint32_t p = 0; p < 4; ++p) {
        EXPECT_TRUE(game->m_aSchoolTaxPerPlayerFinished[p]);
        // Players can be finished without a full bag, since the last one left is forced out, so
        // full bags are counted separately from finished players.
        full += game->PerPlayer(p)->HasGotAllBooks() ? 1 : 0;
        EXPECT_EQ(game->maResultPositionsForPlayer[p].x, game->GetBagPos(p).x);
    }
    EXPECT_GE(full, 1) << "someone filled a bag";
    // Which computer wins is not fixed, so the places are sorted to check only that each was given
    // once.
    std::vector<int> places = Places();
    std::sort(places.begin(), places.end());
    EXPECT_EQ(places, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::Minigame::g_Safe), full);
    // The smallest load is three books, so one full bag already accounts for three of these
    // sounds.
    EXPECT_GE(gSoundRecording.CountPlayed(TaxSfx::g_InSatchel), 3);
}

TEST_F(SchoolTaxGameTest, BookFallsToTheFloorUnlessLetGoOverItsOwnersBag) {
    cMiniGameSchoolTax* game = Launch(2);
    ASSERT_NE(game, nullptr);
    Idle(*game);
    const cBox ownBag = game->PerPlayer(0)->LandingArea();
    const float floor = game->m_PlaceBooksArea.GetObject()->GetPosition().y;
    // Player 1's book over player 0's bag, player 0's book over his own, and a book never grabbed in the air.
    Book& others = BookOf(*game, 1, 0);
    Book& own = BookOf(*game, 0, 0);
    Book& untouched = BookOf(*game, 0, 1);
    // Both dropped books start 100 above the bag, so only the owner differs in what decides their
    // fate.
    Drop(others, ownBag.x, ownBag.y - 100.0f);
    // Starting 30 off the middle makes the sideways move to the bag's centre visible in the check
    // below.
    Drop(own, ownBag.x + 30.0f, ownBag.y - 100.0f);
    untouched.SetPosition(FEVector3{0.0f, -200.0f, untouched.GetPosition().z});
    Tick();
    EXPECT_EQ(others.m_State, eBS_Idle);
    EXPECT_EQ(own.m_State, eBS_Collecting);
    EXPECT_EQ(own.GetPosition().x, ownBag.x) << "moved over the bag's middle";
    EXPECT_NE(own.mx8Flags & cSelectableObject::kLocked, 0);
    for (int i = 0; i < 20; ++i) {
        Tick();
    }
    EXPECT_EQ(others.GetPosition().y, floor);
    // One landing from three books: player 0's own goes into the bag and the untouched one stays
    // in the air.
    EXPECT_EQ(gSoundRecording.CountPlayed(TaxSfx::g_HitsFloor), 1);
    EXPECT_EQ(own.m_State, eBS_Collected);
    // Only the owner's count goes down, and by one.
    EXPECT_EQ(game->m_NumBooksLeft[0], BooksFor(game->maeWealthForPlayer[0]) - 1);
    EXPECT_EQ(game->m_NumBooksLeft[1], BooksFor(game->maeWealthForPlayer[1]));
    EXPECT_EQ(game->PerPlayer(0)->m_BooksCount, 1);
    EXPECT_EQ(untouched.GetPosition().y, -200.0f) << "a book never grabbed does not fall";
}

TEST_F(SchoolTaxGameTest, LastBookSticksUntilShakenDown) {
    cMiniGameSchoolTax* game = Launch(2);
    ASSERT_NE(game, nullptr);
    Idle(*game);
    cMGComponentSchoolTaxPerPlayer& player = *game->PerPlayer(0);
    const std::int32_t needed = game->m_NumBooksLeft[0];
    // Marks all but the last needed book as bagged: with six needed, numbers 0 to 4 are marked and
    // 5 is left. Setting states does not change the counter, so it is written to match just after.
    for (std::int32_t n = 0; n + 1 < needed; ++n) {
        BookOf(*game, 0, static_cast<std::uint32_t>(n)).m_State = eBS_Collected;
    }
    game->m_NumBooksLeft[0] = 1;
    Book& last = BookOf(*game, 0, static_cast<std::uint32_t>(needed - 1));
    const cBox area = player.LandingArea();
    Drop(last, area.x, area.y - 20.0f);
    for (int i = 0; i < 20 && last.m_State != eBS_BeatingDown; ++i) {
        Tick();
    }
    ASSERT_EQ(last.m_State, eBS_BeatingDown);
    // While the last book is stuck, the hand is hidden and the shake prompt takes its place.
    EXPECT_FALSE(player.m_PointerComponent.m_PointerVisible);
    EXPECT_TRUE(player.m_ControlPromptsComponent.IsPromptActive());
    const float stuck = last.GetPosition().y;
    for (int i = 0; i < 10; ++i) {
        Tick();
    }
    EXPECT_EQ(last.GetPosition().y, stuck) << "no shake, no move";
    // The sound is played once when the book sticks, not on each tick that it stays stuck.
    EXPECT_EQ(gSoundRecording.CountPlayed(TaxSfx::g_ShakeBag), 1);
    // A computer owner shakes it in.
    game->m_AIStates[0] = eAI_Shaking;
    for (int i = 0; i < 60 && last.m_State != eBS_Collected; ++i) {
        Tick();
    }
    EXPECT_EQ(last.m_State, eBS_Collected);
    EXPECT_TRUE(player.HasGotAllBooks());
    // One more tick lets the game notice the full bag. With two players that leaves a single one,
    // who is forced to finish, and two further ticks bring the exit.
    Tick();
    EXPECT_TRUE(game->m_aSchoolTaxPerPlayerFinished[0]);
    EXPECT_TRUE(game->PerPlayer(1)->m_ForcedToFinish) << "the last one left";
    Tick();
    Tick();
    EXPECT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_WaitForExit);
    EXPECT_EQ(Places(), (std::vector<int>{0, 1}));
}

TEST_F(SchoolTaxGameTest, BellRingsOnceAndTheClockRanksTheRestByBooksLeft) {
    cMiniGameSchoolTax* game = Launch(4);
    ASSERT_NE(game, nullptr);
    Idle(*game);
    // Ten ticks are half a second at 20 a second, so the clock passes from 20.1 to about 19.6 and
    // crosses the 20-second mark once.
    game->m_pTimerComponent->m_SecondsLeft = 20.1f;
    for (int i = 0; i < 10; ++i) {
        Tick();
    }
    EXPECT_EQ(gSoundRecording.CountPlayed(TaxSfx::g_SchoolBell), 1);
    // Fewest books left ranks first and the lower index wins a tie: player 1 with one left is
    // first, players 0 and 2 with two each come next in that order, and player 3 is last.
    const std::int32_t left[4] = {2, 1, 2, 3};
    std::copy(std::begin(left), std::end(left), game->m_NumBooksLeft);
    game->m_pTimerComponent->m_SecondsLeft = 0.0f;
    Tick();
    EXPECT_EQ(game->meMiniGameFrameworkState, eMiniGameFrameworkState_WaitForExit);
    EXPECT_EQ(Places(), (std::vector<int>{1, 0, 2, 3}));
    // The clock ended the game, so no bag was filled and this sound must be absent.
    EXPECT_EQ(gSoundRecording.CountPlayed(Sounds::SFX::Minigame::g_Safe), 0);
}

// Two bags filled in the same step are ranked on the same standings: one place each, the lower index
// first, and the one left over is forced out last.
TEST_F(SchoolTaxGameTest, BagsFilledInOneStepGetPlacesOfTheirOwn) {
    cMiniGameSchoolTax* game = Launch(4);
    ASSERT_NE(game, nullptr);
    Idle(*game);
    // The counter and the flag describe the same event, so both are set to look like a bag filled
    // in play.
    const auto fill = [game](const std::uint32_t p) {
        game->m_NumBooksLeft[p] = 0;
        game->PerPlayer(p)->m_GotAllBooks = true;
    };
    fill(1);
    // These ticks let player 1 finish alone and take first place before the other two bags are
    // filled together.
    Tick();
    Tick();
    fill(0);
    fill(2);
    PlayUntil(*game, eMiniGameFrameworkState_WaitForExit, 10);
    EXPECT_EQ(Places(), (std::vector<int>{1, 0, 2, 3}));
}

TEST_F(SchoolTaxGameTest, HumanHandOpensOverItsOwnBagForItsOwnBookOnly) {
    manager.mData.mabIsPlayerHuman[0] = true;
    cMiniGameSchoolTax* game = Launch(2);
    ASSERT_NE(game, nullptr);
    Idle(*game);
    cMGComponentSchoolTaxPerPlayer& player = *game->PerPlayer(0);
    cMGComponentSchoolTaxPointer& hand = player.m_PointerComponent;
    const cBox area = player.LandingArea();
    const cTime now(0);
    // Presses on the book with an open hand, updates once for the grab, moves the hand to just
    // above the bag's middle and updates again, which is when the hand either keeps the book or
    // lets go.
    const auto carry = [&](Book& book) {
        hand.m_HandOpen = true;
        hand.OnPointerBtnDown(&book, cMGComponentPointer::EPB_Accept, true);
        player.Update(&now);       // the grab's pulse
        hand.m_GotBallot = false;  // as the hand's own update clears it
        hand.mFEngPos = FEVector3{area.x, area.y - 10.0f, 0.0f};
        player.Update(&now);
    };
    Book& others = BookOf(*game, 1, 0);
    carry(others);
    EXPECT_EQ(hand.m_pBookGrabbed, &others) << "another's book stays in the hand";
    EXPECT_FALSE(hand.m_HandOpen);
    EXPECT_EQ(others.m_State, eBS_Grabbed);
    // This index follows the hand that holds the book, not the owner: the book lies in player 1's
    // part of the array but reads 0 here.
    EXPECT_EQ(others.m_PlayerIndex, 0u);
    // The hand must be emptied first, or the next carry would begin with a book already in it.
    hand.ResetBookGrabbed(true);

    Book& own = BookOf(*game, 0, 0);
    carry(own);
    EXPECT_EQ(hand.m_pBookGrabbed, nullptr) << "let go without the button";
    EXPECT_TRUE(hand.m_HandOpen);
    EXPECT_EQ(own.m_State, eBS_Idle);
    EXPECT_EQ(own.GetPosition().x, area.x);
    EXPECT_FALSE(hand.m_SetBookPos);
    // Letting go only leaves the book idle over the bag; the game's own update then starts
    // collecting it.
    Tick();
    EXPECT_EQ(own.m_State, eBS_Collecting);

    // A press on a book already in a bag closes the hand on nothing.
    hand.m_HandOpen = true;
    hand.OnPointerBtnDown(&own, cMGComponentPointer::EPB_Accept, true);
    EXPECT_FALSE(hand.m_HandOpen);
    EXPECT_EQ(hand.m_pBookGrabbed, nullptr);
    EXPECT_EQ(own.m_State, eBS_Collecting);
}

TEST_F(SchoolTaxGameTest, BookWiderThanTheBagShowsTheCross) {
    manager.mData.mabIsPlayerHuman[0] = true;
    cMiniGameSchoolTax* game = Launch(2);
    ASSERT_NE(game, nullptr);
    cMGComponentSchoolTaxPerPlayer& player = *game->PerPlayer(0);
    cMGComponentSchoolTaxPointer& hand = player.m_PointerComponent;
    // Taken from player 1, so player 0's hand will not drop it into the bag while its size is
    // being changed.
    Book& book = BookOf(*game, 1, 1);
    hand.m_HandOpen = true;
    hand.OnPointerBtnDown(&book, cMGComponentPointer::EPB_Accept, true);
    hand.m_GotBallot = false;
    const cTime now(0);
    const float bag = player.m_MaxBookSize.GetObject()->GetSize().x;
    // One unit under and one over the bag's limit, so the cross is checked right at the edge; only
    // the width differs between the two.
    for (const float width : {bag - 1.0f, bag + 1.0f}) {
        book.GetObject()->SetSize(FEVector3{width, 34.0f, 1.0f}, false);
        player.Update(&now);
        EXPECT_EQ((hand.m_Cross.GetObject()->Flags & kFEngHiddenFlags) == 0, width > bag) << width;
    }
}

}  // namespace
