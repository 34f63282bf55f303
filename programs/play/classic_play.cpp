/*
 * Plays one board game from start to finish as text. RunClassicPlay reads and checks the board,
 * values and text files, puts its own scene, string, profile and asset services in place, fills
 * the game slot with human and computer seats, and then takes one of three paths: quick play, a
 * game with human seats, or a game among computer players. The services must be in place before a
 * game starts, and the print target and asset finder are put back on the way out. Bad data or a
 * failed start returns 2, and a classic game left unfinished returns 1.
 */
#include "programs/play/classic_play.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <set>
#include <string_view>
#include <vector>

#include "foundation/core/service.h"
#include "framework/clocks/clocks.h"
#include "framework/clocks/dispatcher.h"
#include "game/rules/ai/classic_computer_game.h"
#include "game/rules/board/game_state.h"
#include "game/rules/board/player_state.h"
#include "game/rules/board/property_value_table.h"
#include "game/rules/format/locale.h"
#include "game/rules/random/vant_print.h"
#include "game/rules/vantor.h"
#include "game/scene/least/board_table.h"
#include "game/scene/least/text_board_scene.h"
#include "input/input_manager.h"
#include "input/pad/pad_manager.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os_output.h"
#include "platform/os/os_report.h"
#include "platform/os/os_thread.h"
#include "platform/os/os_time.h"
#include "platform/vi/live_video.h"
#include "platform/vi/vi.h"
#include "platform/wpad/live_remotes.h"
#include "platform/wpad/terminal_keys.h"
#include "platform/wpad/terminal_remote.h"
#include "platform/wpad/wpad_host.h"
#include "programs/play/classic_texts.h"
#include "programs/play/human_text_scene.h"
#include "programs/play/quick_play.h"
#include "programs/play/quick_play_minigames.h"
#include "programs/play/quick_play_scene.h"
#include "save/save_services.h"
#include "world/strings/text_string_database.h"

namespace Vant {

namespace {

// Disc reads need a buffer aligned to 32 bytes and a length that is a multiple of 32; this value
// serves both.
constexpr std::uint32_t kPlayDiscAlign = 32;

// The profile of this program: one Classic slot, no memory card.
class PlayProfile final : public iSaveServices {
public:
    // Hands out a pointer to its own member, so the profile must live as long as a game uses it.
    cVantorProfile* GetSlot() override { return &mProfile; }
    [[nodiscard]] std::uint32_t GetManagerFlags() const override { return 0; }
    cVantorProfile mProfile;
};

// The table's texts; a key the game asks for and the table lacks is remembered, and the game shows what
// it shows for a missing text.
class PlayStrings final : public iStringManagerServices {
public:
    // Keeps a reference, so the table must outlive this object.
    explicit PlayStrings(StringManager::cTextStringDatabase& table) : mTable(table) {}
    const char16_t* GetStringFromDatabase(const char* key) override {
        return Note(key, mTable.GetStringFromDatabase(key));
    }
    const char16_t* GetString(const char* key) override { return Note(key, mTable.GetString(key)); }

