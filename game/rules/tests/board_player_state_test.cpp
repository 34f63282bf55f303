/*
 * Checks a player's side of the rules: payments and bankruptcy, the list of owned properties,
 * achievements, dice and jail cards, wealth, and the quick play counters. Each test starts from a
 * loaded game in which the bank owns all the properties and then moves cash or ownership through
 * the seats. Side effects are watched through fakes: one records the money animation, another
 * collects achievements until they are taken, and a capture holds the trace text from the moment
 * it is created.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/rules/services/screens_services.h"
#include "game/rules/tests/rules_test_board.h"
#include "platform/os/os_report.h"

namespace {

using rules_test::LoadedGame;

// The player corners' money animation, recorded.
class FakeCorners : public iScreensServices {
public:
    void MoveMoney(std::int32_t from, std::int32_t to, std::int32_t amount) override {
        mMoves.push_back({from, to, amount});
    }
    // The other calls do nothing, as the tests here look only at the money moves.
    void ShowCornerUpToPlayer(std::int32_t) override {}
    void SetCurrentPlayerHighlightIndex(std::int32_t) override {}
    void EnableText() override {}
    void PushMoveProperty(std::int32_t, std::int32_t, std::uint32_t) override {}
    void RemoveCorner(std::int32_t) override {}
    void PopPackage(const char*) override {}
    void PopDialogPackage(const char*) override {}
    struct Move {
        std::int32_t from, to, amount;
        // Lets a whole vector of moves be compared at once, which checks their order as well as
        // their values.
        bool operator==(const Move&) const = default;
    };
    std::vector<Move> mMoves;
};

TEST(Pay, ExactCashSucceedsAndOneMoreBankrupts) {
    LoadedGame game;
    FakeCorners corners;
    // Declared after the fake, so it goes out of scope first and the service never outlives the
    // object it points to.
    ScopedService<iScreensServices> screens(&corners);
    Vant::cVNPlayerState* ann = game.Seat(0);
    Vant::cVNPlayerState* bob = game.Seat(1);
    ann->Init(u"Ann", 0, 0);
    bob->Init(u"Bob", 1, 1);
    ann->SetMoney(100);
    bob->SetMoney(10);

    // Paying the last of the cash is still a payment in full: Ann ends on 0 and stays on the
    // board.
    EXPECT_TRUE(ann->Pay(bob, 100));
    EXPECT_EQ(ann->GetMoney(), 0);
    EXPECT_EQ(bob->GetMoney(), 110);
    EXPECT_EQ(ann->GetPlayerStatus(), Vant::ePS_OnBoard);

    // Created after the first payment, so the text holds only the second one.
    Host::ReportCapture capture;
    // Bob has 10 + 100 = 110 and owes 111. Ann receives the 110 he has, and the call returns
    // false.
    EXPECT_FALSE(bob->Pay(ann, 111));
    EXPECT_EQ(bob->GetPlayerStatus(), Vant::ePS_Bankrupt);
    EXPECT_EQ(bob->GetMoney(), 0);
    EXPECT_EQ(ann->GetMoney(), 110);
    // The payment is traced with what was actually paid, before the bankruptcy.
    EXPECT_EQ(capture.Text(), "Player 2 paid 110 to player 1\nBob is Bankrupt!\n");
    // The animation shows 110, the sum that really moved, not the 111 that was asked for.
    EXPECT_EQ(corners.mMoves, (std::vector<FakeCorners::Move>{{0, 1, 100}, {1, 0, 110}}));
}

TEST(Pay, TheBankersCashNeverGoesDown) {
    LoadedGame game;
    Vant::cVNPlayerState* banker = game.state.GetBanker();
    Host::ReportCapture capture;
    EXPECT_TRUE(banker->Pay(game.Seat(2), 200));
    // Paying out leaves the bank's cash as it was, while the 700 paid in below is added.
    EXPECT_EQ(banker->GetMoney(), 1000000000);
    EXPECT_EQ(game.Seat(2)->GetMoney(), 1700);
    EXPECT_TRUE(game.Seat(2)->Pay(banker, 700));
    EXPECT_EQ(game.Seat(2)->GetMoney(), 1000);
    EXPECT_EQ(banker->GetMoney(), 1000000700);
    // The traces number the players from 1, so seat 2 appears as player 3.
    EXPECT_EQ(capture.Text(), "The bank paid 200 to player 3\nPlayer 3 paid 700 to the bank\n");
    // The bank's cash stays within 32 bits however much it is paid.
    banker->SetMoney(0x7FFFFF00);
    game.Seat(2)->Pay(banker, 1000);
    EXPECT_EQ(banker->GetMoney(), 0x7FFFFFFF);
}

TEST(Ownership, BuyingMovesThePropertyBetweenListsInStep) {
    LoadedGame game;
    Vant::cVNPlayerState* ann = game.Seat(0);
    Vant::cVNPlayerState* bob = game.Seat(1);
    for (std::int32_t p : {1, 3, 6}) {
        ann->BuyProperty(game.At(p));
    }
    EXPECT_EQ(ann->GetNumOwnedProperties(), 3);
    EXPECT_EQ(game.state.GetBanker()->GetNumOwnedProperties(), 25);
    // Buying from another player takes the property off the old owner's list and adds it to the
    // new one: Ann's 1, 3, 6 becomes 6, 3.
    bob->BuyProperty(game.At(1));  // removing the first entry moves the last into its place
    EXPECT_EQ(ann->GetNumOwnedProperties(), 2);
    EXPECT_EQ(ann->GetOwnedProperties()[0], game.At(6));
    EXPECT_EQ(ann->GetOwnedProperties()[1], game.At(3));
    // The freed slot at the end is cleared, so no old pointer stays behind the count.
    EXPECT_EQ(ann->GetOwnedProperties()[2], nullptr);
    EXPECT_EQ(game.At(1)->m_pOwnedPlayer, bob);
    EXPECT_TRUE(bob->OwnsProperty(game.At(1)));
    EXPECT_FALSE(ann->OwnsProperty(game.At(1)));
    // Square 3 alone is not a set. Buying square 1 back completes the pair again.
    EXPECT_FALSE(ann->OwnsAVantor());
    ann->BuyProperty(game.At(1));
    EXPECT_TRUE(ann->OwnsAVantor());

    cVNTile* tiles[28] = {};
    std::int32_t count = 0;
    ann->SetupPropertiesForTrade(tiles, count);
    EXPECT_EQ(count, 3);
    game.At(1)->m_PropertyCondition = 6;  // at its lock level
    // The count is passed by reference and set back to zero before the second call.
    count = 0;
    ann->GetUnlockedProperties(tiles, count);
    // Square 1 is locked and drops out, which leaves 6 and 3.
    EXPECT_EQ(count, 2);
    game.state.ResetBoard();
    EXPECT_EQ(ann->GetNumOwnedProperties(), 0);
    EXPECT_EQ(game.state.GetBanker()->GetNumOwnedProperties(), 28);
}

TEST(Ownership, ClassicPurchasesEarnTheirAchievements) {
    LoadedGame game;
    rules_test::FakeControllers& controllers = game.world.controllers;
    Vant::cVNPlayerState* ann = game.Seat(0);
    ann->BuyProperty(game.At(1));
    using Awards = std::vector<std::pair<int, unsigned>>;
    // Each award is a pair of player and achievement number. Taking the awards also empties the
    // list, so each check sees only what came after the last one.
    EXPECT_EQ(controllers.TakeAwards(), (Awards{{0, 1}}));
    ann->BuyProperty(game.At(3));
    // Completing a set earns 2 on top of the 1 that a purchase earns, in this order.
    EXPECT_EQ(controllers.TakeAwards(), (Awards{{0, 1}, {0, 2}}));
    for (std::int32_t p : {5, 15, 25}) {
        game.Seat(1)->BuyProperty(game.At(p));
    }
    // Drops the awards of the first three stations, so the next check sees only the purchase that
    // completes the set.
    controllers.TakeAwards();
    game.Seat(1)->BuyProperty(game.At(35));
    // All four stations add achievement 10, and both utilities below add 11.
    EXPECT_EQ(controllers.TakeAwards(), (Awards{{1, 1}, {1, 2}, {1, 10}}));
    game.Seat(2)->BuyProperty(game.At(12));
    controllers.TakeAwards();
    game.Seat(2)->BuyProperty(game.At(28));
    EXPECT_EQ(controllers.TakeAwards(), (Awards{{2, 1}, {2, 2}, {2, 11}}));
    game.state.GetBanker()->BuyProperty(game.At(28));
    // The banker completes nothing for a player, so its purchases earn no award.
    EXPECT_TRUE(controllers.TakeAwards().empty());
    // In quick play a purchase alone earns nothing.
    game.world.board.mQuickPlay = true;
    game.Seat(3)->BuyProperty(game.At(39));
    EXPECT_TRUE(controllers.TakeAwards().empty());
}

TEST(Cash, ExactlyNineteenThirtyFiveEarnsItsAchievement) {
    LoadedGame game;
    game.Seat(3)->SetMoney(1934);
    EXPECT_TRUE(game.world.controllers.TakeAwards().empty());
    // The check is made when the cash is set; one below the amount earns nothing.
    game.Seat(3)->SetMoney(1935);
    EXPECT_EQ(game.world.controllers.TakeAwards(), (std::vector<std::pair<int, unsigned>>{{3, 36}}));
}

TEST(Seat, InitDiceAndJailCards) {
    LoadedGame game;
    Vant::cVNPlayerState* ann = game.Seat(0);
    ann->Init(u"A name much longer than thirty-one characters", 4, 2);
    // The name keeps 31 characters and is cut without any mark.
    EXPECT_EQ(std::u16string(ann->GetName()), u"A name much longer than thirty-");
    EXPECT_EQ(ann->GetTokenID(), 4);
    // The player ID comes from Init and need not match the seat: this is seat 0 with ID 2. The
    // dice below are still set by seat index.
    EXPECT_EQ(ann->GetPlayerID(), 2);
    // -1 means not in jail, so 0 remains free to be a real count of turns.
    EXPECT_EQ(ann->GetTurnsInJail(), -1);
    EXPECT_EQ(ann->m_iLastRoundRank, -1);
    EXPECT_TRUE(ann->m_bPaysRentThisTurn);
    EXPECT_EQ(ann->GetPlayerType(), Vant::ePT_Human);

    // Without a card the call fails and the count stays at 0 instead of going negative.
    EXPECT_FALSE(ann->UseGetOutOfJailCard());
    EXPECT_EQ(ann->GetNumGetOutOfJailCards(), 0);
    ann->AddGetOutOfJailCard();
    EXPECT_TRUE(ann->UseGetOutOfJailCard());
    EXPECT_EQ(ann->GetNumGetOutOfJailCards(), 0);

    const std::pair<std::int32_t, std::int32_t> dice[] = {{3, 3}, {0, 0}, {2, 5}};
    // Two zeros are equal but are not a double, as zero is the value of dice that have not been
    // rolled.
    const bool doubles[] = {true, false, false};
    for (int i = 0; i < 3; ++i) {
        game.state.SetPlayerDice(0, static_cast<std::uint8_t>(dice[i].first),
                                 static_cast<std::uint8_t>(dice[i].second));
        EXPECT_EQ(ann->WasDoubleRolled(), doubles[i]) << i;
        EXPECT_EQ(ann->m_iDieValue, dice[i].first + dice[i].second);
    }
    ann->m_iDoubleCount = 2;
    ann->ResetDice();
    EXPECT_EQ(ann->m_iDieValue, 0);
    EXPECT_EQ(ann->GetNumDoublesRolled(), 0);
}

TEST(Wealth, ClassicAssetsAndQuickPlaySets) {
    LoadedGame game;
    Vant::cVNPlayerState* ann = game.Seat(0);
    for (std::int32_t p : {6, 8, 9}) {  // prices 100, 100, 120; mortgages 50, 50, 60; buildings 50, 50, 60
        ann->BuyProperty(game.At(p));
    }
    ann->SetMoney(1000);
    game.At(6)->m_PropertyCondition = 2;  // houses worth 50
    game.At(9)->m_Mortgaged = true;
    // Square 6 counts its price of 100 plus 50 for its houses, square 8 its price of 100, and the
    // mortgaged square 9 its 120 less 60, which makes 310. The cash of 1000 is not part of it.
    EXPECT_EQ(ann->CalcTotalWealth(), 100 + 50 + 100 + (120 - 60));
    // Cash, the houses' sale value and the mortgage values of squares 6 and 8. Square 9 is already
    // mortgaged and can raise nothing more.
    EXPECT_EQ(ann->CalcMoneyFromAssets(), 1000 + 50 + 50 + 50);
    EXPECT_EQ(ann->CalcMoneyFromMortgaging(), 1000 + 50);

    game.world.board.mQuickPlay = true;
    game.At(9)->m_Mortgaged = false;
    ann->BuyProperty(game.At(5));
    // The whole set, first property at level 2: four times the price sum; the lone station once.
    EXPECT_EQ(ann->CalcTotalWealth(), 4 * (100 + 100 + 120) + 200);
}

TEST(Counters, QuickPlayCounterPositions) {
    LoadedGame game;
    Vant::cVNPlayerState* ann = game.Seat(0);
    ann->m_iDieValue = 3;
    ann->m_aiCounterPositions[0] = 5;
    ann->m_aiCounterPositions[1] = 9;
    ann->m_aiCounterPositions[2] = 12;
    ann->m_aiCounterPositions[3] = 30;
    ann->m_iCurrentCounter = 1;
    EXPECT_TRUE(ann->IsCurrentCounterOnTile(9));
    // Square 5 holds counter 0, which is not the current one.
    EXPECT_FALSE(ann->IsCurrentCounterOnTile(5));
    EXPECT_TRUE(ann->HasLandedOnTile(12));
    EXPECT_FALSE(ann->HasLandedOnTile(5));
    EXPECT_FALSE(ann->HasLandedOnTile(30));
    ann->m_iCurrentCounter = 3;
    // The position in slot 3 does match, but that slot is not treated as a current counter.
    EXPECT_FALSE(ann->IsCurrentCounterOnTile(30));
}

}  // namespace
