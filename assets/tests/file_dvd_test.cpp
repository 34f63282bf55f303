/*
 * Checks how file reads turn into requests to the disc drive, by comparing both the bytes that
 * arrive and the host drive's log of reads. The driver tests call RevDvd_fdd directly with a
 * handle opened in SetUp; the driver keeps a position per handle, so each read starts where the
 * last seek or read left it. The device tests go through the file operation queue or call the
 * drive's own functions. Alignment to 32 bytes is the rule behind most of the numbers.
 */
#include "assets/file/dvd_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "assets/file/file_operations.h"
#include "assets/tests/file_test_disc.h"
#include "platform/os/os_alarm.h"
#include "platform/os/os_report.h"

namespace file_dvd_test {

using file_test::DiscFixture;
using file_test::Pattern;
// One read the drive was given: disc offset, length, destination address modulo 32.
struct DiscRead {
    std::int32_t offset;
    std::int32_t length;
    std::uintptr_t addressModulo;
    // Lets whole logs be compared at once, so the number and order of the reads count as well as
    // their values.
    bool operator==(const DiscRead&) const = default;
};

std::vector<DiscRead> Logged() {
    std::vector<DiscRead> reads;
    for (const Host::Disc::Read& read : Host::Disc::Reads()) {
        reads.push_back({read.offset, read.length, read.addressModulo});
    }
    return reads;
}

// The disc driver read straight on the test's thread (the worker is idle), into a destination with a
// chosen offset from a 32-byte boundary.
class DvdDriverTest : public DiscFixture {
protected:
    void SetUp() override {
        DiscFixture::SetUp();
        Start();
        // 50000 is not a multiple of 32: the last block starts at 49984 and holds only 16 bytes of
        // the file.
        Write("a/b.bin", Pattern(50000));
        mHandle = RevDvd_fdd.Open("dvd:/a/b.bin", 1, nullptr);
        ASSERT_NE(mHandle, -1);
        // Drops whatever was logged so far, so a test sees only the reads it causes itself.
        Host::Disc::ClearReads();
    }
    void TearDown() override {
        RevDvd_fdd.Close(mHandle);
        EXPECT_EQ(Host::Disc::AlignmentViolations(), 0);
        DiscFixture::TearDown();
    }

    // Reads `size` bytes at `position` into a destination `modulo` bytes past a 32-byte boundary.
    std::vector<std::uint8_t> ReadAt(std::int32_t position, unsigned long size, std::uintptr_t modulo,
                                     unsigned long* got) {
        // The 64 spare bytes cover up to 31 lost in rounding up plus a modulo of up to 31.
        // Refilling with 0xEE keeps bytes of an earlier read from passing as new ones.
        mBuffer.assign(size + 64, 0xEE);
        auto* base = reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(mBuffer.data()) + 31) / 32 * 32);
        std::uint8_t* destination = base + modulo;
        (void)RevDvd_fdd.Seek(mHandle, static_cast<std::uint64_t>(position), 0, nullptr, -1);
        *got = RevDvd_fdd.Read(mHandle, destination, size, nullptr, -1);
        // Only the bytes reported as read are returned, so a short read shows up as a shorter
        // vector.
        return {destination, destination + *got};
    }

    // The range must lie inside the 50000 bytes; unlike a read, this does not stop at the end.
    static std::vector<std::uint8_t> Expected(std::size_t position, std::size_t size) {
        const std::vector<std::uint8_t> all = Pattern(50000);
        return {all.begin() + static_cast<std::ptrdiff_t>(position),
                all.begin() + static_cast<std::ptrdiff_t>(position + size)};
    }

    long mHandle = -1;
    std::vector<std::uint8_t> mBuffer;
};

