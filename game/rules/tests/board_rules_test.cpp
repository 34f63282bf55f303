/*
 * Checks the rules that hang on properties and their colour sets: rent, building and selling,
 * mortgages, ownership queries and lock levels. The tests set up ownership with BuyProperty, which
 * moves the property without charging for it, and often write building levels and mortgage flags
 * straight into the properties to reach a position quickly. A property's answers depend on its
 * set, since rent, building and mortgaging all look at the other members and at who owns them.
 * Rules and theme belong to the game object, so a changed rule affects only its own test.
 */
#include <gtest/gtest.h>

#include "game/rules/tests/rules_test_board.h"

namespace {

using rules_test::LoadedGame;
using Theme = cVantorProfile::LoadData;

TEST(Rent, SitesDoubleWhenTheWholeSetIsOwnedAndUnbuilt) {
    LoadedGame game;
    Vant::cVNPlayerState* ann = game.Seat(0);
    cVNPropertyTile* site = game.At(6);  // rents 10, 20, ... 60
    EXPECT_EQ(site->GetRent(7), 10);     // the banker's whole set does not double
    ann->BuyProperty(site);
    ann->BuyProperty(game.At(8));
    // Two of the three members are not enough: the rent stays at the basic 10.
    EXPECT_EQ(site->GetRent(7), 10);
    ann->BuyProperty(game.At(9));
    // The third purchase completes the set, and the unbuilt rent goes from 10 to 20.
    EXPECT_EQ(site->GetRent(7), 20);
    site->AddBuilding();
    site->AddBuilding();
    site->AddBuilding();
    EXPECT_EQ(site->GetRent(7), 40);  // level 3, no doubling with buildings
}

TEST(Rent, StationsMultiplyByHowManyTheOwnerHolds) {
    LoadedGame game;
    Vant::cVNPlayerState* ann = game.Seat(0);
    const std::int32_t positions[] = {5, 15, 25, 35};
    // Each further station doubles the rent: 20, 40, 80, 160.
    const std::int32_t factor[] = {1, 2, 4, 8};
    for (int n = 0; n < 4; ++n) {
        ann->BuyProperty(game.At(positions[n]));
        EXPECT_EQ(game.At(5)->GetRent(0), 20 * factor[n]) << n + 1;
    }
    game.Seat(1)->BuyProperty(game.At(35));
    // The rent is worked out from the present owner's holdings: Ann is back to three stations, 20
    // * 4, and Bob has one, 20 * 1.
    EXPECT_EQ(game.At(5)->GetRent(0), 80);
    EXPECT_EQ(game.At(35)->GetRent(0), 20);
}

TEST(Rent, UtilitiesChargeTheDiceTotalTimesTheMoneyUnit) {
    struct Case {
        Theme::eTheme theme;
        bool both;
        std::int32_t rent;
    };
    // One utility charges 4 times the dice total and both charge 10 times: 7 * 4 = 28 and 7 * 10 =
    // 70. The second theme's money unit is 10000, hence 280000 and 700000.
    const Case cases[] = {{Theme::THEME_CLASSIC, false, 28},
                          {Theme::THEME_CLASSIC, true, 70},
                          {Theme::THEME_TELLUS, false, 280000},
                          {Theme::THEME_TELLUS, true, 700000}};
    for (const Case& c : cases) {
        // The theme is given when the game is built, so each case needs a new game.
        LoadedGame game(c.theme);
        game.Seat(2)->BuyProperty(game.At(12));
        if (c.both) {
            game.Seat(2)->BuyProperty(game.At(28));
        }
        EXPECT_EQ(game.At(12)->GetRent(7), c.rent) << c.theme << c.both;
        EXPECT_EQ(game.At(12)->GetRentFromHouses(3), 0);  // a utility's table line is GetRent(0)
        // The same 30 in both themes, so the money unit is not applied here.
        EXPECT_EQ(game.At(12)->GetRentFromUtilities(1), 30);
    }
}

TEST(Rent, QuickPlayMultiplesByOwnershipAndBuildings) {
    LoadedGame game;
    Vant::cVNPlayerState* ann = game.Seat(0);
    // The calls below write the kind of rent here and return a multiple, not an amount of money.
    cVNPropertyTile::RentType type = cVNPropertyTile::rtGeneric;
    ann->BuyProperty(game.At(6));
    EXPECT_EQ(game.At(6)->CalcRentToPay(type, 7, -1, 5), 1);
    EXPECT_EQ(type, cVNPropertyTile::rtNormal);
    ann->BuyProperty(game.At(8));
    ann->BuyProperty(game.At(9));
    struct Case {
        std::int32_t level;
        std::int32_t lockArgument;
        std::int32_t multiple;
        cVNPropertyTile::RentType type;
    };
    // With the whole set owned, the multiple is 2 plus the building level. The lock argument
    // changes only the kind of rent: level 3 counts as three houses when the argument is 4 and as
    // a hotel when it is 5.
    const Case cases[] = {{0, 5, 2, cVNPropertyTile::rtVantor},    {1, 5, 3, cVNPropertyTile::rtOneHouse},
                          {2, 5, 4, cVNPropertyTile::rtTwoHouses}, {3, 4, 5, cVNPropertyTile::rtThreeHouses},
                          {3, 5, 5, cVNPropertyTile::rtHotel},     {4, 5, 6, cVNPropertyTile::rtHotel}};
    for (const Case& c : cases) {
        game.At(6)->m_PropertyCondition = c.level;
        EXPECT_EQ(game.At(6)->CalcRentToPay(type, 7, -1, c.lockArgument), c.multiple) << c.level;
        EXPECT_EQ(type, c.type) << c.level;
    }
    game.At(6)->m_PropertyCondition = 5;  // at the property's own lock level
    // The same sum holds at the lock level: 2 + 5 = 7.
    EXPECT_EQ(game.At(6)->CalcRentToPay(type, 7, -1, 4), 7);
    EXPECT_EQ(type, cVNPropertyTile::rtHotel);

    ann->BuyProperty(game.At(5));
    ann->BuyProperty(game.At(25));
    // Stations give the number held, here two, and are reported as the generic kind.
    EXPECT_EQ(game.At(5)->CalcRentToPay(type, 7, -1, 5), 2);
    EXPECT_EQ(type, cVNPropertyTile::rtGeneric);
    ann->BuyProperty(game.At(12));
    EXPECT_EQ(game.At(12)->CalcRentToPay(type, 7, -1, 5), 1);
    ann->BuyProperty(game.At(28));
    EXPECT_EQ(game.At(12)->CalcRentToPay(type, 7, -1, 5), 4);  // (7 + 1) / 2
    // A third argument of 3 takes the place of the value worked out from the dice; the -1 above
    // leaves it to the dice.
    EXPECT_EQ(game.At(12)->CalcRentToPay(type, 7, 3, 5), 3);
    // The banker's whole set counts as owned here.
    EXPECT_EQ(game.At(37)->CalcRentToPay(type, 7, -1, 5), 2);
}

TEST(Building, EvenBuildingLetsOnlyTheLowestBuildAndTheHighestSell) {
    LoadedGame game;
    Vant::cVNPlayerState* ann = game.Seat(0);
    for (std::int32_t p : {6, 8, 9}) {
        ann->BuyProperty(game.At(p));
    }
    // Levels 2, 1, 1: square 6 is ahead, so it may only sell, while the other two may only build.
    game.At(6)->m_PropertyCondition = 2;
    game.At(8)->m_PropertyCondition = 1;
    game.At(9)->m_PropertyCondition = 1;
    struct Row {
        std::int32_t position;
        bool build;
        bool sell;
    };
    for (const Row& r : {Row{6, false, true}, Row{8, true, false}, Row{9, true, false}}) {
        EXPECT_EQ(game.At(r.position)->CanBuild(), r.build) << r.position;
        EXPECT_EQ(game.At(r.position)->CanSellHouse(), r.sell) << r.position;
        // A building anywhere in the set blocks mortgaging for all its members, and trading the
        // set as well.
        EXPECT_FALSE(game.At(r.position)->CanMortgage()) << r.position;
    }
    // Building on or selling from the whole set is allowed even though the levels differ.
    EXPECT_TRUE(game.At(6)->CanBuySet());
    EXPECT_TRUE(game.At(6)->CanSellSet());
    EXPECT_FALSE(game.At(6)->m_pVantor->CanTrade());

    game.rules.mEvenlyBuildHouses = 0;  // uneven building allowed
    EXPECT_TRUE(game.At(6)->CanBuild());
    EXPECT_TRUE(game.At(8)->CanSellHouse());

    game.At(9)->m_PropertyCondition = 0;
    // Level 0 leaves nothing to sell, even with even building switched off, and one such member
    // also blocks selling from the whole set.
    EXPECT_FALSE(game.At(9)->CanSellHouse());
    EXPECT_FALSE(game.At(6)->CanSellSet());
    game.At(9)->m_Mortgaged = true;
    EXPECT_FALSE(game.At(6)->CanBuild());  // another member is mortgaged
    EXPECT_FALSE(game.At(6)->CanBuySet());
    // Cleared so that the refusals below come from the lock level alone.
    game.At(9)->m_Mortgaged = false;
    game.At(6)->m_PropertyCondition = 5;  // the hotel lock level
    EXPECT_FALSE(game.At(6)->CanBuild());
    EXPECT_FALSE(game.At(6)->CanBuySet());
    EXPECT_FALSE(game.At(12)->CanBuild());  // utilities and stations never build
    EXPECT_FALSE(game.At(5)->CanBuySet());
}

TEST(Building, LevelsCostsAndSales) {
    LoadedGame game;
    cVNPropertyTile* site = game.At(6);  // building cost 50
    EXPECT_EQ(site->GetHouseCost(), 50);
    EXPECT_EQ(site->GetHotelCost(), 50);
    EXPECT_EQ(site->GetCostOfNextUpgrade(), 50);
    // Five buildings take the site from level 0 to 5. The sixth is refused and leaves the level
    // alone.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(site->AddBuilding());
    }
    EXPECT_FALSE(site->AddBuilding());
    EXPECT_EQ(site->m_PropertyCondition, 5);
    // -1 means there is no further upgrade, which a cost of 0 could not express.
    EXPECT_EQ(site->GetCostOfNextUpgrade(), -1);
    // Buildings are worth half their cost: 5 * 25 = 125.
    EXPECT_EQ(site->GetHousesValue(), 125);
    site->m_PropertyCondition = 1;
    // Returns the money for one building, half of 50, and lowers the level by one.
    EXPECT_EQ(site->SellBuilding(), 25);
    EXPECT_EQ(site->m_PropertyCondition, 0);
    EXPECT_EQ(site->GetHousesValue(), 0);
}

