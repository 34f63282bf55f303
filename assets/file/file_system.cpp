/*
 * Sets up and tears down the file layer's state, and turns names into devices and open files.
 * FILE_init lays out one block as the state record, the search path and the pools of operations,
 * handles and devices; FILE_restore undoes this. FILE_nametodevice picks the device for a name,
 * and FILESYSHANDLE::Open asks that device's driver for the file, or tries the search locations in
 * turn when the device is number 0. The functions share gpFileSysInfo, null until the start and
 * after the end, and gFileSysOpts, whose counts are read again later and so must stay unchanged
 * until FILE_restore has run.
 */
#include "assets/file/file_system.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "assets/file/device_driver.h"
#include "assets/file/dvd_driver.h"
#include "assets/file/file_records.h"
#include "assets/file/null_driver.h"
#include "foundation/containers/default_allocator.h"
#include "foundation/memory/allocator.h"
#include "foundation/threads/system_exit.h"
#include "platform/os/os_report.h"

FILESYSINFO* gpFileSysInfo = nullptr;
// Set only when FILE_init allocates the block itself. It stays null for memory the caller passed
// in, so FILE_restore leaves that block to its owner.
void* pDeviceMem = nullptr;
std::uint8_t bIsFileSysInitialized = 0;

namespace file_system {

constexpr int kHandleBase = 0x100;  // handles never collide with 0, -1 or the probe result 1

// Rounds by division, so `align` need not be a power of two but must not be 0: AlignUp(13, 8) is
// 20 / 8 * 8 = 16.
[[nodiscard]] std::size_t AlignUp(std::size_t value, std::size_t align) { return (value + align - 1) / align * align; }

// MaxDevices starts at 2 because FILE_init adds two devices, and ends at 256 because an
// operation's id carries the device index in its low byte. The upper limits also keep the layout's
// sum within the int that FILE_overhead returns.
[[nodiscard]] bool UsableOptions(const FILESYSOPTS& o) {
    return o.MaxOpenFiles >= 1 && o.MaxOpenFiles <= 0x10000 && o.MaxFileOps >= 1 && o.MaxFileOps <= 0x10000 &&
           o.nSearchLocs >= 1 && o.nSearchLocs <= 64 && o.nSearchPathLength >= 16 &&
           o.nSearchPathLength <= 0x10000 && o.MaxDevices >= 2 && o.MaxDevices <= 256 && o.ThreadStackSize >= 0;
}

// The layout of the one block, from its start.
struct Layout {
    std::size_t searchLocs;
    std::size_t searchPath;
    std::size_t opPool;
    std::size_t handlePool;
    std::size_t devices;
    std::size_t end;
};

// The offsets count from the aligned start of the block. The location table needs no rounding,
// since the size of FILESYSINFO is already a multiple of pointer alignment. The path buffer can
// have any length, so the pool after it is rounded up: a path ending at offset 1101 puts opPool at
// 1104.
[[nodiscard]] Layout ComputeLayout(const FILESYSOPTS& o) {
    Layout l{};
    l.searchLocs = sizeof(FILESYSINFO);
    l.searchPath = l.searchLocs + static_cast<std::size_t>(o.nSearchLocs) * sizeof(char*);
    l.opPool = AlignUp(l.searchPath + static_cast<std::size_t>(o.nSearchPathLength), 8);
    l.handlePool = AlignUp(l.opPool + static_cast<std::size_t>(o.MaxFileOps) * kFileOperationRecordSize, 8);
    l.devices = AlignUp(l.handlePool + static_cast<std::size_t>(o.MaxOpenFiles) * sizeof(FILESYSHANDLE),
                        alignof(FILEDEVICE));
    l.end = l.devices + static_cast<std::size_t>(o.MaxDevices) * sizeof(FILEDEVICE);
    return l;
}

// Compares without regard to ASCII case and does not stop at a terminator, so both strings must
// have at least `length` characters.
[[nodiscard]] bool SameName(const char* a, const char* b, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

// The active device whose name is the prefix of `name` up to its first colon; null for none, or for a
// prefix longer than a device name can be.
[[nodiscard]] FILEDEVICE* DeviceOfPrefix(const char* name) {
    const char* colon = std::strchr(name, ':');
    if (colon == nullptr) {
        return nullptr;
    }
    // The colon is counted, so a driver's name must include it to match. "dvd:/a" has its colon at
    // 3 and gives length 4, which fits "dvd:" or "DVD:" but no shorter or longer name.
    const auto length = static_cast<std::size_t>(colon - name) + 1;
    if (length > static_cast<std::size_t>(kFileDevicePrefixMax)) {
        return nullptr;
    }
    for (FILEDEVICE* device = gpFileSysInfo->activeDevices.Head(); device != nullptr; device = device->next) {
        const char* deviceName = device->driver->GetName();
        if (std::strlen(deviceName) == length && SameName(deviceName, name, length)) {
            return device;
        }
    }
    return nullptr;
}

[[nodiscard]] FILEDEVICE* ActiveDevice(int index) {
    if (gpFileSysInfo == nullptr) {
        return nullptr;
    }
    for (FILEDEVICE* device = gpFileSysInfo->activeDevices.Head(); device != nullptr; device = device->next) {
        if (device->index == index) {
            return device;
        }
    }
    return nullptr;
}

[[nodiscard]] bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace file_system

// ---- memory ----

void* FileSysAlloc(std::size_t size, const char* name, unsigned int align, unsigned int flags) {
    QV::Allocator::IAllocator* allocator = gFileSysOpts.allocator;
    if (allocator == nullptr) {
        allocator = TOLV::Common::DefaultIAllocator::GetSingletonPtr();
    }
    // Aligned here whatever the allocator honours: the block's start is kept just below the result.
    const std::size_t alignment = align < alignof(std::max_align_t) ? alignof(std::max_align_t) : align;
    const QV::TagValuePair flagTag{QV::TagValuePair::kFlags, flags, nullptr};
    const QV::TagValuePair nameTag{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>(name), &flagTag};
    // Room for the two pointers kept below the result and for moving it up to its alignment. With
    // 100 bytes at alignment 128 the total is 236; a raw block at 0x1000 gives start 0x1010 and
    // result 0x1080, ending 228 bytes in.
    const std::size_t total = size + alignment + sizeof(void*);
    auto* raw = static_cast<std::byte*>(allocator->Alloc(total, &nameTag));
    if (raw == nullptr) {
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*) + sizeof(void*);
    auto* aligned = reinterpret_cast<std::byte*>(file_system::AlignUp(start, alignment));
    std::memcpy(aligned - sizeof(void*), &raw, sizeof raw);
    // The allocator is stored with the block because gFileSysOpts.allocator may be another one by
    // the time of the free; FileSysFree hands the block back to the allocator found here.
    std::memcpy(aligned - 2 * sizeof(void*), &allocator, sizeof allocator);
    return aligned;
}

void FileSysFree(void* block) {
    if (block == nullptr) {
        return;
    }
    auto* aligned = static_cast<std::byte*>(block);
    void* raw = nullptr;
    QV::Allocator::IAllocator* allocator = nullptr;
    std::memcpy(&raw, aligned - sizeof(void*), sizeof raw);
    std::memcpy(&allocator, aligned - 2 * sizeof(void*), sizeof allocator);
    allocator->Free(raw, 0);
}

// ---- start and end ----

int FILE_overhead() {
    const FILESYSOPTS& o = gFileSysOpts;
    if (!file_system::UsableOptions(o)) {
        return 0;
    }
    // The parts, plus slack for aligning the block's start and the pools.
    return static_cast<int>(file_system::ComputeLayout(o).end + 24 + static_cast<std::size_t>(o.MaxDevices));
}

bool FILE_isinitialised() { return bIsFileSysInitialized != 0; }

int FILE_init(void* memory, int size) {
    if (bIsFileSysInitialized != 0 || !file_system::UsableOptions(gFileSysOpts)) {
        return 0;
    }
    const int overhead = FILE_overhead();
    if (memory == nullptr) {
        size = overhead;
        memory = FileSysAlloc(static_cast<std::size_t>(size), "File System", 8, 0);
        if (memory == nullptr) {
            return 0;
        }
        pDeviceMem = memory;
    }
    if (size < overhead) {
        OSReport("FILE_init: %d bytes given, %d needed\n", size, overhead);
        return 0;
    }
    std::memset(memory, 0, static_cast<std::size_t>(size));
    // Caller memory may start at any address. Rounding it up costs at most 7 bytes, which the
    // slack in FILE_overhead covers.
    auto* base = reinterpret_cast<std::byte*>(file_system::AlignUp(reinterpret_cast<std::uintptr_t>(memory), 8));
    const file_system::Layout layout = file_system::ComputeLayout(gFileSysOpts);

    auto* info = new (base) FILESYSINFO();
    info->poolLock.Create();
    info->handleLock.Create();
    info->searchLocs = reinterpret_cast<char**>(base + layout.searchLocs);
    info->searchPath = reinterpret_cast<char*>(base + layout.searchPath);
    info->opPool = base + layout.opPool;
    info->handlePool = reinterpret_cast<FILESYSHANDLE*>(base + layout.handlePool);
    info->devices = reinterpret_cast<FILEDEVICE*>(base + layout.devices);

    // Free records are spaced by the full operation size although each holds only a link, so that
    // any operation kind can later be built in its place.
    for (int i = 0; i < gFileSysOpts.MaxFileOps; ++i) {
        info->freeOps.PushTail(new (info->opPool + static_cast<std::size_t>(i) * kFileOperationRecordSize) FILEOPFREE{});
    }
    for (int i = 0; i < gFileSysOpts.MaxOpenFiles; ++i) {
        info->freeHandles.PushTail(new (&info->handlePool[i]) FILESYSHANDLE());
    }
    for (int i = 0; i < gFileSysOpts.MaxDevices; ++i) {
        FILEDEVICE* device = new (&info->devices[i]) FILEDEVICE();
        device->index = i;
        info->freeDevices.PushTail(device);
    }
    info->serial = 1;
    info->serialLock.Create();
    // Published before the devices are added, because AddDevice, SetSearchPath and
    // FILE_nametodevice do nothing while it is null. The null driver is added first since device 0
    // stands for the search path: plain names go to it, and Open then tries the locations.
    gpFileSysInfo = info;

    (void)OrvikFile::AddDevice(&nulldrv, 0);
    (void)OrvikFile::AddDevice(libdevice, 0);
    (void)OrvikFile::SetSearchPath("dvd:");
    // Only the device of the first location is started here. Open starts another device when it
    // first needs it.
    if (FILEDEVICE* first = FILE_nametodevice(info->searchLocs[0])) {
        first->Start();
    }
    // FILE_restore returns at once when the state is already gone, so an explicit call before the
    // exit does no harm.
    SYSTEM_addexit(&FILE_restore);
    bIsFileSysInitialized = 1;
    return 1;
}

void FILE_restore() {
    FILESYSINFO* info = gpFileSysInfo;
    if (info == nullptr) {
        return;
    }
    // Devices go first: removing one waits for its worker to exit, and after that no worker can
    // touch the locks and pools destroyed below.
    for (int i = 0; i < gFileSysOpts.MaxDevices; ++i) {
        OrvikFile::RemoveDevice(static_cast<unsigned int>(i));
    }
    info->serialLock.Destroy();
    info->handleLock.Destroy();
    info->poolLock.Destroy();
    for (int i = 0; i < gFileSysOpts.MaxDevices; ++i) {
        info->devices[i].~FILEDEVICE();
    }
    info->~FILESYSINFO();
    gpFileSysInfo = nullptr;
    if (pDeviceMem != nullptr) {
        FileSysFree(pDeviceMem);
        pDeviceMem = nullptr;
    }
    bIsFileSysInitialized = 0;
}

// ---- devices and names ----

namespace OrvikFile {

int AddDevice(DeviceDriver* driver, unsigned int flags) {
    FILESYSINFO* info = gpFileSysInfo;
    if (info == nullptr || driver == nullptr) {
        return -1;
    }
    FILEDEVICE* device = info->freeDevices.Pop();
    if (device == nullptr) {
        OSReport("FILE: no free device record for '%s'\n", driver->GetName());
        return -1;
    }
    device->driver = driver;
    // Bit 0 of the flags makes the device synchronous: it gets no worker of its own, and device
    // 0's queue serves it.
    device->synchronous = (flags & 1U) != 0 ? 1 : 0;
    device->running = 0;
    device->stop = 0;
    info->activeDevices.PushTail(device);
    return device->index;
}

void RemoveDevice(unsigned int index) {
    FILESYSINFO* info = gpFileSysInfo;
    if (info == nullptr || index >= static_cast<unsigned int>(gFileSysOpts.MaxDevices)) {
        return;
    }
    FILEDEVICE* device = &info->devices[index];
    // Fails for a record that is not active, so FILE_restore can pass every index, and removing a
    // device twice does not put its record on the free list twice.
    if (!info->activeDevices.Unlink(device)) {
        return;
    }
    if (device->running != 0) {
        if (device->synchronous == 0) {
            // The flag is set before the signal so that the worker sees it on waking. The wait
            // must come before the cleanup below, as the thread still runs on `stack` and uses the
            // signals until it has exited.
            device->stop = 1;
            SIGNAL_set(&device->work);
            THREAD_waitexit(&device->worker, 0);
            SIGNAL_destroy(&device->work);
            SIGNAL_set(&device->done);
            SIGNAL_destroy(&device->done);
            FileSysFree(device->stack);
            device->stack = nullptr;
            device->queueLock.Destroy();
            device->atomicLock.Destroy();
        }
        // A device that was never started skips this whole branch, so its driver gets no Restore
        // call.
        device->running = 0;
        device->driver->Restore();
    }
    device->driver = nullptr;
    info->freeDevices.Push(device);
}

bool SetSearchPath(const char* path) {
    FILESYSINFO* info = gpFileSysInfo;
    if (info == nullptr || path == nullptr) {
        return false;
    }
    const std::size_t length = std::strlen(path);
    // One character is kept for the terminator: a buffer of 1024 takes at most 1023. Both refusals
    // come before the clearing, so a refused path leaves the previous one in force.
    if (length >= static_cast<std::size_t>(gFileSysOpts.nSearchPathLength)) {
        OSReport("FILE: search path of %zu characters refused\n", length);
        return false;
    }
    // There is one location more than there are semicolons, empty ones included, so the splitting
    // below fills exactly this many entries and cannot run past the table.
    int locations = 1;
    for (const char* c = path; *c != '\0'; ++c) {
        locations += *c == ';' ? 1 : 0;
    }
    if (locations > gFileSysOpts.nSearchLocs) {
        OSReport("FILE: search path with %d locations refused (room for %d)\n", locations, gFileSysOpts.nSearchLocs);
        return false;
    }
    std::memset(info->searchPath, 0, static_cast<std::size_t>(gFileSysOpts.nSearchPathLength));
    std::memset(static_cast<void*>(info->searchLocs), 0, static_cast<std::size_t>(gFileSysOpts.nSearchLocs) * sizeof(char*));
    std::memcpy(info->searchPath, path, length);
    char* buffer = info->searchPath;
    int entry = 0;
    info->searchLocs[entry++] = buffer;
    // Splits the copy in place. In "dvd:/a/;b:" the semicolon at 7 and the slash at 6 become
    // terminators, leaving "dvd:/a", and the next entry starts at 8. One trailing separator is
    // dropped because Open puts its own slash between location and name.
    for (std::size_t i = 0; i < length; ++i) {
        if (buffer[i] != ';') {
            continue;
        }
        buffer[i] = '\0';
        if (i > 0 && file_system::IsSeparator(buffer[i - 1])) {
            buffer[i - 1] = '\0';
        }
        info->searchLocs[entry++] = buffer + i + 1;
    }
    if (length > 0 && file_system::IsSeparator(buffer[length - 1])) {
        buffer[length - 1] = '\0';
    }
    return true;
}

bool AddSearchLocation(const char* location, bool atFront) {
    FILESYSINFO* info = gpFileSysInfo;
    if (info == nullptr || location == nullptr) {
        return false;
    }
    // The new path is joined in a separate string because SetSearchPath clears the buffer that the
    // current entries point into. With "dvd:" in force, adding "b:" at the front gives "b:;dvd:".
    // When the table or buffer has no room left, SetSearchPath refuses and the old path stays.
    std::string path;
    for (int i = 0; i < GetSearchLocationCount(); ++i) {
        if (!path.empty()) {
            path += ';';
        }
        path += info->searchLocs[i];
    }
    if (path.empty()) {
        path = location;
    } else if (atFront) {
        path = std::string(location) + ";" + path;
    } else {
        path = path + ";" + location;
    }
    return SetSearchPath(path.c_str());
}

int GetSearchLocationCount() {
    FILESYSINFO* info = gpFileSysInfo;
    if (info == nullptr) {
        return 0;
    }
    int count = 0;
    // SetSearchPath clears the table before filling it, so the first null ends the list; a full
    // table has no null and is ended by the bound.
    while (count < gFileSysOpts.nSearchLocs && info->searchLocs[count] != nullptr) {
        ++count;
    }
    return count;
}

const char* GetSearchLocation(int index) {
    return index >= 0 && index < GetSearchLocationCount() ? gpFileSysInfo->searchLocs[index] : nullptr;
}

int GetDeviceIndex(const FILEDEVICE* device) { return device != nullptr ? device->index : -1; }

FILEDEVICE* GetDevice(int index) { return file_system::ActiveDevice(index); }

DeviceDriver* GetDeviceDriver(const FILEDEVICE* device) { return device != nullptr ? device->driver : nullptr; }

bool IsDeviceRunning(const FILEDEVICE* device) { return device != nullptr && device->running != 0; }

bool GetInfoFastByName(const char* name, unsigned int mode, std::uint64_t& location, std::uint64_t& size) {
    location = 0;
    size = 0;
    FILEDEVICE* device = FILE_nametodevice(name);
    if (device == nullptr) {
        return false;
    }
    // Runs on the calling thread without queueing an operation, and borrows a handle record until
    // the Close below.
    const int handle = FILESYSHANDLE::Open(name, mode | kFileModeInfo, device);
    // A mode with the probe bit makes Open return 1, which is no handle, so that case ends here as
    // a failure.
    if (handle == -1 || FILESYSHANDLE::FromHandle(handle) == nullptr) {
        return false;
    }
    (void)GetInfoFastByHandle(handle, location, size);
    FILESYSHANDLE::Close(handle);
    return true;
}

bool GetInfoFastByHandle(int handle, std::uint64_t& location, std::uint64_t& size) {
    const FILESYSHANDLE* record = FILESYSHANDLE::FromHandle(handle);
    if (record == nullptr) {
        location = 0;
        size = 0;
        return false;
    }
    location = record->driver->QueryLocation(record->driverHandle);
    size = record->size;
    return true;
}

}  // namespace OrvikFile

// Four cases: "dvd:/a" gives the device named "dvd:"; an unknown prefix gives null, with no
// fallback to the search path; "/a" gives the device of the first search location; "a", an empty
// name or null gives device 0, for which Open tries each location.
FILEDEVICE* FILE_nametodevice(const char* name) {
    FILESYSINFO* info = gpFileSysInfo;
    if (info == nullptr) {
        return nullptr;
    }
    if (name == nullptr) {
        name = "";
    }
    if (std::strchr(name, ':') != nullptr) {
        return file_system::DeviceOfPrefix(name);
    }
    if (file_system::IsSeparator(name[0])) {
        const char* first = OrvikFile::GetSearchLocation(0);
        return first != nullptr ? file_system::DeviceOfPrefix(first) : nullptr;
    }
    return file_system::ActiveDevice(0);
}

// ---- handles ----

int FILESYSHANDLE::Handle() const {
    return file_system::kHandleBase + static_cast<int>(this - gpFileSysInfo->handlePool);
}

// Reverses Handle: 0x103 means record 3. Values such as 0, -1 and 1 give a negative index and so
// null, as does a record that is not open. Numbers are reused, so after a close the same handle
// may name a later file.
FILESYSHANDLE* FILESYSHANDLE::FromHandle(int handle) {
    FILESYSINFO* info = gpFileSysInfo;
    if (info == nullptr) {
        return nullptr;
    }
    const int index = handle - file_system::kHandleBase;
    if (index < 0 || index >= gFileSysOpts.MaxOpenFiles) {
        return nullptr;
    }
    FILESYSHANDLE* record = &info->handlePool[index];
    return record->open ? record : nullptr;
}

int FILESYSHANDLE::Open(const char* name, unsigned int mode, FILEDEVICE* device) {
    FILESYSINFO* info = gpFileSysInfo;
    if (info == nullptr || device == nullptr) {
        return -1;
    }
    if (name == nullptr) {
        name = "";
    }
    long parent = -1;
    long driverHandle = -1;
    if (device->index == 0) {
        for (int i = 0; i < OrvikFile::GetSearchLocationCount(); ++i) {
            const char* location = info->searchLocs[i];
            FILEDEVICE* at = file_system::DeviceOfPrefix(location);
            if (at == nullptr || at->index == 0) {
                continue;  // names no device: nothing to ask
            }
            // snprintf returns the length the whole path needs, so a path that does not fit is
            // skipped instead of being opened under a cut-off name. "dvd:" and "a.txt" join to
            // "dvd:/a.txt".
            char path[kFileJoinedPathMax + 1];
            const int written = std::snprintf(path, sizeof path, "%s/%s", location, name);
            if (written < 0 || written > kFileJoinedPathMax) {
                continue;
            }
            at->Start();
            // Reset for each location, so that a value left by a failed open does not reach the
            // record of a later success.
            parent = -1;
            driverHandle = at->driver->Open(path, static_cast<int>(mode), &parent);
            if (driverHandle != -1) {
                // From here on `device` is the one that found the file, so the close, size query
                // and record below use its driver and not device 0's.
                device = at;
                break;
            }
        }
    } else {
        device->Start();
        driverHandle = device->driver->Open(name, static_cast<int>(mode), &parent);
    }
    if (driverHandle == -1) {
        return -1;
    }
    // A probe only asks whether the file opens. It takes no handle record, so it works even when
    // the pool is empty.
    if ((mode & kFileModeProbe) != 0) {
        device->driver->Close(driverHandle);
        return 1;
    }
    // The lock covers only the free list. Once popped, the record belongs to this call until
    // `open` is set.
    info->handleLock.Lock();
    FILESYSHANDLE* record = info->freeHandles.Pop();
    info->handleLock.Unlock();
    if (record == nullptr) {
        OSReport("FILE: no free handle record for '%s'\n", name);
        device->driver->Close(driverHandle);
        return -1;
    }
    record->driverHandle = driverHandle;
    record->device = device;
    record->driver = device->driver;
    record->size = device->driver->Getsize(driverHandle);
    record->position = 0;
    // A file with no container is its own parent. For a file inside another open file, `device`
    // becomes the container's while `driver` stays the one that opened it, which is why closing
    // and location queries go through record->driver.
    record->parent = record;
    if (parent != -1) {
        if (FILESYSHANDLE* outer = FromHandle(static_cast<int>(parent))) {
            record->parent = outer;
            record->device = outer->device;
        }
    }
    // Set last, since FromHandle returns null for the record until then.
    record->open = true;
    return record->Handle();
}

void FILESYSHANDLE::Close(int handle) {
    FILESYSHANDLE* record = FromHandle(handle);
    if (record == nullptr) {
        return;
    }
    record->driver->Close(record->driverHandle);
    FILESYSINFO* info = gpFileSysInfo;
    // The record is reset before the push because the reset also clears `next`; the other order
    // would wipe the link the free list has just written. The reset clears `open` too, so a second
    // Close of the same handle does nothing while the record is free.
    info->handleLock.Lock();
    *record = FILESYSHANDLE();
    info->freeHandles.Push(record);
    info->handleLock.Unlock();
}
