/*
 * Runs the NAND file calls against a flash that lives in a host directory, and compares both their
 * result codes and the bytes that reach the host disk. Every test starts from a fresh root with
 * NANDInit done, and names without a leading slash are resolved from the flash's current
 * directory, at first its home. The root, limits, injected faults and call counters are state of
 * Host::Flash rather than of the fixture, so a test that changes them affects the calls that
 * follow. Later tests provoke failures: full limits, injected answers, a power cut, a refusing
 * host and unusable roots.
 */
#include "platform/nand/nand.h"
#include "tests/support/test_directory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

#include "platform/os/os_report.h"

namespace {

namespace fs = std::filesystem;

class FlashTest : public testing::Test {
protected:
    // NANDInit makes the flash's folders below the root, so it has to succeed before a file can be
    // created.
    void SetUp() override {
        mRoot = test_directory::FreshFlash("flash");
        ASSERT_EQ(NANDInit(), NAND_RESULT_OK);
    }
    // The faults are cleared and the root is unset before the directory goes, so the flash no
    // longer points at a removed folder.
    void TearDown() override {
        Host::Flash::ResetFaults();
        Host::Flash::SetRoot("");
        fs::remove_all(mRoot);
    }
    [[nodiscard]] fs::path Home() const { return mRoot / "title/vantor/data"; }
    // Reads through a host stream, past the NAND calls, so it shows what is really on disk. A
    // missing file gives an empty string, the same as an empty one.
    [[nodiscard]] std::string HostBytes(const char* name) const {
        std::ifstream in(Home() / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Creates a file in the home directory holding `bytes`.
    void Put(const char* name, const std::string& bytes) {
        // Creation fails for a name that exists, so a test can use each name once. A failed ASSERT
        // leaves only this helper, not the test. Put also counts as one write in the call
        // counters.
        ASSERT_EQ(NANDCreate(name, 0x30, 0), NAND_RESULT_OK);
        NANDFileInfo file{};
        ASSERT_EQ(NANDOpen(name, &file, NAND_ACCESS_RW), NAND_RESULT_OK);
        ASSERT_EQ(NANDWrite(&file, bytes.data(), static_cast<std::uint32_t>(bytes.size())),
                  static_cast<std::int32_t>(bytes.size()));
        ASSERT_EQ(NANDClose(&file), NAND_RESULT_OK);
    }
    fs::path mRoot;
};

TEST_F(FlashTest, FilesRoundTripInTheHomeDirectory) {
    char home[kNANDMaxPath] = {};
    ASSERT_EQ(NANDGetHomeDir(home), NAND_RESULT_OK);
    EXPECT_STREQ(home, Host::Flash::HomeDir());
    Put("SAVE0", "0123456789");
    EXPECT_EQ(HostBytes("SAVE0"), "0123456789");  // on the host disk once the calls return

    NANDFileInfo file{};
    // The absolute path reaches the same file that Put created by its bare name.
    ASSERT_EQ(NANDOpen((std::string(home) + "/SAVE0").c_str(), &file, NAND_ACCESS_READ), NAND_RESULT_OK);
    std::uint32_t length = 0;
    ASSERT_EQ(NANDGetLength(&file, &length), NAND_RESULT_OK);
    EXPECT_EQ(length, 10u);
    // A seek answers with the new position. The file has 10 bytes: from 4 only 6 can be read, 3
    // before the end is 7, and one further is 8.
    EXPECT_EQ(NANDSeek(&file, 4, NAND_SEEK_SET), 4);
    char bytes[16] = {};
    EXPECT_EQ(NANDRead(&file, bytes, sizeof(bytes)), 6);  // short at the end of the file
    EXPECT_EQ(std::string(bytes, 6), "456789");
    EXPECT_EQ(NANDSeek(&file, -3, NAND_SEEK_END), 7);
    EXPECT_EQ(NANDSeek(&file, 1, NAND_SEEK_CUR), 8);
    EXPECT_EQ(NANDSeek(&file, 11, NAND_SEEK_SET), NAND_RESULT_INVALID);  // past the end
    EXPECT_EQ(NANDWrite(&file, "x", 1), NAND_RESULT_ACCESS);             // opened for reading
    EXPECT_EQ(NANDClose(&file), NAND_RESULT_OK);
    EXPECT_EQ(NANDRead(&file, bytes, 1), NAND_RESULT_INVALID);  // closed

    NANDStatus status{};
    ASSERT_EQ(NANDGetStatus("SAVE0", &status), NAND_RESULT_OK);
    EXPECT_EQ(status.permission, 0x30);
    // The status is read, changed and written back whole, then read again to show that the
    // attribute was stored.
    status.attribute = 0x10;
    ASSERT_EQ(NANDSetStatus("SAVE0", &status), NAND_RESULT_OK);
    ASSERT_EQ(NANDGetStatus("SAVE0", &status), NAND_RESULT_OK);
    EXPECT_EQ(status.attribute, 0x10);
    EXPECT_EQ(NANDCreate("SAVE0", 0x30, 0), NAND_RESULT_EXISTS);
    EXPECT_EQ(NANDDelete("SAVE0"), NAND_RESULT_OK);
    EXPECT_EQ(NANDGetStatus("SAVE0", &status), NAND_RESULT_NOEXISTS);
    EXPECT_EQ(NANDOpen("SAVE0", &file, NAND_ACCESS_READ), NAND_RESULT_NOEXISTS);
    EXPECT_EQ(NANDDelete("SAVE0"), NAND_RESULT_NOEXISTS);
}

TEST_F(FlashTest, NamesThatWouldLeaveTheFlashOrAreTooLongAreInvalid) {
    NANDStatus status{};
    const std::string longPath = "/" + std::string(40, 'a') + "/" + std::string(30, 'b');
    // In order: an empty name, two that climb out with "..", a "." component, a name of thirteen
    // characters, a backslash, and a path of 72 characters.
    for (const char* name :
         {"", "../vfescape", "a/../../vfescape", "/title/./x", "abcdefghijklm", "a\\b", longPath.c_str()}) {
        EXPECT_EQ(NANDCreate(name, 0x30, 0), NAND_RESULT_INVALID) << name;
        EXPECT_EQ(NANDGetStatus(name, &status), NAND_RESULT_INVALID) << name;
    }
    EXPECT_EQ(NANDCreate("abcdefghijkl", 0x30, 0), NAND_RESULT_OK);  // twelve characters fit
    EXPECT_EQ(NANDChangeDir("/nothere"), NAND_RESULT_NOEXISTS);
    // Relative names now start at /title, so the file made in the home directory is reached
    // through the rest of its path. The failed change just before did not create a directory.
    ASSERT_EQ(NANDChangeDir("/title"), NAND_RESULT_OK);
    EXPECT_EQ(NANDGetStatus("vantor/data/abcdefghijkl", &status), NAND_RESULT_OK);
    // The escaping names would have landed beside the root on the host, so that is where to look.
    EXPECT_FALSE(fs::exists(mRoot.parent_path() / "vfescape"));
}

TEST_F(FlashTest, ListingsAreSortedAndBounded) {
    Put("b", "1");
    Put("banner.bin", "2");
    Put("a", "3");
    std::ofstream(Home() / "a-name-too-long-for-the-flash") << "4";  // put there by the host
    std::uint32_t count = 0;
    // Without a buffer the call only counts. The host's file has a name the flash cannot hold and
    // is left out, giving 3 rather than 4.
    ASSERT_EQ(NANDReadDir(Host::Flash::HomeDir(), nullptr, &count), NAND_RESULT_OK);
    EXPECT_EQ(count, 3u);
    // Room for three names of full length with their terminators; the filler shows how far the
    // call writes.
    std::vector<char> names(3 * (kNANDMaxName + 1), '#');
    // The count goes in as the number of names wanted and comes back as the number written.
    count = 2;
    ASSERT_EQ(NANDReadDir(Host::Flash::HomeDir(), names.data(), &count), NAND_RESULT_OK);
    EXPECT_EQ(count, 2u);
    // Names are packed one after another, each with its terminator. The explicit length keeps the
    // embedded zeros in the comparison.
    EXPECT_EQ(std::string(names.data(), 4), std::string("a\0b\0", 4));
    EXPECT_EQ(names[4], '#');  // nothing beyond the names asked for
    EXPECT_EQ(NANDReadDir("/none", nullptr, &count), NAND_RESULT_NOEXISTS);
    EXPECT_EQ(NANDReadDir("a", nullptr, &count), NAND_RESULT_INVALID);
}

TEST_F(FlashTest, CheckReportsEveryLimitPassedAndWritesKeepToThem) {
    // The home limits are lower than the system's, so a request can pass the one and still fit the
    // other.
    Host::Flash::SetLimits({.homeBlocks = 2, .homeFiles = 2, .systemBlocks = 4, .systemFiles = 6});
    Put("one", std::string(kNANDBlockSize + 1, 'x'));  // two blocks
    struct Case {
        std::uint32_t blocks, files, answer;
    };
    // The flash holds the home directory, its parents, the temporary directory and one file: 5 entries.
    for (const Case c : {Case{0, 0, 0}, Case{0, 1, 0}, Case{1, 0, NAND_CHECK_HOME_NO_SPACE},
                         Case{0, 2, NAND_CHECK_HOME_NO_INODE | NAND_CHECK_SYS_NO_INODE},
                         Case{3, 0, NAND_CHECK_HOME_NO_SPACE | NAND_CHECK_SYS_NO_SPACE}}) {
        std::uint32_t answer = 99;
        ASSERT_EQ(NANDCheck(c.blocks, c.files, &answer), NAND_RESULT_OK);
        EXPECT_EQ(answer, c.answer) << c.blocks << " blocks, " << c.files << " files";
    }
    std::uint32_t blocks = 0;
    std::uint32_t files = 0;
    // The free blocks follow the system limit, 4 - 2 = 2, although the home directory has none
    // left.
    ASSERT_EQ(NANDGetAvailableArea(&blocks, &files), NAND_RESULT_OK);
    EXPECT_EQ(blocks, 2u);
    EXPECT_EQ(files, 1u);

    ASSERT_EQ(NANDCreate("two", 0x30, 0), NAND_RESULT_OK);
    EXPECT_EQ(NANDCreate("three", 0x30, 0), NAND_RESULT_MAXFILES);
    NANDFileInfo file{};
    // The empty file takes an entry but no block, so its first byte is what needs a third block.
    // The refused write leaves it empty.
    ASSERT_EQ(NANDOpen("two", &file, NAND_ACCESS_WRITE), NAND_RESULT_OK);
    EXPECT_EQ(NANDWrite(&file, "x", 1), NAND_RESULT_MAXBLOCKS);  // the home directory is full
    EXPECT_EQ(NANDClose(&file), NAND_RESULT_OK);
    EXPECT_EQ(fs::file_size(Home() / "two"), 0u);
}

TEST_F(FlashTest, InjectedAnswersAndShortTransfers) {
    Put("f", "abcdef");
    // The last argument is the number of calls to let through first; the answer is then given once
    // and later calls work normally.
    Host::Flash::InjectAnswer(Host::NandCall::Open, NAND_RESULT_ECC_CRIT, 1);
    NANDFileInfo file{};
    ASSERT_EQ(NANDOpen("f", &file, NAND_ACCESS_RW), NAND_RESULT_OK);  // skipped once
    NANDFileInfo second{};
    EXPECT_EQ(NANDOpen("f", &second, NAND_ACCESS_READ), NAND_RESULT_ECC_CRIT);
    EXPECT_EQ(NANDOpen("f", &second, NAND_ACCESS_READ), NAND_RESULT_OK);  // once only
    EXPECT_EQ(NANDClose(&second), NAND_RESULT_OK);

    // Only the next read is cut, and the position moves by what was transferred, so the second
    // read gets the remaining 4 of 6 bytes.
    Host::Flash::ShortenNext(Host::NandCall::Read, 2);
    char bytes[6] = {};
    EXPECT_EQ(NANDRead(&file, bytes, 6), 2);
    EXPECT_EQ(NANDRead(&file, bytes, 6), 4);
    ASSERT_EQ(NANDSeek(&file, 0, NAND_SEEK_SET), 0);
    Host::Flash::ShortenNext(Host::NandCall::Write, 3);
    EXPECT_EQ(NANDWrite(&file, "UVWXYZ", 6), 3);
    // An injected answer replaces the write altogether: the file keeps the three bytes of the
    // short write, UVW, and its old ending. The call is still counted.
    Host::Flash::InjectAnswer(Host::NandCall::Write, NAND_RESULT_CORRUPT);
    EXPECT_EQ(NANDWrite(&file, "UVWXYZ", 6), NAND_RESULT_CORRUPT);
    Host::Flash::InjectAnswer(Host::NandCall::Close, NAND_RESULT_UNKNOWN);
    EXPECT_EQ(NANDClose(&file), NAND_RESULT_UNKNOWN);
    EXPECT_EQ(file.hostFile, -1);  // the descriptor is gone all the same
    EXPECT_EQ(HostBytes("f"), "UVWdef");
    EXPECT_EQ(Host::Flash::Calls(Host::NandCall::Write), 3);  // Put's and the two here

    // One entry more than can be open at once. Filling every slot also shows that the failed close
    // above gave its slot back.
    std::vector<NANDFileInfo> many(kNANDMaxOpenFiles + 1);
    for (std::uint32_t i = 0; i < kNANDMaxOpenFiles; ++i) {
        ASSERT_EQ(NANDOpen("f", &many[i], NAND_ACCESS_READ), NAND_RESULT_OK);
    }
    EXPECT_EQ(NANDOpen("f", &many.back(), NAND_ACCESS_READ), NAND_RESULT_MAXFD);
    for (std::uint32_t i = 0; i < kNANDMaxOpenFiles; ++i) {
        EXPECT_EQ(NANDClose(&many[i]), NAND_RESULT_OK);
    }
}

TEST_F(FlashTest, NothingReachesTheDiskAfterThePowerCut) {
    Put("f", "old");
    NANDFileInfo file{};
    ASSERT_EQ(NANDOpen("f", &file, NAND_ACCESS_RW), NAND_RESULT_OK);
    // The one-byte write still lands and the next fails whole, so "old" becomes "nld". From then
    // on delete, create and even close answer with the fatal error.
    Host::Flash::CutPowerAfter(1);
    EXPECT_EQ(NANDWrite(&file, "n", 1), 1);
    EXPECT_EQ(NANDWrite(&file, "ew", 2), NAND_RESULT_FATAL_ERROR);
    EXPECT_TRUE(Host::Flash::PowerCut());
    EXPECT_EQ(NANDDelete("f"), NAND_RESULT_FATAL_ERROR);
    EXPECT_EQ(NANDCreate("g", 0x30, 0), NAND_RESULT_FATAL_ERROR);
    EXPECT_EQ(NANDClose(&file), NAND_RESULT_FATAL_ERROR);
    EXPECT_EQ(HostBytes("f"), "nld");
    EXPECT_FALSE(fs::exists(Home() / "g"));

    // The power cut is cleared first, so that the fatal error can only come from the missing root.
    Host::Flash::ResetFaults();
    Host::Flash::SetRoot("");
    EXPECT_EQ(NANDInit(), NAND_RESULT_FATAL_ERROR);  // no flash at all
}

TEST_F(FlashTest, RenameReplacesTheTargetWhole) {
    Put("SAVE0", "old");
    // An absolute path, since the temporary directory lies outside the home directory.
    const std::string temp = std::string(Host::Flash::TempDir()) + "/SAVE0";
    ASSERT_EQ(NANDCreate(temp.c_str(), 0x30, 0), NAND_RESULT_OK);
    NANDFileInfo file{};
    ASSERT_EQ(NANDOpen(temp.c_str(), &file, NAND_ACCESS_WRITE), NAND_RESULT_OK);
    ASSERT_EQ(NANDWrite(&file, "newer", 5), 5);
    ASSERT_EQ(NANDClose(&file), NAND_RESULT_OK);
    std::uint32_t count = 0;
    ASSERT_EQ(NANDReadDir(Host::Flash::HomeDir(), nullptr, &count), NAND_RESULT_OK);
    EXPECT_EQ(count, 1u);  // the temporary file is not in the home listing
    // Creating and writing files syncs no directory, so the single sync counted below belongs to
    // the rename.
    ASSERT_EQ(Host::Flash::DirectorySyncs(), 0);
    ASSERT_EQ(NANDRename(temp.c_str(), "SAVE0"), NAND_RESULT_OK);
    EXPECT_EQ(Host::Flash::DirectorySyncs(), 1);  // the new entry survives a power loss of the host
    EXPECT_EQ(HostBytes("SAVE0"), "newer");
    EXPECT_FALSE(fs::exists(mRoot / "tmp/SAVE0"));
    // The rename moved the file, so the source no longer exists for a second one.
    EXPECT_EQ(NANDRename(temp.c_str(), "SAVE0"), NAND_RESULT_NOEXISTS);
}

// A host that refuses a write (here a file-size limit, as a full disk would) fails the call, and standard
// error names the file below the root and the host's reason, once however often it is tried.
TEST_F(FlashTest, AHostFailureIsNamedWithItsReason) {
    Put("f", "");
    NANDFileInfo file{};
    ASSERT_EQ(NANDOpen("f", &file, NAND_ACCESS_WRITE), NAND_RESULT_OK);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process. When it is ignored, the write fails with an error
    // the flash can report.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
    // without privileges.
    small.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Declared outside the block so that the text outlives the capture, which ends before the
    // checks run.
    std::string report;
    {
        const Host::ReportCapture capture;
        // Ten bytes cannot fit under a limit of 4. The call answers with an error rather than the
        // number of bytes that did fit.
        EXPECT_EQ(NANDWrite(&file, "0123456789", 10), NAND_RESULT_UNKNOWN);
        EXPECT_EQ(NANDWrite(&file, "0123456789", 10), NAND_RESULT_UNKNOWN);
        report = capture.Text();
    }
    // The limit holds for the whole process, so it is lifted before anything else writes a file.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(NANDClose(&file), NAND_RESULT_OK);
    EXPECT_EQ(report, "save root " + mRoot.string() + ": cannot write " + (Home() / "f").string() +
                          ": File too large\n");
}

// A root that cannot hold the flash's folders is named with the host's reason and counts as full.
TEST_F(FlashTest, AnUnusableRootCountsAsFull) {
    const fs::path file = mRoot / "a-file";
    std::ofstream(file) << "x";
    // A regular file, a device and a path below a file: each has a non-directory where a folder is
    // needed, so the host gives the same reason for all three.
    for (const fs::path& root : {file, fs::path("/dev/null"), mRoot / "a-file" / "below"}) {
        SCOPED_TRACE(root);
        Host::Flash::SetRoot(root.string());
        const Host::ReportCapture capture;
        EXPECT_EQ(NANDInit(), NAND_RESULT_UNKNOWN);
        EXPECT_EQ(capture.Text(), "save root " + root.string() + ": cannot make the directory " + root.string() +
                                      "/title/vantor/data: Not a directory\n");
        std::uint32_t answer = 0;
        // The check itself succeeds; the unusable root shows only in the answer, with all four
        // bits set.
        ASSERT_EQ(NANDCheck(1, 1, &answer), NAND_RESULT_OK);
        EXPECT_EQ(answer, NAND_CHECK_HOME_NO_SPACE | NAND_CHECK_HOME_NO_INODE | NAND_CHECK_SYS_NO_SPACE |
                              NAND_CHECK_SYS_NO_INODE);
        // Starting from 1 shows that the call really writes the zeros.
        std::uint32_t blocks = 1;
        std::uint32_t files = 1;
        ASSERT_EQ(NANDGetAvailableArea(&blocks, &files), NAND_RESULT_OK);
        EXPECT_EQ(blocks + files, 0u);
        EXPECT_NE(NANDCreate("f", 0x30, 0), NAND_RESULT_OK);
    }
    // Setting the root is not enough: NANDInit has to make the folders there before the flash has
    // room again.
    Host::Flash::SetRoot(mRoot.string());  // usable again once a usable root is set and made
    ASSERT_EQ(NANDInit(), NAND_RESULT_OK);
    std::uint32_t answer = 1;
    ASSERT_EQ(NANDCheck(1, 1, &answer), NAND_RESULT_OK);
    EXPECT_EQ(answer, 0u);
}

TEST_F(FlashTest, BannerHeaderAndCommentsAreBigEndianAndCut) {
    std::vector<NANDBanner> banner(1);
    // The filler makes any byte that NANDInitBanner leaves untouched show up as 0xAA.
    std::memset(banner.data(), 0xAA, sizeof(NANDBanner));
    const std::u16string longComment(40, u'z');
    ASSERT_EQ(NANDInitBanner(banner.data(), 0x10, u"A\u00e9", longComment.c_str()), NAND_RESULT_OK);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(banner.data());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 4), "VNBN");
    EXPECT_EQ(bytes[7], 0x10);
    // Each character takes two bytes, high byte first, so the e with an acute accent (U+00E9) is
    // stored as 00 E9.
    EXPECT_EQ(bytes[0x20], 0x00);
    EXPECT_EQ(bytes[0x21], 'A');
    EXPECT_EQ(bytes[0x22], 0x00);
    EXPECT_EQ(bytes[0x23], 0xE9);
    // The second comment starts at 0x60, 64 bytes after the first, which leaves 32 units of two
    // bytes. Of the 40 characters, numbers 0 to 30 are kept and unit 31 is the terminator.
    EXPECT_EQ(bytes[0x60 + 30 * 2 + 1], 'z');
    EXPECT_EQ(bytes[0x60 + 31 * 2 + 1], 0);  // 31 characters and the terminator
    // The last byte was filled too, so a zero here shows that clearing reaches the end of the
    // banner.
    EXPECT_EQ(bytes[sizeof(NANDBanner) - 1], 0);
}

}  // namespace
