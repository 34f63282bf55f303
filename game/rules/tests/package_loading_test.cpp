// The game module's package requests: which files a game, the front end and the loading screen ask the
// stream system for, what is refused, and the flow waiting for what was requested.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "assets/stream/stream_buffer.h"
#include "framework/services/level_stream_services.h"
#include "framework/text/locale.h"
#include "game/rules/tests/rules_test_board.h"
#include "game/rules/vantor.h"
#include "game/rules/vantor_packages.h"
#include "platform/sc/sc.h"
#include "render/shader/screen.h"
#include "tests/support/quiet_level_streams.h"

namespace {

using LoadData = cVantorProfile::LoadData;
using namespace SOV;

// Stands in for the stream system by recording requests and loading nothing. No load ends by
// itself, so the tests decide when one finishes or fails by calling StreamLoadFinished or
// StreamLoadFailed on gVantor.
class FakeStreams final : public QuietLevelStreams {
public:
    // The request is recorded before it is answered, so a refused load still shows up in loads.
    // RefusedAndFailedLoadsAreNotWaitedFor depends on that to tell "asked and refused" from "never
    // asked". The name is copied into a std::string, so the caller may reuse its buffer.
    int SlotLoad(std::int32_t slot, const char* fileName) override {
        loads.emplace_back(slot, fileName);
        return accept ? 1 : 0;
    }
    int SlotUnload(std::int32_t slot) override {
        unloads.push_back(slot);
        return accept ? 1 : 0;
    }
    [[nodiscard]] bool BufferParsed(std::int32_t slot) const override { return parsed.count(slot) != 0; }

    // Request order and duplicates are kept, so comparing the result with a list checks the
    // sequence and the count as well as the names.
    [[nodiscard]] std::vector<std::string> Files() const {
        std::vector<std::string> files;
        for (const auto& load : loads) {
            files.push_back(load.second);
        }
        return files;
    }

    bool accept = true;
    std::vector<std::pair<std::int32_t, std::string>> loads;
    std::vector<std::int32_t> unloads;
    std::set<std::int32_t> parsed;
};

// gVantor is a global that outlives each test, so its stream records, loaded theme, start options
// and state are put back here; otherwise one test's result would depend on which ran before it.
class PackageLoading : public testing::Test {
protected:
    PackageLoading() : mStreamSlot(&mStreams), mSaveSlot(&mSave) {
        gVantor.ResetStreamLoadingInfo();
        gVantor.m_LoadedTheme[0] = '\0';
        gVantor.m_StartGameOptions = Vantor::StartGameOptions{};
        // The classic theme takes its names package from this board name. LoadLanguageSelect
        // overwrites it, so it is set anew for each test.
        gVantor.m_ClassicBoardName = "London";
        mLocale.Language().Set("EN-GB");
    }
    // The body runs before the members are destroyed, so the fakes are still installed while
    // gVantor is reset. The state needs resetting too, because some tests end in FRONTEND or
    // LANGUAGESELECT.
    ~PackageLoading() override {
        gVantor.m_StartGameOptions = Vantor::StartGameOptions{};
        gVantor.ResetStreamLoadingInfo();
        gVantor.m_LoadedTheme[0] = '\0';
        gVantor.m_State = Vantor::SET_CONTROLLER_MAPPING;
    }

    LoadData& Data() { return mSave.mProfile.mClassicGameSlot.mLoadData; }
    // Counts the records gVantor holds for one buffer: 0 means nothing is tracked there, and more
    // than 1 would mean a repeated load added a second record instead of reusing the first.
    [[nodiscard]] int Recorded(std::int32_t buffer) const {
        int n = 0;
        for (const StreamLoadInfo& record : gVantor.m_StreamLoadInfo) {
            n += record.buffer == buffer ? 1 : 0;
        }
        return n;
    }

