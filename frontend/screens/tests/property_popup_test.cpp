/*
 * Checks the property popup at three depths, each with its own fixture built on the one before or
 * beside it. The first calls the pure decision, Popup::Decide, on a small board and compares what
 * the five action slots offer. The second opens a popup over a served package and checks the
 * objects, texts, pictures and confirmation questions. The third runs the accounts screen, which
 * drives the shared popup through messages and frame steps. A recording client notes the requested
 * actions without carrying them out, so a test that needs their effect changes the game state
 * itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/screens/accounts/accounts_screen.h"
#include "frontend/screens/accounts/first_accounts.h"
#include "frontend/screens/accounts/property_popup.h"
#include "frontend/screens/tests/choice_board.h"
#include "frontend/screens/tests/corners_fixture.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/board/game_options.h"
#include "game/rules/client/classic_client.h"
#include "game/rules/services/accounts_records.h"

namespace property_popup_test {

using namespace ScreenTest;
using Popup = cFePropertyPopup;
using Icon = Popup::EIcon;
// Short names keep the rows of the case table readable.
constexpr Icon kNo = Popup::eIcon_None;
constexpr Icon kHouse = Popup::eIcon_House;
constexpr Icon kHotel = Popup::eIcon_Hotel;

// Records what the popup asks of the rules engine.
class RecordingClient final : public Vant::cVNCClient {
public:
    void PromptPlayer(float) override {}
    std::int32_t GetPlayerInput() override { return -1; }
    void InternalUpdate() override {}
    void InternalEndCurrentTask() override {}
    // The id is the property's index and not its square: the popup opened on square 1 sends
    // "mortgage 0". The flag tells the two directions apart.
    void MortgageProperty(std::int32_t id, bool mortgage) override {
        sent.push_back((mortgage ? "mortgage " : "unmortgage ") + std::to_string(id));
    }
    void BuyHouse(std::int32_t id) override { sent.push_back("buy " + std::to_string(id)); }
    void SellHouse(std::int32_t id) override { sent.push_back("sell " + std::to_string(id)); }
    void BuyHouseSet(std::int32_t id) override { sent.push_back("buy set " + std::to_string(id)); }
    void SellHouseSet(std::int32_t id) override { sent.push_back("sell set " + std::to_string(id)); }
    // Requests in the order they were made. Tests clear it between actions, so that an exact
    // comparison also shows that nothing extra was sent.
    std::vector<std::string> sent;
};

// The board: a pair of sites (squares 1 and 3, colour 0, houses 50, mortgage 30), three sites (squares 6,
// 8 and 9, colour 1, houses 100, mortgage 50) and four piers (squares 5, 15, 25, 35, mortgage 100), all
// seat 0's.
class PropertyPopupTest : public CornersFixture {
protected:
    // Indices into m_PropertyTiles, not board squares. kPier is the first of four, so the piers
    // take 5 to 8.
    static constexpr std::int32_t kPairA = 0, kPairB = 1, kTripleA = 2, kTripleB = 3, kTripleC = 4, kPier = 5;

    // Rules come first, then the properties, then the sets, because a set stores pointers to
    // properties that must already be filled in. The client and the board service are connected
    // last.
    void SetUp() override {
        CornersFixture::SetUp();
        mRules.SetDefaults(cVantorProfile::LoadData::THEME_CARDBOARD);
        mGame.m_pRuleSet = &mRules;
        Vant::SetClassicRules(&mRules);
        for (std::int32_t i = 0; i < 4; ++i) {
            // Ownership is decided for a player number, so each seat needs its own.
            mGame.mSeats[i].m_PlayerID = i;
        }
        Property(kPairA, 1, ePT_Site, 50, 30, u"Tallow Lane");
        Property(kPairB, 3, ePT_Site, 50, 30, u"Cinder Yard");
        Property(kTripleA, 6, ePT_Site, 100, 50, u"Pewter Row");
        Property(kTripleB, 8, ePT_Site, 100, 50, u"Ropewalk");
        Property(kTripleC, 9, ePT_Site, 100, 50, u"Tanners Close");
        for (std::int32_t i = 0; i < 4; ++i) {
            // The piers land on squares 5, 15, 25 and 35. Their house price is 0.
            Property(kPier + i, 5 + 10 * i, ePT_Station, 0, 100, u"Pier");
        }
        Set(0, {kPairA, kPairB});
        Set(1, {kTripleA, kTripleB, kTripleC});
        Set(2, {kPier, kPier + 1, kPier + 2, kPier + 3});
        // Must match the number of sets made just above.
        mGame.m_iNumVantors = 3;
        mClient.m_pPlayer = &mGame.mSeats[0];
        Service<iBoardSceneServices>::Install(&mBoard);
    }
    // The service and the rules are globals pointing at members of this fixture, so they are
    // cleared before those members go away.
    void TearDown() override {
        Service<iBoardSceneServices>::Install(nullptr);
        Vant::SetClassicRules(nullptr);
        CornersFixture::TearDown();
    }
    // Places one property on the board for seat 0. The fields are written after Create and Init,
    // so the values given here are the ones that stand. The tile table then points at the same
    // object, so both ways of reaching it see later changes.
    void Property(std::int32_t id, std::int32_t tile, ePropertyType type, std::int32_t house, std::int32_t mortgage,
                  const char16_t* name) {
        cVNPropertyTile& p = mGame.m_PropertyTiles[id];
        p.Create();
        (void)p.Init(type, 100, 0);
        p.m_TileID = static_cast<std::uint32_t>(tile);
        p.SetUpgradeCost(house);
        p.m_MortgageValue = mortgage;
        p.m_pOwnedPlayer = &mGame.mSeats[0];
        p.SetName(name);
        mGame.m_pTiles[tile] = &p;
    }
    // Builds set n from property indices. The order of the members matters: the levels in the case
    // table are given in this order.
    void Set(std::int32_t n, const std::vector<std::int32_t>& members) {
        cVNVantor& set = mGame.m_Vantors[n];
        set.Create(mGame.GetBanker());
        set.Init(static_cast<std::int32_t>(members.size()));
        for (std::size_t i = 0; i < members.size(); ++i) {
            set.SetProperty(static_cast<std::int32_t>(i), &mGame.m_PropertyTiles[members[i]]);
        }
    }
    cVNPropertyTile& P(std::int32_t id) { return mGame.m_PropertyTiles[id]; }
    // Asks on behalf of player 0, who owns everything unless a test says otherwise.
    Popup::Offer Decide(std::int32_t id) { return Popup::Decide(mGame, id, 0); }

    cVantorProfile::ClassicRuleSet mRules;
    RecordingClient mClient;
    ChoiceBoard mBoard;
};

// One row: the game as the case sets it, then what each slot offers.
struct SlotExpect {
    bool enabled;
    // The price can be shown on a disabled slot as well, so it is checked apart from enabled. It
    // is 0 where there is no sum to show.
    std::int32_t amount;
    // True when an enabled slot does the second form of its action: lifting a mortgage, or
    // building or selling a hotel. In the table, a refused slot has it false even where its icon
    // is a hotel.
    bool alternate;
    std::vector<Icon> icons;  // only the positions the slot uses
};

// Runs the decision alone, with no package or screen. Each case rebuilds levels, stock and cash on
// the shared board and checks just the slots it names.
TEST_F(PropertyPopupTest, WhatEachSlotOffersFollowsLockLevelBankStockMortgageAndSetSize) {
    struct Case {
        const char* what;
        std::int32_t property;
        // 0 to 4 are houses and 5 is a hotel. There must be one level for each member of the set.
        std::vector<std::int32_t> levels;  // of the property's set, in set order
        bool mortgaged;
        // Some rows sit right at the limit: 299 is one short of building across three sites at 100
        // each, and 32 is one short of the 33 that lifts a mortgage of 30, which is the 30 plus a
        // tenth.
        std::int32_t cash;
        // For levels {4, 3, 3}, building across needs one hotel and two houses, so 2 in the bank
        // is enough and 1 is refused. The four houses that the new hotel would replace do not
        // count towards the two.
        std::int16_t houses;  // in the bank before the set's buildings are taken out
        // With {4, 4} and one hotel left, building on one site is allowed but building across is
        // not, since that needs two.
        std::int16_t hotels;
        // Slots that a case leaves out are not checked.
        std::vector<std::pair<int, SlotExpect>> slots;
    };
    // Selling pays half the building price: 25 for one house at 50, and 50 across the pair.
    // Selling a hotel needs four houses in the bank, so a stock of 3 refuses it and shows 0, while
    // 8 allows it. Any building in the set also rules out the mortgage, as the {4, 4} row shows:
    // disabled, with its 30 still displayed.
    const Case cases[] = {
        {"bare pair: mortgage, build and build across",
         kPairA,
         {0, 0},
         false,
         1500,
         32,
         12,
         {{Popup::EBT_Mortgage, {true, 30, false, {}}},
          {Popup::EBT_Buy, {true, 50, false, {kHouse}}},
          {Popup::EBT_BuySet, {true, 100, false, {kHouse, kHouse}}},
          {Popup::EBT_Sell, {false, 0, false, {kHouse}}},
          {Popup::EBT_SellSet, {false, 0, false, {kHouse, kHouse}}}}},
        {"four houses build a hotel next when the bank has one",
         kPairA,
         {4, 4},
         false,
         1500,
         40,
         1,
         {{Popup::EBT_Mortgage, {false, 30, false, {}}},
          {Popup::EBT_Buy, {true, 50, true, {kHotel}}},
          {Popup::EBT_BuySet, {false, 100, false, {kHotel, kHotel}}},
          {Popup::EBT_Sell, {true, 25, false, {kHouse}}},
          {Popup::EBT_SellSet, {true, 50, false, {kHouse, kHouse}}}}},
        {"no hotel left: the hotel stays unbuilt but its price shows",
         kPairA,
         {4, 4},
         false,
         1500,
         40,
         0,
         {{Popup::EBT_Buy, {false, 50, false, {kHotel}}}, {Popup::EBT_BuySet, {false, 100, false, {kHotel, kHotel}}}}},
        {"a hotel cannot be sold with fewer than four houses in the bank",
         kPairA,
         {5, 5},
         false,
         1500,
         3,
         12,
         {{Popup::EBT_Sell, {false, 0, false, {kHouse}}}, {Popup::EBT_SellSet, {false, 0, false, {kHotel, kHotel}}}}},
        {"a hotel sells back as houses when the bank has four",
         kPairA,
         {5, 4},
         false,
         1500,
         8,
         12,
         {{Popup::EBT_Sell, {true, 25, true, {kHotel}}}, {Popup::EBT_SellSet, {true, 50, true, {kHotel, kHouse}}}}},
        {"across three with one at four houses takes one hotel and two houses",
         kTripleA,
         {4, 3, 3},
         false,
         1500,
         2,
         12,
         {{Popup::EBT_BuySet, {true, 300, true, {kHotel, kHouse, kHouse}}}}},
        {"and one house short of that it is refused, the price still shown",
         kTripleA,
         {4, 3, 3},
         false,
         1500,
         1,
         12,
         {{Popup::EBT_BuySet, {false, 300, false, {kHotel, kHouse, kHouse}}}}},
        {"too little cash to build across",
         kTripleA,
         {0, 0, 0},
         false,
         299,
         32,
         12,
         {{Popup::EBT_Buy, {true, 100, false, {kHouse}}},
          {Popup::EBT_BuySet, {false, 300, false, {kHouse, kHouse, kHouse}}}}},
        {"mortgaged, too poor to lift it: the unmortgage price, disabled",
         kPairA,
         {0, 0},
         true,
         32,
         32,
         12,
         {{Popup::EBT_Mortgage, {false, 33, false, {}}},
          {Popup::EBT_Buy, {false, 50, false, {kHouse}}},
          {Popup::EBT_BuySet, {false, 0, false, {kHouse}}}}},
        {"mortgaged with the cash: lifting it is offered",
         kPairA,
         {0, 0},
         true,
         33,
         32,
         12,
         {{Popup::EBT_Mortgage, {true, 33, true, {}}}}},
        {"a pier builds and sells nothing",
         kPier,
         {0, 0, 0, 0},
         false,
         1500,
         32,
         12,
         {{Popup::EBT_Mortgage, {true, 100, false, {}}},
          {Popup::EBT_Buy, {false, 0, false, {kHouse}}},
          {Popup::EBT_BuySet, {false, 0, false, {kHouse, kHouse, kHouse}}},
          {Popup::EBT_Sell, {false, 0, false, {kHouse}}},
          {Popup::EBT_SellSet, {false, 0, false, {kHouse, kHouse, kHouse}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one board, so buildings and mortgages left by the case before are wiped
        // from all properties, not only from the set in use.
        for (cVNPropertyTile& p : mGame.m_PropertyTiles) {
            p.m_PropertyCondition = 0;
            p.m_Mortgaged = false;
        }
        // Reached through the property, so a case names one property and its whole set gets the
        // levels.
        const cVNVantor& set = *P(c.property).m_pVantor;
        std::int16_t built = 0;
        std::int16_t hotels = 0;
        for (std::int32_t i = 0; i < set.m_NumProperties; ++i) {
            const std::int32_t level = c.levels[static_cast<std::size_t>(i)];
            set.m_ppaProperties[i]->m_PropertyCondition = level;
            // A hotel uses up no houses. Levels {5, 4} count as 4 houses and 1 hotel.
            built = static_cast<std::int16_t>(built + (level == 5 ? 0 : level));
            hotels = static_cast<std::int16_t>(hotels + (level == 5 ? 1 : 0));
        }
        P(c.property).m_Mortgaged = c.mortgaged;
        // The rules hold the total stock, bank and board together, so what stands on the board is
        // added to the number wanted in the bank. For {4, 3, 3} with 2 left, the total is 12.
        mRules.mTotalNumHouses = static_cast<std::int16_t>(c.houses + built);
        mRules.mTotalNumHotels = static_cast<std::int16_t>(c.hotels + hotels);
        mGame.mSeats[0].m_Money = c.cash;

        const Popup::Offer offer = Decide(c.property);
        // The slots mean nothing for a property that is not owned, so the whole test stops here on
        // failure.
        ASSERT_TRUE(offer.owned);
        EXPECT_EQ(offer.mortgaged, c.mortgaged);
        for (const auto& [k, want] : c.slots) {
            const Popup::Slot& got = offer.slots[k];
            EXPECT_EQ(got.enabled, want.enabled) << "slot " << k;
            EXPECT_EQ(got.amount, want.amount) << "slot " << k;
            EXPECT_EQ(got.alternate, want.alternate) << "slot " << k;
            // Compares just the icon positions the row lists; an empty list checks none.
            for (std::size_t i = 0; i < want.icons.size(); ++i) {
                EXPECT_EQ(got.icons[i], want.icons[i]) << "slot " << k << " icon " << i;
            }
        }
    }
}

// The same property is given first to another seat and then to the bank. Neither counts as owned
// by player 0, and the colour set still reads 0, the pair's number.
TEST_F(PropertyPopupTest, AnotherPlayersOrTheBanksPropertyOffersNothing) {
    P(kPairA).m_pOwnedPlayer = &mGame.mSeats[1];
    EXPECT_FALSE(Decide(kPairA).owned);
    P(kPairA).m_pOwnedPlayer = mGame.GetBanker();
    EXPECT_FALSE(Decide(kPairA).owned);
    EXPECT_EQ(Decide(kPairA).colourSet, 0);
}

}  // namespace property_popup_test

namespace property_popup_test {

// Every object of the popup, named for the tests, with the hashes the popup looks for.
std::vector<Object> PopupObjects() {
    std::vector<Object> objects;
    // The name serves the tests' lookups and the hash serves the popup's. The two are set
    // independently, so a name here can be changed without affecting the popup.
    const auto add = [&objects](std::uint32_t type, const std::string& name, std::uint32_t hash,
                                std::vector<std::string> scripts = {}) {
        Object o;
        o.type = type;
        o.name = name;
        o.hash = hash;
        o.scripts = std::move(scripts);
        objects.push_back(o);
    };
    constexpr std::uint32_t kImage = 1, kText = 2;
    add(kImage, "PopupBox", 0xE21AAB9Cu, {"Init", "Show", "Hide"});
    add(kImage, "ButtonsBacking", 0xD79B07A0u);
    // These tables are indexed by slot in one common order: mortgage, buy, buy across, sell, sell
    // across. A row out of place would tie a label or amount to the wrong action.
    const std::uint32_t groups[5] = {0x66E0E57Eu, 0xA35D8D69u, 0x5E11D864u, 0xDEB4E049u, 0xCC896344u};
    // The hash of the first of eight button pictures for each slot; the other seven follow it
    // directly.
    const std::uint32_t variants[5] = {0x5B07C5B1u, 0x5B07C5D2u, 0x5B07C5F3u, 0x5B07C614u, 0x5B07C635u};
    const std::uint32_t labels[5] = {0xDDB3032Cu, 0xD9314C37u, 0x7AC10E52u, 0x5F115317u, 0xF8BE4D32u};
    const std::uint32_t values[5] = {0xD1E90D29u, 0x0E65B514u, 0xC91A000Fu, 0x49BD07F4u, 0x37918AEFu};
    for (std::uint32_t k = 0; k < 5; ++k) {
        const std::string n = std::to_string(k);
        add(kImage, "Group" + n, groups[k]);
        add(kImage, "Button" + n, 0x8E651580u + k, {"Highlight", "Unhighlight"});
        for (std::uint32_t v = 0; v < 8; ++v) {
            // Names count from 1 while the hash offset counts from 0: "Variant01" has the base
            // hash of slot 0, and "Variant08" has the base plus 7.
            add(kImage, "Variant" + n + std::to_string(v + 1), variants[k] + v);
        }
        add(kText, "Label" + n, labels[k]);
        add(kText, "Value" + n, values[k]);
    }
    // Sets of two use the first icon together with the one named Pair; the icons numbered 2 and 3
    // stay hidden for them.
    const std::pair<const char*, std::uint32_t> icons[] = {
        {"BuyHouse", 0x5839F982u},         {"BuyHotel", 0x5839F37Au},        {"BuySetHouse1", 0x5F7929F4u},
        {"BuySetHouse2", 0x5F7929F5u},     {"BuySetHouse3", 0x5F7929F6u},    {"BuySetHotel1", 0x5F7862ECu},
        {"BuySetHotel2", 0x5F7862EDu},     {"BuySetHotel3", 0x5F7862EEu},    {"BuySetHousePair", 0x4E9E6883u},
        {"BuySetHotelPair", 0x4E84C07Bu},  {"SellHouse", 0x5F7929F7u},       {"SellHotel", 0x5F7862EFu},
        {"SellSetHouse1", 0x5F7929F8u},    {"SellSetHouse2", 0x5F7929F9u},   {"SellSetHouse3", 0x5F7929FAu},
        {"SellSetHotel1", 0x5F7862F0u},    {"SellSetHotel2", 0x5F7862F1u},   {"SellSetHotel3", 0x5F7862F2u},
        {"SellSetHousePair", 0x4E9E6884u}, {"SellSetHotelPair", 0x4E84C07Cu}};
    for (const auto& [name, hash] : icons) {
        add(kImage, name, hash);
    }
    add(kImage, "CardGroup", 0xB0869585u, {"Init"});
    add(kImage, "CardImage", 0xD6CDC656u);
    add(kText, "CardName", 0xB0891CFAu);
    add(kText, "CardValue", 0xC23D7E56u);
    add(kImage, "CardStrip", 0x163BBA47u);
    // Small cards for the other members of a set, so one fewer than its size: one for a pair, two
    // for three sites and three for four piers.
    const std::pair<const char*, std::uint32_t> small[] = {
        {"Of2Group", 0x4A16558Eu},  {"Of2Image", 0x4941538Bu},  {"Of3Group1", 0x37AB6362u}, {"Of3Image1", 0xD24B80DFu},
        {"Of3Group2", 0x37AB6363u}, {"Of3Image2", 0xD24C0D40u}, {"Of4Group1", 0xBD0818A3u}, {"Of4Image1", 0x0D8BBA80u},
        {"Of4Group2", 0xBD0818A4u}, {"Of4Image2", 0x0D8C46E1u}, {"Of4Group3", 0xBD0818A5u}, {"Of4Image3", 0x0D8CD342u}};
    for (const auto& [name, hash] : small) {
        add(kImage, name, hash);
    }
    // Card pictures for the sites and for the first pier. Each hash comes from the game's own
    // helper, so it follows the helper if that changes.
    for (std::int32_t tile : {1, 3, 5, 6, 8, 9}) {
        add(kImage, "Tile" + std::to_string(tile), FeCardHelperFuncs::CardImageHash(tile));
    }
    return objects;
}

// The one key under which the package is served, shown and searched.
constexpr const char* kAccounts = "Accounts2.fng";

class PropertyPopupScreenTest : public PropertyPopupTest {
protected:
    // Strings and package are in place before the popup is given the running package. The handles
    // are also changed before Init, so that 500 to 504 are what the popup meets as the buttons'
    // own pictures.
    void SetUp() override {
        PropertyPopupTest::SetUp();
        LoadStrings({{"CLA_Mortgage", u"Mortgage"},
                     {"CLA_Unmortgage", u"Lift mortgage"},
                     {"CLA_Buy_1", u"Build"},
                     {"CLA_Buy_Set", u"Build across"},
                     {"CLA_Sell_1", u"Sell"},
                     {"CLA_Sell_Set", u"Sell across"}});
        Serve(kAccounts, PopupObjects());
        ASSERT_NE(Show(kAccounts), nullptr);
        // Each picture gets a handle of its own, so that copies can be told apart.
        for (std::uint32_t k = 0; k < 5; ++k) {
            // Three separate ranges: 500 plus the slot for a button, 1000 plus ten times the slot
            // plus the variant for a set's picture, and 2000 plus the square for a card. Slot 4
            // with variant 8 gives 1048, and since variants stop at 8 no two slots overlap.
            Obj("Button" + std::to_string(k))->Handle = 500 + k;
            for (std::uint32_t v = 1; v <= 8; ++v) {
                Obj("Variant" + std::to_string(k) + std::to_string(v))->Handle = 1000 + 10 * k + v;
            }
        }
        for (std::int32_t tile : {1, 3, 5, 6, 8, 9}) {
            Obj("Tile" + std::to_string(tile))->Handle = 2000 + static_cast<std::uint32_t>(tile);
        }
        mPopup.Init(Running(kAccounts));
    }
    [[nodiscard]] FEObject* Obj(const std::string& name) const { return Find(kAccounts, name.c_str()); }
    // Reads the object's own flags; either one is enough to count as not shown.
    [[nodiscard]] bool Shown(const std::string& name) const {
        return (Obj(name)->Flags & (cFeMenuScreen::kFlagHide | cFeMenuScreen::kFlagIgnore)) == 0;
    }
    // A slot counts as enabled when its group is fully opaque and not ignored. Failing either test
    // makes it disabled, which is different from being hidden.
    [[nodiscard]] bool Enabled(int slot) const {
        const FEObject* group = Obj("Group" + std::to_string(slot));
        return group->GetColor().a == 255 && (group->Flags & cFeMenuScreen::kFlagIgnore) == 0;
    }
    // A missing object or an empty text pointer gives a marker instead of a crash, so the failure
    // message shows what happened.
    [[nodiscard]] std::u16string TextOf(const std::string& name) const {
        const FEString* s = FindText(kAccounts, name.c_str());
        return s != nullptr && s->string.Get() != nullptr ? std::u16string(s->string.Get()) : u"<none>";
    }
    // In slot order, so that a test can compare all five in one go.
    [[nodiscard]] std::vector<std::uint32_t> ButtonHandles() const {
        std::vector<std::uint32_t> handles;
        for (int k = 0; k < 5; ++k) {
            handles.push_back(Obj("Button" + std::to_string(k))->Handle);
        }
        return handles;
    }

    Popup mPopup;
};

// With two houses on each site the mortgage is refused but still priced, and the other four
// actions are open. Closing must start the Hide script and also hide the buttons at once, with no
// frame in between.
TEST_F(PropertyPopupScreenTest, OverASiteWithHousesItShowsTheSetTheAmountsAndWhatCanBeDone) {
    P(kPairA).m_PropertyCondition = 2;
    P(kPairB).m_PropertyCondition = 2;
    mPopup.Open(1, &mClient);
    ASSERT_TRUE(mPopup.IsOpen());
    EXPECT_EQ(Obj("PopupBox")->pCurrentScript, Obj("PopupBox")->FindScript(FEHashUpper("Show")));
    EXPECT_TRUE(Shown("ButtonsBacking"));

    const bool enabled[5] = {false, true, true, true, true};
    const char16_t* labels[5] = {u"Mortgage", u"Build", u"Build across", u"Sell", u"Sell across"};
    // Half of 50 is 25 for selling one house, and twice each single amount is the sum for going
    // across the pair.
    const char16_t* amounts[5] = {u"30", u"50", u"100", u"25", u"50"};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Enabled(k), enabled[k]);
        EXPECT_EQ(TextOf("Label" + std::to_string(k)), labels[k]);
        // Searches for the digits inside the text, which leaves room for a currency sign around
        // them.
        EXPECT_NE(TextOf("Value" + std::to_string(k)).find(amounts[k]), std::u16string::npos);
        // The button must be ignored together with its disabled slot, or it could still be chosen.
        EXPECT_EQ((Obj("Button" + std::to_string(k))->Flags & cFeMenuScreen::kFlagIgnore) == 0, enabled[k]);
    }
    EXPECT_EQ(mPopup.Cost(Popup::EBT_BuySet), 100);
    for (const char* shown : {"BuyHouse", "BuySetHouse1", "BuySetHousePair", "SellHouse", "SellSetHouse1",
                              "SellSetHousePair", "Of2Group"}) {
        EXPECT_TRUE(Shown(shown)) << shown;
    }
    for (const char* hidden : {"BuyHotel", "BuySetHouse2", "BuySetHouse3", "BuySetHotel1", "SellHotel", "SellSetHouse2",
                               "Of3Group1", "Of4Group1"}) {
        EXPECT_FALSE(Shown(hidden)) << hidden;
    }
    // The popup is open on square 1, so the small card must carry the picture of square 3: 2000 +
    // 3.
    EXPECT_EQ(Obj("Of2Image")->Handle, 2003u) << "the other member's card";

    mPopup.Close();
    EXPECT_FALSE(mPopup.IsOpen());
    EXPECT_EQ(Obj("PopupBox")->pCurrentScript, Obj("PopupBox")->FindScript(FEHashUpper("Hide")));
    EXPECT_FALSE(Shown("Button0"));
    EXPECT_FALSE(Shown("ButtonsBacking"));
}

// Opens three sets in a row without closing. The pair is set 0, and the variants are numbered from
// 1, so it has no picture of its own there and must get back the buttons' original handles after
// two other sets have replaced them. The piers use variant 8 although they are stored as
// m_Vantors[2], so the picture number does not come from that index.
TEST_F(PropertyPopupScreenTest, EachSetShowsItsOwnButtonImagesAndTheFirstSetGetsItsOwnBack) {
    mPopup.Open(6, &mClient);
    EXPECT_EQ(ButtonHandles(), (std::vector<std::uint32_t>{1001, 1011, 1021, 1031, 1041}));
    EXPECT_EQ(mPopup.ColourSet(), 1);
    mPopup.Open(5, &mClient);  // piers are set 8
    EXPECT_EQ(ButtonHandles(), (std::vector<std::uint32_t>{1008, 1018, 1028, 1038, 1048}));
    mPopup.Open(1, &mClient);
    EXPECT_EQ(ButtonHandles(), (std::vector<std::uint32_t>{500, 501, 502, 503, 504}));
    EXPECT_EQ(mPopup.ColourSet(), 0);
}

// Mortgaging and selling are confirmed through the board's choice box; lifting a mortgage and
// building are sent at once. Where a question is asked, the case runs twice, first answered no and
// then yes.
TEST_F(PropertyPopupScreenTest, LosingActionsAskFirstAndTheRestGoStraightToTheRules) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> levels;  // of the pair
        bool mortgaged;
        std::uint32_t msg;
        // Selling has separate questions for houses and hotels: 34 and 38 for one site, 35 and 39
        // across the set.
        std::int32_t question;  // -1: none asked
        // One site's question names the property and the amount; the question across the set gives
        // just the amount.
        std::vector<std::u16string> params;
        std::string sent;  // after "yes"
    };
    const Case cases[] = {
        {"mortgage", {0, 0}, false, Popup::kMsgMortgage, 30, {u"Tallow Lane", u"30"}, "mortgage 0"},
        {"lift the mortgage", {0, 0}, true, Popup::kMsgMortgage, -1, {}, "unmortgage 0"},
        {"build one", {0, 0}, false, Popup::kMsgBuy, -1, {}, "buy 0"},
        {"build across", {0, 0}, false, Popup::kMsgBuySet, -1, {}, "buy set 0"},
        {"sell a house", {1, 1}, false, Popup::kMsgSell, 34, {u"Tallow Lane", u"25"}, "sell 0"},
        {"sell a hotel", {5, 5}, false, Popup::kMsgSell, 38, {u"Tallow Lane", u"25"}, "sell 0"},
        {"sell across", {1, 1}, false, Popup::kMsgSellSet, 35, {u"50"}, "sell set 0"},
        {"sell hotels across", {5, 5}, false, Popup::kMsgSellSet, 39, {u"50"}, "sell set 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        P(kPairA).m_PropertyCondition = c.levels[0];
        P(kPairB).m_PropertyCondition = c.levels[1];
        P(kPairA).m_Mortgaged = c.mortgaged;
        for (const bool yes : {false, true}) {
            // Choices and requests pile up across passes, so both are emptied before the popup is
            // opened again.
            mBoard.choices.clear();
            mClient.sent.clear();
            mPopup.Open(1, &mClient);
            ASSERT_TRUE(mPopup.HandleMessage(c.msg));
            if (c.question < 0) {
                EXPECT_TRUE(mBoard.choices.empty());
                EXPECT_EQ(mPopup.PendingConfirmation(), Popup::EBT_None);
                EXPECT_EQ(mClient.sent, (std::vector<std::string>{c.sent}));
                // With no question there is no answer to vary, so the second pass is skipped.
                break;
            }
            // The count is asserted because the next line takes a reference to the first choice.
            ASSERT_EQ(mBoard.choices.size(), 1u);
            const ChoiceBoard::Choice& asked = mBoard.choices[0];
            EXPECT_EQ(asked.message, static_cast<std::uint32_t>(c.question));
            EXPECT_EQ(asked.button1 + "/" + asked.button2, "No/Yes");
            ASSERT_EQ(asked.params.size(), c.params.size());
            for (std::size_t i = 0; i < c.params.size(); ++i) {
                EXPECT_NE(asked.params[i].find(c.params[i]), std::u16string::npos) << i;
            }
            EXPECT_TRUE(mClient.sent.empty());
            // Polling returns true while the question is open and also on the call that takes the
            // answer. It returns false only once nothing is pending.
            EXPECT_TRUE(mPopup.PollConfirmation()) << "waits for the answer";
            // The answer is the button's position: 0 is the first, "No", and 1 is the second,
            // "Yes".
            mBoard.result = yes ? 1 : 0;
            EXPECT_TRUE(mPopup.PollConfirmation());
            EXPECT_EQ(mPopup.PendingConfirmation(), Popup::EBT_None);
            EXPECT_FALSE(mPopup.PollConfirmation());
            // A no must leave the list empty, so refusing sends nothing at all.
            EXPECT_EQ(mClient.sent, yes ? std::vector<std::string>{c.sent} : std::vector<std::string>{});
        }
    }
    // An unrelated message is left for others to handle, which the false result tells the caller.
    EXPECT_FALSE(mPopup.HandleMessage(0x257136D9u)) << "not a button of the popup";
}

}  // namespace property_popup_test

namespace property_popup_test {

// The accounts screen over a package that holds the popup and the screen's own two buttons, driving the
// popup it uses in the game.
class AccountsPopupTest : public PropertyPopupTest {
protected:
    // The accounts data is static, so it starts from a fresh value and is tied to this fixture's
    // client before the screen is created. The screen's own buttons are added to the popup's
    // objects, since both live in one package.
    void SetUp() override {
        PropertyPopupTest::SetUp();
        LoadStrings({{"CLA_Mortgage", u"Mortgage"}, {"CLA_Unmortgage", u"Lift mortgage"}});
        std::vector<ScreenTest::Object> objects = PopupObjects();
        for (const auto& [name, hash] : {std::pair<const char*, std::uint32_t>{"Trade", cFeAccounts2::kTradeButton},
                                         {"Back", cFeAccounts2::kBackButton}}) {
            ScreenTest::Object button = ScreenTest::Button(name);
            // Replaces the hash with the constant the screen searches for; the name stays for the
            // tests.
            button.hash = hash;
            objects.push_back(button);
        }
        Serve(kAccounts, objects);
        cFeAccounts::smAccountsData = cAccountsData{};
        cFeAccounts::smAccountsData.Initialise(&mClient);
        cFeAccounts2::Create();
        // The screen may take some frames to appear. The limit of eight steps keeps a screen that
        // never arrives from hanging the run; the tests then fail on their first assertion.
        for (int i = 0; i < 8 && cFeAccounts2::smpThis == nullptr; ++i) {
            Step(0);
        }
        cFeAccounts2::EnableButtons();
        Step();
    }
    // The extra step lets the screen finish going away while the engine and the game still exist.
    // The static accounts data is reset because it was given a pointer to the fixture's client.
    void TearDown() override {
        cFeAccounts2::Destroy();
        Step();
        cFeAccounts::smAccountsData = cAccountsData{};
        PropertyPopupTest::TearDown();
    }
    // Delivers a message straight to the screen, as a button press would, so the screen must exist
    // when it is called.
    void Send(std::uint32_t msg) { cFeAccounts2::smpThis->NotificationMessage(msg, nullptr, 0, Running(kAccounts)); }
    [[nodiscard]] bool Shown(const char* name) const {
        return (Find(kAccounts, name)->Flags & (cFeMenuScreen::kFlagHide | cFeMenuScreen::kFlagIgnore)) == 0;
    }
    [[nodiscard]] std::u16string TextOf(const char* name) const {
        const FEString* s = FindText(kAccounts, name);
        return s != nullptr && s->string.Get() != nullptr ? std::u16string(s->string.Get()) : u"<none>";
    }
};

// The popup of the accounts screen is a shared instance that outlives the screen. It has to drop
// its package pointer when the screen goes, or the pointer would refer to an unloaded package.
TEST_F(AccountsPopupTest, TheScreenGoneThePopupKeepsNothingOfItsPackage) {
    ASSERT_NE(cFePropertyPopup::ForAccounts().Package(), nullptr);
    cFeAccounts2::Destroy();
    Step();
    EXPECT_EQ(cFeAccounts2::smpThis, nullptr);
    EXPECT_EQ(cFePropertyPopup::ForAccounts().Package(), nullptr);
}

// Follows one popup through a whole visit: open, mortgage with a yes, lift the mortgage, sell with
// a no, close. Each part starts from the state left by the one before, so the order matters.
TEST_F(AccountsPopupTest, TheScreenOpensDrivesAndClosesTheRealPopup) {
    cFeAccounts2* screen = cFeAccounts2::smpThis;
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(cFeAccounts2::smpPopup, &cFePropertyPopup::ForAccounts());
    EXPECT_FALSE(cFePropertyPopup::ForAccounts().IsOpen());
    EXPECT_TRUE(Shown("Trade"));

    // Takes a board square, not a property index. The popup opens on the step that follows.
    cFeAccounts2::Enable(1);  // the player picks the first square of the pair
    Step();
    EXPECT_TRUE(cFePropertyPopup::ForAccounts().IsOpen());
    EXPECT_TRUE(cFeAccounts2::msbPopupUp);
    EXPECT_EQ(Find(kAccounts, "PopupBox")->pCurrentScript,
              Find(kAccounts, "PopupBox")->FindScript(FEHashUpper("Show")));
    // The screen's own buttons give way to the popup's while it is up, and come back after it
    // closes.
    EXPECT_FALSE(Shown("Trade"));
    EXPECT_FALSE(Shown("Back"));
    EXPECT_TRUE(Shown("Button0"));
    // The screen's arrays count from 0 while its button numbers start at 1 for the mortgage, hence
    // the minus one in the line below. Index 3 is the fourth slot, selling one house.
    EXPECT_EQ(screen->mButtonType[3], cFeAccounts2::EBT_Sell);
    EXPECT_EQ(screen->mCost[cFeAccounts2::EBT_Mortgage - 1], 30);  // the screen sees the slots' amounts

    // Mortgaging asks first; the screen holds the question and the popup acts on yes.
    Send(Popup::kMsgMortgage);
    ASSERT_EQ(mBoard.choices.size(), 1u);
    EXPECT_EQ(mBoard.choices[0].message, Popup::kAskMortgage);
    EXPECT_EQ(screen->m_CurrentButton, cFeAccounts2::EBT_Mortgage);
    // A frame without an answer must keep the question open and send nothing.
    Step();
    EXPECT_TRUE(mClient.sent.empty()) << "no answer yet";
    mBoard.result = 1;
    // The screen polls the popup during its step, so the answer takes effect here and the current
    // button is cleared with it.
    Step();
    EXPECT_EQ(mClient.sent, (std::vector<std::string>{"mortgage 0"}));
    EXPECT_EQ(screen->m_CurrentButton, cFeAccounts2::EBT_None);

    // The rules engine applied it: the buttons are rebuilt, and lifting it goes straight through.
    P(kPairA).m_Mortgaged = true;
    // The recording client changes nothing in the game, so the test sets the mortgage itself. The
    // dirty flag makes the next step rebuild the buttons from the new state.
    cFeAccounts::smAccountsData.mbDataDirty = true;
    Step();
    EXPECT_EQ(TextOf("Label0"), u"Lift mortgage");
    EXPECT_TRUE(screen->mbAlternate[0]);
    mClient.sent.clear();
    Send(Popup::kMsgMortgage);
    EXPECT_EQ(mClient.sent, (std::vector<std::string>{"unmortgage 0"}));
    // Still the one question from before: lifting the mortgage added none.
    EXPECT_EQ(mBoard.choices.size(), 1u);

    // No to a sale drops it.
    P(kPairA).m_Mortgaged = false;
    // Both sites get a house, which keeps the pair evenly built and makes selling possible.
    P(kPairA).m_PropertyCondition = 1;
    P(kPairB).m_PropertyCondition = 1;
    cFeAccounts::smAccountsData.mbDataDirty = true;
    Step();
    mClient.sent.clear();
    Send(Popup::kMsgSell);
    EXPECT_EQ(screen->m_CurrentButton, cFeAccounts2::EBT_Sell);
    // After a no, the request list stays empty and the current button returns to none, the same
    // resting state as after a yes.
    mBoard.result = 0;
    Step();
    EXPECT_TRUE(mClient.sent.empty());
    EXPECT_EQ(screen->m_CurrentButton, cFeAccounts2::EBT_None);

    // Closing goes through the screen's message too. After one step, the popup and the screen's
    // flag must agree that it is down.
    Send(cFeAccounts2::kMsgClosePopup);
    Step();
    EXPECT_FALSE(cFePropertyPopup::ForAccounts().IsOpen());
    EXPECT_FALSE(cFeAccounts2::msbPopupUp);
    EXPECT_EQ(Find(kAccounts, "PopupBox")->pCurrentScript,
              Find(kAccounts, "PopupBox")->FindScript(FEHashUpper("Hide")));
    EXPECT_FALSE(Shown("Button0"));
    EXPECT_TRUE(Shown("Trade"));
    EXPECT_TRUE(Shown("Back"));
}

}  // namespace property_popup_test
