/*
 * Checks that profile images made from text commands are accepted by the profile manager's own
 * reader, and that the values arrive in the right fields. Good images are loaded and inspected
 * through the manager's slot, damaged ones must be refused on loading, and malformed commands must
 * already fail in the writer.
 */
#include "tools/formats/profile_writer.h"

#include <gtest/gtest.h>

#include "foundation/streams/memory_input_stream.h"
#include "save/profile/profile_manager.h"

namespace profile_writer_test {

// The stream reads from the image's memory and lives only for this call.
bool Load(cVantorProfileManager& manager, const std::vector<std::uint8_t>& image) {
    MemoryInputStream in(image.data(), static_cast<long>(image.size()));
    return manager.Deserialise(in);
}

TEST(ProfileWriter, DescribedChangesReachTheGamesReader) {
    std::vector<std::uint8_t> image;
    std::string error;
    ASSERT_TRUE(
        Tools::WriteProfileImage("options 3  # subtitles and autosave\n"
                                 "stamp 4 2\n"
                                 "classic theme deco\n"
                                 "classic seat 1 0 29 Ann \\ Bo\n"
                                 "quick2 rotation 11 10 9 8 7 6 5 4 3 2 1 0 5\n",
                                 image, error))
        << error;
    cVantorProfileManager manager;
    ASSERT_TRUE(Load(manager, image));
    const cVantorProfile& p = manager.GetSlot();
    EXPECT_EQ(p.mOptions.mFlags, 3u);
    EXPECT_TRUE(p.mMetaGame.IsStampSet(4, 2));
    EXPECT_EQ(p.mClassicGameSlot.mLoadData.GetTheme(), cVantorProfile::LoadData::THEME_DECO);
    EXPECT_STREQ(p.mClassicGameSlot.mLoadData.mBoardNamesStream, "Deco");
    // The text holds one backslash and the stored name holds two, so the writer doubles it. The
    // name takes the rest of the line, spaces included.
    EXPECT_EQ(std::u16string(p.mClassicGameSlot.mLoadData.mPlayerNames[1]), u"Ann \\\\ Bo");
    EXPECT_EQ(p.mClassicGameSlot.mLoadData.mPlayerTokenID[1], 29);
    // The rotation's last number is the position in the list before it: entry 5, counting from 0,
    // of 11, 10, 9, 8, 7, 6 is 6.
    EXPECT_EQ(p.mQuickPlayGameSlots[2].mMiniGameData.GetNextMinigame(), 6);
}

TEST(ProfileWriter, ByteChangesBeforeAndAfterSealing) {
    std::vector<std::uint8_t> image;
    std::string error;
    ASSERT_TRUE(Tools::WriteProfileImage("set 527 253\n", image, error)) << error;  // 253 stamps, sealed
    cVantorProfileManager manager;
    EXPECT_FALSE(Load(manager, image));  // refused for its range, not its checksum
    // The same byte with a value in range loads, which shows that "set" is applied before the
    // checksum is made.
    ASSERT_TRUE(Tools::WriteProfileImage("set 527 200\n", image, error));
    EXPECT_TRUE(Load(manager, image));
    ASSERT_TRUE(Tools::WriteProfileImage("corrupt 100 7\n", image, error));
    EXPECT_FALSE(Load(manager, image));
}

TEST(ProfileWriter, BadLinesAreNamed) {
    std::vector<std::uint8_t> image;
    std::string error;
    for (const char* bad : {"options\n", "classic theme Nowhere\n", "quick3 flags 1\n", "classic seat 4 0 0\n",
                            "set 8192 1\n", "corrupt 8 256\n", "stamp 1 1\nstamp 1 1\n", "classic rotation 1\n"}) {
        EXPECT_FALSE(Tools::WriteProfileImage(bad, image, error)) << bad;
        // Searching backwards from position 0 can match only at the start, so the message must
        // begin with "line ".
        EXPECT_EQ(error.rfind("line ", 0), 0u) << bad;
    }
}

}  // namespace profile_writer_test
