/*
 * Tests the queue of file operations with a made-up device whose driver logs what it is asked to
 * do. An operation is queued by the test, run by the device's worker through TestDriver, waited
 * for, and then completed, which yields its result and gives up its id. Holding one read inside
 * the driver keeps the worker busy while a test lines up more work, which makes the order
 * predictable. Callbacks are plain functions, so they report through globals or their user
 * pointer.
 */
#include "assets/file/file_operations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "assets/file/device_driver.h"
#include "assets/file/file_records.h"
#include "assets/file/file_system.h"
#include "assets/tests/file_test_disc.h"
#include "foundation/threads/sync_task.h"
#include "foundation/threads/thread_signal.h"
#include "platform/os/os_alarm.h"

namespace file_queue_test {

using file_test::DiscFixture;
using file_test::Pattern;

// Device "t:": every file is 100,000 bytes of the pattern; reads are logged as (handle, size) and the
// first read of a handle marked `hold` waits until the test lets it go.
class TestDriver final : public OrvikFile::DeviceDriver {
public:
    static constexpr std::uint64_t kSize = 100000;

    // The signal has to exist before a held read can wait on it.
    TestDriver() : DeviceDriver("t:") { SIGNAL_create(&release); }

    // The fourth character, right after "t:/", decides: "t:/x" fails to open. Handles count up
    // from 1 and index mPosition, so one driver must stay below 16 of them.
    long Open(const char* name, int, long*) override { return name[3] == 'x' ? -1 : nextHandle++; }
    void Close(long handle) override {
        std::lock_guard guard(lock);
        closed.push_back(handle);
    }
    unsigned long Read(long handle, void* buffer, unsigned long size, DeviceDriver*, long) override {
        {
            // Logged before the hold, so a read that is still waiting already appears in the log.
            std::lock_guard guard(lock);
            reads.push_back({handle, size});
        }
        if (handle == hold) {
            // Cleared before waiting, so later reads of the same handle run through.
            hold = -1;
            SIGNAL_wait(&release);
        }
        // Called without `lock` held, so the hook is free to queue further file operations.
        if (onRead) {
            onRead(handle);
        }
        // At or past the end this gives 0 where a plain subtraction would wrap to a huge count.
        // From 99990, a request for 100 is cut to 10.
        const std::uint64_t left = mPosition[handle] < kSize ? kSize - mPosition[handle] : 0;
        const auto n = static_cast<unsigned long>(std::min<std::uint64_t>(size, left));
        const std::vector<std::uint8_t> pattern = Pattern(kSize);
        // The position is not moved on, so a sliced read comes out right only if the queue seeks
        // before every slice.
        std::memcpy(buffer, pattern.data() + mPosition[handle], n);
        return n;
    }
    std::uint64_t Seek(long handle, std::uint64_t position, int, DeviceDriver*, long) override {
        mPosition[handle] = position;
        return position;
    }
    std::uint64_t Getsize(long) override { return kSize; }

    struct ReadLog {
        long handle;
        unsigned long size;
        bool operator==(const ReadLog&) const = default;
    };
    std::mutex lock;
    std::vector<ReadLog> reads;
    std::vector<long> closed;
    // Atomic because the test sets it while the worker reads and clears it.
    std::atomic<long> hold{-1};
    SIGNAL release{};
    void (*onRead)(long handle) = nullptr;
    long nextHandle = 1;

private:
    std::uint64_t mPosition[16] = {};
};

class FileQueueTest : public DiscFixture {
protected:
    void SetUp() override {
        DiscFixture::SetUp();
        // Has to be raised before Start, so that there is room for the test device as number 2.
        // That number is also the low byte of its operation ids.
        gFileSysOpts.MaxDevices = 3;
        Start();
        ASSERT_EQ(OrvikFile::AddDevice(&driver, 0), 2);
    }
    int Open(const char* name) { return FILESYS_opensync(name, kFileModeRead, 100); }

    // A member outlives TearDown, whereas a local in SetUp would be gone while the device still
    // used its address.
    TestDriver driver;
};

std::vector<int> gOrder;
std::mutex gOrderLock;
// Tags arrive as numbers packed into the user pointer by Tag and are never dereferenced. The lock
// allows for callbacks on different threads.
void RecordOrder(int, int, void* userData) {
    std::lock_guard guard(gOrderLock);
    gOrder.push_back(static_cast<int>(reinterpret_cast<std::intptr_t>(userData)));
}

void* Tag(int tag) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(tag)); }

