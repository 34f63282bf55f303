/*
 * Exercises the helper that fills a board card from a square: picture, name, price, owner's tag
 * and mortgage strip. The fixture serves a made-up package whose objects carry the hashes the
 * image tables look for, then gives each table entry a handle of its own, so a handle on the card
 * tells which picture was copied. Squares 3 and 5 are properties and 7 is not. Each card test
 * changes an owner, a mortgage or the square number, fills the card again and reads back handles,
 * alpha, text and the name's height.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/screens/hud/card_helper_funcs.h"
#include "frontend/screens/tests/corners_fixture.h"
#include "game/rules/board/tile.h"

namespace {

using namespace ScreenTest;
using Cards = FeCardHelperFuncs;

constexpr const char* kCardPackage = "Card.fng";

// Replaces the hash that came with the name, so the tables can find the object by a hash its name
// need not produce.
ScreenTest::Object Hashed(const std::string& name, std::uint32_t hash, std::uint32_t type = 1,
                          FEVector3 position = {}) {
    ScreenTest::Object o = Picture(name, position);
    o.hash = hash;
    o.type = type;
    return o;
}

class CardHelperTest : public CornersFixture {
protected:
    void SetUp() override {
        CornersFixture::SetUp();
        std::vector<ScreenTest::Object> objects;
        // One picture for each square number from 0 to 39, the range the last test steps out of on
        // both sides.
        for (int n = 0; n < 40; ++n) {
            objects.push_back(Hashed("Card" + std::to_string(n), Cards::CardImageHash(n)));
        }
        for (std::uint32_t p = 0; p < 4; ++p) {
            objects.push_back(Hashed("Tag" + std::to_string(p), Cards::PlayerTagImages::kFirstTag + p));
        }
        objects.push_back(Hashed("StripProp", Cards::MortgageStripImages::kProperty));
        objects.push_back(Hashed("StripUtil", Cards::MortgageStripImages::kUtility));
        // The two marks differ in y alone, so a name's y of 20 means the normal place and 5 the
        // raised one.
        objects.push_back(Hashed("PosNormal", Cards::NamePosInfo::kNormal, 1, {10, 20, 0}));
        objects.push_back(Hashed("PosUp", Cards::NamePosInfo::kUp, 1, {10, 5, 0}));
        for (const char* name : {"Img", "Tag", "Strip"}) {
            objects.push_back(Picture(name));
        }
        objects.push_back(Text("Name", u"old"));
        objects.push_back(Text("Value", u"old"));
        Serve(kCardPackage, objects);
        const FEPackage* package = Show(kCardPackage);
        // A fatal failure here ends SetUp and the test body is not run, so nothing below works
        // with a null package.
        ASSERT_NE(package, nullptr);
        images.Init(package);
        tags.Init(package);
        strips.Init(package);
        names.Init(package);
        for (int n = 0; n < 40; ++n) {
            // Must follow Init, which sets these pointers. Square 3 then shows as handle 103, the
            // tag of player 2 as 202.
            images.m_apImages[n]->Handle = static_cast<std::uint32_t>(100 + n);
        }
        for (int p = 0; p < 4; ++p) {
            tags.m_apTags[p]->Handle = static_cast<std::uint32_t>(200 + p);
        }
        strips.m_pImgProp->Handle = 301;
        strips.m_pImgUtil->Handle = 302;
        card.m_pImg = Find(kCardPackage, "Img");
        card.m_pTag = Find(kCardPackage, "Tag");
        card.m_pMortgageStrip = Find(kCardPackage, "Strip");
        card.m_pName = FindText(kCardPackage, "Name");
        card.m_pValue = FindText(kCardPackage, "Value");

        street = Square(0, 3, u"Mill Row", 60, ePT_Site);
        station = Square(1, 5, u"North Halt", 200, ePT_Station);
        cVNZiruruTile& chance = mGame.m_ZiruruTiles[0];
        chance.Create();
        chance.SetName(u"Ziruru");
        mGame.m_pTiles[7] = &chance;
        for (std::int32_t i = 0; i < 4; ++i) {
            // Seat index and player number agree, so a seat's owner tag has handle 200 plus the
            // seat.
            mGame.mSeats[i].m_PlayerID = i;
        }
    }
    // Sets up a property and enters it on the board under its square number. It starts with the
    // banker as owner, which the card treats as unowned.
    cVNPropertyTile* Square(int index, std::uint32_t tile, const char16_t* name, std::int32_t value,
                            ePropertyType type) {
        cVNPropertyTile& p = mGame.m_PropertyTiles[index];
        p.m_TileType = eTT_Property;
        p.m_TileID = tile;
        p.SetName(name);
        p.m_Value = value;
        p.m_PropertyType = type;
        p.m_pOwnedPlayer = mGame.GetBanker();
        mGame.m_pTiles[tile] = &p;
        return &p;
    }
    void Fill(long tile) { Cards::SetCardData(card, images, tags, strips, names, 0, tile); }
    [[nodiscard]] static std::int32_t Alpha(const FEObject* o) { return o->GetColor().a; }
    [[nodiscard]] std::u16string Str(const FEString* s) const {
        return s->string.Get() != nullptr ? std::u16string(s->string.Get()) : std::u16string();
    }

    Cards::CardImages images;
    Cards::PlayerTagImages tags;
    Cards::MortgageStripImages strips;
    Cards::NamePosInfo names;
    Cards::CardInfo card;
    cVNPropertyTile* street = nullptr;
    cVNPropertyTile* station = nullptr;
};

TEST_F(CardHelperTest, TheObjectsAreFoundByTheirHashes) {
    EXPECT_EQ(Cards::CardImageHash(0), 0x7C4AED8Du);
    EXPECT_EQ(Cards::CardImageHash(10), 0x7C4AEDAEu);
    EXPECT_EQ(Cards::CardImageHash(39), 0x7C4AEDF9u);
    // The image hashes step like the hashes of two-digit names: 33 for each ten and 1 for each
    // unit. Square 12 lies 35 above square 0, and square 39 lies 108, or 0x6C, above it.
    EXPECT_EQ(Cards::CardImageHash(12), FEHashUpper("Card12") - FEHashUpper("Card00") + Cards::CardImageHash(0));
    EXPECT_NE(names.m_pPosUp, nullptr);
    EXPECT_NE(tags.m_apTags[3], nullptr);
}

TEST_F(CardHelperTest, AnOwnedStreetShowsItsOwnersTagAndAnUnownedOneHidesIt) {
    street->m_pOwnedPlayer = &mGame.mSeats[2];
    Fill(3);
    EXPECT_EQ(card.m_pImg->Handle, 103u);
    EXPECT_EQ(Str(card.m_pName), u"Mill Row");
    EXPECT_EQ(Str(card.m_pValue), u"~60");
    EXPECT_EQ(card.m_pTag->Handle, 202u);
    EXPECT_EQ(Alpha(card.m_pTag), 255);
    EXPECT_EQ(Alpha(card.m_pMortgageStrip), 0);
    EXPECT_EQ(card.m_pName->GetPosition().y, 20.0f);

    street->m_pOwnedPlayer = mGame.GetBanker();
    Fill(3);
    EXPECT_EQ(Alpha(card.m_pTag), 0);
    // Setting the tag by itself must follow the same owner rule as filling the whole card.
    Cards::SetCardTag(card.m_pTag, tags, 3);
    EXPECT_EQ(Alpha(card.m_pTag), 0);
    street->m_pOwnedPlayer = &mGame.mSeats[1];
    Cards::SetCardTag(card.m_pTag, tags, 3);
    EXPECT_EQ(card.m_pTag->Handle, 201u);
    EXPECT_EQ(Alpha(card.m_pTag), 255);
}

TEST_F(CardHelperTest, AMortgagedStationShowsTheUtilityStripAndARaisedName) {
    station->m_Mortgaged = true;
    Fill(5);
    EXPECT_EQ(Alpha(card.m_pMortgageStrip), 255);
    EXPECT_EQ(card.m_pMortgageStrip->Handle, 302u);
    EXPECT_EQ(card.m_pName->GetPosition().y, 5.0f);
    // The same card is filled again, so the street's strip has to replace the station's handle 302
    // that is still on it.
    street->m_Mortgaged = true;
    Fill(3);
    EXPECT_EQ(card.m_pMortgageStrip->Handle, 301u);
}

TEST_F(CardHelperTest, ASquareThatIsNoPropertyHasNoPriceAndNoTag) {
    // A handle no table holds, so any write to the tag by the variant without tags would show.
    card.m_pTag->Handle = 77;
    Cards::SetCardDataNoTags(card, images, strips, names, 0, 7);
    EXPECT_EQ(card.m_pImg->Handle, 107u);
    EXPECT_EQ(Str(card.m_pName), u"Ziruru");
    EXPECT_EQ(Str(card.m_pValue), u"");
    EXPECT_EQ(card.m_pName->GetPosition().y, 5.0f);
    EXPECT_EQ(card.m_pTag->Handle, 77u);  // left alone without tags
    Fill(7);
    EXPECT_EQ(Alpha(card.m_pTag), 0);
}

TEST_F(CardHelperTest, BadSquaresAndOwnersIndexNothing) {
    street->m_pOwnedPlayer = &mGame.mSeats[3];
    // Only four tags exist, so player number 9 must hide the tag instead of being used as an
    // index.
    mGame.mSeats[3].m_PlayerID = 9;  // no seat
    Fill(3);
    EXPECT_EQ(Alpha(card.m_pTag), 0);
    // Just below the board, just past its last square 39, and far outside. The card must keep what
    // filling it with square 3 left there.
    for (const long tile : {-1L, 40L, 1000L}) {
        Fill(tile);
        Cards::SetCardImg(card.m_pImg, images, tile);
        Cards::SetCardTag(card.m_pTag, tags, tile);
    }
    EXPECT_EQ(card.m_pImg->Handle, 103u);
    EXPECT_EQ(Str(card.m_pName), u"Mill Row");
}

}  // namespace
