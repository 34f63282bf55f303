// The contact sheet of every program-level golden picture, written into the build tree for review:
//   e2e_tests --gtest_filter='ContactSheet.*'   writes contact_sheet/program_goldens.png
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/gx/png_image.h"
#include "tools/art/art_contact_sheet.h"
#include "tests/support/test_directory.h"

namespace {

// Builds the sheet from the real golden folder and checks it against that folder and the PNG read
// back, then gives the writer a folder it must refuse. The path is relative, so the tests need the
// working directory that holds tests/.
constexpr const char* kGoldens = "tests/e2e/golden";

TEST(ContactSheet, ShowsEveryProgramGoldenWithItsName) {
    const std::string out = std::string(VANTOR_CONTACT_SHEET_DIR) + "/program_goldens.png";
    Art::Sheet sheet;
    std::string error;
    ASSERT_TRUE(Art::WriteContactSheet(kGoldens, out, sheet, error)) << error;
    std::size_t pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kGoldens)) {
        // Counted from the folder, so a new golden needs no change here; files with other
        // extensions add nothing.
        pictures += entry.path().extension() == ".png" ? 1 : 0;
    }
    EXPECT_EQ(sheet.names.size(), pictures);
    // An equal count alone would let wrong names through; names carry no ".png".
    EXPECT_NE(std::find(sheet.names.begin(), sheet.names.end(), "quick_play_podium"), sheet.names.end());
    Host::GXPicture written;
    ASSERT_TRUE(Host::ReadPng(out, written)) << out;
    EXPECT_EQ(written.width, sheet.width);
    EXPECT_EQ(written.height, sheet.height);
}

TEST(ContactSheet, RefusesAFolderWithoutPicturesOrWithABrokenOne) {
    const std::filesystem::path dir = test_directory::Fresh("contact-sheet");
    Art::Sheet sheet;
    std::string error;
    // The empty case has to come first, because broken.png stays in the folder afterwards.
    EXPECT_FALSE(Art::WriteContactSheet(dir.string(), (dir / "out.png").string(), sheet, error));
    EXPECT_NE(error.find("no pictures"), std::string::npos) << error;
    { std::ofstream(dir / "broken.png") << "not a picture"; }
    EXPECT_FALSE(Art::WriteContactSheet(dir.string(), (dir / "out.png").string(), sheet, error));
    EXPECT_NE(error.find("broken.png: cannot be read"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

}  // namespace
