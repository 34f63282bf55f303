// The game module running a Classic game under its flow states: a human seat answering through its
// controller's game record and the message box's choices, against computer seats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "framework/clocks/dispatcher.h"
#include "framework/commandline/command_line.h"
#include "framework/modules/module.h"
#include "game/rules/ai/classic_computer_game.h"
#include "game/rules/client/classic_player_client.h"
#include "game/rules/services/save_flow_services.h"
#include "game/rules/sound_pieces.h"
#include "game/rules/tests/simulator_test_support.h"
#include "game/rules/vantor.h"

namespace {

using LoadData = cVantorProfile::LoadData;
using Vant::cVNCPlayerClient;

// The remote of controller 0 as the game record shows it: a press lasts one step.
class ScriptedRemote final : public rules_test::FakeControllers {
public:
    const sLocalGameInput* GetControllerGameInput(int controller) const override {
        return controller >= 0 && controller < 4 ? &mRecords[controller] : nullptr;
    }
    int GetControllerIndexFromPlayerIndex(int player) const override { return player == 0 ? 0 : -1; }
    int GetPlayerIndicesFromControllerIndex(int controller, int* out) const override {
        if (controller != 0) {
            return 0;
        }
        out[0] = 0;
        return 1;
    }
    void Press(bool accept, bool decline) {
        mRecords[0].Accept = mRecords[0].AcceptPressed = accept;
        mRecords[0].Decline = mRecords[0].DeclinePressed = decline;
    }
    void PressPause(int controller) { mRecords[controller].PauseState = mRecords[controller].PauseStateChanged = true; }
    void Release() {
        for (sLocalGameInput& record : mRecords) {
            record = sLocalGameInput{};
        }
    }
    sLocalGameInput mRecords[4];
};

// The message box's choice dialogs and the tile selection, answered by the person at the remote.
class PersonScene final : public sim_test::ScriptedScene {
public:
    struct Dialog {
        std::uint32_t message;
        std::vector<std::string> buttons;
    };
    void DisplayChoiceDialog(Vant::cVNBasePlayer*, std::int32_t, std::uint32_t message, const char* const* buttons,
                             std::int32_t count, std::uint32_t, const Param* const*) override {
        mDialogs.push_back({message, std::vector<std::string>(buttons, buttons + count)});
        mOpen = true;
    }
    bool IsModalDialogUp() const override { return mOpen; }
    std::int32_t GetChoicePopupResult() override {
        const std::int32_t choice = mChoice;
        mChoice = kNoChoice;
        return choice;
    }
    void Answer(std::int32_t choice) {
        mOpen = false;
        mChoice = choice;
    }
    void StartTileSelection(Vant::cVNPlayerState*, std::int32_t, std::int32_t, cVNTile* const*, bool) override {
        mSelecting = true;
        mSelection = -1;
    }
    bool IsTileSelectionActive() const override { return mSelecting; }
    std::int32_t TakeTileSelectionResult() override {
        const std::int32_t result = mSelection;
        mSelection = -1;
        return result;
    }

    std::vector<Dialog> mDialogs;
    bool mOpen = false;
    std::int32_t mChoice = kNoChoice;
    bool mSelecting = false;
    std::int32_t mSelection = -1;
};

// The accounts screen: counts its openings; the pause screen: remembers what it was pushed with.
class Screens final : public sim_test::CornerLog {
public:
    void CreateAccounts() override { ++mAccountsOpened; }
    void PushPause(std::int32_t mode, std::int32_t player) override { mPauses.push_back({mode, player}); }
    std::int32_t mAccountsOpened = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> mPauses;
};

class GameModuleWorld {
public:
    GameModuleWorld()
        : mTable(rules_test::MakeValuesTable(rules_test::StandardValues())),
          mSceneSlot(&mScene),
          mStringSlot(&mTexts),
          mSaveSlot(&mSave),
          mInputSlot(&mRemote),
          mSoundSlot(&mSounds),
          mScreenSlot(&mScreens) {
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = cTime(0);
        KRELL::Clocks::Dispatcher::SetSimRate(Vant::cVNCComputerGame::kSimulationStep);
        Vant::cPacketHandler::ResetClientUIDs();  // as a previous game's end leaves them
        cFeAuction::smAuctionData = cAuctionData{};
        cFeAccountsRecords::smAccountsData.Clear();
        cVantorProfile::ClassicGameSlot& slot = mSave.mProfile.mClassicGameSlot;
        Vant::cVNCComputerGame::SetupSlot(slot, 4, nullptr, LoadData::THEME_CLASSIC);
        const char16_t* names[4] = {u"Ann", u"Bob", u"Cat", u"Dan"};
        for (std::int32_t i = 0; i < 4; ++i) {
            KRELL::Text::Copy(slot.mLoadData.mPlayerNames[i], LoadData::kNameLength, names[i]);
        }
        slot.mLoadData.mPlayerTypes[0] = LoadData::ePT_Human;
        Vantor::sbRandomNumberSeedRandom = false;
        Vantor::sRandomNumberSeed = 21;
    }
    ~GameModuleWorld() {
        gVantor.DeInit();
        gVantor.Init();
    }