TEST(Building, SellingASetsHousesPaysTheOwnerFromTheBank) {
    LoadedGame game;
    Vant::cVNPlayerState* ann = game.Seat(0);
    for (std::int32_t p : {6, 8, 9}) {
        ann->BuyProperty(game.At(p));
    }
    game.At(6)->m_PropertyCondition = 2;
    game.At(8)->m_PropertyCondition = 1;
    game.At(9)->m_PropertyCondition = 1;  // cost 60: sells for 30
    // Called on one member, but it sells the buildings of the whole set.
    game.At(8)->SellHousesOnVantor();
    // Two buildings on square 6 and one on square 8 bring 25 each, and square 9 brings 30, so the
    // 1500 at the start becomes 1605.
    EXPECT_EQ(ann->GetMoney(), 1500 + 25 + 25 + 25 + 30);
    // The bank pays, but its cash does not go down.
    EXPECT_EQ(game.state.GetBanker()->GetMoney(), 1000000000);
    EXPECT_TRUE(game.At(6)->m_pVantor->CanTrade());
    game.At(5)->SellHousesOnVantor();  // nothing for a station
}

TEST(Mortgage, LiftingCostsThePercentRoundedToTheMoneyUnit) {
    struct Case {
        Theme::eTheme theme;
        std::int32_t mortgage;
        std::int32_t percent;
        std::int32_t cost;
    };
    // The cost is the mortgage plus the percentage: 30 + 3 = 33. With a unit of 10000 the halfway
    // value 305000 goes up to 310000 and 304999 goes down to 300000. For 45 at 10 percent the
    // exact sum is 49.5, and the half is dropped.
    const Case cases[] = {{Theme::THEME_CLASSIC, 30, 10, 33},
                          {Theme::THEME_TELLUS, 300000, 10, 330000},
                          {Theme::THEME_TELLUS, 305000, 0, 310000},
                          {Theme::THEME_TELLUS, 304999, 0, 300000},
                          {Theme::THEME_CLASSIC, 45, 10, 49}};
    for (const Case& c : cases) {
        LoadedGame game(c.theme);
        game.At(1)->m_MortgageValue = c.mortgage;
        EXPECT_EQ(game.At(1)->GetUnMortgageValue(c.percent), c.cost) << c.mortgage;
    }
}