TEST_F(DvdDriverTest, EveryReadBecomesAlignedDiscReads) {
    struct Case {
        std::int32_t position;
        unsigned long size;
        std::uintptr_t modulo;
        std::vector<DiscRead> reads;
    };
    // Fourth case: the block at 0 supplies bytes 8 to 31, which brings the destination to a
    // boundary too, so 64 bytes go straight in and the block at 96 supplies the last 12. Fifth
    // case: after the same 24-byte head the destination is 24 past a boundary, so 39976 bytes are
    // bounced: 16384 twice, then 7208 rounded up to 7232.
    const std::vector<Case> cases = {
        {40, 10, 0, {{32, 32, 0}}},                           // a short read inside one block
        {60, 10, 5, {{32, 64, 0}}},                           // crossing a block boundary: two blocks
        {0, 100, 0, {{0, 96, 0}, {96, 32, 0}}},               // straight, then the tail through the bounce buffer
        {8, 100, 8, {{0, 32, 0}, {32, 64, 0}, {96, 32, 0}}},  // head, straight, tail
        // Destination and position not congruent: every piece through the bounce buffer, 16384 at most.
        {8, 40000, 0, {{0, 32, 0}, {32, 16384, 0}, {16416, 16384, 0}, {32800, 7232, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position << " size " << c.size << " modulo " << c.modulo);
        Host::Disc::ClearReads();
        unsigned long got = 0;
        EXPECT_EQ(ReadAt(c.position, c.size, c.modulo, &got), Expected(static_cast<std::size_t>(c.position), c.size));
        EXPECT_EQ(got, c.size);
        EXPECT_EQ(Logged(), c.reads);
    }
}

TEST_F(DvdDriverTest, ReadsStopAtTheEndAndSeeksMoveThePosition) {
    unsigned long got = 0;
    EXPECT_EQ(ReadAt(49990, 100, 0, &got), Expected(49990, 10));
    EXPECT_EQ(got, 10U);
    (void)RevDvd_fdd.Seek(mHandle, 0, 2, nullptr, -1);  // to the end
    std::uint8_t byte = 0;
    EXPECT_EQ(RevDvd_fdd.Read(mHandle, &byte, 1, nullptr, -1), 0U);
    (void)RevDvd_fdd.Seek(mHandle, 10, 2, nullptr, -1);
    // Origin 2 counts back from the end, so the seek above put the position at 49990 and only 10
    // of the 16 bytes exist.
    std::uint8_t tail[16] = {};
    EXPECT_EQ(RevDvd_fdd.Read(mHandle, tail, 16, nullptr, -1), 10U);
    EXPECT_EQ(tail[0], Expected(49990, 1)[0]);
    (void)RevDvd_fdd.Seek(mHandle, 20, 1, nullptr, -1);  // beyond the end
    // Origin 1 counts from the current position, 50000 after the tail read. Past the end a read
    // must give 0 and not a remainder that wraps round.
    EXPECT_EQ(RevDvd_fdd.Read(mHandle, tail, 16, nullptr, -1), 0U);
    EXPECT_EQ(RevDvd_fdd.Getsize(mHandle), 50000U);
}

TEST_F(DvdDriverTest, NamesWithAndWithoutThePrefixOpenTheSameFile) {
    // mHandle still has this file open, so several handles to one file are live together.
    const long slash = RevDvd_fdd.Open("/a/b.bin", 1, nullptr);
    const long backslash = RevDvd_fdd.Open("dvd:\\a\\b.bin", 1, nullptr);
    EXPECT_NE(slash, -1);
    EXPECT_NE(backslash, -1);
    EXPECT_EQ(RevDvd_fdd.Getsize(slash), 50000U);
    EXPECT_EQ(RevDvd_fdd.Open("DVD:/a/b.bin", 1, nullptr), -1);  // the prefix is only removed in lower case
    EXPECT_EQ(RevDvd_fdd.Open("dvd:/a/missing.bin", 1, nullptr), -1);
    EXPECT_EQ(RevDvd_fdd.Open("dvd:/a", 1, nullptr), -1);          // a directory
    EXPECT_EQ(RevDvd_fdd.Open("dvd:/../a/b.bin", 1, nullptr), -1);  // never outside the disc
    RevDvd_fdd.Close(slash);
    RevDvd_fdd.Close(backslash);
}

TEST_F(DvdDriverTest, AFailedDiscReadEndsTheReadShortWithADiagnostic) {
    Host::ReportCapture capture;
    unsigned long got = 0;
    Host::Disc::FailNextReads(1, 1);  // the head block arrives, the straight read after it fails
    // The head block supplies bytes 8 to 31, hence 24 good bytes; the destination starts 8 past a
    // boundary so that the next piece is a separate, straight read.
    EXPECT_EQ(ReadAt(8, 1024, 8, &got), Expected(8, 24));
    EXPECT_EQ(got, 24U);
    // The reported offset is that of the failed disc read, 32, not the 8 where the request began.
    EXPECT_NE(capture.Text().find("dvd: read of 'a/b.bin' failed at offset 32 (24 of 1024 bytes read)"),
              std::string::npos);
    // The position moved by the good bytes alone.
    std::uint8_t next[8] = {};
    EXPECT_EQ(RevDvd_fdd.Read(mHandle, next, 8, nullptr, -1), 8U);
    EXPECT_EQ(std::vector<std::uint8_t>(next, next + 8), Expected(32, 8));
    // With no reads let through first, the very first block fails and nothing is delivered.
    Host::Disc::FailNextReads(1);
    EXPECT_EQ(ReadAt(0, 10, 0, &got), std::vector<std::uint8_t>{});
    EXPECT_EQ(got, 0U);
}

using DvdDeviceTest = DiscFixture;

TEST_F(DvdDeviceTest, ReadsWaitWhileTheDriveReportsAProblem) {
    Start();
    Write("c.bin", Pattern(64));
    // Opened while the drive is still well, so that only the read meets the problem.
    const int handle = FILESYS_opensync("c.bin", kFileModeRead, 100);
    ASSERT_NE(handle, 0);
    Host::Disc::SetDriveStatus(DVD_STATE_COVER_OPEN);
    std::uint8_t buffer[64] = {};
    const int id = FILESYS_read(handle, 0, buffer, 64, 100, nullptr);
    // A whole second of host time must neither fail the read nor finish it.
    Host::AdvanceTimeMilliseconds(1000);
    EXPECT_EQ(FILESYS_opstatus(id), kFileOpPending);
    Host::Disc::SetDriveStatus(DVD_STATE_BUSY);
    EXPECT_EQ(FILESYS_waitop(id), kFileOpDone);
    EXPECT_EQ(FILESYS_completeop(id), 64);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 64), Pattern(64));
    EXPECT_TRUE(FILESYS_closesync(handle, 100));
}

