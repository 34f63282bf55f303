// The sound tables: every sound typed once, the speech-line id rule, and the picks by piece and board theme.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "audio/game/sound_tables.h"
#include "game/rules/sound_pieces.h"

namespace {

using LoadData = cVantorProfile::LoadData;

TEST(SoundTablesTest, EverySoundIsOneObjectAndEverySpeechLineIdIsItsOwn) {
    // The counts are checked when compiling, so adding or removing a table entry means changing
    // the number here too.
    static_assert(Sounds::kAllDefinitions.size() == 363);
    static_assert(Sounds::kAllSpeechLines.size() == 281);
    static_assert(Sounds::kAllSpeakerSamples.size() == 17);
    // A set of addresses: a definition listed twice would leave fewer than 363 members.
    const std::set<const Sounds::Def*> definitions(Sounds::kAllDefinitions.begin(), Sounds::kAllDefinitions.end());
    EXPECT_EQ(definitions.size(), Sounds::kAllDefinitions.size());
    for (const Sounds::Def* d : Sounds::kAllDefinitions) {
        EXPECT_NE(std::string(d->mCategory.mName), "");
        EXPECT_NE(std::string(d->mEvent.mName), "") << d->mCategory.mName;
    }
    std::set<std::uint32_t> ids;
    for (const Sounds::Line* line : Sounds::kAllSpeechLines) {
        // The insert reports false for a hash already present, which catches both a line listed
        // twice and two different ids that hash alike.
        EXPECT_TRUE(ids.insert(line->mHash).second) << line->mName;
    }
}

TEST(SoundTablesTest, SpeechLineIdsFollowTheirNamespacePath) {
    // An id is the namespace path joined with hyphens, without the underscore that C++ needs
    // before a leading digit: _321Go::_3 gives 321Go-3. Both Go rows compare against the same
    // mHash, so they pass only if the hash ignores case.
    const struct {
        const Sounds::Line& line;
        const char* id;
    } cases[] = {
        {Sounds::Voice::Classic::LandOn::Go, "Classic-LandOn-Go"},
        {Sounds::Voice::Classic::LandOn::Go, "classic-landon-go"},  // case folding
        {Sounds::Voice::MiniGame::Start::Countdown::_321Go::_3, "MiniGame-Start-Countdown-321Go-3"},
        {Sounds::Voice::Transitions::_0081, "Transitions-0081"},
        {Sounds::Voice::Richest::Fast::LandOn::GoToJail::Design2::NothingToGive,
         "Richest-Fast-LandOn-GoToJail-Design2-NothingToGive"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.line.mHash, audio::SoundNameHash(c.id)) << c.id;
    }
}

TEST(SoundTablesTest, EqualNamesStayTwoSounds) {
    using namespace Sounds::SFX;
    // Definitions are told apart by address, not by name or hash, so merging two entries because
    // their event names match would break this test.
    EXPECT_EQ(GUI::g_Highlight.mEvent.mHash, GUI::g_ArrowSelect.mEvent.mHash);
    EXPECT_NE(&GUI::g_Highlight, &GUI::g_ArrowSelect);
    EXPECT_EQ(Ziruru::g_ZiruruCard.mEvent.mHash, ZevaderizOdive::g_ZevaderizOdiveCard.mEvent.mHash);
    EXPECT_NE(&Ziruru::g_ZiruruCard, &ZevaderizOdive::g_ZevaderizOdiveCard);
}

TEST(SoundTablesTest, PiecesAndThemesPickTheirEntries) {
    using Sounds::SFX::Pieces::GetPieceIndex;
    // Each theme has its own piece count, and an index past it falls back to 0. The rows test both
    // sides of the limit: 29 and 30 for TELLUS, 7 and 8 for CLASSIC, 5 and 6 for ICE.
    const struct {
        std::int32_t theme, piece, index;
    } cases[] = {{LoadData::THEME_TELLUS, 29, 29}, {LoadData::THEME_TELLUS, 30, 0}, {LoadData::THEME_CLASSIC, 7, 7},
                 {LoadData::THEME_CLASSIC, 8, 0},  {LoadData::THEME_ICE, 5, 5},     {LoadData::THEME_ICE, 6, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetPieceIndex(c.piece, c.theme), c.index) << c.theme << " " << c.piece;
    }
    // The array counts from 0 but the category names count from 1, so entry 29 is "piece30".
    EXPECT_STREQ(Sounds::SFX::Pieces::g_Move[29].mCategory.mName, "piece30");
    EXPECT_STREQ(Sounds::SFX::Pieces::g_Down[0].mEvent.mName, "down");
    EXPECT_STREQ(Sounds::Music::Richest::g_EndRound[LoadData::THEME_SWEET].mEvent.mName, "main_sweetie_endround");
    EXPECT_NE(&Sounds::Music::Richest::g_Bankrupt[0], &Sounds::Music::Classic::g_Bankrupt[0]);

    using Sounds::Wiimote::GetPiecePrompt;
    // With THEME_TELLUS these pieces share one general prompt, compared by address.
    for (std::int32_t piece : {0, 5, 9}) {
        EXPECT_EQ(GetPiecePrompt(piece, LoadData::THEME_TELLUS), &Sounds::Wiimote::g_PlayerPrompt);
    }
    // With THEME_CHEESE, piece 5 has its own prompt, numbered from 1, and piece 7 gets the general
    // one. Piece 9 gives piece_1, so the file number cannot be worked out as piece + 1 throughout.
    EXPECT_STREQ(GetPiecePrompt(5, LoadData::THEME_CHEESE)->mName, "piece_6_N.dsp");
    EXPECT_STREQ(GetPiecePrompt(7, LoadData::THEME_CHEESE)->mName, "playerprompt_N.dsp");
    EXPECT_STREQ(GetPiecePrompt(9, LoadData::THEME_CHEESE)->mName, "piece_1_N.dsp");
}

}  // namespace