    cVantorProfile::ClassicGameSlot& Slot() { return mSave.mProfile.mClassicGameSlot; }

    // From the front end through loading to the game; the fly-by ends at once.
    void StartGame() {
        gVantor.Init();
        gVantor.SimUpdate(Now());
        ASSERT_EQ(gVantor.m_State, Vantor::LANGUAGESELECT);
        gVantor.LoadFrontEnd();
        gVantor.LoadGame();
        for (int i = 0; i < 10 && gVantor.m_State != Vantor::GAME_INTRO; ++i) {
            gVantor.SimUpdate(Now());
        }
        ASSERT_EQ(gVantor.m_State, Vantor::GAME_INTRO);
        mScene.mSimulator = static_cast<Vant::cVNCSimulator*>(gVantor.GetSimulator());
        gVantor.m_State = Vantor::IN_GAME;
    }

    static cTime Now() { return KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]; }

    void Step() {
        KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME] = Now() + cTime(150);
        gVantor.SimUpdate(Now());
        mScene.Update();
        mRemote.Release();
    }

    cVNCPlayerClient* Human() { return static_cast<cVNCPlayerClient*>(gVantor.GetClient(0)); }
    Vant::cVNCGameState* State() { return static_cast<Vant::cVNCGameState*>(gVantor.GetGameState()); }

    rules_test::ScopedValuesTable mTable;
    PersonScene mScene;
    rules_test::FakeStrings mTexts;
    rules_test::FakeSave mSave;
    ScriptedRemote mRemote;
    sim_test::SoundLog mSounds;
    Screens mScreens;
    ScopedService<iBoardSceneServices> mSceneSlot;
    ScopedService<iStringManagerServices> mStringSlot;
    ScopedService<iSaveServices> mSaveSlot;
    ScopedService<iInputServices> mInputSlot;
    ScopedService<iGameSoundServices> mSoundSlot;
    ScopedService<iScreensServices> mScreenSlot;
};

// The person at controller 0: rolls with A, auctions the first property offered and buys the rest,
// bids once in each auction and then passes, pays to leave jail, opens the accounts once (building on a
// complete set and mortgaging a lone property there) and proposes one trade.
class Person {
public:
    explicit Person(GameModuleWorld& world) : w(world) {}