TEST(Mortgage, OnlyUnmortgagedPropertiesOfUnbuiltSets) {
    LoadedGame game;
    EXPECT_TRUE(game.At(1)->CanMortgage());
    game.At(1)->m_Mortgaged = true;
    EXPECT_FALSE(game.At(1)->CanMortgage());
    game.At(5)->m_PropertyCondition = 1;  // a station's level does not block it
    EXPECT_TRUE(game.At(15)->CanMortgage());
    // One house on square 13 is enough to block all three members of its set.
    game.At(13)->m_PropertyCondition = 1;
    for (std::int32_t p : {11, 13, 14}) {
        EXPECT_FALSE(game.At(p)->CanMortgage()) << p;
    }
}

TEST(ColourSets, OwnershipQueries) {
    LoadedGame game;
    Vant::cVNPlayerState* ann = game.Seat(0);
    Vant::cVNPlayerState* bob = game.Seat(1);
    cVNVantor* set = game.At(11)->m_pVantor;
    EXPECT_EQ(set->GetVantorIndex(), 2);
    EXPECT_FALSE(set->AnyPlayerHoldsVantor());
    // Asking about the banker by name gives true, while the question about any player leaves the
    // banker out.
    EXPECT_TRUE(set->PlayerHoldsVantor(game.state.GetBanker()));
    // The banker holds the whole set at this point and is not counted as another player.
    EXPECT_FALSE(set->DoesAnotherPlayerOwnAProperty(ann));
    ann->BuyProperty(game.At(11));
    bob->BuyProperty(game.At(14));
    EXPECT_EQ(set->GetNumPropertiesHeldByPlayer(ann), 1);
    EXPECT_TRUE(set->DoesAnotherPlayerOwnAProperty(ann));
    // The argument is a player ID, so 1 finds Bob's square 14.
    EXPECT_EQ(set->GetFirstPropertyOwnedBy(1), game.At(14));
    EXPECT_EQ(set->GetFirstPropertyOwnedBy(3), nullptr);
    ann->BuyProperty(game.At(13));
    // Bought from Bob, which gives Ann all three members.
    ann->BuyProperty(game.At(14));
    EXPECT_TRUE(set->PlayerHoldsVantor(ann));
    EXPECT_TRUE(set->AnyPlayerHoldsVantor());
    EXPECT_TRUE(game.At(13)->IsSetComplete());
    EXPECT_TRUE(game.At(11)->IsConnected(game.At(14)));
    EXPECT_FALSE(game.At(11)->IsConnected(game.At(16)));
    // The index within the set, in board order: 11, 13, 14. A property of another set gives -1.
    EXPECT_EQ(set->GetPropertyIndex(game.At(14)), 2);
    EXPECT_EQ(set->GetPropertyIndex(game.At(16)), -1);
    // The prices add up to 440. The factor is 2 at level 0 and 6 at level 2, which gives 880 and
    // 2640.
    EXPECT_EQ(set->CalcValue(0), 2 * (140 + 140 + 160));
    EXPECT_EQ(set->CalcValue(2), 6 * (140 + 140 + 160));
    EXPECT_FALSE(set->FullyBuilt());
    for (std::int32_t p : {11, 13, 14}) {
        game.At(p)->m_PropertyCondition = 5;
    }
    EXPECT_TRUE(set->FullyBuilt());
    set->ShowVantorFlagForAllProperties();
    // One flag for each member of the set.
    EXPECT_EQ(game.world.board.mFlags.size(), 3u);
}

