// The subtitle table: reading its text and the entry in force at a frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/movie/subtitles.h"
#include "framework/movie/tests/movie_memory.h"

namespace movie_subtitles_test {

using MOVRA::AV_SUBTITLE;
using MOVRA::AV_SUBTITLE_ARRAY;

// heap is declared before table, so it is set up first and torn down last, and the table still has
// its heap when it is destroyed.
class MovieSubtitles : public ::testing::Test {
protected:
    // Passes the length along with the bytes. A test may call it again on the same table, and the
    // new text then replaces the old.
    void Read(const std::string& text) { table.Init(text.data(), text.size()); }
    movie_test::ScopedMovieHeap heap;
    AV_SUBTITLE_ARRAY table;
};

TEST_F(MovieSubtitles, EachLineCarriesOverWhatItDoesNotChange) {
    // The second row fills only its first cell. Its two empty cells keep 5 and 100 from the row
    // above.
    Read("FRAME\tSTRINGID\tX\n10\t5\t100\n40\t\t\n");
    ASSERT_EQ(table.mNumberOfSubtitle, 2u);
    const AV_SUBTITLE& a = table.mSubTitle[0];
    const AV_SUBTITLE& b = table.mSubTitle[1];
    EXPECT_EQ(a.mFrameNumber, 10u);
    EXPECT_EQ(a.mStrID, 5u);
    EXPECT_EQ(a.mPosX, 100);
    EXPECT_EQ(b.mFrameNumber, 40u);
    EXPECT_EQ(b.mStrID, 5u);
    EXPECT_EQ(b.mPosX, 100);
    const AV_SUBTITLE defaults;
    // Columns missing from the header keep the values of a fresh AV_SUBTITLE on every row.
    EXPECT_EQ(b.mPosY, defaults.mPosY);
    EXPECT_EQ(b.mWidth, 600u);
    EXPECT_EQ(b.mHeight, 50u);
    EXPECT_EQ(b.mJustifyX, MOVRA::JUST_CENTER);
    EXPECT_EQ(b.mA, 255);
    // Two entries leave a single recorded name, so the whole array is one allocation.
    EXPECT_EQ(movie_test::MovieHeap::names, std::vector<std::string>{"MOVRA::AV_SUBTITLE_ARRAY::AV_SUBTITLE"});
}

TEST_F(MovieSubtitles, ReadsEveryFieldByItsColumnName) {
    // The header runs in an unusual order, so a reader that goes by position would fail. The
    // second row has values in three cells only: the sixth, the seventh and the thirteenth, which
    // is FRAME.
    Read(
        "B\tG\tR\tA\tSHAPE\tJUSTIFY_Y\tJUSTIFY_X\tHEIGHT\tWIDTH\tY\tX\tSTRINGID\tFRAME\n"
        "1\t2\t3\t260\t7\tbottom\tleft\t20\t300\t-12\t+8\t99\t4\n"
        "\t\t\t\t\tmiddle\tRIGHT\t\t\t\t\t\t9\n");
    ASSERT_EQ(table.mNumberOfSubtitle, 2u);
    const AV_SUBTITLE& e = table.mSubTitle[0];
    EXPECT_EQ(e.mB, 1);
    EXPECT_EQ(e.mG, 2);
    EXPECT_EQ(e.mR, 3);
    EXPECT_EQ(e.mA, 4);  // the colour keeps its low 8 bits
    EXPECT_EQ(e.mShapeIndex, 7u);
    EXPECT_EQ(e.mJustifyY, MOVRA::JUST_BOTTOM);
    EXPECT_EQ(e.mJustifyX, MOVRA::JUST_LEFT);
    EXPECT_EQ(e.mHeight, 20u);
    EXPECT_EQ(e.mWidth, 300u);
    EXPECT_EQ(e.mPosY, -12);
    EXPECT_EQ(e.mPosX, 8);
    EXPECT_EQ(e.mStrID, 99u);
    EXPECT_EQ(e.mFrameNumber, 4u);
    const AV_SUBTITLE& f = table.mSubTitle[1];
    EXPECT_EQ(f.mJustifyY, MOVRA::JUST_BOTTOM);  // "middle" names nothing
    // "left" above and "RIGHT" here are both understood, so the case of the value does not matter.
    EXPECT_EQ(f.mJustifyX, MOVRA::JUST_RIGHT);
    EXPECT_EQ(f.mFrameNumber, 9u);
}

TEST_F(MovieSubtitles, ANameGivenTwiceTakesTheLaterColumn) {
    Read("X\tX\n1\t2\n");
    ASSERT_EQ(table.mNumberOfSubtitle, 1u);
    EXPECT_EQ(table.mSubTitle[0].mPosX, 2);
}

TEST_F(MovieSubtitles, TextsWithoutATableGiveNone) {
    for (const std::string& text : {std::string("frame\tstring\n10\t5\n"), std::string(""), std::string("FRAME\t"),
                                    std::string("FRAME\n"), std::string("\n\n\n")}) {
        Read(text);
        EXPECT_EQ(table.mNumberOfSubtitle, 0u) << text;
        EXPECT_EQ(table.Find(0), nullptr) << text;
    }
    // The table is still alive here, so an empty one must hold no memory.
    EXPECT_EQ(movie_test::MovieHeap::outstanding, 0);
}

// Every prefix of a table reads without going past its end.
TEST_F(MovieSubtitles, TruncatedTextsStayInsideTheirBytes) {
    const std::string text = "FRAME\tSTRINGID\tJUSTIFY_X\n10\t5\tleft\n40\t6\tright\n";
    for (std::size_t n = 0; n <= text.size(); ++n) {
        // An exact copy of n bytes, so that a read past the end leaves the allocation and a memory
        // checker can catch it. Inside the longer string it would go unnoticed.
        const std::vector<char> bytes(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
        table.Init(bytes.data(), bytes.size());
        EXPECT_LE(table.mNumberOfSubtitle, 2u) << n;
    }
}

TEST_F(MovieSubtitles, AnEntryTakesEffectOnTheFrameAfterItsNumber) {
    Read("FRAME\tSTRINGID\n10\t1\n40\t2\n");
    // Entry 10 is in force from frame 11 through 40. Frames 0 to 10 come before any entry takes
    // effect and get the first one too.
    for (std::uint32_t frame : {0u, 9u, 10u, 11u, 40u}) {
        ASSERT_NE(table.Find(frame), nullptr);
        EXPECT_EQ(table.Find(frame)->mStrID, 1u) << frame;
    }
    // The last entry has no successor and stays in force up to the highest frame number.
    for (std::uint32_t frame : {41u, 1000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(table.Find(frame)->mStrID, 2u) << frame;
    }
}

TEST(MovieSubtitleState, StartsEmptyAndKeepsTheEntryHandedToIt) {
    const MOVRA::SHADERCORESUBTITLE state;
    EXPECT_EQ(state.mScaleX, 1.0f);
    EXPECT_FALSE(state.bdisplaysubtitles);
    EXPECT_EQ(state.mSubtitleArray.mNumberOfSubtitle, 0u);
    MOVRA::SHADERCORESUBTITLE other;
    const AV_SUBTITLE entry;
    // The state stores the address and not a copy, so the entry has to outlive its use there.
    other.SetCurrentSubtitle(&entry);
    EXPECT_EQ(other.mCurSubtitle, &entry);
}

}  // namespace movie_subtitles_test