    void Act() {
        cVNCPlayerClient* human = w.Human();
        const Vant::eVNTransaction task = human->GetCurrentTransaction();
        mTasks.insert(task);
        if (w.mScene.mOpen) {
            const PersonScene::Dialog& dialog = w.mScene.mDialogs.back();
            switch (dialog.message) {
                case cVNCPlayerClient::kMsgBuyProperty:
                    w.mScene.Answer(mAuctioned ? 1 : 0);
                    mBought += mAuctioned ? 1 : 0;
                    mAuctioned = true;
                    break;
                case cVNCPlayerClient::kMsgChooseAccounts:
                    w.mScene.Answer(mAccountsDone ? 1 : 0);
                    break;
                default:  // the jail choices: pay the bail, the first button
                    mJailChoices += 1;
                    w.mScene.Answer(0);
                    break;
            }
            return;
        }
        switch (task) {
            case Vant::eVNT_C_BeginRound:
            case Vant::eVNT_RollDiceForIntroPrompt:
            case Vant::eVNT_RollDiceForFinePrompt:
                if (human->m_iDialogBoxHandle == 1) {
                    w.mRemote.Press(true, false);
                    ++mRolls;
                }
                break;
            case Vant::eVNT_NewBid:
                w.mRemote.Press(!mBidThisAuction, mBidThisAuction);
                mBids += mBidThisAuction ? 0 : 1;
                mBidThisAuction = true;
                break;
            case Vant::eVNT_Accounts:
                if (w.mScene.mSelecting && cFeAccountsRecords::smAccountsData.mbTradingMode) {
                    AnswerOffer(human);
                } else if (w.mScene.mSelecting && !mAccountsDone) {
                    DoAccounts(human);
                } else if (w.mScene.mSelecting) {
                    w.mScene.mSelecting = false;
                    w.mScene.mSelection = -2;  // the person leaves the accounts
                }
                break;
            default:
                mBidThisAuction = task == Vant::eVNT_NewBid;
                break;
        }
    }

    // An offer made to the person is accepted on the trading screen.
    void AnswerOffer(cVNCPlayerClient* human) {
        const cTradingData& offer = cFeTradingRecords::smTradingData;
        human->SendProposeTradeMessage(offer.mFromPlayerID, offer.mToPlayerID, offer.mFromPropertyList,
                                       offer.mToPropertyList, offer.mMoney, offer.mNumGOJ, false, true);
        ++mOffersAnswered;
        w.mScene.mSelecting = false;
        w.mScene.mSelection = -2;
    }

    void DoAccounts(cVNCPlayerClient* human) {
        Vant::cVNPlayerState* me = human->GetPlayer();
        for (std::int32_t i = 0; i < me->GetNumOwnedProperties(); ++i) {
            cVNPropertyTile* property = me->m_apOwnedProperties[i];
            const std::int32_t index =
                w.State()->GetPropertyIDFromTileID(static_cast<std::int32_t>(property->m_TileID));
            if (property->IsSetComplete() && property->CanBuySet()) {
                human->BuyHouseSet(index);
                mBuilt = true;
            } else if (!property->IsSetComplete() && !property->m_Mortgaged && mMortgaged == nullptr) {
                human->MortgageProperty(index, true);
                mMortgaged = property;
            }
        }
        // Offer money for a property of the next seat that owns one.
        for (std::int32_t seat = 1; seat < 4 && !mTraded; ++seat) {
            Vant::cVNPlayerState* other = w.State()->GetPlayer(static_cast<std::uint32_t>(seat));
            if (other->GetNumOwnedProperties() > 0 && other->GetPlayerStatus() != Vant::ePS_Bankrupt) {
                Vant::cVNC_PropertyList want;
                want.Add(w.State()->GetPropertyIDFromTileID(
                    static_cast<std::int32_t>(other->m_apOwnedProperties[0]->m_TileID)));
                human->SendProposeTradeMessage(0, seat, Vant::cVNC_PropertyList{}, want, 50, 0, true, false);
                mTraded = true;
            }
        }
        // The accounts stay open (over the reply to the offer) until the person's next look leaves them.
        mAccountsDone = true;
        w.mScene.mSelecting = false;
    }

    GameModuleWorld& w;
    std::set<std::int32_t> mTasks;
    bool mAuctioned = false;
    bool mBidThisAuction = false;
    bool mAccountsDone = false;
    bool mBuilt = false;
    cVNPropertyTile* mMortgaged = nullptr;
    bool mTraded = false;
    std::int32_t mRolls = 0;
    std::int32_t mBids = 0;
    std::int32_t mBought = 0;
    std::int32_t mJailChoices = 0;
    std::int32_t mOffersAnswered = 0;
};