TEST_F(FileQueueTest, QueuedOperationsRunByPriorityThenInQueueOrder) {
    const int a = Open("t:/a");
    const int b = Open("t:/b");
    ASSERT_NE(a, 0);
    gOrder.clear();
    std::uint8_t buffer[3][16];
    driver.hold = driver.nextHandle - 1;  // the first read of b keeps the worker busy
    const int busy = FILESYS_read(b, 0, buffer[0], 16, 100, Tag(0));
    FILESYS_callbackop(busy, &RecordOrder);
    // Lets the worker get into the held read first; otherwise the read at priority 50 could
    // overtake it and change the order.
    Host::SettleThreads();
    // A lower number is more urgent, so tag 2 at 50 passes tag 1, and tags 1 and 3, both at 100,
    // keep the order they were queued in. With the busy read first, that gives 0, 2, 1, 3.
    const int ids[3] = {FILESYS_read(a, 0, buffer[0], 16, 100, Tag(1)), FILESYS_read(a, 0, buffer[1], 16, 50, Tag(2)),
                        FILESYS_read(a, 0, buffer[2], 16, 100, Tag(3))};
    for (const int id : ids) {
        FILESYS_callbackop(id, &RecordOrder);
        EXPECT_EQ(FILESYS_opstatus(id), kFileOpPending);
    }
    SIGNAL_set(&driver.release);
    for (const int id : ids) {
        EXPECT_EQ(FILESYS_waitop(id), kFileOpDone);
        EXPECT_EQ(FILESYS_completeop(id), 16);
        EXPECT_EQ(FILESYS_opstatus(id), kFileOpUnknown);  // completed ids are gone
    }
    EXPECT_EQ(FILESYS_completeop(busy), 16);
    EXPECT_EQ(gOrder, (std::vector<int>{0, 2, 1, 3}));
}

TEST_F(FileQueueTest, IdsCarryTheDeviceAndASerialThatSkipsZero) {
    const int handle = Open("t:/a");
    gpFileSysInfo->serial = 65535;
    std::uint8_t byte = 0;
    const int last = FILESYS_read(handle, 0, &byte, 1, 100, nullptr);
    const int wrapped = FILESYS_read(handle, 0, &byte, 1, 100, nullptr);
    // An id is the serial shifted up by 8 bits, with the device in the low byte: 65535 gives
    // 16776962. The next serial would wrap to 0, which is skipped, so 1 follows and the id is 258.
    // Zero itself is what refused calls return.
    EXPECT_EQ(last, (65535 << 8) | 2);
    EXPECT_EQ(wrapped, (1 << 8) | 2);
    EXPECT_EQ(FILESYS_completeop(last), 1);
    EXPECT_EQ(FILESYS_completeop(wrapped), 1);
    EXPECT_EQ(FILESYS_waitop(0), kFileOpUnknown);
    EXPECT_EQ(FILESYS_opstatus(0x7700), kFileOpUnknown);  // a device that does not exist
}

int gUrgentHandle = 0;
int gUrgentId = 0;
std::uint8_t gUrgentByte = 0;
// Runs inside the driver's read, on the worker. The urgent read gets here too, and without the
// check on gUrgentId each read would queue another.
void QueueUrgentOnce(long) {
    if (gUrgentId == 0) {
        gUrgentId = FILESYS_read(gUrgentHandle, 0, &gUrgentByte, 1, 50, nullptr);
    }
}

