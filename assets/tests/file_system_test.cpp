/*
 * Checks how the file layer picks a device for a name, keeps its search path and device table, and
 * exchanges its option record. The tests run on a temporary disc: options are changed before
 * Start, while devices and search locations are added after it. NamedDriver plays an archive
 * device whose Open logs the full name it was asked for and accepts a single one, so a test can
 * see which locations were tried and in what order.
 */
#include "assets/file/file_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/file/device_driver.h"
#include "assets/file/file_operations.h"
#include "assets/file/file_records.h"
#include "assets/tests/file_test_disc.h"

namespace file_system_test {

using file_test::DiscFixture;
using file_test::Pattern;

// A driver that only answers to names it holds, for the search path and name selection.
class NamedDriver final : public OrvikFile::DeviceDriver {
public:
    NamedDriver(const char* device, std::string held) : DeviceDriver(device), mHeld(std::move(held)) {}
    // The whole name is compared, prefix included, so a relative "held.txt" matches only once the
    // walk has put "bf:/" in front. Refused names are logged too, which lets a test prove that
    // this device was asked before the disc.
    long Open(const char* name, int, long*) override {
        opened.emplace_back(name);
        return mHeld == name ? 7 : -1;
    }
    void Close(long) override { ++closes; }
    unsigned long Read(long, void*, unsigned long, DeviceDriver*, long) override { return 0; }
    std::uint64_t Seek(long, std::uint64_t position, int, DeviceDriver*, long) override { return position; }
    // No disc file in these tests has this size, so 1234 shows that the answer came from this
    // driver.
    std::uint64_t Getsize(long) override { return 1234; }