TEST(GameModule, FlowCreatesStepsAndEndsAClassicGame) {
    GameModuleWorld world;
    world.Slot().mLoadData.mPlayerTypes[0] = LoadData::ePT_MediumAI;
    world.StartGame();
    ASSERT_NE(world.State(), nullptr);
    for (std::int32_t seat = 0; seat < 4; ++seat) {
        EXPECT_EQ(gVantor.GetClient(seat), gVantor.m_AIClients[seat]) << seat;
    }
    for (int i = 0; i < 3000; ++i) {
        world.Step();
    }
    EXPECT_GT(world.State()->GetCurrentTurnIndex(), 2);
    gVantor.QuitGame();
    for (int i = 0; i < 5 && gVantor.m_State != Vantor::FRONTEND; ++i) {
        gVantor.SimUpdate(GameModuleWorld::Now());
    }
    EXPECT_EQ(gVantor.m_State, Vantor::FRONTEND);
    EXPECT_EQ(gVantor.GetGameState(), nullptr);
    EXPECT_EQ(gVantor.GetClient(0), nullptr);
}

TEST(GameModule, LoadGameDuringAFrontEndReloadIsIgnoredAndAQuitWaitsForTheStreams) {
    GameModuleWorld world;
    gVantor.m_State = Vantor::RELOADING_FRONTEND;
    gVantor.LoadGame();
    EXPECT_EQ(gVantor.m_State, Vantor::RELOADING_FRONTEND);

    gVantor.m_State = Vantor::WAIT_STREAMS_LOADING;
    gVantor.ResetStreamLoadingInfo();
    gVantor.SetStreamLoadInfo(7);
    gVantor.WantToQuitGame();
    gVantor.SimUpdate(GameModuleWorld::Now());
    EXPECT_EQ(gVantor.m_State, Vantor::WAIT_STREAMS_LOADING);
    gVantor.StreamLoadFinished(7);
    gVantor.SimUpdate(GameModuleWorld::Now());
    EXPECT_EQ(gVantor.m_State, Vantor::DEINIT_GAME);  // the start steps never ran
    EXPECT_FALSE(gVantor.m_WantToQuitGame);
}

// Each roll prompt of the person's seat also sounds its token's prompt sample, the Classic board's own for the
// piece, on the person's remote at full volume, as the prompt arrives; nothing else sounds on any speaker.
TEST(GameModule, AHumanSeatPlaysThroughItsRemoteAndTheMessageBox) {
    GameModuleWorld world;
    world.StartGame();
    ASSERT_EQ(world.Human(), gVantor.m_HumanClients[0]);
    Person person(world);
    bool jailed = false;
    std::int32_t prompts = 0;  // the person's roll prompts seen arriving
    std::size_t heard = 0;     // the speaker's plays at the last of them
    Vant::eVNTransaction last = Vant::eVNT_NumTransactions;
    for (int i = 0; i < 40000 && !(person.mAccountsDone && person.mBids > 0 && person.mBought > 0 &&
                                   person.mJailChoices > 0 && person.mOffersAnswered > 0);
         ++i) {
        person.Act();
        world.Step();
        const Vant::eVNTransaction task = world.Human()->GetCurrentTransaction();
        if (task != last && (task == Vant::eVNT_C_BeginRound || task == Vant::eVNT_RollDiceForIntroPrompt)) {
            ++prompts;
            EXPECT_GT(world.mSounds.mSpeaker.size(), heard) << "step " << i;  // the prompt sounded as it came
            heard = world.mSounds.mSpeaker.size();
        }
        last = task;
        // Once the person has bought, seat 0 is sent to jail during another seat's go.
        if (!jailed && person.mBought > 0 && world.State()->GetCurrentPlayerIdx() == 2) {
            world.mScene.mSimulator->PutPlayerInJail(0, true);
            jailed = true;
        }
    }
    EXPECT_GT(person.mJailChoices, 0);
    EXPECT_GT(person.mOffersAnswered, 0);
    EXPECT_GT(person.mRolls, 0);
    EXPECT_GE(prompts, 3);
    const std::string sample =
        Sounds::Wiimote::GetPiecePrompt(world.Human()->GetPlayer()->GetTokenID(), LoadData::THEME_CLASSIC)->mName;
    for (const sim_test::SoundLog::SpeakerPlay& play : world.mSounds.mSpeaker) {
        EXPECT_EQ(play.sample, sample);
        EXPECT_EQ(play.controller, 0u);
        EXPECT_EQ(play.volume, 0x8000);
    }
    EXPECT_GT(person.mBought, 0);
    EXPECT_GT(person.mBids, 0);
    EXPECT_TRUE(person.mAccountsDone);
    // The presenter asks each question aloud: the buy question when the bank's property is within the
    // person's means (a dialog offering "Buy"), every jail question.
    std::int32_t affordable = 0, jailQuestions = 0;
    for (const PersonScene::Dialog& dialog : world.mScene.mDialogs) {
        affordable += dialog.message == cVNCPlayerClient::kMsgBuyProperty && dialog.buttons.at(1) == "Buy" ? 1 : 0;
        jailQuestions += dialog.message == cVNCPlayerClient::kMsgGetOutOfJail ||
                                 dialog.message == cVNCPlayerClient::kMsgLastTurnOutOfJailOptions ||
                                 dialog.message == cVNCPlayerClient::kMsgLastTurnOutOfJailBail
                             ? 1
                             : 0;
    }
    EXPECT_GT(affordable, 0);
    EXPECT_EQ(world.mSounds.Count(Sounds::Voice::Classic::LandOn::UnownedProperty::BuyOrAuction.mName), affordable);
    EXPECT_EQ(world.mSounds.Count(Sounds::Voice::Classic::InJail::Choose.mName), jailQuestions);
    ASSERT_NE(person.mMortgaged, nullptr);
    for (int i = 0; i < 20; ++i) {
        world.Step();
    }
    EXPECT_TRUE(person.mMortgaged->m_Mortgaged);
    EXPECT_TRUE(person.mTraded);
    EXPECT_GT(world.mScreens.mAccountsOpened, 0);
    EXPECT_EQ(world.Human()->GetPlayer()->m_ePlayerType, Vant::ePT_Human);
    // The game goes on after all of it.
    const std::int32_t turn = world.State()->GetCurrentTurnIndex();
    for (int i = 0; i < 4000; ++i) {
        person.Act();
        world.Step();
    }
    EXPECT_GT(world.State()->GetCurrentTurnIndex(), turn);
}