TEST(Lock, TheHotelLockLevelOfTheRulesDecidesHotels) {
    LoadedGame game;
    game.rules.mHotelLockLevel = 4;
    Vant::cVNPlayerState* ann = game.Seat(0);
    for (std::int32_t p : {1, 3}) {
        ann->BuyProperty(game.At(p));
        // The lock level is also kept on each property, so lowering the rule after loading is not
        // enough by itself.
        game.At(p)->m_LockLevel = 4;
    }
    // Level 4 is now the hotel, and level 3 means three houses with one step left to build.
    game.At(1)->m_PropertyCondition = 4;
    game.At(3)->m_PropertyCondition = 3;
    EXPECT_FALSE(game.At(1)->CanBuild());
    EXPECT_TRUE(game.At(3)->CanBuild());
    EXPECT_EQ(ann->GetNumHotels(), 1);
    EXPECT_EQ(ann->GetNumHouses(), 3);
    // Square 1 has reached its lock level, so only square 3 counts as unlocked.
    EXPECT_EQ(ann->CalcNumUnlockedOwnedProperties(), 1);
    EXPECT_EQ(game.state.GetNumHousesLeft(), 32 - 3);  // a hotel's level is not houses
    EXPECT_EQ(game.state.GetNumHotelsLeft(), 12 - 1);
}

}  // namespace
