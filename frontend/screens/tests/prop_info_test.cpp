/*
 * Tests the property overlay, from its command queue to the text and pictures on its card. Show
 * and Hide put commands in a short static queue, a frame step takes them out, and the box's script
 * messages move the screen between hidden, showing, visible and hiding. The card is filled when
 * the box becomes visible, or at once by SwitchProperty. The first fixture uses a hand-built
 * package whose scripts send no messages, so tests send them with Tell; the derived fixtures use
 * the demo package, which sends its own, and the last of them draws pictures as well. Queue and
 * flags are static, so every fixture resets them around a test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "foundation/core/service.h"
#include "framework/text/tx_data.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/interfaces/fe_text_fit.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/hud/hud_support.h"
#include "frontend/screens/hud/prop_info.h"
#include "frontend/screens/message_box_record.h"
#include "frontend/screens/tests/corners_fixture.h"
#include "game/rules/board/tile.h"
#include "game/rules/board/vantor_set.h"
#include "tools/formats/tx_source.h"

namespace {

using namespace ScreenTest;
using Info = cFePropInfo;

// Takes the object by value and hands it back, so scripts can be attached inside a push_back call.
ScreenTest::Object WithScripts(ScreenTest::Object o, std::vector<std::string> scripts) {
    o.scripts = std::move(scripts);
    return o;
}

// Builds the overlay's objects by name, with scripts on those whose Show and Hide the tests
// follow.
std::vector<ScreenTest::Object> PropInfoPackage() {
    std::vector<ScreenTest::Object> objects;
    objects.push_back(WithScripts(Picture("InfoBox"), {"Init", "Show", "Hide"}));
    objects.push_back(WithScripts(Picture("CardInfo"), {"Init"}));
    for (const char* name :
         {"CardImg", "CardTabImg", "MortgageStrip", "VantCard1Group", "VantCard1Img", "VantCard1Tag", "VantCards2Group",
          "VantCards3Group", "RichestHousesRent", "RichestVantHouses", "Richest1House", "Richest2Houses",
          "VantValue1HouseGroup", "VantValue2HousesGroup", "VantRentAmntCard"}) {
        objects.push_back(Picture(name));
    }
    for (int i = 1; i <= 3; ++i) {
        objects.push_back(Picture(Numbered("VantCards3Img", i)));
        objects.push_back(Picture(Numbered("VantCards3Tag", i)));
        // The two-card group has no third card, so its pictures stop at 2 while the three-card
        // group's go on.
        if (i <= 2) {
            objects.push_back(Picture(Numbered("VantCards2Img", i)));
            objects.push_back(Picture(Numbered("VantCards2Tag", i)));
        }
    }
    objects.push_back(WithScripts(Picture("RichestData"), {"Init", "Show", "Hide"}));
    objects.push_back(WithScripts(Picture("ClassicData"), {"Init", "Show", "Hide"}));
    for (const char* group : {"RentGroup", "StationRentGroup", "UtilityRentGroup"}) {
        objects.push_back(WithScripts(Picture(group), {"Show", "Hide"}));
    }
    for (const char* name : {"CardName",
                             "CardValue",
                             "Title",
                             "VantRentAmntProps",
                             "VantRentAmntStations",
                             "VantRentAmntUtils",
                             "VantRentAmntTitle",
                             "VantValuePropsOnly",
                             "VantValue1House",
                             "VantValue2Buildings",
                             "VantValueHotel",
                             "NonPropVantValue",
                             "HouseCost",
                             "HotelCost",
                             "Utility_1_Value",
                             "Utility_2_Value",
                             "MortgageString",
                             "UnMortgageString",
                             "MortgageValue",
                             "ClassicExtraMessage"}) {
        // "-" marks a text nobody has written to, which is how the tests see that a line was left
        // alone.
        objects.push_back(Text(name, u"-"));
    }
    // Rent lines count from 0, bare site to hotel, while the station lines below count from 1.
    for (int k = 0; k < 6; ++k) {
        objects.push_back(Text(Numbered("RentAmnt", k), u"-"));
    }
    for (int k = 1; k <= 4; ++k) {
        objects.push_back(Text("Station_" + std::to_string(k) + "_Value", u"-"));
    }
    // The screen finds deed pictures by the hash of their number, not by name, so the hash is set
    // by hand. The "Deed" names are there for the tests to look up.
    for (int n = 0; n < 40; ++n) {
        ScreenTest::Object card = Picture("Deed" + std::to_string(n));
        card.hash = FeCardHelperFuncs::CardImageHash(n);
        objects.push_back(card);
    }
    // Owner tags work in the same way: player p's tag has the first tag's hash plus p.
    for (std::uint32_t p = 0; p < 4; ++p) {
        ScreenTest::Object tag = Picture("Owner" + std::to_string(p));
        tag.hash = FeCardHelperFuncs::PlayerTagImages::kFirstTag + p;
        objects.push_back(tag);
    }
    return objects;
}

// Sets up a small board and an overlay package, with helpers to bring the overlay in and read it
// back. Nothing is on screen until a test calls Load or ShowOn.
class PropInfoTest : public CornersFixture {
protected:
    void SetUp() override {
        CornersFixture::SetUp();
        // The queue, the enabled flag and the house data flags are static, so they are put in a
        // known state before each test.
        Info::Reset();
        Info::m_sShowHouseVantData = true;
        Info::m_sShowHouseVantDataChanged = false;
        Hud::SetSmallDialogHidden(false);
        // A virtual call, so a derived fixture can supply another package while keeping this
        // board.
        ServePackage();

        // A set of three sites at 1, 3 and 6, a station at 5, a utility at 12 and a card square at 7.
        const std::int32_t rents[6] = {2, 10, 30, 90, 160, 250};
        // The squares are apart on the board, so an index into the set or the property list cannot
        // be mistaken for a square: property 1 is at square 3.
        const std::uint32_t sites[3] = {1, 3, 6};
        set.Init(3);
        for (std::int32_t i = 0; i < 3; ++i) {
            cVNPropertyTile& p = Square(i, sites[i], ePT_Site, 60);
            p.SetRentLevels(rents);
            // Entry 1 is read as the cost of a house and entry 5 as the cost of a hotel; the
            // classic panel shows them as ~50 and ~250.
            p.m_aUpgradeCosts[1] = 50;
            p.m_aUpgradeCosts[5] = 250;
            p.m_MortgageValue = 30;
            set.SetProperty(i, &p);
        }
        // Entry n is the rent with n + 1 stations owned, so just the first four carry a value.
        const std::int32_t stationRents[6] = {25, 50, 100, 200, 0, 0};
        Square(3, 5, ePT_Station, 200).SetRentLevels(stationRents);
        // For a utility the entries are dice multipliers, 4 for one owned and 10 for both, not
        // sums of money.
        const std::int32_t utilityRents[6] = {4, 10, 0, 0, 0, 0};
        Square(4, 12, ePT_Utility, 150).SetRentLevels(utilityRents);
        mGame.m_ZiruruTiles[0].Create();
        // A square that is no property, for the cases where the panel has nothing to fill in.
        mGame.m_pTiles[7] = &mGame.m_ZiruruTiles[0];
        for (std::int32_t i = 0; i < 4; ++i) {
            // The owner's tag is chosen by player, so each seat needs its own ID; seat 2 must lead
            // to the tag "Owner2".
            mGame.mSeats[i].m_PlayerID = i;
        }
    }
    virtual void ServePackage() { Serve(Info::kPackage, PropInfoPackage()); }
    // The base fixture takes its screens down first; the overlay's statics are cleared after that,
    // so nothing it does on the way out is left for the next test.
    void TearDown() override {
        CornersFixture::TearDown();
        Info::Reset();
        Hud::SetSmallDialogHidden(false);
    }
    // Fills entry index of the property list and puts it on the board at square tile. The bank
    // owns it to begin with, which the overlay shows as a deed without a tag.
    cVNPropertyTile& Square(int index, std::uint32_t tile, ePropertyType type, std::int32_t value) {
        cVNPropertyTile& p = mGame.m_PropertyTiles[index];
        p.m_TileType = eTT_Property;
        p.m_TileID = tile;
        p.m_PropertyType = type;
        p.m_Value = value;
        p.m_pOwnedPlayer = mGame.GetBanker();
        mGame.m_pTiles[tile] = &p;
        return p;
    }
    // Pushes the overlay and waits for it.
    Info* Load() {
        // Create only asks for the package, which arrives on a later frame. After five frames
        // without it the result may be null, so callers assert on it.
        Info::Create();
        for (int i = 0; i < 5 && !Info::Created(); ++i) {
            Step();
        }
        return Info::m_spCurrentPropInfo;
    }
    // The box's script ended: the package tells the screen.
    static void Tell(Info* info, std::uint32_t message) {
        // Until this message comes, the hand-built package leaves the screen at ES_Showing or
        // ES_Hiding, however many frames pass.
        info->NotificationMessage(message, nullptr, 0, info->GetPackage());
    }
    // Loads the overlay and brings it in on the square.
    Info* ShowOn(long square, bool setCards = false) {
        Info* info = Load();
        if (info == nullptr) {
            return nullptr;
        }
        // The order matters: Show queues the command, the step starts the box's script, and the
        // message then makes the box visible and fills the card.
        Info::Show(square, 0, setCards);
        Step();
        Tell(info, Info::kMsgBoxVisible);
        return info;
    }
    [[nodiscard]] std::u16string Str(const std::string& name) const {
        const FEString* s = FindText(Info::kPackage, name.c_str());
        if (s == nullptr) {
            return u"<none>";
        }
        return s->string.Get() != nullptr ? std::u16string(s->string.Get()) : std::u16string();
    }
    // True when both flags are set. An object that is hidden but still takes input, or the
    // reverse, does not count.
    [[nodiscard]] bool Hid(const std::string& name) const {
        const FEObject* o = Find(Info::kPackage, name.c_str());
        return o != nullptr && (o->Flags & (cFeMenuScreen::kFlagHide | cFeMenuScreen::kFlagIgnore)) ==
                                   (cFeMenuScreen::kFlagHide | cFeMenuScreen::kFlagIgnore);
    }
    // Brings the mortgage lines back, so that a later check shows the screen hid them again.
    void UnhideAll() const {
        for (const char* name : {"MortgageString", "UnMortgageString", "MortgageValue"}) {
            cFeMenuScreen::UnIgnoreAndUnHideObject(Find(Info::kPackage, name));
        }
    }
    // Gives 0 when the object is missing or has no script running.
    [[nodiscard]] std::uint32_t Script(const std::string& name) const {
        const FEObject* o = Find(Info::kPackage, name.c_str());
        return o != nullptr && o->pCurrentScript != nullptr ? o->pCurrentScript->ID : 0;
    }

    cVNVantor set;
    Vant::cMessageBoxRecord mBox;
    // Declared after mBox, so the record is withdrawn as a service before it is destroyed.
    ScopedService<Vant::cMessageBoxRecord> mInstalled{&mBox};
};

// No overlay is loaded here, so nothing takes commands out and the queue shows exactly what Show
// and Hide let in.
TEST_F(PropInfoTest, TheQueueKeepsTwoCommandsAndNoRepeats) {
    struct Case {
        const char* calls;  // S show, H hide
        const char* kept;
    };
    // In "SHS" the third command finds the queue full and is dropped. In "SS" the second repeats
    // the last one queued, so it is dropped though there is room.
    const Case cases[] = {{"SHS", "SH"}, {"SS", "S"}, {"HH", "H"}, {"HSH", "HS"}, {"SHSH", "SH"}};
    for (const Case& c : cases) {
        Info::Reset();
        // Show is refused while the overlay is not enabled, and no Create runs here, so the flag
        // is set by hand.
        Info::m_sEnabled = true;
        for (const char* call = c.calls; *call != '\0'; ++call) {
            if (*call == 'S') {
                Info::Show(3, 0, false);
            } else {
                Info::Hide();
            }
        }
        std::string kept;
        for (std::int32_t i = 0; i < Info::m_sNumQueueCmds; ++i) {
            kept += Info::m_sQueue[i].m_Cmd == Info::EQC_Show ? 'S' : 'H';
        }
        EXPECT_EQ(kept, c.kept) << c.calls;
    }
}

// Checks the two commands with the overlay disabled: Show leaves the queue empty, while Hide is
// queued but plays no closing sound.
TEST_F(PropInfoTest, ShowIsRefusedUntilCreatedButHideIsNot) {
    Info::Show(3, 0, false);
    EXPECT_EQ(Info::m_sNumQueueCmds, 0);
    Info::Hide();
    EXPECT_EQ(Info::m_sNumQueueCmds, 1);
    EXPECT_FALSE(gSoundRecording.Played(Sounds::SFX::PropInfo::g_InfoClose));  // no overlay to close
}

// Walks through a full cycle, show, hide and show again, with the second show queued while the
// hide is still to run.
TEST_F(PropInfoTest, TheBoxFollowsItsScriptsAndAShowWaitsForTheBoxToGoOut) {
    Info* info = Load();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->State(), Info::ES_Hidden);
    EXPECT_TRUE(Hid("ClassicExtraMessage"));

    Info::Show(3, 0, false);
    EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::PropInfo::g_InfoOpen));
    // Sounds come with the call itself, but the state and script change when a frame takes the
    // command from the queue.
    Step();
    EXPECT_EQ(info->State(), Info::ES_Showing);
    EXPECT_EQ(Script("InfoBox"), FEHashUpper("Show"));
    EXPECT_EQ(Info::m_sNumQueueCmds, 0);
    Tell(info, Info::kMsgBoxVisible);
    EXPECT_EQ(info->State(), Info::ES_Visible);
    EXPECT_EQ(Str("RentAmnt0"), u"~2");  // filled when the box is in

    Info::Hide();
    EXPECT_TRUE(gSoundRecording.Played(Sounds::SFX::PropInfo::g_InfoClose));
    Info::Show(5, 0, false);
    // Both commands are waiting; this step takes the hide alone, and the show stays behind it.
    Step();
    EXPECT_EQ(info->State(), Info::ES_Hiding);
    EXPECT_EQ(Script("InfoBox"), FEHashUpper("Hide"));
    EXPECT_EQ(Script("ClassicData"), FEHashUpper("Hide"));
    for (int i = 0; i < 3; ++i) {
        Step();
    }
    EXPECT_EQ(info->State(), Info::ES_Hiding);  // the show waits while the box goes out
    EXPECT_EQ(Info::m_sNumQueueCmds, 1);

    // Once the box reports that it has gone out, the next step may take the waiting show.
    Tell(info, Info::kMsgBoxInvisible);
    Step();
    EXPECT_EQ(info->State(), Info::ES_Showing);
    EXPECT_EQ(Info::m_sNumQueueCmds, 0);
    Tell(info, Info::kMsgBoxVisible);
    // Square 5 is the station, and its fourth rent is 200, so the card was refilled for the new
    // square.
    EXPECT_EQ(Str("Station_4_Value"), u"~200");
}

TEST_F(PropInfoTest, SwitchPropertyRefillsAtOnceOrRetargetsTheQueuedShow) {
    Info* info = ShowOn(3);
    ASSERT_NE(info, nullptr);
    // The box is visible, so the card is refilled within the call, with no step or message needed.
    Info::SwitchProperty(5);
    EXPECT_EQ(info->PropIdx(), 5);
    EXPECT_EQ(Str("Station_1_Value"), u"~25");
    EXPECT_EQ(Script("InfoBox"), FEHashUpper("Show"));  // no script of its own

    Info::Hide();
    Info::Show(1, 0, false);
    // The hide is in slot 0 and the show in slot 1, so the show's square changes from 1 to 6 while
    // the box is still on its way out.
    Info::SwitchProperty(6);
    EXPECT_EQ(Info::m_sQueue[1].m_PropIdx, 6);
}

// Goes through the classic panel for a site, the same site mortgaged, and squares that hold no
// property.
TEST_F(PropInfoTest, ClassicPanelsBySquare) {
    Info* info = ShowOn(3);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(Script("RentGroup"), FEHashUpper("Show"));
    EXPECT_EQ(Script("StationRentGroup"), FEHashUpper("Hide"));
    const char16_t* rents[6] = {u"~2", u"~10", u"~30", u"~90", u"~160", u"~250"};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(Str(Numbered("RentAmnt", k)), rents[k]) << k;
    }
    EXPECT_EQ(Str("HouseCost"), u"~50");
    EXPECT_EQ(Str("HotelCost"), u"~250");
    EXPECT_EQ(Str("MortgageValue"), u"~30");
    EXPECT_FALSE(Hid("MortgageString"));
    EXPECT_TRUE(Hid("UnMortgageString"));

    // Property 1 is the site at square 3. Its mortgage value is 30, and a tenth on top makes the
    // 33 shown. Switching to the square already shown is what refills the card.
    mGame.m_PropertyTiles[1].m_Mortgaged = true;  // paying it back costs the value and the rate
    Info::SwitchProperty(3);
    EXPECT_EQ(Str("MortgageValue"), u"~33");
    EXPECT_TRUE(Hid("MortgageString"));
    EXPECT_FALSE(Hid("UnMortgageString"));

    // 7 is the card square, while 40 and -1 lie just outside the board's squares 0 to 39.
    for (const long square : {7L, 40L, -1L}) {  // no property: the deed alone
        // Each pass hides these lines, so without this the next one would find them hidden
        // whatever the screen did.
        UnhideAll();
        Info::SwitchProperty(square);
        EXPECT_TRUE(Hid("MortgageString")) << square;
        EXPECT_TRUE(Hid("UnMortgageString")) << square;
        EXPECT_TRUE(Hid("MortgageValue")) << square;
    }
}

TEST_F(PropInfoTest, UtilityRentReadsTheLocalisedSentences) {
    // The sentences are loaded before the overlay fills its card. %1 takes the multiplier, 4 in
    // the first line and 10 in the second.
    LoadStrings({{"RENT_UTILITY_1", u"%1 times the dice"}, {"RENT_UTILITY_2", u"Both owned: %1 times"}});
    ASSERT_NE(ShowOn(12), nullptr);
    EXPECT_EQ(Script("UtilityRentGroup"), FEHashUpper("Show"));
    EXPECT_EQ(Str("Utility_1_Value"), u"4 times the dice");
    EXPECT_EQ(Str("Utility_2_Value"), u"Both owned: 10 times");
}

// No strings are loaded here, so the lookup finds no sentence and the line keeps the package's
// "-".
TEST_F(PropInfoTest, AMissingSentenceLeavesTheLineAlone) {
    ASSERT_NE(ShowOn(12), nullptr);
    EXPECT_EQ(Str("Utility_1_Value"), u"-");
}

// Checks which lines of the set panel appear under each lock level: at 2 the single-house group
// shows and the hotel line stays unwritten; at 3 it is the other way round.
TEST_F(PropInfoTest, QuickPlaySetValuesFollowTheHotelLock) {
    mGame.mType = 1;
    for (std::int32_t level : {2, 3}) {
        // The whole set gets the same level, since the panel speaks for the set and not for one
        // deed.
        for (std::int32_t i = 0; i < 3; ++i) {
            mGame.m_PropertyTiles[i].m_LockLevel = level;
        }
        Info::Reset();
        Info* info = ShowOn(3);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(Script("RichestData"), FEHashUpper("Show"));
        EXPECT_EQ(Hid("Richest1House"), level != 2) << level;
        EXPECT_EQ(Hid("Richest2Houses"), level == 2) << level;
        EXPECT_EQ(Hid("VantValue1HouseGroup"), level != 2) << level;
        EXPECT_FALSE(Hid("VantRentAmntProps"));
        EXPECT_TRUE(Hid("VantRentAmntStations"));
        EXPECT_TRUE(Hid("NonPropVantValue"));
        EXPECT_EQ(Str("VantValueHotel") == u"-", level == 2) << level;  // no hotel line under a lock at 2
        // The next pass loads the overlay again, so this one is taken down and given two frames to
        // leave the stack.
        Info::Destroy();
        Step();
        Step();
    }
}

// Buildings cannot stand on a utility, so the house lines hide and the one plain value shows in
// their place.
TEST_F(PropInfoTest, QuickPlayStationsAndUtilitiesShowThePlainSetValue) {
    mGame.mType = 1;
    ASSERT_NE(ShowOn(12), nullptr);
    EXPECT_TRUE(Hid("VantRentAmntTitle"));
    EXPECT_TRUE(Hid("VantRentAmntCard"));
    EXPECT_FALSE(Hid("VantRentAmntUtils"));
    EXPECT_TRUE(Hid("RichestHousesRent"));
    EXPECT_TRUE(Hid("RichestVantHouses"));
    EXPECT_FALSE(Hid("NonPropVantValue"));
}

TEST_F(PropInfoTest, SetCardsShowTheOtherDeedsInSetOrder) {
    // Property 2 is the site at square 6, the one other deed of the set with a player for an
    // owner.
    mGame.m_PropertyTiles[2].m_pOwnedPlayer = &mGame.mSeats[2];
    Info* info = Load();
    ASSERT_NE(info, nullptr);
    // Distinct handles show which deed picture or owner tag was copied into each card.
    Find(Info::kPackage, "Deed1")->Handle = 101;
    Find(Info::kPackage, "Deed6")->Handle = 106;
    Find(Info::kPackage, "Owner2")->Handle = 202;
    Info::Show(3, 0, true);
    Step();
    Tell(info, Info::kMsgBoxVisible);
    // The set is 1, 3 and 6, and the deed on show is left out, so two cards remain: 1 first, then
    // 6.
    EXPECT_FALSE(Hid("VantCards2Group"));
    EXPECT_TRUE(Hid("VantCard1Group"));
    EXPECT_TRUE(Hid("VantCards3Group"));
    EXPECT_EQ(Find(Info::kPackage, "VantCards2Img1")->Handle, 101u);
    EXPECT_EQ(Find(Info::kPackage, "VantCards2Img2")->Handle, 106u);
    EXPECT_EQ(Find(Info::kPackage, "VantCards2Tag2")->Handle, 202u);
    EXPECT_EQ(Find(Info::kPackage, "VantCards2Tag1")->GetColor().a, 0);  // the bank's deed has no tag

    Info::m_sQueue[0].m_ShowVantCards = false;
    Info::Hide();
    // The same square again without set cards. The box has to go out and come back before the card
    // is refilled, hence the two messages.
    Info::Show(3, 0, false);
    Step();
    Tell(Info::m_spCurrentPropInfo, Info::kMsgBoxInvisible);
    Step();
    Tell(Info::m_spCurrentPropInfo, Info::kMsgBoxVisible);
    EXPECT_TRUE(Hid("VantCards2Group"));
}

// With a reminder showing, the small dialog is hidden while the overlay is up.
TEST_F(PropInfoTest, TheReminderKeepsOutOfTheOverlaysWay) {
    mBox.m_ShowingReminder = true;
    Info* info = ShowOn(3);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(Hud::SmallDialogHidden());
    Info::Hide();
    // There is no step after Hide, so the dialog is back as soon as the call is made, before the
    // box has gone out.
    EXPECT_FALSE(Hud::SmallDialogHidden());
}

// The extra message is hidden when the overlay loads, so it has to be enabled to be seen; its
// label is checked by hash, with no strings loaded.
TEST_F(PropInfoTest, TheExtraMessageTakesItsLabel) {
    ASSERT_NE(Load(), nullptr);
    Info::EnableExtraMessage();
    EXPECT_FALSE(Hid("ClassicExtraMessage"));
    Info::SetExtraMessageLabel("AuctionControls");
    const FEString* text = FindText(Info::kPackage, "ClassicExtraMessage");
    EXPECT_EQ(text->LabelHash, KRELL::TxData::GetLocalizedStringHash("AuctionControls"));
    Info::DisableExtraMessage();
    EXPECT_TRUE(Hid("ClassicExtraMessage"));
}

TEST_F(PropInfoTest, CreatePushesOnceAndDestroyPops) {
    ASSERT_NE(Load(), nullptr);
    // A second Create while the overlay is up; the steps give a wrongly pushed second copy time to
    // reach the stack, where the count would find it.
    Info::Create();
    Step();
    Step();
    const std::vector<std::string> stack = Stack();
    EXPECT_EQ(std::count(stack.begin(), stack.end(), std::string(Info::kPackage)), 1);
    Info::Destroy();
    // The flags drop at once, but the package is still there for some frames, so its absence is
    // checked after the steps.
    EXPECT_FALSE(Info::Created());
    EXPECT_FALSE(Info::m_sEnabled);
    for (int i = 0; i < 3; ++i) {
        Step();
    }
    EXPECT_EQ(Running(Info::kPackage), nullptr);
}

// Runs on the demo package, whose box script sends its own messages. Tests here step frames and do
// not call Tell.
class PropInfoDemoTest : public PropInfoTest {
protected:
    void ServePackage() override { ServeDemo(Info::kPackage); }
};

TEST_F(PropInfoDemoTest, TheDemoOverlayComesInFilledAndGoesOut) {
    LoadStrings({{"RENT_UTILITY_1", u"%1 times the dice"}, {"RENT_UTILITY_2", u"Both owned: %1 times"}});
    Info* info = Load();
    ASSERT_NE(info, nullptr);
    Info::Show(3, 0, true);
    // Ends as soon as the box is visible; the limit turns a script that never reports into a
    // failed assertion below.
    for (int i = 0; i < 10 && info->State() != Info::ES_Visible; ++i) {
        Step();
    }
    ASSERT_EQ(info->State(), Info::ES_Visible);  // the box's script said so
    EXPECT_EQ(Str("RentAmnt5"), u"~250");
    EXPECT_EQ(Str("MortgageValue"), u"~30");
    EXPECT_FALSE(Hid("VantCards2Group"));
    Info::SwitchProperty(12);
    EXPECT_EQ(Str("Utility_2_Value"), u"Both owned: 10 times");
    Info::Hide();
    for (int i = 0; i < 10 && info->State() != Info::ES_Hidden; ++i) {
        Step();
    }
    EXPECT_EQ(info->State(), Info::ES_Hidden);
}

// The game fills the box only once its script has brought it in, so until then the box stays clear: no blank
// card, and no earlier square's card, shows while it comes in.
TEST_F(PropInfoDemoTest, TheDemoBoxStaysClearUntilItIsFilled) {
    Info* info = Load();
    ASSERT_NE(info, nullptr);
    const FEObject* box = Find(Info::kPackage, "InfoBox");
    ASSERT_NE(box, nullptr);
    // The second square matters most: by then the box holds the first square's card, which must
    // not show as it comes in.
    for (const long square : {3L, 5L}) {
        Info::Show(square, 0, false);
        int frames = 0;
        // The first step comes before the first check, so the show has already been taken from the
        // queue. The alpha is checked on each frame until the box is visible.
        for (Step(); info->State() != Info::ES_Visible && frames < 30; Step(), ++frames) {
            EXPECT_EQ(box->GetColor().a, 0) << "square " << square << ", frame " << frames;
        }
        ASSERT_EQ(info->State(), Info::ES_Visible) << square;
        // Makes sure the loop checked at least one frame; a box visible at once would pass without
        // testing anything.
        EXPECT_GT(frames, 0) << square;
        EXPECT_EQ(box->GetColor().a, 255) << square;
        EXPECT_EQ(Str("CardValue"), square == 3 ? u"~60" : u"~200");
        Info::Hide();
        // The box must be fully out before the next square, or that pass would begin with it still
        // partly in view.
        for (int i = 0; i < 30 && info->State() != Info::ES_Hidden; ++i) {
            Step();
        }
        ASSERT_EQ(info->State(), Info::ES_Hidden) << square;
    }
}

// The demo package again, with pictures drawn, so that a test can compare a whole frame or measure
// text.
class PropInfoPictureTest : public PropInfoDemoTest {
protected:
    [[nodiscard]] bool DrawsPictures() const override { return true; }
};

// Owned deeds carry their owners' tags in the seats' own colours, not the white swatch.
TEST_F(PropInfoPictureTest, TheOverlayOfASite) {
    // Square 3 is shown, and the set's other deeds are at 1 and 6, so the picture holds an owned
    // deed, the bank's deed and another player's.
    mGame.m_PropertyTiles[1].SetName(u"Mill Row");
    mGame.m_PropertyTiles[1].m_pOwnedPlayer = &mGame.mSeats[0];
    mGame.m_PropertyTiles[2].m_pOwnedPlayer = &mGame.mSeats[2];
    Info* info = Load();
    ASSERT_NE(info, nullptr);
    Info::Show(3, 0, true);
    for (int i = 0; i < 10 && info->State() != Info::ES_Visible; ++i) {
        Step();
    }
    ASSERT_EQ(info->State(), Info::ES_Visible);
    EXPECT_TRUE(MatchesGolden("prop_info_site"));
}

// Quick play's panel beside the deed: the set's value bare and with buildings, each line named, under either
// hotel lock and in every language of the disc, every text in its place.
TEST_F(PropInfoPictureTest, TheQuickPlayPanelNamesEachValueOfTheSet) {
    mGame.mType = 1;
    FEInterface* const fe = gFEngManager.mpFEInterface;
    for (const char* language : {"en", "fr"}) {
        LoadDemoStrings(language);
        // Level 3 comes first, and the two levels put different lines on the panel, so each one
        // needs its own check for fit in each language.
        for (const std::int32_t level : {3, 2}) {
            for (std::int32_t i = 0; i < 3; ++i) {
                mGame.m_PropertyTiles[i].m_LockLevel = level;
            }
            Info::Reset();
            Info* info = Load();
            ASSERT_NE(info, nullptr);
            Info::Show(3, 0, false);
            for (int i = 0; i < 30 && info->State() != Info::ES_Visible; ++i) {
                Step();
            }
            ASSERT_EQ(info->State(), Info::ES_Visible) << language << " " << level;
            // The frame is updated and drawn before the fit check, so that the check works on the
            // text now on the card.
            fe->RenderUpdate();
            gFEngManager.mpFEngine->Render();
            // Every fault is reported with its language and lock, and the loops carry on, so one
            // run lists them all.
            for (const std::string& fault : FETextFit::Faults(*fe)) {
                ADD_FAILURE() << language << ", lock " << level << ": " << fault;
            }
            // The comparison needs a std::string, since two char pointers would be compared by
            // address. One picture is kept, for English at lock 3.
            if (language == std::string("en") && level == 3) {
                EXPECT_TRUE(MatchesGolden("prop_info_quick"));
            }
            Info::Destroy();
            Step();
            Step();
        }
    }
}

// What the name test needs of a board row: the text key and the kind of property, which decides
// the card it is shown on.
struct Deed {
    std::string key;
    ePropertyType type;
};

// The property squares of the demo board, by their text keys.
std::vector<Deed> DemoDeeds() {
    // The path is relative, so the tests have to run from the folder that holds data. If the file
    // does not open, the list comes back empty and the caller's count fails.
    std::ifstream in("data/demo/board.csv");
    std::vector<Deed> deeds;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream row(line);
        for (std::string field; std::getline(row, field, ',');) {
            fields.push_back(field);
        }
        // Field 0 is the kind of row, 2 the group and 4 the text key. Shorter rows are skipped,
        // and a group that is neither Station nor Utility makes a site.
        if (fields.size() >= 5 && fields[0] == "Property") {
            const ePropertyType type =
                fields[2] == "Station" ? ePT_Station : (fields[2] == "Utility" ? ePT_Utility : ePT_Site);
            deeds.push_back({fields[4], type});
        }
    }
    return deeds;
}

// Reads a language's text source into a map by key; if a key comes twice, the later text wins.
std::map<std::string, std::u16string> DemoTexts(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    std::map<std::string, std::u16string> texts;
    std::string error;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. On an error the map comes back with whatever was read.
    EXPECT_TRUE(Tools::ReadTxSourceEntries(
        text, [&texts](const std::string& key, std::u16string value) { texts[key] = std::move(value); }, error))
        << path << ": " << error;
    return texts;
}

// A deed's name as the board reads it: the key's first line, then its second if it has one.
std::u16string DeedName(const std::map<std::string, std::u16string>& texts, const std::string& key) {
    // With both "a" and "b" present the two are joined by a space; with one of them there is no
    // space; with neither the name is empty, which the caller treats as an error.
    std::u16string name;
    for (const char* suffix : {"a", "b"}) {
        if (const auto it = texts.find(key + suffix); it != texts.end()) {
            name += name.empty() ? it->second : u" " + it->second;
        }
    }
    return name;
}

// Every deed of the demo board, in every language of the disc, keeps its name inside the card.
TEST_F(PropInfoPictureTest, EveryDeedNameFitsInEveryLanguage) {
    const std::vector<Deed> deeds = DemoDeeds();
    // Guards the loops below: with an empty or cut-off board list they would pass while checking
    // few deeds or none.
    ASSERT_EQ(deeds.size(), 28u);
    Info* info = Load();
    ASSERT_NE(info, nullptr);
    // The overlay is brought in once and stays up; each name after this goes in through
    // SwitchProperty, with no script to wait for.
    Info::Show(1, 0, false);
    for (int i = 0; i < 10 && info->State() != Info::ES_Visible; ++i) {
        Step();
    }
    ASSERT_EQ(info->State(), Info::ES_Visible);
    FEInterface* const fe = gFEngManager.mpFEInterface;
    for (const char* path : {"data/demo/strings_en.txt", "data/demo/strings_fr.txt"}) {
        const std::map<std::string, std::u16string> texts = DemoTexts(path);
        for (const Deed& deed : deeds) {
            // The fixture's board has few properties, so each name is lent to the square of its
            // own kind: 5 for stations, 12 for utilities, 1 for sites.
            const long square = deed.type == ePT_Station ? 5 : (deed.type == ePT_Utility ? 12 : 1);
            const std::u16string name = DeedName(texts, deed.key);
            ASSERT_FALSE(name.empty()) << path << " " << deed.key;
            mGame.m_pTiles[square]->SetName(name.c_str());
            Info::SwitchProperty(square);
            fe->RenderUpdate();
            gFEngManager.mpFEngine->Render();
            // Confirms the new name reached the card, since otherwise the fit check would be
            // measuring the previous one.
            EXPECT_EQ(Str("CardName"), name);
            for (const std::string& fault : FETextFit::Faults(*fe)) {
                ADD_FAILURE() << path << " " << deed.key << ": " << fault;
            }
        }
    }
}

}  // namespace