// A seat that resigns before its client is bound passes to the computer through the simulator.
TEST(GameModule, AResignationHandsTheSeatToTheComputer) {
    GameModuleWorld world;
    world.StartGame();
    gVantor.ResignPlayer(0);
    EXPECT_EQ(gVantor.GetClient(0), gVantor.m_AIClients[0]);
    EXPECT_EQ(world.Slot().mLoadData.mPlayerTypes[0], LoadData::ePT_MediumAI);
}

// In controller mode 0 the pause is for the player whose go it is: the Classic dealer's active player
// when that seat is human, the lead player otherwise; other controllers cannot pause.
TEST(GameModule, PauseIsForTheActiveHumanPlayerAndRefusedWhereItMustBe) {
    GameModuleWorld world;
    world.Slot().mLoadData.mControllerMode = 0;
    world.StartGame();
    gVantor.PauseGameForController(1);
    gVantor.PauseGameForController(4);
    EXPECT_EQ(gVantor.m_State, Vantor::IN_GAME);
    world.mRemote.PressPause(0);
    world.Step();
    ASSERT_EQ(gVantor.m_State, Vantor::PAUSE_GAME);
    ASSERT_EQ(world.mScreens.mPauses.size(), 1u);
    EXPECT_EQ(world.mScreens.mPauses[0], std::make_pair(static_cast<std::int32_t>(Vantor::CONTINUE_OPTIONS_QUIT), 0));
    gVantor.PauseGameForController(0);  // already paused
    EXPECT_EQ(world.mScreens.mPauses.size(), 1u);
    gVantor.UnpauseGame();
    EXPECT_EQ(gVantor.m_State, Vantor::IN_GAME);
    gVantor.m_State = Vantor::GAME_OVER;
    gVantor.PauseGameForController(0);
    EXPECT_EQ(world.mScreens.mPauses.size(), 1u);
}