    // A set, so a key asked for again and again is reported once, and the report is in sorted
    // order.
    std::set<std::string> mMissing;

private:
    // Passes the text through unchanged, null included. A null key leaves nothing to record.
    const char16_t* Note(const char* key, const char16_t* text) {
        if (text == nullptr && key != nullptr) {
            mMissing.insert(key);
        }
        return text;
    }
    StringManager::cTextStringDatabase& mTable;
};

// The property-values table handed to the board as the first injected asset.
std::string* gPlayValues = nullptr;

// Answers every request with the same table, whatever the first argument asks for. The caller
// receives a pointer into the string itself, which is valid only while RunClassicPlay holds its
// data.
bool PlayFindValues(const char*, void** data, std::uint32_t& size, std::uint32_t& id) {
    if (gPlayValues == nullptr) {
        return false;
    }
    *data = gPlayValues->data();
    size = static_cast<std::uint32_t>(gPlayValues->size());
    id = 0;
    return true;
}

// Written by PlayReadDone and shared by all reads, so one read must finish before the next begins.
std::int32_t gPlayReadResult = 0;

void PlayReadDone(std::int32_t result, DVDFileInfo*) {
    gPlayReadResult = result;
}

// Memory from aligned new must go back through aligned delete with the same alignment; the default
// deleter of unique_ptr would be undefined behaviour here.
struct PlayAlignedFree {
    void operator()(char* p) const { ::operator delete[](p, std::align_val_t{kPlayDiscAlign}); }
};

// Reads a whole file into out, which changes only on success. The error text is optional: a null
// pointer skips it.
bool PlayReadFile(const char* name, std::string& out, std::string* error) {
    const std::int32_t entry = DVDConvertPathToEntrynum(name);
    DVDFileInfo file{};
    if (entry < 0 || !DVDFastOpen(entry, &file)) {
        if (error != nullptr) {
            *error = std::string("cannot open ") + name + " in " + Host::Disc::GetRoot() + ": " +
                     Host::Disc::LastOpenFailure();
        }
        return false;
    }
    // Checked before the buffer is allocated, so the size of a file cannot force a huge
    // allocation.
    bool ok = file.length <= ClassicPlayData::kMaxFileBytes;
    if (!ok && error != nullptr) {
        *error = std::string(name) + " is larger than 1 MiB";
    }
    if (ok && file.length > 0) {
        // Rounds the length up to a multiple of 32: for 100 bytes, 131 / 32 is 4, which gives 128.
        const std::uint32_t padded = (file.length + kPlayDiscAlign - 1) / kPlayDiscAlign * kPlayDiscAlign;
        std::unique_ptr<char, PlayAlignedFree> buffer(new (std::align_val_t{kPlayDiscAlign}) char[padded]);
        // Starts as a failure, so a read whose callback has not run by the comparison below is not
        // mistaken for a success left over from the file before.
        gPlayReadResult = -1;
        ok = DVDReadAsyncPrio(&file, buffer.get(), static_cast<std::int32_t>(padded), 0, &PlayReadDone, 2) &&
             gPlayReadResult == static_cast<std::int32_t>(padded);
        if (ok) {
            // Keeps only the file's own length; the padding is not part of the text.
            out.assign(buffer.get(), file.length);
        } else if (error != nullptr) {
            *error = std::string("cannot read ") + name;
        }
    } else if (ok) {
        // An empty file is a success with empty text, and no read is made.
        out.clear();
    }
    DVDClose(&file);
    return ok;
}

// The values table must give every property of the board before a game is played on it.
bool CheckPlayValues(const std::vector<cVNGameSceneTile>& tiles, const std::string& values, std::string* error) {
    // Holds views, not copies, so the tiles' names must stay in place until the table has been
    // read.
    std::vector<std::string_view> names;
    for (const cVNGameSceneTile& tile : tiles) {
        if (tile.GetType() == eTT_Property) {
            names.emplace_back(tile.GetName());
        }
    }
    PropertyValueTable table;
    // The parsed table is thrown away: all that matters here is whether it can be read for these
    // names.
    return ReadPropertyValueTable(values.data(), values.size(), names, table, error);
}

// The text goes in as an argument and not as the format, so a percent sign in a file name or key
// is printed as it is.
void PlayReport(const std::string& text) {
    OSReport("%s\n", text.c_str());
}

void ReportMissingTexts(const PlayStrings& playStrings) {
    if (!playStrings.mMissing.empty()) {
        std::string keys;
        for (const std::string& key : playStrings.mMissing) {
            keys += (keys.empty() ? "" : ", ") + key;
        }
        PlayReport("strings_en.txt: no text for " + std::to_string(playStrings.mMissing.size()) +
                   " keys the game used: " + keys);
    }
}

// What a seat is worth in all: its cash and what its properties and buildings are worth.
std::int32_t PlayWorth(const cVNPlayerState* player) {
    return AddMoney(player->GetMoney(), player->CalcTotalWealth());
}

// The order of the standings: seats still in the game by what they are worth in all, then the
// bankrupt ones, the last to go first.
void PlayPrintStandings(cVNCGameState& state, const std::vector<std::int32_t>& bankruptOrder) {
    // Inactive seats are left out of the ranking altogether.
    std::vector<std::int32_t> order;
    for (std::uint32_t seat = 0; seat < state.GetNumPlayers(); ++seat) {
        const cVNPlayerState* player = state.GetPlayer(seat);
        if (player->GetPlayerStatus() != ePS_Inactive && player->GetPlayerStatus() != ePS_Bankrupt) {
            order.push_back(static_cast<std::int32_t>(seat));
        }
    }
    // A stable sort leaves seats of equal worth in seat order.
    std::stable_sort(order.begin(), order.end(), [&state](std::int32_t a, std::int32_t b) {
        return PlayWorth(state.GetPlayer(static_cast<std::uint32_t>(a))) >
               PlayWorth(state.GetPlayer(static_cast<std::uint32_t>(b)));
    });
    // bankruptOrder runs from the first to fail to the last, so it is appended backwards: with
    // seats 3 and 1 still in the game, in that order, and {2, 0} bankrupt, the ranking is 3, 1, 0,
    // 2.
    order.insert(order.end(), bankruptOrder.rbegin(), bankruptOrder.rend());
    VantPrint(u"Final standings\n");
    for (std::size_t rank = 0; rank < order.size(); ++rank) {
        const cVNPlayerState* player = state.GetPlayer(static_cast<std::uint32_t>(order[rank]));
        if (player->GetPlayerStatus() == ePS_Bankrupt) {
            VantPrint(u"%d. %s: bankrupt\n", static_cast<int>(rank + 1), player->GetName());
        } else {
            VantPrint(u"%d. %s: %d in cash, %d in all\n", static_cast<int>(rank + 1), player->GetName(),
                      player->GetMoney(), PlayWorth(player));
        }
    }
}

// Must run after each step, because the final state alone does not tell in which order seats went
// bankrupt. Each seat is added once; seats that fail in the same step are added in seat order.
void NoteBankrupt(cVNCGameState& state, std::vector<std::int32_t>& bankruptOrder) {
    for (std::uint32_t seat = 0; seat < state.GetNumPlayers(); ++seat) {
        const bool bankrupt = state.GetPlayer(seat)->GetPlayerStatus() == ePS_Bankrupt;
        const bool known = std::find(bankruptOrder.begin(), bankruptOrder.end(), static_cast<std::int32_t>(seat)) !=
                           bankruptOrder.end();
        if (bankrupt && !known) {
            bankruptOrder.push_back(static_cast<std::int32_t>(seat));
        }
    }
}

// Feeds the remote of controller 0 from a script of terminal keys: a key is held for one simulation step,
// then the remote rests for kScriptRest steps, so that each key is one press.
class PlayKeyScript {
public:
    static constexpr std::int32_t kScriptRest = 3;
    explicit PlayKeyScript(const std::string& keys) : mKeys(keys) {}

