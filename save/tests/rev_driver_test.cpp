/*
 * Runs the save driver against a flash emulated in a host directory and compares its results with
 * the bytes on disk. Save and Load each take one file through open, transfer and close, and most
 * tests build on them. Faults, limits and power cuts are set on Host::Flash, which is global, so
 * the fixture gives each test a fresh root and clears the faults afterwards. A file is an 8-byte
 * header, the user data and zeros up to whole sectors; a save normally goes through a temporary
 * copy, so a failed one leaves the old file intact.
 */
#include "save/memvocard/rev_driver.h"
#include "foundation/containers/default_allocator.h"
#include "platform/nand/nand.h"
#include "save/memvocard/memvo_memory.h"
#include "tests/support/test_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace rev_driver_test {

using namespace Memvo;
namespace fs = std::filesystem;

constexpr int kSector = REVDriver::MEMCARD_SECTOR_SIZE;

// The values run from 1 to 251, so none can be mistaken for the zero padding. The pattern repeats
// every 251 bytes, which does not divide a sector, so swapped sectors would show, and different
// small seeds differ at every position.
[[nodiscard]] std::vector<char> Pattern(std::size_t size, int seed) {
    std::vector<char> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(seed)) % 251 + 1);
    }
    return bytes;
}

class DriverTest : public testing::Test {
protected:
    void SetUp() override {
        mRoot = test_directory::FreshFlash("driver");
        gAllocator = TOLV::Common::DefaultIAllocator::GetSingletonPtr();
    }
    void TearDown() override {
        // Injected faults and limits live in global state and would otherwise hit the next test.
        Host::Flash::ResetFaults();
        Host::Flash::SetRoot("");
        fs::remove_all(mRoot);
    }
    [[nodiscard]] fs::path Home() const { return mRoot / "title/vantor/data"; }
    // A missing file reads as an empty string, so compare with the expected bytes or size.
    [[nodiscard]] std::string HostBytes(const char* name) const {
        std::ifstream in(Home() / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void PutHostFile(const char* name, const std::string& bytes) const {
        // The temporary stream is destroyed at the end of the statement, so the bytes are on disk
        // before the driver looks.
        std::ofstream(Home() / name, std::ios::binary) << bytes;
    }
    [[nodiscard]] FileInfo Info(const char* name, int size) const {
        FileInfo info;
        info.fileName = name;
        info.fileByteSize = size;
        return info;
    }
    // One whole save through the driver; the first failing result, else CR_SUCCESS.
    ICardResult Save(REVDriver& driver, const char* name, const std::vector<char>& data) {
        const FileInfo info = Info(name, static_cast<int>(data.size()));
        OpenFileDescriptor* handle = nullptr;
        ICardResult result = driver.OpenFile(0, &info, FileOpenMode(FOM_READ_WRITE | FOM_CREATE), &handle);
        if (result != CR_SUCCESS) {
            return result;
        }
        int written = 0;
        result = driver.WriteFile(handle, data.data(), static_cast<int>(data.size()), &written);
        // Closes even after a failed write, so that the descriptor is given back. Closing also
        // writes the last sector, so its result counts as part of the save, but an earlier write
        // error takes precedence.
        const ICardResult closed = driver.CloseFile(handle);
        return result != CR_SUCCESS ? result : closed;
    }
    // The user data of a file, or why it could not be read.
    ICardResult Load(REVDriver& driver, const char* name, std::vector<char>* data) {
        const FileInfo info = Info(name, 0);
        OpenFileDescriptor* handle = nullptr;
        ICardResult result = driver.OpenFile(0, &info, FOM_READ, &handle);
        if (result != CR_SUCCESS) {
            return result;
        }
        // The size passed to OpenFile is 0, so the real length is taken from the header that the
        // driver has read.
        const auto* file = static_cast<REVFileDescriptor*>(handle);
        data->assign(file->mFileHeader.mUserDataSize, 0);
        int got = 0;
        result = driver.ReadFile(handle, data->data(), static_cast<int>(data->size()), &got);
        // There is no close on this path: a read that ends in a range error has already closed the
        // handle, as the seek test checks.
        if (result != CR_SUCCESS) {
            return result;
        }
        return driver.CloseFile(handle);
    }
    fs::path mRoot;
};

TEST_F(DriverTest, AFileIsAHeaderTheDataAndZerosToWholeSectors) {
    REVDriver driver(nullptr);
    EXPECT_STREQ(driver.HomePath(), Host::Flash::HomeDir());
    const std::vector<char> data = Pattern(8192, 1);
    ASSERT_EQ(Save(driver, "KSTRBQ0", data), CR_SUCCESS);
    const std::string bytes = HostBytes("KSTRBQ0");
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(kSector));
    // The header holds two big-endian numbers: 0x2008 is 8,200, the data plus 8 header bytes, and
    // 0x2000 is 8,192. The explicit length is needed because the literal contains zero bytes.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x00\x00\x20\x08\x00\x00\x20\x00", 8));  // {8,200, 8,192}
    EXPECT_EQ(bytes.substr(8, 8192), std::string(data.begin(), data.end()));
    EXPECT_EQ(bytes.substr(8200), std::string(kSector - 8200, '\0'));

    std::vector<char> back;
    ASSERT_EQ(Load(driver, "KSTRBQ0", &back), CR_SUCCESS);
    EXPECT_EQ(back, data);

    struct Case {
        int size;
        std::uint32_t blocks;
    };
    // The header counts towards the blocks. 16,376 bytes plus 8 fill one sector of 16,384 exactly
    // and one byte more needs a second; an empty file still takes one. Three full sectors of data
    // therefore need four.
    for (const Case c : {Case{0, 1}, Case{8192, 1}, Case{16376, 1}, Case{16377, 2}, Case{3 * kSector, 4}}) {
        const FileInfo info = Info("x", c.size);
        // Starts at 9 so that the 0 checked below must have been written by the call.
        unsigned int out = 9;
        EXPECT_EQ(driver.GetFileBlocks(0, &info, &out), c.blocks) << c.size;
        EXPECT_EQ(out, 0u);
    }
}

TEST_F(DriverTest, FilesOfSeveralSectorsReadSeekAndStopAtTheirEnd) {
    REVDriver driver(nullptr);
    const std::vector<char> data = Pattern(40000, 2);
    ASSERT_EQ(Save(driver, "BIG", data), CR_SUCCESS);
    // 40,000 bytes and the header make 40,008, which rounds up to three sectors.
    EXPECT_EQ(HostBytes("BIG").size(), static_cast<std::size_t>(3 * kSector));
    std::vector<char> back;
    ASSERT_EQ(Load(driver, "BIG", &back), CR_SUCCESS);
    EXPECT_EQ(back, data);

    const FileInfo info = Info("BIG", 0);
    OpenFileDescriptor* handle = nullptr;
    ASSERT_EQ(driver.OpenFile(0, &info, FOM_READ, &handle), CR_SUCCESS);
    char byte = 0;
    // Positions count from the start of the user data, not of the header. Reading one byte moves
    // on to 20,001, so seeking 99 further lands on 20,100. Going back to 0 makes the driver return
    // to an earlier sector.
    ASSERT_EQ(driver.Seek(handle, 20000, SF_SET), CR_SUCCESS);
    ASSERT_EQ(driver.ReadFile(handle, &byte, 1, nullptr), CR_SUCCESS);
    EXPECT_EQ(byte, data[20000]);
    ASSERT_EQ(driver.Seek(handle, 99, SF_CUR), CR_SUCCESS);
    ASSERT_EQ(driver.ReadFile(handle, &byte, 1, nullptr), CR_SUCCESS);
    EXPECT_EQ(byte, data[20100]);
    ASSERT_EQ(driver.Seek(handle, 0, SF_SET), CR_SUCCESS);
    ASSERT_EQ(driver.ReadFile(handle, &byte, 1, nullptr), CR_SUCCESS);
    EXPECT_EQ(byte, data[0]);
    // The refused seek leaves the handle open, since the next seek on it has to succeed.
    EXPECT_EQ(driver.Seek(handle, 3 * kSector, SF_SET), CR_RANGE_ERROR);

    ASSERT_EQ(driver.Seek(handle, 3 * kSector - 9, SF_SET), CR_SUCCESS);  // the last byte on the flash
    std::vector<char> tail(4);
    int got = -1;
    // The limit is the end of the last sector, not the 40,000 bytes of user data. Position 49,143
    // plus the header is byte 49,151, so one of the four bytes is delivered and counted before the
    // range error.
    EXPECT_EQ(driver.ReadFile(handle, tail.data(), 4, &got), CR_RANGE_ERROR);
    EXPECT_EQ(got, 1);
    EXPECT_EQ(driver.ReadFile(handle, tail.data(), 1, &got), CR_ERROR);  // the range error closed it
    EXPECT_EQ(driver.CloseFile(handle), CR_ERROR);
}

TEST_F(DriverTest, FlashAnswersBecomeDriverResults) {
    REVDriver driver(nullptr);
    ASSERT_EQ(Save(driver, "F", Pattern(100, 3)), CR_SUCCESS);
    struct Case {
        std::int32_t answer;
        ICardResult result;
    };
    // The names do not match one to one: the flash's CORRUPT becomes CR_DAMAGED, while
    // authentication and critical ECC errors become CR_CORRUPT. A missing file has its own result,
    // and the other answers here end as CR_ERROR.
    const Case opens[] = {{NAND_RESULT_NOEXISTS, CR_NOFILE},        {NAND_RESULT_CORRUPT, CR_DAMAGED},
                          {NAND_RESULT_AUTHENTICATION, CR_CORRUPT}, {NAND_RESULT_ECC_CRIT, CR_CORRUPT},
                          {NAND_RESULT_INVALID, CR_ERROR},          {NAND_RESULT_MAXFD, CR_ERROR},
                          {NAND_RESULT_FATAL_ERROR, CR_ERROR},      {NAND_RESULT_UNKNOWN, CR_ERROR}};
    std::vector<char> back;
    for (const Case& c : opens) {
        // The injected answer applies to the next call of that kind, so it is set again before
        // each load.
        Host::Flash::InjectAnswer(Host::NandCall::Open, c.answer);
        EXPECT_EQ(Load(driver, "F", &back), c.result) << c.answer;
    }
    // A sector read that fails or comes short.
    for (const Case& c : {Case{NAND_RESULT_ECC_CRIT, CR_CORRUPT}, Case{NAND_RESULT_AUTHENTICATION, CR_CORRUPT},
                          Case{NAND_RESULT_CORRUPT, CR_DAMAGED}, Case{NAND_RESULT_UNKNOWN, CR_ERROR}}) {
        Host::Flash::InjectAnswer(Host::NandCall::Read, c.answer);
        EXPECT_EQ(Load(driver, "F", &back), c.result) << c.answer;
    }
    Host::Flash::ShortenNext(Host::NandCall::Read, 100);
    EXPECT_EQ(Load(driver, "F", &back), CR_ERROR);
    // Failed writes are passed on, also the last sector's, written when the file is closed.
    for (const Case& c : {Case{NAND_RESULT_CORRUPT, CR_DAMAGED}, Case{NAND_RESULT_UNKNOWN, CR_ERROR}}) {
        Host::Flash::InjectAnswer(Host::NandCall::Write, c.answer);
        EXPECT_EQ(Save(driver, "F", Pattern(100, 4)), c.result) << c.answer;
        // The last argument lets one write pass first. The file needs two sectors, so the first
        // write succeeds and the second, made while closing, gets the fault.
        Host::Flash::InjectAnswer(Host::NandCall::Write, c.answer, 1);
        EXPECT_EQ(Save(driver, "G", Pattern(kSector + 100, 4)), c.result) << c.answer;
    }
    Host::Flash::ShortenNext(Host::NandCall::Write, 10);
    EXPECT_EQ(Save(driver, "F", Pattern(100, 4)), CR_ERROR);
    Host::Flash::InjectAnswer(Host::NandCall::Close, NAND_RESULT_CORRUPT);
    EXPECT_EQ(Save(driver, "F", Pattern(100, 4)), CR_DAMAGED);
    Host::Flash::InjectAnswer(Host::NandCall::Create, NAND_RESULT_CORRUPT);
    EXPECT_EQ(Save(driver, "NEW", Pattern(100, 4)), CR_DAMAGED);
    Host::Flash::InjectAnswer(Host::NandCall::GetStatus, NAND_RESULT_UNKNOWN);
    EXPECT_EQ(Save(driver, "NEW", Pattern(100, 4)), CR_ERROR);
    ASSERT_EQ(Load(driver, "F", &back), CR_SUCCESS);
    EXPECT_EQ(back, Pattern(100, 3));  // every failed save left the old bytes
}

TEST_F(DriverTest, HeadersThatDoNotFitTheFileAreRefused) {
    REVDriver driver(nullptr);
    // Hand-assembled: a big-endian header {file size, user data size}, then zeros to a whole sector.
    const auto file = [](const char(&header)[9]) {
        std::string bytes(kSector, '\0');
        bytes.replace(0, 8, std::string(header, 8));
        return bytes;
    };
    // 0x88 is 136, the 128 bytes of user data plus the header, so the two sizes agree.
    PutHostFile("GOOD", file("\x00\x00\x00\x88\x00\x00\x00\x80"));  // 128 bytes of user data
    std::vector<char> back;
    ASSERT_EQ(Load(driver, "GOOD", &back), CR_SUCCESS);
    EXPECT_EQ(back.size(), 128u);

    // 0x100 is 256, but 128 bytes of user data call for 136.
    PutHostFile("SIZES", file("\x00\x00\x01\x00\x00\x00\x00\x80"));  // the two sizes disagree
    EXPECT_EQ(Load(driver, "SIZES", &back), CR_CORRUPT);
    std::string huge(kSector, '\0');
    // Here the sizes do agree, 65,536 plus 8, but the file is a single sector, so the claimed
    // length cannot be there.
    huge.replace(0, 8, std::string("\x00\x01\x00\x08\x00\x01\x00\x00", 8));  // more than the flash holds
    PutHostFile("HUGE", huge);
    EXPECT_EQ(Load(driver, "HUGE", &back), CR_CORRUPT);
    PutHostFile("SHORT", std::string("\x00\x00\x00\x10\x00\x00\x00\x08", 8));  // not a whole sector
    EXPECT_EQ(Load(driver, "SHORT", &back), CR_ERROR);
    // Added after the driver was built, so its start-up removal of empty entries does not take
    // this file away.
    PutHostFile("EMPTY", "");
    EXPECT_EQ(Load(driver, "EMPTY", &back), CR_RANGE_ERROR);
    // Each bad file is loaded as often as there are descriptors. If one refusal kept its slot,
    // they would run out and the last load of GOOD would fail.
    for (const char* name : {"SIZES", "HUGE", "SHORT", "EMPTY"}) {
        // Every refusal gave its slot back.
        for (int i = 0; i < REVDriver::kNumDescriptors; ++i) {
            (void)Load(driver, name, &back);
        }
    }
    ASSERT_EQ(Load(driver, "GOOD", &back), CR_SUCCESS);
}

TEST_F(DriverTest, APowerCutDuringASaveLeavesTheOldBytesOrTheNew) {
    // Three sectors: written in place, a cut between two sector writes would leave a mix.
    const std::vector<char> oldData = Pattern(40000, 5);
    const std::vector<char> newData = Pattern(40000, 6);
    // Each pass lets one more flash call through before the power goes, so the cut falls at every
    // step of the save in turn. The first pass that finishes without a cut ends the loop and must
    // find the new data.
    for (int cut = 0;; ++cut) {
        Host::Flash::ResetFaults();
        {
            REVDriver driver(nullptr);
            ASSERT_EQ(Save(driver, "KSTRBQ0", oldData), CR_SUCCESS);
            // Set after the old data is stored, so only the calls of the second save are counted.
            Host::Flash::CutPowerAfter(cut);
            (void)Save(driver, "KSTRBQ0", newData);
        }
        // Read before ResetFaults clears the state. The block above has destroyed the old driver
        // by now, and the fresh one plays the part of a restart.
        const bool wasCut = Host::Flash::PowerCut();
        Host::Flash::ResetFaults();
        REVDriver fresh(nullptr);
        std::vector<char> back;
        ASSERT_EQ(Load(fresh, "KSTRBQ0", &back), CR_SUCCESS) << "cut after " << cut << " calls";
        EXPECT_TRUE(back == oldData || back == newData) << "cut after " << cut << " calls";
        // What the interrupted save left in the temporary directory must be gone once the new
        // driver has started.
        EXPECT_TRUE(fs::is_empty(mRoot / "tmp")) << "cut after " << cut << " calls";
        if (!wasCut) {
            EXPECT_EQ(back, newData);
            break;
        }
    }
}

// The first save has no old entry to fall back on: a cut leaves an empty entry, which the next start
// removes quietly, so the flash holds no save or the whole one, never a damaged one.
TEST_F(DriverTest, APowerCutDuringTheFirstSaveLeavesNoSaveOrTheWholeOne) {
    // With the header this fills exactly one sector.
    const std::vector<char> data = Pattern(kSector - 8, 3);
    for (int cut = 0;; ++cut) {
        // Makes every pass a first save again; remove_all accepts that the file is missing.
        fs::remove_all(Home() / "KSTRBQ0");
        Host::Flash::ResetFaults();
        {
            REVDriver driver(nullptr);
            Host::Flash::CutPowerAfter(cut);
            (void)Save(driver, "KSTRBQ0", data);
        }
        const bool wasCut = Host::Flash::PowerCut();
        Host::Flash::ResetFaults();
        REVDriver fresh(nullptr);
        std::vector<char> back;
        const ICardResult loaded = Load(fresh, "KSTRBQ0", &back);
        if (loaded == CR_NOFILE) {
            // Finding no save is acceptable only if the power was cut; a completed save must be
            // found.
            EXPECT_TRUE(wasCut);
            EXPECT_FALSE(fs::exists(Home() / "KSTRBQ0")) << "cut after " << cut << " calls";
        } else {
            ASSERT_EQ(loaded, CR_SUCCESS) << "cut after " << cut << " calls";
            EXPECT_EQ(back, data) << "cut after " << cut << " calls";
        }
        if (!wasCut) {
            EXPECT_EQ(loaded, CR_SUCCESS);
            break;
        }
    }
    PutHostFile("OTHER", "");  // an empty entry of any name goes; one with bytes stays
    PutHostFile("KEPT", "k");
    // The constructor does the clearing, so a second driver is built just for that.
    const REVDriver again(nullptr);
    EXPECT_FALSE(fs::exists(Home() / "OTHER"));
    EXPECT_EQ(HostBytes("KEPT"), "k");
}

TEST_F(DriverTest, WithoutRoomForASecondCopyTheSaveOverwritesInPlace) {
    REVDriver driver(nullptr);
    ASSERT_EQ(Save(driver, "KSTRBQ0", Pattern(8192, 7)), CR_SUCCESS);
    // These limits have no room for a second copy next to the file already stored. The save must
    // still succeed, and the unchanged count of renames shows that it did not go through a
    // temporary file.
    Host::Flash::SetLimits({.homeBlocks = 1, .homeFiles = 1, .systemBlocks = 1, .systemFiles = 64});
    const int renames = Host::Flash::Calls(Host::NandCall::Rename);
    ASSERT_EQ(Save(driver, "KSTRBQ0", Pattern(8192, 8)), CR_SUCCESS);
    EXPECT_EQ(Host::Flash::Calls(Host::NandCall::Rename), renames);
    std::vector<char> back;
    ASSERT_EQ(Load(driver, "KSTRBQ0", &back), CR_SUCCESS);
    EXPECT_EQ(back, Pattern(8192, 8));
}

TEST_F(DriverTest, ListingsHideTheBannerAndCountSpace) {
    REVDriver driver(nullptr);
    FindInfoStruct found;
    EXPECT_EQ(driver.FindFirst(&found), CR_NOFILE);
    PutHostFile("banner.bin", std::string(100, 'b'));
    EXPECT_EQ(driver.FindFirst(&found), CR_NOFILE);
    // A name that merely begins with banner.bin is hidden from the listing as well.
    PutHostFile("banner.bin2", "c");
    PutHostFile("KSTRBQ0", std::string(kSector, 's'));
    PutHostFile("A", "aa");
    PutHostFile(std::string(20, 'L').c_str(), "long");  // not a flash name
    std::vector<std::string> names;
    // FindNext takes no argument and fills the structure given to FindFirst, so that structure
    // must stay alive for the whole listing.
    for (ICardResult r = driver.FindFirst(&found); r == CR_SUCCESS; r = driver.FindNext()) {
        names.emplace_back(found.fileName);
        EXPECT_EQ(found.fileSize, static_cast<int>(HostBytes(found.fileName).size()));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A", "KSTRBQ0"}));
    EXPECT_EQ(driver.FindNext(), CR_NOFILE);

    int bytes = 0;
    int files = 0;
    ASSERT_EQ(driver.GetOccupiedSpace(&bytes, &files), CR_SUCCESS);
    // Unlike the listing, the totals include both banner files, which gives four files and 16,487
    // bytes. The name of 20 letters is left out of both.
    EXPECT_EQ(files, 4);
    EXPECT_EQ(bytes, 100 + 1 + kSector + 2);
    Host::Flash::InjectAnswer(Host::NandCall::ReadDir, NAND_RESULT_UNKNOWN);
    EXPECT_EQ(driver.GetOccupiedSpace(&bytes, &files), CR_ERROR);
}

TEST_F(DriverTest, SpaceQuestionsClearTheFlagsOfEveryLimitPassed) {
    REVDriver driver(nullptr);
    Host::Flash::SetLimits({.homeBlocks = 10, .homeFiles = 2, .systemBlocks = 20, .systemFiles = 64});
    struct Case {
        unsigned long blocks, files;
        bool result, sysBlocks, sysFiles, homeBlocks, homeFiles;
    };
    // The home directory is empty, so the request alone is held against the limits. Reaching a
    // limit is allowed: 10 blocks and 2 files pass, 11 blocks clear only the home block flag, and
    // 21 clear the system one too. The result is true only when all four flags are.
    const Case cases[] = {
        {0, 0, true, true, true, true, true},      {10, 2, true, true, true, true, true},
        {11, 1, false, true, true, false, true},   {21, 3, false, false, true, false, false},
        {1, 100, false, true, false, true, false},
    };
    for (const Case& c : cases) {
        // The flags start as false, so each true must come from the call.
        bool flags[4] = {};
        EXPECT_EQ(driver.IsSufficientSpace(c.blocks, c.files, &flags[0], &flags[1], &flags[2], &flags[3]), c.result);
        EXPECT_EQ(flags[0], c.sysBlocks) << c.blocks << "/" << c.files;
        EXPECT_EQ(flags[1], c.sysFiles) << c.blocks << "/" << c.files;
        EXPECT_EQ(flags[2], c.homeBlocks) << c.blocks << "/" << c.files;
        EXPECT_EQ(flags[3], c.homeFiles) << c.blocks << "/" << c.files;
    }
    Host::Flash::InjectAnswer(Host::NandCall::Check, NAND_RESULT_UNKNOWN);
    bool flags[4] = {};
    // When the check itself fails, the answer is no but every flag stays set. A caller can thus
    // tell a failed question from a lack of space, which clears at least one flag.
    EXPECT_FALSE(driver.IsSufficientSpace(1, 1, &flags[0], &flags[1], &flags[2], &flags[3]));
    EXPECT_TRUE(flags[0] && flags[1] && flags[2] && flags[3]);
}

}  // namespace rev_driver_test