// A paused mini-game holds its effects still: the effects module is off until the game goes on.
TEST(GameModule, APausedMiniGameSwitchesTheEffectsModuleOff) {
    class EffectsModule final : public iModule {
    public:
        [[nodiscard]] const char* GetpModuleName() const override { return "PyraModule"; }
    } effects;
    GameModuleWorld world;
    world.Slot().mLoadData.mControllerMode = 0;
    world.StartGame();
    gVantor.m_State = Vantor::MINIGAMES;
    gVantor.PauseGameForController(0);
    ASSERT_EQ(gVantor.m_State, Vantor::PAUSE_GAME);
    EXPECT_TRUE(effects.IsDisabled());
    ASSERT_EQ(world.mScreens.mPauses.size(), 1u);
    EXPECT_EQ(world.mScreens.mPauses[0].first, static_cast<std::int32_t>(Vantor::CONTINUE_QUIT));
    gVantor.UnpauseGame();
    EXPECT_EQ(gVantor.m_State, Vantor::MINIGAMES);
    EXPECT_FALSE(effects.IsDisabled());
    gVantor.m_State = Vantor::IN_GAME;
}

// A game of another type has no Classic dealer: its pause is for the game state's current player.
TEST(GameModule, APauseOutsideAClassicGameIsForTheStatesCurrentPlayer) {
    GameModuleWorld world;
    world.StartGame();
    Vant::cVNCGameState* state = world.State();
    state->m_CurrentPlayer = 3;
    EXPECT_EQ(Vantor::PauseTurnPlayer(nullptr, state), 3);
    Vant::cVNCDealer dealer;
    dealer.m_ActivePlayer = 1;
    EXPECT_EQ(Vantor::PauseTurnPlayer(&dealer, state), 1);
    EXPECT_EQ(Vantor::PauseTurnPlayer(nullptr, nullptr), -1);
}

struct OptionsCase {
    std::vector<std::string> words;
    std::function<bool(const GameModuleWorld&)> holds;
    const char* what;
};

bool AllSlots(const GameModuleWorld& world, const std::function<bool(const LoadData&)>& check) {
    const cVantorProfile& profile = world.mSave.mProfile;
    bool all = check(profile.mClassicGameSlot.mLoadData);
    for (const cVantorProfile::QuickPlayGameSlot& slot : profile.mQuickPlayGameSlots) {
        all = all && check(slot.mLoadData);
    }
    return all;
}

bool Seats(const LoadData& data, std::initializer_list<std::int32_t> types) {
    return std::equal(types.begin(), types.end(), data.mPlayerTypes);
}