    std::vector<std::string> opened;
    int closes = 0;

private:
    std::string mHeld;
};

// The drivers outlive the file layer, which the fixture ends.
class FileSystemTest : public DiscFixture {
protected:
    NamedDriver archive{"bf:", "bf:/held.txt"};
    NamedDriver extra{"x:", ""};
    NamedDriver more{"y:", ""};
};

TEST_F(FileSystemTest, StartsWithTheNullAndDiscDevicesAndTheDiscSearchPath) {
    Start();
    EXPECT_EQ(OrvikFile::GetDeviceIndex(FILE_nametodevice("null:x")), 0);
    EXPECT_EQ(OrvikFile::GetDeviceIndex(FILE_nametodevice("dvd:/x")), 1);
    EXPECT_EQ(OrvikFile::GetDeviceIndex(FILE_nametodevice("DVD:/x")), 1);  // prefixes ignore case
    EXPECT_EQ(FILE_nametodevice("cd:/x"), nullptr);
    // A leading slash without a prefix takes the device of location 0. A name with neither yields
    // device 0, since its real device is only known once the locations have been tried.
    EXPECT_EQ(OrvikFile::GetDeviceIndex(FILE_nametodevice("/x")), 1);      // the first location's device
    EXPECT_EQ(OrvikFile::GetDeviceIndex(FILE_nametodevice("a/b.txt")), 0);  // the search walk
    ASSERT_EQ(OrvikFile::GetSearchLocationCount(), 1);
    EXPECT_STREQ(OrvikFile::GetSearchLocation(0), "dvd:");
    EXPECT_TRUE(OrvikFile::IsDeviceRunning(OrvikFile::GetDevice(1)));
    EXPECT_FALSE(OrvikFile::IsDeviceRunning(OrvikFile::GetDevice(0)));
}

TEST_F(FileSystemTest, OptionsAreExchangedByTheRecordsOwnSize) {
    struct Longer {
        FILESYSOPTS options;
        std::uint8_t extra[8];
    } longer{};
    // Filled with a nonzero pattern so that zeros in the extra bytes can only have been written by
    // FILE_getopts. The size must be set after the fill, because it tells the call how long the
    // caller's record is.
    std::memset(&longer, 0xAB, sizeof longer);
    longer.options.size = static_cast<std::int32_t>(sizeof longer);
    EXPECT_EQ(FILE_getopts(&longer.options), 1);
    EXPECT_EQ(longer.options.size, kFileSysOptsSize);
    EXPECT_EQ(longer.options.MaxOpenFiles, 8);
    EXPECT_EQ(longer.options.LargeReadSliceSize, 32768U);
    for (const std::uint8_t b : longer.extra) {
        EXPECT_EQ(b, 0);
    }

    // A shorter record clears what it does not carry.
    FILESYSOPTS shorter = FileSysDefaultOptions();
    // The size ends the record just before MaxFileOps, so that field counts as not carried even
    // though the defaults gave it a value.
    shorter.size = static_cast<std::int32_t>(offsetof(FILESYSOPTS, MaxFileOps));
    shorter.MaxOpenFiles = 32;
    EXPECT_EQ(FILE_setopts(&shorter), 1);
    EXPECT_EQ(gFileSysOpts.MaxOpenFiles, 32);
    EXPECT_EQ(gFileSysOpts.MaxFileOps, 0);
    EXPECT_EQ(FILE_init(nullptr, 0), 0);  // unusable options are refused
}

TEST_F(FileSystemTest, SearchPathsSplitAndGrow) {
    // Set before Start, since the file layer starts with the options as they are then. Four
    // locations leave room for the three used below and make five too many.
    gFileSysOpts.nSearchLocs = 4;
    Start();
    // The separator is the semicolon, and a trailing slash or backslash is dropped. No device has
    // these prefixes, so the path accepts locations without looking for their device.
    ASSERT_TRUE(OrvikFile::SetSearchPath("a:/;b:\\"));
    ASSERT_EQ(OrvikFile::GetSearchLocationCount(), 2);
    EXPECT_STREQ(OrvikFile::GetSearchLocation(0), "a:");
    EXPECT_STREQ(OrvikFile::GetSearchLocation(1), "b:");
    // Passing true puts the new location in front and moves the others back by one.
    ASSERT_TRUE(OrvikFile::AddSearchLocation("c:", true));
    ASSERT_EQ(OrvikFile::GetSearchLocationCount(), 3);
    EXPECT_STREQ(OrvikFile::GetSearchLocation(0), "c:");
    EXPECT_STREQ(OrvikFile::GetSearchLocation(1), "a:");
    EXPECT_STREQ(OrvikFile::GetSearchLocation(2), "b:");
    // Beyond the table or the buffer the old path stays.
    EXPECT_FALSE(OrvikFile::SetSearchPath("a:;b:;c:;d:;e:"));
    EXPECT_FALSE(OrvikFile::SetSearchPath(std::string(2000, 'x').c_str()));
    EXPECT_EQ(OrvikFile::GetSearchLocationCount(), 3);
}

TEST_F(FileSystemTest, RelativeNamesWalkTheLocationsInOrder) {
    Start();
    ASSERT_EQ(OrvikFile::AddDevice(&archive, 0), 2);
    ASSERT_TRUE(OrvikFile::AddSearchLocation("bf:", true));
    Write("disc.txt", Pattern(40));

    // The same "/x" gave device 1 at start-up; it follows location 0, which is now "bf:".
    EXPECT_EQ(OrvikFile::GetDeviceIndex(FILE_nametodevice("/x")), 2);
    const int held = FILESYS_opensync("held.txt", kFileModeRead, 100);
    ASSERT_NE(held, 0);
    EXPECT_EQ(FILESYS_sizesync(held, 100), 1234);
    EXPECT_TRUE(FILESYS_closesync(held, 100));

    const int disc = FILESYS_opensync("disc.txt", kFileModeRead, 100);
    ASSERT_NE(disc, 0);
    EXPECT_EQ(FILESYS_sizesync(disc, 100), 40);
    EXPECT_TRUE(FILESYS_closesync(disc, 100));
    // One entry per relative open so far: "held.txt" was accepted here, and "disc.txt" was refused
    // and then found on the disc.
    ASSERT_EQ(archive.opened.size(), 2U);
    EXPECT_EQ(archive.opened[1], "bf:/disc.txt");  // asked first, then the disc

    EXPECT_EQ(FILESYS_opensync("missing.txt", kFileModeRead, 100), 0);
    EXPECT_EQ(FILESYS_opensync("cd:/disc.txt", kFileModeRead, 100), 0);  // no such device: nothing queued
}

TEST_F(FileSystemTest, ProbesAndInformationQueriesUseNoHandleRecord) {
    // With a single record, a probe that took one and kept it would make the real open below fail.
    gFileSysOpts.MaxOpenFiles = 1;
    Start();
    Write("a/b.bin", Pattern(100));
    EXPECT_TRUE(FILE_exists("a/b.bin"));
    EXPECT_TRUE(FILE_exists("dvd:/a/b.bin"));
    EXPECT_FALSE(FILE_exists("DVD:/a/b.bin"));  // selects the disc but keeps its prefix
    EXPECT_FALSE(FILE_exists("a/c.bin"));
    EXPECT_EQ(FILE_size("a/b.bin"), 100);
    EXPECT_EQ(FILE_size("a/c.bin"), 0);
    std::uint64_t location = 1;
    std::uint64_t size = 0;
    EXPECT_TRUE(OrvikFile::GetInfoFastByName("dvd:/a/b.bin", kFileModeRead, location, size));
    EXPECT_EQ(size, 100U);
    // The size still holds 100 from the query before, so the 0 checked next was written by the
    // failed call.
    EXPECT_FALSE(OrvikFile::GetInfoFastByName("a/c.bin", kFileModeRead, location, size));
    EXPECT_EQ(size, 0U);
    // The one handle record is free again: a real open still works, a second one does not.
    const int handle = FILESYS_opensync("a/b.bin", kFileModeRead, 100);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(FILESYS_opensync("a/b.bin", kFileModeRead, 100), 0);
    EXPECT_TRUE(FILESYS_closesync(handle, 100));
}

TEST_F(FileSystemTest, AddingDevicesStopsAtTheRecordCount) {
    Start();
    EXPECT_EQ(OrvikFile::AddDevice(&extra, 0), 2);
    // Null, disc and the first added device fill the table, so the next one gets -1. Removing
    // device 2 frees its index for reuse, and its prefix stops resolving.
    EXPECT_EQ(OrvikFile::AddDevice(&more, 0), -1);
    OrvikFile::RemoveDevice(2);
    EXPECT_EQ(OrvikFile::AddDevice(&more, 0), 2);
    EXPECT_EQ(OrvikFile::GetDeviceIndex(FILE_nametodevice("Y:/z")), 2);
    EXPECT_EQ(FILE_nametodevice("x:/z"), nullptr);
}

}  // namespace file_system_test
