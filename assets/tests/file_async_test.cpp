/*
 * Exercises the asynchronous whole-file loader: each test writes files with a known pattern,
 * starts loads by name and checks the bytes, sizes and finish calls that come back. The fixture
 * starts the file system before it creates a pool of four loads, and takes the pool down before
 * the disc. A load lives from the id it is given until ASYNCFILE_release hands over its buffer;
 * after that the id answers -1.
 */
#include "assets/file/async_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "assets/tests/file_test_disc.h"
#include "platform/os/os_alarm.h"

namespace file_async_test {

using file_test::DiscFixture;
using file_test::Pattern;

class AsyncFileTest : public DiscFixture {
protected:
    void SetUp() override {
        DiscFixture::SetUp();
        Start();
        ASSERT_TRUE(ASYNCFILE_init(4));
    }
    void TearDown() override {
        EXPECT_TRUE(ASYNCFILE_restore());
        DiscFixture::TearDown();
    }

    // Waits for a load, releases it and returns its bytes (an allocating load's buffer is freed).
    static std::vector<std::uint8_t> Release(int id, bool allocated, int* size = nullptr) {
        void* buffer = nullptr;
        int loaded = -1;
        EXPECT_EQ(ASYNCFILE_release(id, &buffer, &loaded), 1);
        std::vector<std::uint8_t> bytes;
        if (buffer != nullptr) {
            bytes.assign(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + loaded);
        }
        // The bytes were copied above, so freeing comes last; a buffer that belongs to the test
        // must not come through here.
        if (allocated) {
            ASYNCFILE_freebuffer(buffer);
        }
        if (size != nullptr) {
            *size = loaded;
        }
        return bytes;
    }
};

std::atomic<int> gFinished{0};
std::atomic<int> gFinishedId{0};
void CountFinish(int id) {
    ++gFinished;
    gFinishedId = id;
}
// Adds 100 instead of 1, so a wrongly accepted second finish function would show as 102 and not
// pass for a CountFinish call.
void OtherFinish(int) {
    gFinished += 100;
}

TEST_F(AsyncFileTest, WholeFilesLoadInSlices) {
    // Against slices of 32768 bytes, 70000 leaves a rest of 4464, 65536 is exactly two and 10 is
    // less than one; an empty file must still get an id and finish.
    for (const std::size_t size : {std::size_t{70000}, std::size_t{65536}, std::size_t{0}, std::size_t{10}}) {
        SCOPED_TRACE(size);
        Write("f.bin", Pattern(size, 7));
        const int id = ASYNCFILE_load("f.bin", kAsyncFileFlagAligned);
        ASSERT_NE(id, 0);
        EXPECT_EQ(Release(id, true), Pattern(size, 7));
        EXPECT_EQ(ASYNCFILE_getstatus(id), -1);  // released ids are gone
    }
    // Unsliced the same way.
    gFileSysOpts.LargeReadSliceSize = 0xFFFFFFFF;
    Write("g.bin", Pattern(70000, 1));
    EXPECT_EQ(Release(ASYNCFILE_load("g.bin", 0), true), Pattern(70000, 1));
}

TEST_F(AsyncFileTest, LoadsIntoTheCallersBufferStopAtItsSize) {
    Write("f.bin", Pattern(5000));
    std::vector<std::uint8_t> buffer(1000);
    const int id = ASYNCFILE_loadat("f.bin", buffer.data(), 1000);
    ASSERT_NE(id, 0);
    int size = 0;
    EXPECT_EQ(Release(id, false, &size), Pattern(1000));
    EXPECT_EQ(size, 1000);
}

TEST_F(AsyncFileTest, FinishFunctionsRunExactlyOnce) {
    Write("f.bin", Pattern(100));
    gFinished = 0;
    const int early = ASYNCFILE_load("f.bin", 0);
    // The load may be running or done by now; the count must come out as 1 either way.
    ASYNCFILE_setcallback(early, &CountFinish);
    while (ASYNCFILE_getstatus(early) == 0) {
        Host::AdvanceTimeMilliseconds(1);
    }
    EXPECT_EQ(gFinished, 1);
    EXPECT_EQ(gFinishedId, early);

    const int late = ASYNCFILE_load("f.bin", 0);
    while (ASYNCFILE_getstatus(late) == 0) {
        Host::AdvanceTimeMilliseconds(1);
    }
    ASYNCFILE_setcallback(late, &CountFinish);  // finished already: called at once
    EXPECT_EQ(gFinished, 2);
    EXPECT_EQ(gFinishedId, late);
    ASYNCFILE_setcallback(late, &OtherFinish);  // one finish function per load
    EXPECT_EQ(gFinished, 2);
    (void)Release(early, true);
    (void)Release(late, true);
    EXPECT_EQ(ASYNCFILE_release(late, nullptr, nullptr), -1);
}

TEST_F(AsyncFileTest, MissingFilesFinishEmptyAndThePoolIsBounded) {
    const int missing = ASYNCFILE_load("missing.bin", 0);
    ASSERT_NE(missing, 0);
    // Starts as a non-null address, its own, so the null seen below must have been written by the
    // release.
    void* buffer = &buffer;
    int size = -1;
    EXPECT_EQ(ASYNCFILE_release(missing, &buffer, &size), 1);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(ASYNCFILE_load("cd:/x", 0), 0);  // the open cannot be queued

    Write("f.bin", Pattern(10));
    std::vector<int> ids;
    // Four loads fit the pool made in SetUp only if the missing and the refused load above gave
    // their places back.
    for (int i = 0; i < 4; ++i) {
        ids.push_back(ASYNCFILE_load("f.bin", 0));
        EXPECT_NE(ids.back(), 0);
    }
    EXPECT_EQ(ASYNCFILE_load("f.bin", 0), 0);
    EXPECT_FALSE(ASYNCFILE_init(8));  // not while loads are live
    for (const int id : ids) {
        EXPECT_EQ(Release(id, true), Pattern(10));
    }
    EXPECT_EQ(ASYNCFILE_getstatus(0), -1);
    EXPECT_TRUE(ASYNCFILE_restore());
    EXPECT_EQ(ASYNCFILE_load("f.bin", 0), 0);  // no pool, no loads
    // Gives TearDown a pool to restore.
    EXPECT_TRUE(ASYNCFILE_init(1));
}

}  // namespace file_async_test
