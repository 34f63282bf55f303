// The records of the file layer: operations, devices, handles and the state block. Internal to the
// file layer and its drivers; callers use file_system.h and file_operations.h.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "assets/file/file_operations.h"
#include "assets/file/list_single.h"
#include "foundation/threads/system_mutex.h"
#include "foundation/threads/thread.h"
#include "foundation/threads/thread_signal.h"

namespace OrvikFile {
class DeviceDriver;
}

struct FILESYSHANDLE;

// One queued file operation. The kinds differ only in Exec and Complete; every record of the pool has
// the same size, so a free record can become any kind.
class FILEOPERATION {
public:
    FILEOPERATION(int priority, void* userData, FILEDEVICE* device);
    virtual ~FILEOPERATION();
    FILEOPERATION(const FILEOPERATION&) = delete;
    FILEOPERATION& operator=(const FILEOPERATION&) = delete;

    // One step on the worker thread.
    virtual void Exec() = 0;
    // The result for the caller; releases what the operation holds.
    virtual std::uint64_t Complete() = 0;
    virtual void Cancel();

    // Under the device's queue lock: behind every queued operation whose key is not greater.
    void AddToQueue();
    [[nodiscard]] std::uint32_t Key() const;

    [[nodiscard]] static int GetNextOpId(int deviceIndex);
    // The device the operation was created for (the id's low byte).
    [[nodiscard]] FILEDEVICE* Target() const;
    // The device whose queue holds an id (device 0 for a synchronous device), or null.
    [[nodiscard]] static FILEDEVICE* GetDevice(int id);

    FILEOPERATION* next = nullptr;
    int id = 0;
    std::uint8_t cancelled = 0;
    std::int8_t status = 0;
    std::uint8_t priority = 0;
    std::uint8_t sliced = 0;  // reads: pieces of at most LargeReadSliceSize
    int handle = -1;
    void* userData = nullptr;
    FILESYSCALLBACK callback = nullptr;
    std::uint64_t first = 0;   // reads and writes: the offset; open: the mode; size and exists: the result
    std::uint64_t second = 0;  // reads: bytes still to read; writes: size, then bytes written
    void* pointer = nullptr;   // reads and writes: the buffer position; open and exists: the name copy
    std::uint64_t bytesDone = 0;
    FILEDEVICE* device = nullptr;  // whose queue holds it
};

struct FILEDEVICE {
    FILEDEVICE* next = nullptr;
    // Written by the worker and read by callers on any thread.
    std::atomic<int> running{0};
    std::atomic<int> stop{0};
    FILEOPERATION* current = nullptr;
    OrvikStd::ListSingle<FILEOPERATION> pending;
    OrvikStd::ListSingle<FILEOPERATION> finished;  // newest first
    OrvikSystem::Mutex queueLock;
    SIGNAL work{};
    OrvikSystem::Mutex atomicLock;
    THREAD worker{};
    void* stack = nullptr;
    SIGNAL done{};
    int threshold = 255;
    int synchronous = 0;
    OrvikFile::DeviceDriver* driver = nullptr;
    int index = 0;

    // Starts the device when it is not running.
    void Start();
    static int ThreadProc(void* device);
    // The device whose queue and signals serve this one: itself, or device 0 for a synchronous one.
    [[nodiscard]] FILEDEVICE* QueueDevice();
};

struct FILESYSHANDLE {
    FILESYSHANDLE* next = nullptr;
    FILESYSHANDLE* parent = nullptr;
    long driverHandle = -1;
    FILEDEVICE* device = nullptr;
    OrvikFile::DeviceDriver* driver = nullptr;
    std::uint64_t size = 0;
    std::uint64_t position = 0;
    bool open = false;

    // Opens the name on the device (device 0 walks the search locations): the file handle, -1 on
    // failure, 1 for a probe.
    [[nodiscard]] static int Open(const char* name, unsigned int mode, FILEDEVICE* device);
    // Closes the driver handle and frees the record.
    static void Close(int handle);
    // The open record of a file handle, or null.
    [[nodiscard]] static FILESYSHANDLE* FromHandle(int handle);
    [[nodiscard]] int Handle() const;
};

// Every operation record has this many bytes, whatever its kind; a free record holds only its link.
inline constexpr std::size_t kFileOperationRecordSize = sizeof(FILEOPERATION);
struct FILEOPFREE {
    FILEOPFREE* next;
};
static_assert(kFileOperationRecordSize % 8 == 0 && sizeof(FILESYSHANDLE) % 8 == 0);

struct FILESYSINFO {
    OrvikStd::ListSingle<FILEOPFREE> freeOps;
    OrvikSystem::Mutex poolLock;
    OrvikStd::ListSingle<FILESYSHANDLE> freeHandles;
    OrvikSystem::Mutex handleLock;
    int serial = 1;
    OrvikSystem::Mutex serialLock;
    OrvikStd::ListSingle<FILEDEVICE> freeDevices;
    OrvikStd::ListSingle<FILEDEVICE> activeDevices;
    char** searchLocs = nullptr;
    char* searchPath = nullptr;
    std::byte* opPool = nullptr;  // MaxFileOps records of kFileOperationRecordSize bytes
    FILESYSHANDLE* handlePool = nullptr;
    FILEDEVICE* devices = nullptr;
};

extern FILESYSINFO* gpFileSysInfo;

// Memory of the file layer, from the options' allocator (or the default one).
[[nodiscard]] void* FileSysAlloc(std::size_t size, const char* name, unsigned int align, unsigned int flags);
void FileSysFree(void* block);
