/*
 * Checks how the disc layer maps console paths to host files, opens and reads them, and explains a
 * disc it cannot use. Each test builds a small disc directory under the host's temporary
 * directory, makes it the root, and then goes through the DVD calls: a path becomes an entry
 * number, which is opened, read and closed. The root is shared by the whole process, so every test
 * clears it before its directory is deleted. Some expectations depend on whether the superuser
 * runs the tests, since permissions do not stop that user.
 */
#include "platform/dvd/dvd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/os_report.h"
#include "platform/os/os_report_once.h"

namespace {

class DiscTest : public testing::Test {
protected:
    void SetUp() override {
        // The test's name and the process id keep tests running side by side out of each other's
        // directories.
        mRoot = std::filesystem::temp_directory_path() /
                ("vantor-disc-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                 std::to_string(::getpid()));
        std::filesystem::create_directories(mRoot / "sub");
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // a root is set.
        std::ofstream(mRoot / "data.big") << "x";
        // Four bytes of game code, then two of maker code.
        std::ofstream(mRoot / "disc.id") << "VNTPZZ";
    }
    void TearDown() override {
        // The root goes first, so the disc layer is not left pointing at a deleted directory.
        Host::Disc::SetRoot("");
        std::filesystem::remove_all(mRoot);
    }
    std::filesystem::path mRoot;
};

TEST_F(DiscTest, FindsFilesAndReadsTheGameCode) {
    Host::Disc::SetRoot(mRoot.string());
    DVDInit();
    // The length is given because the four characters need not be followed by a terminator.
    EXPECT_EQ(std::string(DVDGetCurrentDiskID()->gameName, 4), "VNTP");
    const std::int32_t entry = DVDConvertPathToEntrynum("data.big");
    EXPECT_GE(entry, 0);
    // Looking a path up again must give the same entry number.
    EXPECT_EQ(DVDConvertPathToEntrynum("data.big"), entry);
    EXPECT_EQ(DVDConvertPathToEntrynum("data2.big"), -1);
}

// A disc without its disc.id still plays, with no game code; the file's absence is said once.
TEST_F(DiscTest, ADiscWithoutItsIdPlaysWithNoGameCodeAndSaysSoOnce) {
    Host::ForgetReports();  // the damaged file is named again, however often the test runs
    std::filesystem::remove(mRoot / "disc.id");
    // The capture has to exist before the root is set and the drive initialised, or the report
    // would be missed.
    Host::ReportCapture capture;
    Host::Disc::SetRoot(mRoot.string());
    DVDInit();
    DVDInit();
    EXPECT_EQ(std::string(DVDGetCurrentDiskID()->gameName, 4), std::string(4, '\0'));
    const std::string named = "dvd: the disc has no disc.id (" + mRoot.string() + "/disc.id)";
    const std::string text = capture.Text();
    ASSERT_NE(text.find(named), std::string::npos) << text;
    // Searches again from one past the first match; a second match would mean that the repeated
    // DVDInit reported it again.
    EXPECT_EQ(text.find(named, text.find(named) + 1), std::string::npos) << text;
    EXPECT_EQ(Host::Disc::RootProblem(), "");
}

TEST_F(DiscTest, NamesMatchWhateverTheirCase) {
    std::ofstream(mRoot / "sub" / "Game.RPK") << "y";
    Host::Disc::SetRoot(mRoot.string());
    const std::int32_t entry = DVDConvertPathToEntrynum("SUB/game.rpk");
    EXPECT_GE(entry, 0);
    // Both spellings must lead to one entry, not to two entries for the same file.
    EXPECT_EQ(DVDConvertPathToEntrynum("sub/Game.RPK"), entry);
    EXPECT_EQ(DVDConvertPathToEntrynum("Data.Big"), DVDConvertPathToEntrynum("data.big"));
    EXPECT_EQ(DVDConvertPathToEntrynum("sub/game.rpkx"), -1);
    // One step down and two up ends above the root, and matching without case must not open that
    // way out.
    EXPECT_EQ(DVDConvertPathToEntrynum("SUB/../../x"), -1);
}

TEST_F(DiscTest, OnlyRegularFilesOpenAndARefusalSaysWhy) {
    // Opening a FIFO for reading normally blocks until a writer appears, so a disc layer that
    // opened it plainly would hang this test.
    ASSERT_EQ(::mkfifo((mRoot / "pipe").c_str(), 0600), 0);
    std::ofstream(mRoot / "locked") << "z";
    std::filesystem::permissions(mRoot / "locked", std::filesystem::perms::none);
    // The link is judged by what it points to, a character device, although the link itself sits
    // inside the disc.
    std::filesystem::create_symlink("/dev/null", mRoot / "device");
    Host::Disc::SetRoot(mRoot.string());
    struct Case {
        const char* path;
        const char* failure;  // null when it opens
    };
    const bool root = ::geteuid() == 0;  // the superuser reads a file whatever its permissions
    // A file can be refused at the lookup or at the open, and both must leave a reason. A path
    // that goes through a file as if it were a directory counts as missing.
    const Case cases[] = {
        {"data.big", nullptr},
        {"nothing.csv", "missing"},
        {"data.big/x", "missing"},
        {"sub", "not a regular file"},
        {"pipe", "not a regular file"},  // never waits for a writer
        {"device", "not a regular file"},
        {"locked", root ? nullptr : "permission denied"},
    };
    for (const Case& c : cases) {
        DVDFileInfo file{};
        const std::int32_t entry = DVDConvertPathToEntrynum(c.path);
        // The && keeps a failed lookup's -1 away from DVDFastOpen.
        const bool opened = entry >= 0 && DVDFastOpen(entry, &file);
        EXPECT_EQ(opened, c.failure == nullptr) << c.path;
        if (opened) {
            EXPECT_TRUE(DVDClose(&file));
        } else {
            EXPECT_STREQ(Host::Disc::LastOpenFailure(), c.failure) << c.path;
            // When the open itself was tried and failed, the file info must hold no host
            // descriptor.
            EXPECT_TRUE(entry < 0 || file.hostFile == -1) << c.path;
        }
    }
}

TEST_F(DiscTest, StartUpChoosesTheOptionOrTheDemoDisc) {
    Host::Disc::SetRoot("");
    // With no option given and no root set, the default root is chosen.
    Host::Disc::ChooseRoot(nullptr);
    EXPECT_EQ(Host::Disc::GetRoot(), Host::Disc::DefaultRoot());
    EXPECT_FALSE(Host::Disc::DefaultRoot().empty());
    Host::Disc::ChooseRoot(mRoot.string().c_str());
    EXPECT_EQ(Host::Disc::GetRoot(), mRoot.string());
    Host::Disc::ChooseRoot("");  // a root set already stays
    EXPECT_EQ(Host::Disc::GetRoot(), mRoot.string());
}

TEST_F(DiscTest, ADiscThatCannotServeIsNamedWithItsProblem) {
    std::ofstream(mRoot / "plain") << "x";
    std::filesystem::create_directories(mRoot / "empty");
    std::filesystem::create_directories(mRoot / "short-id");
    // Three bytes, one short of a game code.
    std::ofstream(mRoot / "short-id" / "disc.id") << "VNT";
    std::filesystem::create_directories(mRoot / "game-code-only");
    std::ofstream(mRoot / "game-code-only" / "disc.id") << "VNTE";
    std::filesystem::create_directories(mRoot / "zeroed-id");
    // Built with a count because a literal of zero bytes would end at its first one when streamed.
    std::ofstream(mRoot / "zeroed-id" / "disc.id") << std::string(6, '\0');
    std::filesystem::create_directories(mRoot / "bad-maker");
    // The game code is valid here and only the last maker byte, byte 5, is not printable.
    std::ofstream(mRoot / "bad-maker" / "disc.id") << "VNTE0\xff";
    struct Case {
        std::filesystem::path root;
        const char* problem;  // empty: none
    };
    // Each text continues the quoted path, so the match also proves which path is named: for
    // short-id the message contains '<root>/disc.id' followed by the byte counts.
    const Case cases[] = {
        {mRoot, ""},
        {mRoot / "missing", "' does not exist"},
        {mRoot / "plain", "' is not a directory"},
        {mRoot / "empty", "' is empty"},
        {mRoot / "short-id", "/disc.id' holds 3 bytes, fewer than the 4 of a game code"},
        {mRoot / "game-code-only", ""},
        {mRoot / "zeroed-id", "/disc.id' holds no game code: its byte 0 is 0x00"},
        {mRoot / "bad-maker", "/disc.id' holds no game code: its byte 5 is 0xFF"},
    };
    for (const Case& c : cases) {
        Host::Disc::SetRoot(c.root.string());
        const std::string problem = Host::Disc::RootProblem();
        if (c.problem[0] == '\0') {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find("'" + c.root.string() + c.problem), std::string::npos) << problem;
        }
    }
    Host::Disc::SetRoot((mRoot / "game-code-only").string());
    DVDInit();
    EXPECT_EQ(std::string(DVDGetCurrentDiskID()->gameName, 4), "VNTE");  // no maker code: still a game
    if (::geteuid() != 0) {                                              // the superuser reads any directory
        // Takes the permissions away only for this check; they are given back below so that
        // TearDown can delete the directory.
        std::filesystem::permissions(mRoot / "sub", std::filesystem::perms::none);
        Host::Disc::SetRoot((mRoot / "sub").string());
        EXPECT_NE(Host::Disc::RootProblem().find("cannot be read"), std::string::npos);
        std::filesystem::permissions(mRoot / "sub", std::filesystem::perms::owner_all);
    }
    Host::Disc::SetRoot("");
    // Having no root at all is not reported as a problem.
    EXPECT_EQ(Host::Disc::RootProblem(), "");
}

TEST_F(DiscTest, PathsCannotLeaveTheDisc) {
    // With `sub` as the root, ../data.big does exist on the host, so its refusal is due to leaving
    // the disc and not to a missing file.
    Host::Disc::SetRoot((mRoot / "sub").string());
    EXPECT_EQ(DVDConvertPathToEntrynum("../data.big"), -1);
    EXPECT_EQ(DVDConvertPathToEntrynum("/etc/passwd"), -1);
    // An empty host path means refused: this one goes down one level and up two.
    EXPECT_EQ(Host::Disc::HostPath("a/../../x"), "");
    EXPECT_NE(Host::Disc::HostPath("a..b/c"), "");  // dots inside a name are fine
}

TEST_F(DiscTest, NoDiscMeansNothingIsFound) {
    Host::Disc::SetRoot("");
    DVDInit();
    // DVDInit without a disc must leave an empty game name, not one from a disc used earlier.
    EXPECT_EQ(DVDGetCurrentDiskID()->gameName[0], '\0');
    EXPECT_EQ(DVDConvertPathToEntrynum("data.big"), -1);
}

}  // namespace