TEST_F(DvdDeviceTest, TheDriveRefusesMisalignedReads) {
    Write("d.bin", Pattern(64));
    // This test never calls Start, so it points the drive at the disc directory itself.
    Host::Disc::SetRoot(mRoot.string());
    DVDFileInfo info{};
    ASSERT_TRUE(DVDFastOpen(DVDConvertPathToEntrynum("d.bin"), &info));
    alignas(32) std::uint8_t buffer[96];
    // Each refused call breaks one rule alone: the address (4 past a boundary), the length (20),
    // then the disc offset (8).
    EXPECT_FALSE(DVDReadAsyncPrio(&info, buffer + 4, 32, 0, nullptr, 2));
    EXPECT_FALSE(DVDReadAsyncPrio(&info, buffer, 20, 0, nullptr, 2));
    EXPECT_FALSE(DVDReadAsyncPrio(&info, buffer, 32, 8, nullptr, 2));
    EXPECT_EQ(Host::Disc::AlignmentViolations(), 3);
    // 96 is the 64-byte file plus one block. The buffer is checked with no wait, so the host drive
    // must have filled it by the time the call returns.
    EXPECT_TRUE(DVDReadAsyncPrio(&info, buffer, 96, 0, nullptr, 2));
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 64), Pattern(64));
    EXPECT_EQ(buffer[64], 0);  // beyond the file
    EXPECT_TRUE(DVDClose(&info));
}

}  // namespace file_dvd_test