TEST_F(FileQueueTest, LargeReadsRunInSlicesThatYieldToUrgentWork) {
    const int big = Open("t:/big");
    gUrgentHandle = Open("t:/small");
    gUrgentId = 0;
    driver.onRead = &QueueUrgentOnce;
    std::vector<std::uint8_t> buffer(100000);
    const int id = FILESYS_readlarge(big, 0, buffer.data(), buffer.size(), 100, nullptr);
    EXPECT_EQ(FILESYS_waitop(id), kFileOpDone);
    EXPECT_EQ(FILESYS_completeop64(id), 100000U);
    EXPECT_EQ(buffer, Pattern(100000));
    EXPECT_EQ(FILESYS_completeop(gUrgentId), 1);
    const long b = 1;
    const long s = 2;
    // Three slices of 32768 make 98304 and leave 1696. The urgent read, queued during the first
    // slice at priority 50, runs before the second.
    EXPECT_EQ(driver.reads, (std::vector<TestDriver::ReadLog>{{b, 32768}, {s, 1}, {b, 32768}, {b, 32768}, {b, 1696}}));

    // Unsliced, the same read is one piece; FILESYS_read never slices.
    driver.reads.clear();
    // The hook is still set, but gUrgentId is no longer 0, so no urgent read slips into the second
    // log.
    gFileSysOpts.LargeReadSliceSize = 0xFFFFFFFF;
    EXPECT_EQ(FILESYS_readsync(big, 0, buffer.data(), 100000, 100), 100000);
    const int plain = FILESYS_read(big, 10, buffer.data(), 99990, 100, nullptr);
    EXPECT_EQ(FILESYS_completeop(plain), 99990);
    EXPECT_EQ(driver.reads, (std::vector<TestDriver::ReadLog>{{b, 100000}, {b, 99990}}));
}

TEST_F(FileQueueTest, ShortReadsEndNormallyAndBadArgumentsAreRefused) {
    const int handle = Open("t:/a");
    std::vector<std::uint8_t> buffer(200);
    // 100000 - 99950 leaves 50 bytes; reaching the end counts as success, not as a failure.
    EXPECT_EQ(FILESYS_readsync(handle, 99950, buffer.data(), 200, 100), 50);  // past the end
    const int id = FILESYS_read(handle, 99990, buffer.data(), 100, 100, nullptr);
    EXPECT_EQ(FILESYS_waitop(id), kFileOpDone);
    EXPECT_EQ(FILESYS_completeop(id), 10);
    EXPECT_EQ(FILESYS_read(handle, -1, buffer.data(), 10, 100, nullptr), 0);
    EXPECT_EQ(FILESYS_read(handle, 0, buffer.data(), -10, 100, nullptr), 0);
    EXPECT_EQ(FILESYS_read(0x7FFF, 0, buffer.data(), 10, 100, nullptr), 0);  // not a handle
    EXPECT_EQ(FILESYS_writesync(handle, 0, buffer.data(), 10, 100), 0);     // no driver here writes
    // Unlike the refusals above, this gets a real id: the failure only shows once the operation
    // has run, and completing it then yields 0 in place of a handle.
    const int failed = FILESYS_open("t:/x", kFileModeRead, 100, nullptr);
    EXPECT_EQ(FILESYS_waitop(failed), kFileOpOpenFailed);
    EXPECT_EQ(FILESYS_completeop(failed), 0);
}

int gCallbackId = 0;
int gCallbackStatus = 0;
bool gCallbackUnderQueueLock = false;
void RememberCallback(int id, int status, void*) {
    gCallbackId = id;
    gCallbackStatus = status;
    // Callbacks take their callers' locks, which are taken before the queue lock elsewhere.
    gCallbackUnderQueueLock = FILEOPERATION::GetDevice(id)->queueLock.IsHeldByCaller();
}

TEST_F(FileQueueTest, CallbacksOnFinishedOperationsRunAtOnce) {
    const int handle = Open("t:/a");
    const int id = FILESYS_size(handle, 100, nullptr);
    EXPECT_EQ(FILESYS_waitop(id), kFileOpDone);
    // Reset after the wait, so the value checked below can only come from the call that attaches
    // the callback. No wait follows, so it must have run before that call returned.
    gCallbackId = 0;
    FILESYS_callbackop(id, &RememberCallback);
    EXPECT_EQ(gCallbackId, id);
    EXPECT_EQ(gCallbackStatus, kFileOpDone);
    EXPECT_FALSE(gCallbackUnderQueueLock);
    FILESYS_priorityop(id, 10);  // finished: nothing changes
    EXPECT_EQ(FILESYS_completeop(id), static_cast<int>(TestDriver::kSize));
}

