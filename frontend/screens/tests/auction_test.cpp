/*
 * Tests the two auction screens: one where seats bid by pushing the remote, and a turn-based one
 * where the asked seat presses bid or pass. Both read the shared record cFeAuction::smAuctionData.
 * The tests play the rules engine by writing its state, bidder and amounts, then call Tick, which
 * moves the game clock and runs one update. Results are read from the package's objects, the
 * recorded sounds, the property card's queue, and gBids or ms_Result. Small hand-made packages
 * serve the detailed tests, and the demo tests repeat the main paths on the demo disc's packages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/game/auction_sounds.h"
#include "audio/game/audio_interface.h"
#include "audio/game/sound_recording.h"
#include "foundation/core/service.h"
#include "framework/clocks/clocks.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/hud/auction.h"
#include "frontend/screens/hud/auction_turn_based.h"
#include "frontend/screens/hud/mr_vant_speech_client.h"
#include "frontend/screens/hud/prop_info.h"
#include "frontend/screens/tests/corners_fixture.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/board/tile.h"
#include "game/scene/game_scene_mr_vant.h"
#include "input/motion/motion.h"

namespace {

using namespace ScreenTest;
using Auction = cFeAuctionScreen;
using TurnBased = cFeAuctionTurnBasedScreen;
namespace SFX = Sounds::SFX::Auction;
namespace Lines = Sounds::Voice::Classic::Auction;

// The screens look objects up by hash while the tests look them up by name, so each object gets a
// readable name and then has its hash replaced by the screen's. Texts begin as "-", which is how a
// test recognises one that was never written.
ScreenTest::Object ByHash(const std::string& name, std::uint32_t hash, std::uint32_t type = 1) {
    ScreenTest::Object o = type == FE_String ? Text(name, u"-") : Picture(name);
    o.hash = hash;
    return o;
}

// The objects that show the standing bid. Both screens use the same hashes for them, so both
// packages start from this list.
std::vector<ScreenTest::Object> CommonObjects() {
    return {ByHash("CurrentName", Auction::kCurrentName, FE_String), ByHash("CurrentTab", Auction::kCurrentTab),
            ByHash("CurrentBG", Auction::kCurrentBG), ByHash("CurrentValue", Auction::kCurrentValue, FE_String)};
}

std::vector<ScreenTest::Object> AuctionPackage() {
    std::vector<ScreenTest::Object> objects = CommonObjects();
    objects.push_back(ByHash("NextValue", Auction::kNextValue, FE_String));
    ScreenTest::Object next = ByHash("NextBG", Auction::kNextBG);
    // The screen switches this panel between the two scripts: one slides it to the current bid,
    // the other puts it back.
    next.scripts = {"Init", "MoveToCurrentBid"};
    objects.push_back(next);
    objects.push_back(ByHash("NeutralBG", Auction::kNeutralBG));
    for (std::uint32_t i = 0; i < 4; ++i) {
        // The hashes of the tabs and backgrounds run in sequence from the first one, with one of
        // each per seat.
        objects.push_back(ByHash("Tab" + std::to_string(i), Auction::kFirstTab + i));
        objects.push_back(ByHash("BG" + std::to_string(i), Auction::kFirstBG + i));
    }
    return objects;
}

std::vector<ScreenTest::Object> TurnBasedPackage() {
    std::vector<ScreenTest::Object> objects = CommonObjects();
    for (std::uint32_t i = 0; i < 4; ++i) {
        // Four separate sets are indexed from 0 to 3 here: the highest bidder's tabs, the
        // backgrounds, the asked seat's tabs and the buttons. The backgrounds share their hashes
        // with the other auction screen.
        objects.push_back(ByHash("HighTab" + std::to_string(i), TurnBased::kFirstHighestTab + i));
        objects.push_back(ByHash("BG" + std::to_string(i), Auction::kFirstBG + i));
        objects.push_back(ByHash("AskedTab" + std::to_string(i), TurnBased::kFirstAskedTab + i));
        ScreenTest::Object button = ByHash("Button" + std::to_string(i), TurnBased::kButtons[i]);
        // Marks the object as a button, so that it can be the screen's initial one and be hidden
        // or disabled as such.
        button.button = true;
        objects.push_back(button);
    }
    objects.push_back(ByHash("AskedTab", TurnBased::kAskedTab));
    objects.push_back(ByHash("AskedName", TurnBased::kAskedName, FE_String));
    objects.push_back(ByHash("AskedAmount", TurnBased::kAskedAmount, FE_String));
    objects.push_back(ByHash("Frame", TurnBased::kWindowFrame));
    return objects;
}

// Seats past the game's count do not exist: asking for one gives nothing.
class SeatedGame final : public Vant::cVNCGameState {
public:
    // Both overloads must apply the same limit, or const and non-const callers would see different
    // seats. The index is unsigned, so a seat of -1 arrives as a huge number and gets null as
    // well.
    Vant::cVNPlayerState* GetPlayer(std::uint32_t index) override {
        return index < m_uiNumPlayers ? &mSeats[index] : nullptr;
    }
    [[nodiscard]] const Vant::cVNPlayerState* GetPlayer(std::uint32_t index) const override {
        return index < m_uiNumPlayers ? &mSeats[index] : nullptr;
    }
    // There are four entries in every test. m_uiNumPlayers alone decides how many of them exist
    // for the game.
    TestPlayer mSeats[4];
};

// Collects the seats that bid, in order. It sits outside the fixture because the hook installed in
// SetUp captures nothing and can only reach a global.
std::vector<long> gBids;

// Runs a screen against a four-seat game, a single lot and a clock the tests move by hand. Derived
// fixtures change the packages through ServePackages.
class AuctionTest : public CornersFixture {
protected:
    void SetUp() override {
        CornersFixture::SetUp();
        gVantor.m_pGameState = &mSeated;
        mSeated.m_uiNumPlayers = 4;
        const char16_t* names[4] = {u"Ann", u"Bo", u"Cy", u"Di"};
        for (std::int32_t i = 0; i < 4; ++i) {
            mSeated.mSeats[i].m_PlayerID = i;
            std::char_traits<char16_t>::copy(mSeated.mSeats[i].m_szDisplayName, names[i],
                                             std::char_traits<char16_t>::length(names[i]) + 1);
        }
        // The lot is property slot 0, placed on board position 3, and its value of 100 is the
        // price that a sale is judged against.
        cVNPropertyTile& lot = mSeated.m_PropertyTiles[0];
        lot.m_TileType = eTT_Property;
        lot.m_TileID = 3;
        lot.m_Value = 100;
        mSeated.m_pTiles[3] = &lot;

        // The records below are static and outlast a test, so each test starts them afresh.
        cFePropInfo::Reset();
        cFeAuction::smAuctionData = cAuctionData{};
        cFeAuction::smAuctionData.mPropertyIdx = 3;
        // A standing amount of 10 with nobody behind it, so the first bid on offer is 20.
        cFeAuction::smAuctionData.mCurrentBid = 10;
        cFeAuction::smAuctionData.mNextBid = 20;
        // The screen itself moves the state on from here when it opens.
        cFeAuction::smAuctionData.meState = EAS_Start;
        cFeAuctionTurnBased::ms_ActivePlayerID = 0;
        cFeAuctionTurnBased::ms_Result = 0;
        Vant::gVNGameSceneMrVant = Vant::cVNGameSceneMrVant{};
        gBids.clear();
        // Takes the place of the call to the simulator, so a bid is only noted and the auction
        // record stays as the test wrote it.
        Auction::sm_pSendBid = [](long player) { gBids.push_back(player); };
        mSavedClock = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
        // The clock starts at 0, and its former value is kept for TearDown because the clocks are
        // shared by the whole program.
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(0);
        // The whole history is filled, not just the newest sample. Otherwise movement left by an
        // earlier test could be taken for a push.
        for (Wii::Motion::Data& d : Wii::gMotion.mData) {
            for (cVector& v : d.remoteHistory) {
                v = cVector(0.0f, -1.0f, 0.0f);  // lying still
            }
        }
        // Comes last, when the game and the records are ready. As SetUp runs on the finished
        // object, a derived fixture's override is the one called.
        ServePackages();
    }
    // Gives the hand-made packages. The property card's is empty because these tests check only
    // its queue and whether it was created.
    virtual void ServePackages() {
        Serve(cFePropInfo::kPackage, {});
        Serve(Auction::kPackage, AuctionPackage());
        Serve(TurnBased::kPackage, TurnBasedPackage());
    }
    void TearDown() override {
        CornersFixture::TearDown();
        // The hook is static, so the real sender is put back for whatever runs next.
        Auction::sm_pSendBid = &Auction::BidToSimulator;
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = mSavedClock;
        cFeAuction::smAuctionData = cAuctionData{};
        cFePropInfo::Reset();
    }
    // One front-end update after the game clock moved on by as much.
    void Tick(std::int32_t ms = 50) {
        // The clock counts three ticks to a millisecond, so the default 50 ms adds 150. It moves
        // before the update, which therefore already sees the new time.
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] =
            KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] + cTime(ms * 3);
        Step(ms);
    }
    // The reverse of the factor in Tick: 150 ticks read as 50 ms again.
    [[nodiscard]] static std::int32_t NowMs() { return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME].mTicks / 3; }
    // A spoken line is recognised by the event's category, which is compared with the line's own
    // name.
    [[nodiscard]] static bool Said(const BrimboAudio::AudioHash& line) {
        for (const auto& e : gSoundRecording.Events()) {
            if (e.kind == SoundRecording::Kind::Speech && e.category == line.mName) {
                return true;
            }
        }
        return false;
    }
    // Counts the speech events since the last reset, whichever line they carry. That is how a test
    // shows that a line was not spoken twice or that there was silence.
    [[nodiscard]] static int Spoken() {
        int n = 0;
        for (const auto& e : gSoundRecording.Events()) {
            n += e.kind == SoundRecording::Kind::Speech ? 1 : 0;
        }
        return n;
    }
    [[nodiscard]] std::u16string Str(const char* package, const char* name) const {
        const FEString* s = FindText(package, name);
        return s != nullptr && s->string.Get() != nullptr ? std::u16string(s->string.Get()) : u"<none>";
    }
    template <class Screen>
    Screen* Open(const char* package) {
        // Gives null if the package could not be shown. The cast further down is unchecked, so the
        // caller must name the screen type that belongs to the package.
        if (Show(package) == nullptr) {
            return nullptr;
        }
        return static_cast<Screen*>(ScreenOf(package));
    }

    SeatedGame mSeated;
    cTime mSavedClock{0};
    // The one presenter speaks the lines, as the board scene installs him.
    ScopedService<Vant::cMrVantSpeechClient> mPresenter{&Vant::gVNGameSceneMrVant};
};

// Opening alone must take the state from start to normal, start the crowd and the slow timer, and
// ask for the lot's card. No Tick is run here, so nothing may wait for a first update.
TEST_F(AuctionTest, StartingUpOpensTheBiddingAndShowsTheLot) {
    Auction* screen = Open<Auction>(Auction::kPackage);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(cFeAuction::smAuctionData.meState, EAS_Normal);
    EXPECT_TRUE(gSoundRecording.Played(SFX::g_Crowd));
    EXPECT_EQ(screen->CurrentTimerSound(), &SFX::g_TimerSlow);
    EXPECT_EQ(Str(Auction::kPackage, "NextValue"), u"~20");
    EXPECT_EQ(Str(Auction::kPackage, "CurrentValue"), u"-");  // nobody has bid
    // Exactly one command is queued for the card, for board position 3.
    ASSERT_EQ(cFePropInfo::m_sNumQueueCmds, 1);
    EXPECT_EQ(cFePropInfo::m_sQueue[0].m_PropIdx, 3);
    EXPECT_TRUE(cFePropInfo::m_sQueue[0].m_ShowVantCards);
}

// What the rules engine does with the record while nobody bids: going once after 6 s, twice after 8 s,
// gone after 10 s.
EAuctionState RulesState(std::int32_t quietMs) {
    // The limits are exclusive: at 6000 ms the bidding is still normal, and going once starts with
    // the next step after it.
    return quietMs > 10000 ? EAS_Gone : quietMs > 8000 ? EAS_GoingTwice : quietMs > 6000 ? EAS_GoingOnce : EAS_Normal;
}

TEST_F(AuctionTest, WithNobodyBiddingTheCountdownRunsOutAt6And8And10Seconds) {
    Auction* screen = Open<Auction>(Auction::kPackage);
    ASSERT_NE(screen, nullptr);
    const std::int32_t start = NowMs();
    std::vector<std::pair<EAuctionState, std::int32_t>> seen;  // state and when the screen heard of it
    // The second condition matters as well: the screen sets the finished state by itself, and
    // another pass would overwrite it with RulesState.
    while (NowMs() - start <= 10500 && cFeAuction::smAuctionData.meState != EAS_Finished) {
        const EAuctionState next = RulesState(NowMs() - start);
        if (next != cFeAuction::smAuctionData.meState) {
            cFeAuction::smAuctionData.meState = next;
            // With steps of 100 ms the changes come at 6100, 8100 and 10100 ms. The whole division
            // turns these into 6, 8 and 10.
            seen.emplace_back(next, (NowMs() - start) / 1000);
        }
        Tick(100);
    }
    const std::vector<std::pair<EAuctionState, std::int32_t>> expected = {
        {EAS_GoingOnce, 6}, {EAS_GoingTwice, 8}, {EAS_Gone, 10}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(cFeAuction::smAuctionData.meState, EAS_Finished);
    EXPECT_TRUE(Said(Lines::GoingOnce));
    EXPECT_TRUE(Said(Lines::GoingTwice));
    EXPECT_FALSE(Said(Lines::Sold));  // nobody to sell to
    EXPECT_TRUE(gSoundRecording.Played(SFX::g_TimerFast));
    EXPECT_FALSE(gSoundRecording.Played(SFX::g_TimerMedium));  // never open for 10 s
    // The closing sound may still be waiting for the speech stream or may already have been
    // played, so either flag will do.
    EXPECT_TRUE(Vant::gVNGameSceneMrVant.mWaitingForSpeechStream || Vant::gVNGameSceneMrVant.mPlayedSound);
    // The last command in the queue must be the one that hides the card, whatever was queued
    // before it.
    EXPECT_EQ(cFePropInfo::m_sQueue[cFePropInfo::m_sNumQueueCmds - 1].m_Cmd, cFePropInfo::EQC_Hide);
}

TEST_F(AuctionTest, TheTimerTurnsMediumAfterTenOpenSecondsAndABidAfterGoingOnceSlowsTheFastOne) {
    Auction* screen = Open<Auction>(Auction::kPackage);
    ASSERT_NE(screen, nullptr);
    // 99 steps of 100 ms make 9.9 s, still the slow timer. The 200 ms after the loop bring it to
    // 10.1 s, past the change.
    for (int i = 0; i < 99; ++i) {
        Tick(100);
    }
    EXPECT_EQ(screen->CurrentTimerSound(), &SFX::g_TimerSlow);
    Tick(200);
    EXPECT_EQ(screen->CurrentTimerSound(), &SFX::g_TimerMedium);

    cFeAuction::smAuctionData.meState = EAS_GoingOnce;
    Tick();
    EXPECT_EQ(screen->CurrentTimerSound(), &SFX::g_TimerFast);
    // The fast timer gives way to the medium one and not to the slow one, as the ten open seconds
    // have already gone by.
    cFeAuction::smAuctionData.meState = EAS_Normal;  // a bid reopens the bidding
    cFeAuction::smAuctionData.mHighestBidPlayer = 1;
    cFeAuction::smAuctionData.mCurrentBid = 20;
    Tick();
    EXPECT_EQ(screen->CurrentTimerSound(), &SFX::g_TimerMedium);
}

TEST_F(AuctionTest, TheBidPanelChangesOnlyWhenItsMoveHasEnded) {
    Auction* screen = Open<Auction>(Auction::kPackage);
    ASSERT_NE(screen, nullptr);
    // Three different picture handles, so that a copied one shows where it came from: 52 and 42
    // belong to seat 2, and 7 is the neutral background.
    Find(Auction::kPackage, "BG2")->Handle = 52;
    Find(Auction::kPackage, "Tab2")->Handle = 42;
    Find(Auction::kPackage, "NeutralBG")->Handle = 7;

    cFeAuction::smAuctionData.mHighestBidPlayer = 2;
    cFeAuction::smAuctionData.mCurrentBid = 20;
    cFeAuction::smAuctionData.mNextBid = 30;
    // One update only starts the move: the panel takes the bidder's background and its script,
    // while the name and both amounts keep their old contents until the move has ended.
    Tick();
    const FEObject* next = Find(Auction::kPackage, "NextBG");
    EXPECT_EQ(next->Handle, 52u);  // the panel slides in the bidder's colour
    ASSERT_NE(next->pCurrentScript, nullptr);
    EXPECT_EQ(next->pCurrentScript->ID, FEHashUpper("MoveToCurrentBid"));
    EXPECT_TRUE(gSoundRecording.Played(SFX::g_BidMoveStart));
    EXPECT_EQ(Str(Auction::kPackage, "CurrentName"), u"-");
    EXPECT_EQ(Str(Auction::kPackage, "NextValue"), u"~20");

    // The end of the move is reported by hand, because this package has only script names. Now the
    // bidder's name, tab, background and both amounts change together, and the panel returns to
    // neutral at its starting place.
    screen->NotificationMessage(Auction::kMsgBidMoveDone, nullptr, 0, screen->GetPackage());
    EXPECT_TRUE(gSoundRecording.Played(SFX::g_BidMoveEnd));
    EXPECT_EQ(Str(Auction::kPackage, "CurrentName"), u"Cy");
    EXPECT_EQ(Str(Auction::kPackage, "CurrentValue"), u"~20");
    EXPECT_EQ(Str(Auction::kPackage, "NextValue"), u"~30");
    EXPECT_EQ(Find(Auction::kPackage, "CurrentTab")->Handle, 42u);
    EXPECT_EQ(Find(Auction::kPackage, "CurrentBG")->Handle, 52u);
    EXPECT_EQ(next->Handle, 7u);
    EXPECT_EQ(next->pCurrentScript->ID, FEHashUpper("Init"));

    screen->NotificationMessage(Auction::kMsgBidMoveDone, nullptr, 0, screen->GetPackage());
    // The end sound does play again, hence the 2, but the panel stays as it was.
    EXPECT_EQ(gSoundRecording.CountPlayed(SFX::g_BidMoveEnd), 2);  // a second report changes nothing else
    EXPECT_EQ(next->Handle, 7u);
}

// A recorded push of the remote: still, a sharp push forward held for a while, still again.
struct Sample {
    // One reading of the remote on three axes. A remote at rest reads about -1 on y, and a push
    // forward drives z below zero.
    float x, y, z;
};
// 25 still frames, 20 of pushing and 30 still ones, 75 in all. The push stays strong over many
// frames, so a detector that answered every frame would bid several times.
std::vector<Sample> PushRecording() {
    std::vector<Sample> frames;
    for (int i = 0; i < 25; ++i) {
        frames.push_back({0.02f, -1.0f, 0.05f});
    }
    for (float z : {-0.6f, -1.4f, -2.2f, -2.6f, -2.4f, -2.0f, -1.8f, -1.8f, -1.7f, -1.7f,
                    -1.6f, -1.6f, -1.5f, -1.5f, -1.5f, -1.4f, -1.4f, -1.2f, -1.0f, -0.8f}) {
        frames.push_back({0.1f, -0.4f, z});
    }
    // The quiet tail ends the gesture. Played twice in a row, the recording then holds two
    // separate pushes.
    for (int i = 0; i < 30; ++i) {
        frames.push_back({0.0f, -1.0f, 0.0f});
    }
    return frames;
}

TEST_F(AuctionTest, EachGestureBidsOnceAndNeverForTheHighestBidderOrAComputer) {
    for (int chan = 0; chan < 4; ++chan) {
        Plug(chan);
    }
    MapPlayers({0, 1, 2, 3});
    // Seat 2 is a computer and seat 1 holds the highest bid. With four remotes moving alike, only
    // seats 0 and 3 may bid.
    mSeated.mSeats[2].m_ePlayerType = Vant::ePT_AI;
    cFeAuction::smAuctionData.mHighestBidPlayer = 1;
    ASSERT_NE(Open<Auction>(Auction::kPackage), nullptr);

    const std::vector<Sample> recording = PushRecording();
    for (int gesture = 0; gesture < 2; ++gesture) {
        for (const Sample& s : recording) {
            for (Wii::Motion::Data& d : Wii::gMotion.mData) {  // every remote makes the same push
                // The newest sample is at index 0, so the older ones have to move up by one before
                // it is written.
                Wii::ShiftHistory(d.remoteHistory, 1);
                d.remoteHistory[0] = cVector(s.x, s.y, s.z);
            }
            Tick(17);
        }
    }
    // Two gestures with two permitted seats give four bids. The hook leaves the record alone, so
    // seat 1 is still the highest bidder in the second round.
    EXPECT_EQ(gBids, (std::vector<long>{0, 3, 0, 3}));
}

TEST_F(AuctionTest, TwoAndThreeSeatGamesSkipTheMissingSeats) {
    for (std::uint32_t seats : {2u, 3u}) {
        mSeated.m_uiNumPlayers = seats;
        Auction* screen = Open<Auction>(Auction::kPackage);
        ASSERT_NE(screen, nullptr);
        for (long p = 0; p < 4; ++p) {
            // With two seats this covers 2 and 3, with three seats only 3. The numbers just
            // outside the four places are tried after the loop.
            if (static_cast<std::uint32_t>(p) >= seats) {
                EXPECT_FALSE(screen->IsBidding(p)) << seats << " " << p;
            }
        }
        EXPECT_FALSE(screen->IsBidding(-1));
        EXPECT_FALSE(screen->IsBidding(4));
        cFeAuction::smAuctionData.mHighestBidPlayer = 3;  // a seat the game lacks: no name, no crash
        // The amount has to rise as well, so that the update has a new bid to show for the missing
        // seat.
        cFeAuction::smAuctionData.mCurrentBid += 10;
        Tick();
        screen->NotificationMessage(Auction::kMsgBidMoveDone, nullptr, 0, screen->GetPackage());
        EXPECT_EQ(Str(Auction::kPackage, "CurrentName"), u"-");
        // Back to nobody, so that the second pass opens without a leftover bidder.
        cFeAuction::smAuctionData.mHighestBidPlayer = -1;
    }
}

TEST_F(AuctionTest, ARemoteLyingStillOrAbsentNeverBids) {
    Auction* screen = Open<Auction>(Auction::kPackage);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->IsBidding(0));
    // Seat 0 loses its controller, and its history is then filled with readings far forward. The
    // refusal therefore does not rest on the remote lying still.
    MapPlayers({-1});
    for (cVector& v : Wii::gMotion.mData[0].remoteHistory) {
        v = cVector(0.0f, 0.0f, -2.0f);
    }
    EXPECT_FALSE(screen->IsBidding(0));  // no controller
}

TEST_F(AuctionTest, ShuttingDownStopsTheSoundsAndTakesTheCardAway) {
    ASSERT_NE(Open<Auction>(Auction::kPackage), nullptr);
    // The card is created from its queue during updates, so a few are needed before it can be seen
    // to go away.
    for (int i = 0; i < 3; ++i) {
        Tick();
    }
    ASSERT_TRUE(cFePropInfo::Created());
    // Emptied so that only the sounds stopped by the closing screen are counted.
    gSoundRecording.Reset();
    VantorFEng::PopPackage(Auction::kPackage);
    for (int i = 0; i < 3; ++i) {
        Tick();
    }
    EXPECT_FALSE(cFePropInfo::Created());
    int stops = 0;
    for (const auto& e : gSoundRecording.Events()) {
        // Counts stops of the crowd and of the slow timer, the two loops that opening started.
        // Together they must make 2.
        stops += e.kind == SoundRecording::Kind::StopSFX &&
                         (e.event == SFX::g_Crowd.mEvent.mName || e.event == SFX::g_TimerSlow.mEvent.mName)
                     ? 1
                     : 0;
    }
    EXPECT_EQ(stops, 2);
}

TEST(AuctionVerdict, ExactlyTheBoundsAreAPlainSale) {
    struct Case {
        std::int32_t price, bid;
        const BrimboAudio::AudioHash* line;
    };
    // A bid from 80 to 120 percent of the price is a plain sale, both ends included: for 150 that
    // is 120 to 180. Above it the buyer paid too much, below it he did well. The limits are cut to
    // whole numbers before the comparison.
    const Case cases[] = {
        {100, 120, &Lines::Sold},    {100, 121, &Lines::SoldBad},  {100, 80, &Lines::Sold},
        {100, 79, &Lines::SoldGood}, {150, 180, &Lines::Sold},     {150, 181, &Lines::SoldBad},
        {150, 120, &Lines::Sold},    {150, 119, &Lines::SoldGood}, {7, 8, &Lines::Sold},      // 8.4 truncates to 8
        {7, 9, &Lines::SoldBad},     {7, 5, &Lines::Sold},         {7, 4, &Lines::SoldGood},  // 5.6 truncates to 5
    };
    for (const Case& c : cases) {
        // Compares addresses, because Verdict returns a reference to one of the shared lines and
        // not a copy.
        EXPECT_EQ(&TurnBased::Verdict(c.price, c.bid), c.line) << c.price << " " << c.bid;
    }
}

TEST_F(AuctionTest, TurnBasedShowsTheAskedPlayerAndOnlyHisPointer) {
    // The amount takes the place of %1, so a next bid of 20 reads "Bid ~20?".
    LoadStrings({{"$NewBiD", u"Bid %1?"}});
    mSeated.mSeats[1].m_ePlayerType = Vant::ePT_AI;
    cFeAuction::smAuctionData.mbTurnBased = true;
    TurnBased* screen = Open<TurnBased>(TurnBased::kPackage);
    ASSERT_NE(screen, nullptr);
    FEInterface* iface = gFEngManager.mpFEInterface;
    EXPECT_EQ(Str(TurnBased::kPackage, "AskedName"), u"Ann");
    EXPECT_EQ(Str(TurnBased::kPackage, "AskedAmount"), u"Bid ~20?");
    EXPECT_EQ(screen->InitialButtonHash(), TurnBased::kButtons[0]);

    const struct {
        std::int32_t asked;
        bool buttons;
    } turns[] = {{1, false}, {2, true}, {0, true}};
    for (const auto& turn : turns) {
        cFeAuctionTurnBased::ms_ActivePlayerID = turn.asked;
        Tick();
        EXPECT_EQ(screen->AskedPlayer(), turn.asked);
        for (long p = 0; p < 4; ++p) {
            // The pointer follows the asked seat even when that is a computer. What stops the
            // answer there is that the buttons are gone.
            EXPECT_EQ(iface->GetPointerEnabled(p), p == turn.asked) << turn.asked << " " << p;
        }
        const FEObject* button = Find(TurnBased::kPackage, "Button0");
        // Hiding and ignoring are separate flags. A button that was only hidden could still take a
        // press.
        EXPECT_EQ((button->Flags & cFeMenuScreen::kFlagHide) == 0, turn.buttons) << turn.asked;
        EXPECT_EQ((button->Flags & cFeMenuScreen::kFlagIgnore) == 0, turn.buttons) << turn.asked;
    }
    EXPECT_EQ(Str(TurnBased::kPackage, "AskedName"), u"Ann");

    // The answer is left in ms_Result for the rules: 1 for a bid, 2 for a pass.
    screen->NotificationMessage(TurnBased::kMsgBid, nullptr, 0, screen->GetPackage());
    EXPECT_EQ(cFeAuctionTurnBased::ms_Result, 1);
    screen->NotificationMessage(TurnBased::kMsgPass, nullptr, 0, screen->GetPackage());
    EXPECT_EQ(cFeAuctionTurnBased::ms_Result, 2);
}

TEST_F(AuctionTest, TurnBasedEndJudgesThePriceAndClosesTheWindow) {
    struct Case {
        std::int32_t highest, bid;
        const BrimboAudio::AudioHash* line;  // null: no line at all
    };
    // Against the price of 100, 121 is just over the upper limit of 120 and 100 is a plain sale.
    // The last case has no bidder and must stay silent.
    const Case cases[] = {{2, 121, &Lines::SoldBad}, {2, 100, &Lines::Sold}, {-1, 10, nullptr}};
    for (const Case& c : cases) {
        gSoundRecording.Reset();
        // The previous pass left the record finished and the asked seat at -1, so both are set
        // back before the screen opens again.
        cFeAuction::smAuctionData.meState = EAS_Start;
        cFeAuction::smAuctionData.mHighestBidPlayer = -1;
        cFeAuctionTurnBased::ms_ActivePlayerID = 0;
        TurnBased* screen = Open<TurnBased>(TurnBased::kPackage);
        ASSERT_NE(screen, nullptr);
        cFeAuction::smAuctionData.mHighestBidPlayer = c.highest;
        cFeAuction::smAuctionData.mCurrentBid = c.bid;
        cFeAuction::smAuctionData.meState = EAS_Gone;
        // The second update shows that the verdict is not repeated: Spoken() must still be 1.
        Tick();
        Tick();
        EXPECT_EQ(cFeAuction::smAuctionData.meState, EAS_Finished);
        EXPECT_EQ(cFeAuctionTurnBased::ms_ActivePlayerID, -1);
        EXPECT_EQ(screen->AskedPlayer(), -1);
        EXPECT_EQ(Spoken(), c.line != nullptr ? 1 : 0) << c.bid;
        if (c.line != nullptr) {
            EXPECT_TRUE(Said(*c.line)) << c.bid;
        }
        // The window goes as a whole: frame, amount, tab and the first and last button are taken
        // as samples.
        for (const char* part : {"Frame", "AskedAmount", "AskedTab", "Button0", "Button3"}) {
            EXPECT_NE(Find(TurnBased::kPackage, part)->Flags & cFeMenuScreen::kFlagHide, 0u) << part;
        }
        EXPECT_FALSE(gFEngManager.mpFEInterface->GetPointerEnabled(0));
        VantorFEng::PopPackage(TurnBased::kPackage);
        // The closed screen gets a few updates to leave before the next pass shows the same
        // package.
        for (int i = 0; i < 3; ++i) {
            Tick();
        }
    }
}

class AuctionDemoTest : public AuctionTest {
protected:
    void ServePackages() override {
        ServeDemo(Auction::kPackage);
        ServeDemo(cFePropInfo::kPackage);
    }
};

TEST_F(AuctionDemoTest, TheDemoPackageHoldsEveryObjectAndItsPanelReportsItsArrival) {
    Auction* screen = Open<Auction>(Auction::kPackage);
    ASSERT_NE(screen, nullptr);
    const FEPackage* package = screen->GetPackage();
    // The screen finds its objects by hash, so a hash the package lacks would leave that part of
    // the display dead. The per-seat ones follow in the loop.
    for (const std::uint32_t hash :
         {Auction::kCurrentName, Auction::kCurrentTab, Auction::kCurrentBG, Auction::kCurrentValue, Auction::kNextValue,
          Auction::kNextBG, Auction::kNeutralBG}) {
        EXPECT_NE(package->FindObjectByHash(hash), nullptr) << std::hex << hash;
    }
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_NE(package->FindObjectByHash(Auction::kFirstTab + i), nullptr) << i;
        EXPECT_NE(package->FindObjectByHash(Auction::kFirstBG + i), nullptr) << i;
    }
    const FEObject* next = package->FindObjectByHash(Auction::kNextBG);
    EXPECT_NE(next->FindScript(Auction::kNextBGMoveScript), nullptr);

    cFeAuction::smAuctionData.mHighestBidPlayer = 2;
    cFeAuction::smAuctionData.mCurrentBid = 20;
    cFeAuction::smAuctionData.mNextBid = 30;
    // Nobody reports the end of the move here: the package's own script has to. It gets up to 20
    // updates of 50 ms, one second.
    for (int i = 0; i < 20 && !gSoundRecording.Played(SFX::g_BidMoveEnd); ++i) {
        Tick();
    }
    EXPECT_TRUE(gSoundRecording.Played(SFX::g_BidMoveEnd));
    const auto* name = static_cast<const FEString*>(package->FindObjectByHash(Auction::kCurrentName));
    EXPECT_EQ(std::u16string(name->string.Get()), u"Cy");
}

class AuctionTurnBasedDemoTest : public AuctionTest {
protected:
    void ServePackages() override {
        ServeDemo(TurnBased::kPackage);
        ServeDemo(cFePropInfo::kPackage);
    }
    // What the front end sends a button when the remote's A lands on it: the press of the pointer's button
    // (or, with the pointer off the screen, of the pad's), not the accept of a keyboard's pad.
    static constexpr std::uint32_t kMsgRemotePress = 0xB5AF2461u;
    // Sends the button both kinds of message in turn and notes what each one left in ms_Result, so
    // one call adds two answers.
    void Accept(std::uint32_t button) {
        FEPackage* package = Running(TurnBased::kPackage);
        FEObject* object = package->FindObjectByHash(button);
        ASSERT_NE(object, nullptr) << std::hex << button;
        for (const std::uint32_t msg : {cFeMenuScreen::kMsgAccept, kMsgRemotePress}) {
            // Cleared before each message, so that a message without effect shows as 0 and not as
            // the previous answer.
            cFeAuctionTurnBased::ms_Result = 0;
            // Queued messages are handled in an update, hence the Tick before the result is read.
            gFEngManager.mpFEngine->QueueMessage(msg, nullptr, package, object, FEMsgTarget::kBroadcast, 1);
            Tick();
            mAnswers.push_back(cFeAuctionTurnBased::ms_Result);
        }
    }
    std::vector<std::int32_t> mAnswers;  // ms_Result after each message of each Accept
};

TEST_F(AuctionTurnBasedDemoTest, TheDemoPackageHoldsEveryObjectAndItsButtonsAnswerBidAndPass) {
    LoadStrings({{"$NewBiD", u"Bid %1?"}});
    mSeated.mSeats[1].m_ePlayerType = Vant::ePT_AI;
    cFeAuction::smAuctionData.mbTurnBased = true;
    TurnBased* screen = Open<TurnBased>(TurnBased::kPackage);
    ASSERT_NE(screen, nullptr);
    const FEPackage* package = screen->GetPackage();
    std::vector<std::uint32_t> hashes = {Auction::kCurrentName,   Auction::kCurrentTab,   Auction::kCurrentBG,
                                         Auction::kCurrentValue,  TurnBased::kAskedTab,   TurnBased::kAskedName,
                                         TurnBased::kAskedAmount, TurnBased::kWindowFrame};
    hashes.insert(hashes.end(), std::begin(TurnBased::kButtons), std::end(TurnBased::kButtons));
    for (std::uint32_t i = 0; i < 4; ++i) {
        hashes.push_back(TurnBased::kFirstHighestTab + i);
        hashes.push_back(TurnBased::kFirstAskedTab + i);
        hashes.push_back(Auction::kFirstBG + i);
    }
    for (const std::uint32_t hash : hashes) {
        EXPECT_NE(package->FindObjectByHash(hash), nullptr) << std::hex << hash;
    }
    // The same as Str, but by hash, the key under which the demo package's objects are known here.
    const auto text = [&](std::uint32_t hash) {
        const auto* s = static_cast<const FEString*>(package->FindObjectByHash(hash));
        return s != nullptr && s->string.Get() != nullptr ? std::u16string(s->string.Get()) : u"<none>";
    };
    EXPECT_EQ(text(TurnBased::kAskedName), u"Ann");
    EXPECT_EQ(text(TurnBased::kAskedAmount), u"Bid ~20?");
    EXPECT_EQ(screen->InitialButtonHash(), TurnBased::kButtons[0]);
    // The asked tab must carry the same picture as the first seat's tab, since seat 0 is asked
    // first.
    EXPECT_EQ(package->FindObjectByHash(TurnBased::kAskedTab)->Handle,
              package->FindObjectByHash(TurnBased::kFirstAskedTab)->Handle);

    Accept(TurnBased::kButtons[0]);
    Accept(TurnBased::kButtons[2]);
    // Two answers for each button: button 0 bids and button 2 passes.
    EXPECT_EQ(mAnswers, (std::vector<std::int32_t>{1, 1, 2, 2})) << "bid, then pass, by accept and by the remote's A";
    cFeAuctionTurnBased::ms_Result = 0;

    cFeAuctionTurnBased::ms_ActivePlayerID = 1;  // a computer is asked: its answer is not the buttons'
    Tick();
    for (const std::uint32_t button : TurnBased::kButtons) {
        // The mask has two bits, and both must be set. Comparing with the mask itself rules out a
        // button that has just one of them.
        EXPECT_EQ(package->FindObjectByHash(button)->Flags & 0x84000000u, 0x84000000u) << std::hex << button;
    }
    EXPECT_EQ(text(TurnBased::kAskedName), u"Bo");
}

class AuctionPictureTest : public AuctionDemoTest {
protected:
    // Uses the demo packages and turns drawing on, so that the finished screen can be compared
    // with a stored picture.
    [[nodiscard]] bool DrawsPictures() const override { return true; }
};

TEST_F(AuctionPictureTest, TheAuctionScreen) {
    cVNPropertyTile& lot = mSeated.m_PropertyTiles[0];
    // The plain lot has only a value. The property card is part of this picture, so it gets a
    // name, rents, building costs and a mortgage value.
    lot.SetName(u"Mill Row");
    const std::int32_t rents[6] = {6, 30, 90, 270, 400, 550};
    lot.SetRentLevels(rents);
    lot.m_aUpgradeCosts[1] = 50;
    lot.m_aUpgradeCosts[5] = 250;
    lot.m_MortgageValue = 50;
    ASSERT_NE(Open<Auction>(Auction::kPackage), nullptr);
    cFeAuction::smAuctionData.mHighestBidPlayer = 2;
    cFeAuction::smAuctionData.mCurrentBid = 120;
    cFeAuction::smAuctionData.mNextBid = 130;
    for (int i = 0; i < 20 && !gSoundRecording.Played(SFX::g_BidMoveEnd); ++i) {
        Tick();
    }
    // Ten more updates, half a second, let what follows the move come to rest before the picture
    // is taken.
    for (int i = 0; i < 10; ++i) {
        Tick();
    }
    EXPECT_TRUE(MatchesGolden("auction"));
}

}  // namespace
