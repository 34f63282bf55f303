#include "tools/formats/whole_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace whole_file_test {

namespace fs = std::filesystem;

// Bytes of every value, a zero among them, come back as written; a shorter write replaces the longer.
TEST(WholeFile, WritesAndReadsEveryByteAndAShorterWriteReplacesTheFile) {
    const fs::path path = fs::temp_directory_path() / ("vantor-whole-file-" + std::to_string(::getpid()));
    std::vector<std::uint8_t> bytes(256);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i);
    }
    ASSERT_TRUE(Tools::WriteWholeFile(path, bytes));
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(Tools::ReadWholeFile(path, back));
    EXPECT_EQ(back, bytes);
    ASSERT_TRUE(Tools::WriteWholeFile(path, std::string_view("ab")));
    std::string text;
    ASSERT_TRUE(Tools::ReadWholeFile(path, text));
    EXPECT_EQ(text, "ab");
    fs::remove(path);
}

// A missing file, or one under a missing folder, is refused and leaves nothing behind in the output.
TEST(WholeFile, AMissingFileOrFolderIsRefused) {
    const fs::path missing = fs::temp_directory_path() / ("vantor-no-such-folder-" + std::to_string(::getpid()));
    std::string text = "stale";
    EXPECT_FALSE(Tools::ReadWholeFile(missing / "file", text));
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(Tools::WriteWholeFile(missing / "file", std::string_view("x")));
    EXPECT_FALSE(fs::exists(missing));
}

}  // namespace whole_file_test