TEST_F(FileQueueTest, CloseRunsInQueueOrderAndReleasesOnCompletion) {
    const int handle = Open("t:/a");
    std::uint8_t buffer[8];
    const int read = FILESYS_read(handle, 0, buffer, 8, 100, nullptr);
    // Queued at the read's priority, so it cannot pass the read. The read is deliberately left
    // uncompleted: its result must outlast the closing of its handle.
    const int close = FILESYS_close(handle, 100, nullptr);
    EXPECT_EQ(FILESYS_waitop(close), kFileOpDone);
    EXPECT_EQ(FILESYS_opstatus(read), kFileOpDone);  // ran before the close
    EXPECT_TRUE(driver.closed.empty());              // the handle stays until the close completes
    EXPECT_EQ(FILESYS_completeop(close), 1);
    EXPECT_EQ(driver.closed, std::vector<long>{1});
    EXPECT_EQ(FILESYS_completeop(read), 8);
    EXPECT_EQ(FILESYS_close(handle, 100, nullptr), 0);  // closed: nothing to queue
}

// Runs as the body of an atomic section. `argument` brings the handle in and takes the id of the
// held-back read out, so the caller can finish it.
int SizeInsideSection(int priority, void* argument) {
    const int handle = *static_cast<int*>(argument);
    static std::uint8_t byte = 0;  // read after the section has returned
    // Held back until the section ends: its priority is above the section's.
    const int late = FILESYS_read(handle, 0, &byte, 1, 150, nullptr);
    // One below the section's priority, 99 against 100, so this gets through although the read at
    // 150 was queued earlier.
    const int size = FILESYS_sizesync(handle, priority - 1);
    // Checked after the size operation, when the worker has had its chance to run the late read
    // wrongly; -1 reports that it did.
    const bool waiting = FILESYS_opstatus(late) == kFileOpPending;
    *static_cast<int*>(argument) = late;
    return waiting ? size : -1;
}

TEST_F(FileQueueTest, AtomicSectionsHoldBackLessUrgentWork) {
    int argument = Open("t:/a");
    const int size = FILESYS_atomic(&SizeInsideSection, FILE_nametodevice("t:/a"), 100, &argument);
    EXPECT_EQ(size, static_cast<int>(TestDriver::kSize));
    EXPECT_EQ(FILESYS_waitop(argument), kFileOpDone);  // runs once the section has ended
    EXPECT_EQ(FILESYS_completeop(argument), 1);
}

void ReleaseDriver(void* argument, std::int32_t) { SIGNAL_set(static_cast<SIGNAL*>(argument)); }

TEST_F(FileQueueTest, WaitingOnTheMainThreadRunsThePeriodicTasks) {
    const int handle = Open("t:/a");
    // The first handle of a fresh driver is 1, so this holds the read queued below.
    driver.hold = 1;
    std::uint8_t byte = 0;
    const int id = FILESYS_read(handle, 0, &byte, 1, 100, nullptr);
    // Only a periodic task lets the read go on: the wait must run it.
    SYNCTASK_add(&ReleaseDriver, -1, 0, &driver.release);
    // A wait that merely blocked would never return, since nothing else sets the signal.
    EXPECT_EQ(FILESYS_waitop(id), kFileOpDone);
    // Removed before the fixture goes, because the task points at the driver's signal.
    SYNCTASK_del(&ReleaseDriver);
    EXPECT_EQ(FILESYS_completeop(id), 1);
}

TEST_F(FileQueueTest, ExhaustedPoolsRefuseNewWork) {
    // The number of operation records is fixed at start, so the system is shut down, given the new
    // limit and started again; the device has to be added anew.
    FILE_restore();
    gFileSysOpts.MaxFileOps = 2;
    Start();
    ASSERT_EQ(OrvikFile::AddDevice(&driver, 0), 2);
    const int handle = Open("t:/a");
    const int first = FILESYS_size(handle, 100, nullptr);
    // Together with the first this uses both records. Operations keep them until completed, even
    // once they have run, so the third is refused without any need to hold the worker.
    const int second = FILESYS_size(handle, 100, nullptr);
    EXPECT_EQ(FILESYS_size(handle, 100, nullptr), 0);
    EXPECT_EQ(FILESYS_completeop(first), static_cast<int>(TestDriver::kSize));
    EXPECT_NE(FILESYS_size(handle, 100, nullptr), 0);  // a record came back
    EXPECT_EQ(FILESYS_completeop(second), static_cast<int>(TestDriver::kSize));
}

}  // namespace file_queue_test