TEST(GameModule, CommandLineOptionsTakeEffectAndUnknownWordsChangeNothing) {
    const OptionsCase cases[] = {
        {{"-NumPlayers=2"},
         [](const GameModuleWorld& w) {
             return AllSlots(w, [](const LoadData& d) { return Seats(d, {0, 0, -1, -1}); });
         },
         "two humans"},
        {{"-NumPlayers=0"},
         [](const GameModuleWorld& w) {
             return AllSlots(w, [](const LoadData& d) { return Seats(d, {-1, -1, -1, -1}); });
         },
         "none"},
        {{"-NumPlayers=-3"},
         [](const GameModuleWorld& w) {
             return AllSlots(w, [](const LoadData& d) { return Seats(d, {-1, -1, -1, -1}); });
         },
         "negative"},
        {{"-NumPlayers=9"},
         [](const GameModuleWorld& w) { return AllSlots(w, [](const LoadData& d) {
                                            return Seats(d, {0, 0, 0, 0});
                                        }); },
         "many"},
        {{"-GameType=quickplay"},
         [](const GameModuleWorld&) { return gVantor.m_StartGameOptions.m_GameType == Vantor::EGT_QuickPlay; },
         "quick play"},
        {{"-GameType=Chess"},
         [](const GameModuleWorld&) { return gVantor.m_StartGameOptions.m_GameType == Vantor::EGT_Classic; },
         "unknown type"},
        {{"-QPGameMode=fast"},
         [](const GameModuleWorld&) { return gVantor.m_StartGameOptions.m_GameMode == 1; },
         "fast"},
        {{"-QPGameMode=slow"},
         [](const GameModuleWorld&) { return gVantor.m_StartGameOptions.m_GameMode == 2; },
         "unknown mode"},
        {{"-RandomNumberSeed=77"},
         [](const GameModuleWorld&) { return Vantor::sRandomNumberSeed == 77 && !Vantor::sbRandomNumberSeedRandom; },
         "seed"},
        {{"-RandomNumberSeedRandom"},
         [](const GameModuleWorld&) { return Vantor::sbRandomNumberSeedRandom; },
         "random seed"},
        {{"-theme=JUNGLE"},
         [](const GameModuleWorld& w) {
             return gbAutoSetTheme &&
                    AllSlots(w, [](const LoadData& d) { return d.GetTheme() == LoadData::THEME_JUNGLE; });
         },
         "theme"},
        {{"-theme=../Jungle"},
         [](const GameModuleWorld& w) {
             return !gbAutoSetTheme &&
                    AllSlots(w, [](const LoadData& d) { return d.GetTheme() == LoadData::THEME_TELLUS; });
         },
         "not a theme"},
        {{"-nostorage"}, [](const GameModuleWorld&) { return !gVantor.m_bStorageOperations; }, "no storage"},
        {{"-artistpreview"}, [](const GameModuleWorld&) { return gVantor.m_bArtistOverride; }, "artist preview"},
    };
    for (const OptionsCase& c : cases) {
        GameModuleWorld world;
        for (cVantorProfile::QuickPlayGameSlot& slot : world.mSave.mProfile.mQuickPlayGameSlots) {
            slot.mLoadData.SetTheme(LoadData::THEME_TELLUS);
        }
        world.Slot().mLoadData.SetTheme(LoadData::THEME_TELLUS);
        gbAutoSetTheme = false;
        std::vector<std::string> words = c.words;
        words.insert(words.begin(), "rules_tests");
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        KRELL::Framework::CommandLine::GetSingleton().Parse(static_cast<int>(argv.size()), argv.data());
        gVantor.Init();
        EXPECT_TRUE(c.holds(world)) << c.what;
        KRELL::Framework::CommandLine::GetSingleton().Clear();
    }
    gbAutoSetTheme = false;
}

// The memory card that the autosave writes to.
class CardLog final : public iSaveFlowServices {
public:
    void StartSaveLoad(int mode) override { mSaves += mode == 0 ? 1 : 0; }
    std::int32_t mSaves = 0;
};

// Every call writes the game into the profile's slot; the card is written at most once a minute but at once for a
// finished game, and
// nothing is saved while the profile's autosave is off.
TEST(GameModule, SavingWritesTheSlotEveryTimeAndTheCardOnceAMinute) {
    GameModuleWorld world;
    CardLog card;
    ScopedService<iSaveFlowServices> cardSlot(&card);
    world.Slot().mLoadData.mPlayerTypes[0] = LoadData::ePT_MediumAI;
    world.StartGame();
    for (int i = 0; i < 600; ++i) {
        world.Step();
    }
    world.mSave.mProfile.mOptions.mFlags = 0;
    gVantor.SaveProfile(false);
    EXPECT_EQ(world.Slot().mFlags, 0u);
    EXPECT_EQ(card.mSaves, 0);

    world.mSave.mProfile.mOptions.mFlags = 2;
    world.Slot().mSaveData.ClearTurn();
    gVantor.SaveProfile(false);
    EXPECT_EQ(world.Slot().mFlags & 1u, 1u);  // a game is in progress
    const std::int32_t money = world.State()->GetPlayer(1)->GetMoney();
    EXPECT_EQ(world.Slot().mSaveData.m_pPlayers[1].m_Money, money);
    gVantor.SaveProfile(false);
    EXPECT_EQ(card.mSaves, 1);  // within the minute: the slot only
    // The finished game reaches the card within the minute too: else the card keeps the game in progress.
    gVantor.SaveProfile(true);
    EXPECT_EQ(world.Slot().mFlags & 1u, 0u);
    EXPECT_EQ(card.mSaves, 2);
    for (int i = 0; i < 20 * 61; ++i) {
        world.Step();
    }
    gVantor.SaveProfile(false);
    EXPECT_EQ(card.mSaves, 3);
}

}  // namespace