// A whole game gives the drive tens of thousands of reads: the log keeps only the newest.
TEST(DiscReadLogTest, KeepsTheNewestReadsOnly) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vantor-disc-log-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    std::ofstream(root / "disc.id") << "VNTPZZ";
    std::ofstream(root / "d.bin") << std::string(64, 'd');
    Host::Disc::SetRoot(root.string());
    // Starts the drive afresh, so that reads made by earlier tests do not count towards the limit.
    Host::Disc::ResetDrive();
    DVDFileInfo info{};
    ASSERT_TRUE(DVDFastOpen(DVDConvertPathToEntrynum("d.bin"), &info));
    // Console disc reads work in 32-byte units, so the buffer is aligned to 32 and the lengths
    // used are 32 and 64.
    alignas(32) std::uint8_t buffer[64];
    const std::size_t reads = Host::Disc::kReadLogLimit + 5;
    for (std::size_t i = 0; i < reads; ++i) {
        // Only the last read is 64 bytes long. If the log kept the oldest reads instead, its last
        // entry would show 32.
        ASSERT_TRUE(DVDReadAsyncPrio(&info, buffer, i + 1 == reads ? 64 : 32, 0, nullptr, 2));
    }
    const std::vector<Host::Disc::Read> log = Host::Disc::Reads();
    EXPECT_EQ(log.size(), Host::Disc::kReadLogLimit);
    EXPECT_EQ(log.back().length, 64);  // the newest stays
    Host::Disc::ClearReads();
    EXPECT_TRUE(Host::Disc::Reads().empty());
    // The file is closed before its root is cleared and its directory removed.
    EXPECT_TRUE(DVDClose(&info));
    Host::Disc::SetRoot("");
    std::filesystem::remove_all(root);
}