    // Gives one sample per simulation step. A sample without buttons is the release between
    // presses; without it, the same key twice would look like one long press.
    [[nodiscard]] Host::Wpad::Sample Next() {
        Host::Wpad::Sample sample;
        if (mRest > 0) {
            --mRest;
            return sample;
        }
        // Feeds bytes until the parser reports buttons, so a key made of several bytes still takes
        // one step, and other events take none.
        while (mAt < mKeys.size()) {
            const Host::Wpad::TerminalEvent event = mParser.Feed(static_cast<std::uint8_t>(mKeys[mAt++]));
            if (event.kind == Host::Wpad::TerminalEvent::Kind::Buttons) {
                sample.buttons = event.buttons;
                // A press on step 1 is followed by rests on steps 2 to 4, so the next key is
                // pressed on step 5.
                mRest = kScriptRest;
                break;
            }
        }
        return sample;
    }
    // Waits for the rest after the last key as well, which gives the game a few steps to act on
    // it. An empty script is done at once.
    [[nodiscard]] bool Done() const { return mAt >= mKeys.size() && mRest == 0; }

private:
    std::string mKeys;
    std::size_t mAt = 0;
    std::int32_t mRest = 0;
    Host::Wpad::TerminalKeyParser mParser;
};

// A game with human seats, run by the game module: the human seats share controller 0, whose keys come
// from the terminal (in real time) or from the key script (on the simulated clock).
int RunHumanGame(const ClassicPlayOptions& options, cVNTextHumanScene& scene, std::int32_t seed) {
    // Comes before the pad manager's Init, since it forgets connect callbacks and would drop one
    // registered earlier.
    Host::Wpad::Reset();
    PlatformPadManager::Init();
    InputManager::Init();
    // A window opened for live play brings its own remotes; they join after the reset above.
    const bool window = Host::LiveVideo::IsOpen() && Host::Wpad::StartLiveRemotes();
    // The window has precedence; the terminal is tried only without it and when no key script was
    // given. If neither starts, the script drives the game, even an empty one.
    const bool live = window || (options.keyScript.empty() && Host::Wpad::TerminalRemote::Start(0));
    if (window) {
        PlayReport("The human seats play from the window: its keyboard, mouse and game controllers are the remotes");
    }
    if (!live) {
        // The script needs a connected remote to feed, because PushSample drops samples for an
        // absent one.
        Host::Wpad::Connect(0, WPAD_DEV_CORE);
    }
    // Delivers whatever was requested on connection, repeating until nothing is waiting, before
    // the first pad update.
    while (Host::Wpad::RunCallbacks() > 0) {
    }
    PlatformPadManager::Update();
    InputManager::Update();
    // Seat 0 has the controller itself, and the other human seats are tied to it.
    for (std::int32_t seat = 1; seat < options.humans; ++seat) {
        (void)InputManager::AssignControllerToPlayer(seat, InputManager::eSharePlayer0);
    }
    PlayKeyScript script(options.keyScript);

    // The module reads its own options at Init; this program's seats, levels and seed hold.
    cVantorProfile::LoadData* setUp = gVantor.GetProfileLoadOptions();
    // A copy taken before Init, which may overwrite the types in place. It must have room for all
    // of mPlayerTypes.
    std::int32_t types[ClassicPlayOptions::kMaxSeats] = {};
    std::copy(std::begin(setUp->mPlayerTypes), std::end(setUp->mPlayerTypes), types);
    gVantor.Init();
    std::copy(std::begin(types), std::end(types), setUp->mPlayerTypes);
    gVantor.m_StartGameOptions = Vantor::StartGameOptions{};
    // Set after Init, which could replace it, and before the game is loaded.
    Vantor::sbRandomNumberSeedRandom = false;
    Vantor::sRandomNumberSeed = seed;
    gVantor.LoadFrontEnd();
    gVantor.LoadGame();
    cTime& clock = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
    // A rate of zero would make the step below zero too, and the clock would never advance.
    if (KRELL::Clocks::Dispatcher::GetSimRate() <= 0.0f) {
        KRELL::Clocks::Dispatcher::SetSimRate(cVNCComputerGame::kSimulationStep);
    }
    // Adding 0.5 before the cast rounds to the nearest unit: a rate of 0.05, for example, gives
    // 150.
    const cTime step(static_cast<std::int32_t>(KRELL::Clocks::Dispatcher::GetSimRate() * 3000.0f + 0.5f));
    // Lets the module work through its loading states while the clock stands still. The cap of 16
    // turns a load that never finishes into an error.
    for (int i = 0; i < 16 && gVantor.m_State != Vantor::GAME_INTRO; ++i) {
        gVantor.SimUpdate(clock);
    }
    if (gVantor.m_State != Vantor::GAME_INTRO || gVantor.GetGameState() == nullptr) {
        PlayReport("The game could not start");
        // Both sources are stopped, whichever was started.
        Host::Wpad::TerminalRemote::Stop();
        Host::Wpad::StopLiveRemotes();
        return 2;
    }
    gVantor.m_State = Vantor::IN_GAME;  // there is no fly-by to wait for
    // The cast is unchecked and relies on the loaded game being a classic one.
    auto& state = *static_cast<cVNCGameState*>(gVantor.GetGameState());
    std::vector<std::int32_t> bankruptOrder;
    int status = 0;
    std::int64_t n = 0;
    for (; n < options.maxSteps && state.GetCurrentState() != eVNC_EndGame; ++n) {
        const OSTime start = OSGetTime();
        if (!live) {
            // The loop condition has just found the game not over, so leaving here makes the run
            // return 1.
            if (script.Done()) {
                break;  // nobody is left to answer
            }
            Host::Wpad::PushSample(0, script.Next());
        }
        // Input is settled before the rules run: first callbacks, then pads, then the input
        // manager, so that a key pushed for this step can reach this step's update.
        Host::Wpad::RunCallbacks();
        PlatformPadManager::Update();
        InputManager::Update();
        // clock refers to the shared game clock, so this moves it for everything that reads it.
        clock = clock + step;
        gVantor.SimUpdate(clock);
        scene.Update();
        scene.ReadKeys();
        NoteBankrupt(state, bankruptOrder);
        if (live) {
            Host::FlushOutput();  // a person is reading the prompts as they come
        }
        // Holds live play to at least 50 ms a step, while a scripted game runs as fast as it can.
        // A step that already took longer goes straight on.
        while (live && OSTicksToMilliseconds(OSGetTime() - start) < 50) {
            if (window) {
                VIWaitForRetrace();  // the window's events are read at each retrace
            } else {
                OSYieldThread();
            }
        }
    }
    Host::Wpad::TerminalRemote::Stop();
    Host::Wpad::StopLiveRemotes();
    if (state.GetCurrentState() == eVNC_EndGame) {
        PlayPrintStandings(state, bankruptOrder);
    } else {
        PlayReport("The game did not end after " + std::to_string(n) + " steps; it is in state " +
                   ClassicStateName(state.GetCurrentState()));
        status = 1;
    }
    // Comes after the standings and the report, because the updates below let the module drop the
    // game state that they read. At most four are tried.
    gVantor.QuitGame();
    for (int i = 0; i < 4 && gVantor.GetGameState() != nullptr; ++i) {
        gVantor.SimUpdate(clock);
    }
    return status;
}

}  // namespace

const char* ClassicStateName(std::uint32_t state) {
    // Indexed by state number, so the names must follow the order of the enum. A state added there
    // without a name here would leave a null pointer at the end.
    static constexpr const char* kNames[eVNC_NumStates] = {"BeginGame",     "IntroIntro",
                                                           "IntroStart",    "IntroRollDicePrompt",
                                                           "IntroRollDice", "IntroDecideFirstPlayer",
                                                           "BeginRound",    "CheckJailOptions",
                                                           "RollDice",      "ProcessBoard",
                                                           "Trading",       "Auction",
                                                           "EndRound",      "EndGame"};
    return state < eVNC_NumStates ? kNames[state] : "unknown";
}

// Stops at the first file that fails, so the error describes that one.
bool ReadClassicPlayData(ClassicPlayData& data, std::string* error) {
    return PlayReadFile("board.csv", data.board, error) && PlayReadFile("property_values.csv", data.values, error) &&
           PlayReadFile("strings_en.txt", data.strings, error);
}

int RunClassicPlay(const ClassicPlayOptions& options, const ClassicPlayObserver& observer,
                   const QuickPlayObserver& quickObserver) {
    // Set before any file is opened, since names are looked up under this root. With no disc
    // named, the demo data is used.
    Host::Disc::SetRoot(options.disc.empty() ? std::string(VANTOR_DEMO_DATA) : options.disc);
    ClassicPlayData data;
    std::string error;
    if (!ReadClassicPlayData(data, &error)) {
        PlayReport("Board data: " + error);
        return 2;
    }
    std::vector<cVNGameSceneTile> tiles;
    if (!ReadBoardTable(data.board.data(), data.board.size(), tiles, &error)) {
        PlayReport("board.csv: " + error);
        return 2;
    }
    // Needs the tiles while they are still here: SetSquares below takes them by move.
    if (!CheckPlayValues(tiles, data.values, &error)) {
        PlayReport("property_values.csv: " + error);
        return 2;
    }
    StringManager::cTextStringDatabase strings;
    if (!strings.Load(data.strings.data(), data.strings.size(), &error, ClassicTextArguments())) {
        PlayReport("strings_en.txt: " + error);
        return 2;
    }

    const bool quickPlay = options.quickPlayMode >= 0;
    // Both scenes are built, but only the chosen one gets the squares and is registered as the
    // scene service.
    cVNTextHumanScene scene;
    cVNQPTextScene quickScene;
    // The table reader gives exactly 40.
    (void)(quickPlay ? quickScene.SetSquares(std::move(tiles)) : scene.SetSquares(std::move(tiles)));
    PlayProfile profile;
    // Captured before this program registers its own services, so RunQuickPlay receives the slots
    // as they were.
    const QuickPlayServiceSlots beforeText = QuickPlayServiceSlots::Capture();
    // This guard and the two below are declared after the objects they point to, and so are
    // destroyed before them.
    ScopedService<iBoardSceneServices> sceneSlot(quickPlay ? static_cast<iBoardSceneServices*>(&quickScene) : &scene);
    PlayStrings playStrings(strings);
    ScopedService<iStringManagerServices> stringSlot(&playStrings);
    ScopedService<iSaveServices> saveSlot(&profile);
    // Set before the finder is installed, because PlayFindValues reports no asset while it is
    // null.
    gPlayValues = &data.values;
    const GameStateHelpers::InjectedAssetFinder previousFinder = GameStateHelpers::GetInjectedAssetFinder();
    GameStateHelpers::SetInjectedAssetFinder(&PlayFindValues);

    Locale::g_pDefaultCountryFormatting = &Locale::g_EN_US_CountryFormatting;
    Locale::g_pDefaultNumberFormat = &Locale::sg_EN_US_NormalNumberFormat;
    Locale::g_pDefaultCurrencySymbol = &Locale::g_USD_CurrencySymbol;

    cVantorProfile::ClassicGameSlot& slot = profile.mProfile.mClassicGameSlot;
    // Human seats first, then the computer seats at their levels.
    std::int32_t levels[ClassicPlayOptions::kMaxSeats] = {};
    // With 2 human seats, seats 0 and 1 get a placeholder level and seat 2 takes
    // options.levels[0].
    for (std::int32_t seat = 0; seat < ClassicPlayOptions::kMaxSeats; ++seat) {
        levels[seat] =
            seat < options.humans ? cVantorProfile::LoadData::ePT_MediumAI : options.levels[seat - options.humans];
    }
    cVNCComputerGame::SetupSlot(slot, options.seats, levels, cVantorProfile::LoadData::THEME_CLASSIC);
    // Follows SetupSlot, which was given computer levels for all seats, so that the human type
    // replaces the placeholder.
    for (std::int32_t seat = 0; seat < options.humans; ++seat) {
        slot.mLoadData.mPlayerTypes[seat] = cVantorProfile::LoadData::ePT_Human;
    }
    // Seat 0 becomes "Player 1". Adding the seat to the digit works for at most nine seats. The
    // closing zero is copied too, so each name field needs room for nine characters.
    for (std::int32_t seat = 0; seat < ClassicPlayOptions::kMaxSeats; ++seat) {
        const char16_t name[] = {u'P', u'l', u'a', u'y', u'e', u'r', u' ', static_cast<char16_t>(u'1' + seat), 0};
        std::copy(std::begin(name), std::end(name), slot.mLoadData.mPlayerNames[seat]);
    }

    // The game module's seed: the clock in milliseconds unless a seed was named.
    const std::int32_t seed =
        options.randomSeed ? static_cast<std::int32_t>(OSTicksToMilliseconds(OSGetTime()) & 0x7FFFFFFF) : options.seed;
    // The trace of the rules is this program's transcript: it goes to standard output.
    const eVantPrintTarget previousTarget = SetVantPrintTarget(eVantPrintTarget::Output);
    // Quick play leaves by its own return and repeats the clean-up found at the end of this
    // function, so a step added to one belongs in the other.
    if (quickPlay) {
        const int status = RunQuickPlay(options, seed, profile.mProfile, quickScene, beforeText, quickObserver);
        SetVantPrintTarget(previousTarget);
        GameStateHelpers::SetInjectedAssetFinder(previousFinder);
        gPlayValues = nullptr;
        ReportMissingTexts(playStrings);
        return status;
    }
    // Printing the seed lets a game seeded from the clock be started again by naming that seed.
    VantPrint(u"Classic game, seed %d, %d seats\n", seed, options.seats);
    if (options.humans > 0) {
        VantPrint(u"%d human seats on controller 0\n", options.humans);
    }

    cVNCComputerGame game;
    int status = 0;
    if (options.humans > 0) {
        // The computer players' reasoning would bury the prompts: it goes with the diagnostics.
        SetVantTraceToReport(true);
        status = RunHumanGame(options, scene, seed);
        SetVantTraceToReport(false);
    } else if (!game.Start(seed)) {
        PlayReport("The game could not start");
        status = 2;
    } else {
        std::vector<std::int32_t> bankruptOrder;
        std::int64_t step = 0;
        // maxSteps bounds a game that does not end by itself; with 0 no step is played and the
        // game is reported as unfinished.
        for (; step < options.maxSteps && !game.IsOver(); ++step) {
            game.Step();
            scene.Update();
            NoteBankrupt(game.GetGameState(), bankruptOrder);
            // The observer is optional and sees the game after the step and the scene update.
            if (observer) {
                observer(game);
            }
        }
        if (game.IsOver()) {
            PlayPrintStandings(game.GetGameState(), bankruptOrder);
        } else {
            PlayReport("The game did not end within " + std::to_string(options.maxSteps) + " steps; it is in state " +
                       ClassicStateName(game.GetGameState().GetCurrentState()));
            status = 1;
        }
        // Comes last, because the standings and the report above still read the game's state.
        game.Stop();
    }
    SetVantPrintTarget(previousTarget);
    GameStateHelpers::SetInjectedAssetFinder(previousFinder);
    // data is local to this function, so the pointer into it is cleared before it goes.
    gPlayValues = nullptr;
    ReportMissingTexts(playStrings);
    return status;
}

}  // namespace Vant