    KRELL::Modules::Locale mLocale;
    FakeStreams mStreams;
    rules_test::FakeSave mSave;
    // The service slots are given pointers to mStreams and mSave, so they must be declared after
    // them: members are destroyed in reverse order, and the slots then go before the objects they
    // point to.
    ScopedService<iLevelStreamServices> mStreamSlot;
    ScopedService<iSaveServices> mSaveSlot;
};

// Each case fixes the whole request list in order. The rules name follows the game type (Classic,
// QVEdition, or none for mini games) and the other packages follow the theme, except that the
// classic theme's names package is the board name, London.
TEST_F(PackageLoading, AGameRequestsItsPackagesByLanguageAndTheme) {
    struct Case {
        const char* language;
        std::int32_t theme;
        Vantor::EGameType type;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"EN-GB",
         LoadData::THEME_CLASSIC,
         Vantor::EGT_Classic,
         {"chapters/Standard/RULES_Classic.str", "chapters/Standard/RULES_Classic/EN-GB.str",
          "chapters/Standard/ENV_Classic.str", "chapters/Standard/BOARD_Classic/EN-GB.str",
          "chapters/Standard/PIECES_Classic.str", "chapters/Standard/NAMES_London/EN-GB.str",
          "chapters/Standard/PIECES_Classic/PIECE_1_Classic.str",
          "chapters/Standard/PIECES_Classic/PIECE_3_Classic.str",
          "chapters/Standard/PIECES_Classic/PIECE_4_Classic.str",
          "chapters/Standard/PIECES_Classic/PIECE_6_Classic.str", "chapters/Standard/THEME_Classic.str",
          "chapters/Standard/THEME_Classic/EN-GB.str", "chapters/Standard/PROPERTY_Classic.str"}},
        {"FR-FR",
         LoadData::THEME_ICE,
         Vantor::EGT_QuickPlay,
         {"chapters/Standard/RULES_QVEdition.str", "chapters/Standard/RULES_QVEdition/FR-FR.str",
          "chapters/Standard/ENV_Ice.str", "chapters/Standard/BOARD_Ice/FR-FR.str", "chapters/Standard/PIECES_Ice.str",
          "chapters/Standard/NAMES_Ice/FR-FR.str", "chapters/Standard/PIECES_Ice/PIECE_1_Ice.str",
          "chapters/Standard/PIECES_Ice/PIECE_3_Ice.str", "chapters/Standard/PIECES_Ice/PIECE_4_Ice.str",
          "chapters/Standard/PIECES_Ice/PIECE_6_Ice.str", "chapters/Standard/THEME_Ice.str",
          "chapters/Standard/THEME_Ice/FR-FR.str", "chapters/Standard/PROPERTY_Ice.str"}},
        {"SV-SE",
         LoadData::THEME_DECO,
         Vantor::EGT_MiniGames,  // no rules
         {"chapters/Standard/ENV_Deco.str", "chapters/Standard/BOARD_Deco/SV-SE.str",
          "chapters/Standard/PIECES_Deco.str", "chapters/Standard/NAMES_Deco/SV-SE.str",
          "chapters/Standard/PIECES_Deco/PIECE_1_Deco.str", "chapters/Standard/PIECES_Deco/PIECE_3_Deco.str",
          "chapters/Standard/PIECES_Deco/PIECE_4_Deco.str", "chapters/Standard/PIECES_Deco/PIECE_6_Deco.str",
          "chapters/Standard/THEME_Deco.str", "chapters/Standard/THEME_Deco/SV-SE.str",
          "chapters/Standard/PROPERTY_Deco.str"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        mStreams.loads.clear();
        // A theme that counts as loaded may not be requested again, so the name left by the
        // previous case is cleared to get the full list.
        gVantor.m_LoadedTheme[0] = '\0';
        mLocale.Language().Set(c.language);
        gVantor.m_StartGameOptions.m_GameType = c.type;
        // The theme is set in both the classic slot and a quick play slot, so the case holds
        // whichever of them the game type reads.
        for (LoadData* data :
             {&mSave.mProfile.mClassicGameSlot.mLoadData, &mSave.mProfile.mQuickPlayGameSlots[2].mLoadData}) {
            data->SetTheme(static_cast<LoadData::eTheme>(c.theme));
        }
        gVantor.LoadStreamsUpdate();
        EXPECT_EQ(mStreams.Files(), c.files);
        // The stream table is not reset here between the cases, so a count of 1 also shows that
        // later games do not pile up records for the same buffer.
        EXPECT_EQ(Recorded(SOV_BUFFER_VANTOR_THEME_LOCALISED), 1);
        EXPECT_FALSE(gVantor.AllStreamsHaveState(StreamLoadInfo::LOADED));
    }
    // Each seat's piece goes to its own buffer.
    EXPECT_EQ(mStreams.loads[4].first, SOV_BUFFER_VANTOR_PIECE1);
    // loads holds only the last case, mini games. Without the two rules files, indexes 0 to 3 are
    // ENV, BOARD, PIECES and NAMES, and the four pieces take 4 to 7.
    EXPECT_EQ(mStreams.loads[7].first, SOV_BUFFER_VANTOR_PIECE4);
}

TEST_F(PackageLoading, TheMainBoardPicksOneOfSixPropertyPackages) {
    Data().SetTheme(LoadData::THEME_TELLUS);
    std::set<std::string> seen;
    for (int game = 0; game < 5; ++game) {
        mStreams.loads.clear();
        gVantor.LoadStreamsUpdate();
        const std::string property = mStreams.loads.back().second;
        ASSERT_EQ(mStreams.loads.back().first, SOV_BUFFER_VANTOR_PROPERTY);
        ASSERT_EQ(property.rfind("chapters/Standard/PROPERTY_Tellus_", 0), 0u) << property;
        // If nothing followed the prefix, this index would equal the string's length and read the
        // terminating zero, which then fails the range check below.
        const char digit = property[std::strlen("chapters/Standard/PROPERTY_Tellus_")];
        EXPECT_TRUE(digit >= '1' && digit <= '6') << property;
        seen.insert(property);
    }
    // With six packages and the last four excluded, at least two remain to choose from. The fifth
    // game excludes all four before it, so five games must give five different names; a sixth
    // could repeat the first.
    EXPECT_EQ(seen.size(), 5u);  // none of the last four again
}

TEST_F(PackageLoading, OutsideTextNeverReachesAPath) {
    // Profile text: the names stream follows the theme, whatever the profile held.
    Data().SetTheme(LoadData::THEME_CLASSIC);
    std::snprintf(Data().mBoardNamesStream, sizeof Data().mBoardNamesStream, "%s", "../../save/x");
    gVantor.LoadStreamsUpdate();
    EXPECT_STREQ(Data().mBoardNamesStream, "London");
    // A theme number outside the table: the main board's packages.
    Data().mVantThemeID = 42;
    mStreams.loads.clear();
    gVantor.LoadStreamsUpdate();
    // The two rules files come first, so index 2 is the environment package.
    EXPECT_EQ(mStreams.loads[2].second, "chapters/Standard/ENV_Tellus.str");
    for (const std::string& file : mStreams.Files()) {
        EXPECT_EQ(file.find(".."), std::string::npos) << file;
    }
    // A language this disc has no packages for: only the plain packages are asked for.
    mLocale.Language().Set("XX/../..");
    Data().SetTheme(LoadData::THEME_JUNGLE);
    mStreams.loads.clear();
    gVantor.m_LoadedTheme[0] = '\0';
    gVantor.LoadStreamsUpdate();
    for (const auto& [slot, file] : mStreams.loads) {
        EXPECT_EQ(file.find(".."), std::string::npos) << file;
        EXPECT_NE(slot, SOV_BUFFER_VANTOR_BOARD);
        EXPECT_NE(slot, SOV_BUFFER_VANTOR_THEME_LOCALISED);
    }
    EXPECT_EQ(Recorded(SOV_BUFFER_VANTOR_NAMES_LOCALISED), 0);
    // This shows that the run did request packages, so the checks in the loop above did not pass
    // merely because the list was empty.
    EXPECT_EQ(Recorded(SOV_BUFFER_VANTOR_ENVIRONMENT), 1);

    char name[VantorPackages::kFileNameSize];
    // Made of plain letters, so length is the only thing wrong with this name.
    const std::string longName(300, 'A');
    const struct {
        const char* kind;
        const char* variant;
        const char* language;
    } refused[] = {
        {"RULES", "../Classic", nullptr}, {"RULES", "Classic", "EN-GB/.."}, {"../RULES", "Classic", nullptr},
        {"PIECES_a//b", "Ice", nullptr},  {"RULES", "", nullptr},           {longName.c_str(), "Ice", nullptr},
        {nullptr, "Ice", nullptr},        {"RULES", "Ice\\x", nullptr},
    };
    // The cases put a bad part in the kind, the variant and the language in turn. name starts
    // uninitialised, so in the first case the empty string can only come from PackageFileName,
    // which has to clear the buffer when it refuses.
    for (const auto& r : refused) {
        EXPECT_FALSE(VantorPackages::PackageFileName(name, r.kind, r.variant, r.language));
        EXPECT_STREQ(name, "");
    }
    // The lookup is case-sensitive: "london" gives null although "London" is a names stream.
    EXPECT_EQ(VantorPackages::KnownNamesStream("london"), nullptr);
    EXPECT_STREQ(VantorPackages::KnownNamesStream("Stockholm"), "Stockholm");
}

TEST_F(PackageLoading, RefusedAndFailedLoadsAreNotWaitedFor) {
    mStreams.accept = false;  // as with no stream slots
    Data().SetTheme(LoadData::THEME_CHEESE);
    gVantor.LoadStreamsUpdate();
    EXPECT_FALSE(mStreams.loads.empty());
    // A refused request leaves no record behind, so nothing is pending and the check holds for an
    // empty table. Were the record kept, the flow would wait for a load that never ends.
    EXPECT_TRUE(gVantor.AllStreamsHaveState(StreamLoadInfo::LOADED));
    // The theme name stays empty after a refusal, so the theme does not count as loaded and can be
    // asked for again.
    EXPECT_STREQ(gVantor.m_LoadedTheme, "");

    mStreams.accept = true;
    gVantor.LoadStreamsUpdate();
    // Every buffer but the board's is reported finished, including those with no request, so the
    // board is the one load still pending.
    for (std::int32_t buffer = 0; buffer < SOV_NUM_READ_BUFFERS; ++buffer) {
        if (buffer != SOV_BUFFER_VANTOR_BOARD) {
            gVantor.StreamLoadFinished(buffer);
        }
    }
    EXPECT_FALSE(gVantor.AllStreamsHaveState(StreamLoadInfo::LOADED));
    gVantor.StreamLoadFailed(SOV_BUFFER_VANTOR_BOARD);  // not on the disc
    EXPECT_TRUE(gVantor.AllStreamsHaveState(StreamLoadInfo::LOADED));
    gVantor.StreamLoadFailed(SOV_BUFFER_VANTOR_PIECES);  // a loaded package stays
    EXPECT_EQ(Recorded(SOV_BUFFER_VANTOR_PIECES), 1);

    mStreams.accept = false;  // unloads the stream system does not take leave nothing to wait for
    gVantor.UnloadAllStreams();
    EXPECT_TRUE(gVantor.AllStreamsHaveState(StreamLoadInfo::NOT_LOADED));
}

TEST_F(PackageLoading, TheFlowWaitsForEveryRequestedPackage) {
    Data().SetTheme(LoadData::THEME_SWEET);
    gVantor.m_State = Vantor::LOAD_STREAMS;
    gVantor.SimUpdate(cTime(0));
    ASSERT_EQ(gVantor.m_State, Vantor::WAIT_STREAMS_LOADING);
    // The buffers are copied out first, because a request made during SimUpdate would append to
    // loads and could invalidate an iterator over it.
    std::vector<std::int32_t> buffers;
    for (const auto& load : mStreams.loads) {
        buffers.push_back(load.first);
    }
    for (const std::int32_t buffer : buffers) {
        // The update comes before each finish, so the state is checked with one package still
        // outstanding as well as with all of them. Only the update after the loop may move the
        // flow on.
        gVantor.SimUpdate(cTime(0));
        EXPECT_EQ(gVantor.m_State, Vantor::WAIT_STREAMS_LOADING);
        gVantor.StreamLoadFinished(buffer);
    }
    gVantor.SimUpdate(cTime(0));
    EXPECT_EQ(gVantor.m_State, Vantor::STREAMS_LOADED);
    gVantor.m_State = Vantor::SET_CONTROLLER_MAPPING;
}

TEST_F(PackageLoading, FrontEndAndLoadingScreenLoadAThemeOnlyWhenAnotherIsLoaded) {
    gVantor.LoadFrontEnd();
    EXPECT_EQ(mStreams.Files(), (std::vector<std::string>{"chapters/Standard/THEME_Tellus.str",
                                                          "chapters/Standard/THEME_Tellus/EN-GB.str"}));
    EXPECT_EQ(gVantor.m_State, Vantor::FRONTEND);
    EXPECT_STREQ(gVantor.m_LoadedTheme, "Tellus");

    Data().SetTheme(LoadData::THEME_TELLUS);
    mStreams.loads.clear();
    gVantor.LoadGUITheme();  // loaded already
    EXPECT_TRUE(mStreams.loads.empty());

    Data().SetTheme(LoadData::THEME_RUZUZ);
    gVantor.LoadGUITheme();
    EXPECT_EQ(mStreams.Files(), (std::vector<std::string>{"chapters/Standard/THEME_Ruzuz.str",
                                                          "chapters/Standard/THEME_Ruzuz/EN-GB.str"}));
    EXPECT_EQ(gVantor.m_State, Vantor::FRONTEND);
    EXPECT_EQ(Recorded(SOV_BUFFER_VANTOR_THEME), 1);  // the table is not reset: the first record is reused

    gVantor.UnloadAllStreams();
    EXPECT_STREQ(gVantor.m_LoadedTheme, "");
    // Two themes were loaded into the same pair of buffers, yet each buffer is unloaded once,
    // since the second theme reused the records of the first.
    EXPECT_EQ(mStreams.unloads,
              (std::vector<std::int32_t>{SOV_BUFFER_VANTOR_THEME, SOV_BUFFER_VANTOR_THEME_LOCALISED}));

    // The answer follows what the stream system reports for the theme buffer. After the unload
    // m_LoadedTheme is empty, yet marking that one buffer as parsed is enough, without the
    // localised one.
    EXPECT_FALSE(gVantor.CheckThemeLoaded());
    mStreams.parsed.insert(SOV_BUFFER_VANTOR_THEME);
    EXPECT_TRUE(gVantor.CheckThemeLoaded());
}

// The language comes from the console setting alone, while the board also depends on the
// television system: French gives Paris on PAL but Harbourton on NTSC, which also counts as the US
// SKU.
TEST_F(PackageLoading, LanguageSelectTakesTheConsoleLanguage) {
    const struct {
        std::uint8_t setting;
        eTvSystemType tv;
        const char* language;
        const char* board;
    } cases[] = {
        {SC_LANG_FRENCH, eTVSYSTEM_PAL, "FR-FR", "Paris"},
        {SC_LANG_FRENCH, eTVSYSTEM_NTSC, "FR-FR", "Harbourton"},
        {200, eTVSYSTEM_PAL, "EN-GB", "London"},  // no code: the first entry
    };
    // These are globals the fixture does not restore, so they are saved here and put back after
    // the loop to keep this test's settings from reaching others.
    const eTvSystemType tv = Screen::m_TVSystemType;
    const Vant::Locale::CountryFormatting* formatting = Vant::Locale::g_pDefaultCountryFormatting;
    const Vant::Locale::INumberFormat* number = Vant::Locale::g_pDefaultNumberFormat;
    for (const auto& c : cases) {
        Host::SystemConfig::SetLanguage(c.setting);
        Screen::m_TVSystemType = c.tv;
        gVantor.LoadLanguageSelect();
        EXPECT_STREQ(mLocale.Language().Get(), c.language);
        EXPECT_STREQ(gVantor.m_ClassicBoardName, c.board);
        EXPECT_EQ(mLocale.SKU().IsUSSKU(), c.tv == eTVSYSTEM_NTSC);
        EXPECT_EQ(gVantor.m_State, Vantor::LANGUAGESELECT);
    }
    Screen::m_TVSystemType = tv;
    Host::SystemConfig::SetLanguage(SC_LANG_ENGLISH);
    Vant::Locale::g_pDefaultCountryFormatting = formatting;
    Vant::Locale::g_pDefaultNumberFormat = number;
    // The entry itself can name Harbourton without any television system being involved, and a
    // language with no entry, such as IT-IT, falls back to EN-GB.
    EXPECT_STREQ(VantorPackages::LanguageEntry("ES-MX").m_pClassicBoardName, "Harbourton");
    EXPECT_STREQ(VantorPackages::LanguageEntry("IT-IT").m_Language, "EN-GB");
}

}  // namespace
