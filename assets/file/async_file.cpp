#include "assets/file/async_file.h"

#include <algorithm>
#include <new>

#include "assets/file/file_operations.h"
#include "assets/file/file_options.h"
#include "assets/file/file_records.h"
#include "assets/file/file_system.h"
#include "foundation/memory/named_new.h"
#include "foundation/threads/system_mutex.h"
#include "foundation/threads/thread.h"
#include "platform/os/os_report.h"

namespace async_file {

constexpr int kFollowPriority = 99;
constexpr int kOpenPriority = 100;
constexpr int kSerialLimit = 0x1000000;  // 24 bits above the index

struct LoadRecord {
    int id = 0;
    LoadRecord* next = nullptr;
    int loaded = 0;
    int released = 0;
    std::uint8_t* buffer = nullptr;  // an allocating load's buffer once allocated
    bool allocating = false;
    ASYNCFILECALLBACK callback = nullptr;
    int pending = 0;
    int fileHandle = 0;
    int offset = 0;
    int remaining = 0;  // an allocating load's flags until its size is known
    std::uint8_t* writePointer = nullptr;
};

struct Pool {
    LoadRecord* records = nullptr;
    int count = 0;
    OrvikStd::ListSingle<LoadRecord> free;  // first in, first out
    OrvikSystem::Mutex lock;
    int serial = 1;
    int live = 0;
};

Pool gPool;

LoadRecord* Live(int id) {
    const int index = id & 0xFF;
    if (id <= 0xFF || index >= gPool.count) {
        return nullptr;
    }
    LoadRecord* record = &gPool.records[index];
    return record->id == id ? record : nullptr;
}

void Finish(LoadRecord* record) {
    gPool.lock.Lock();
    record->pending = 0;
    const ASYNCFILECALLBACK callback = record->callback;
    const int id = record->id;
    gPool.lock.Unlock();
    if (callback != nullptr) {
        callback(id);
    }
}

// Queues the next step of a load with its completion step as callback; false when it could not be queued.
bool Chain(LoadRecord* record, int operation, FILESYSCALLBACK step) {
    if (operation == 0) {
        return false;
    }
    gPool.lock.Lock();
    record->pending = operation;
    gPool.lock.Unlock();
    FILESYS_callbackop(operation, step);
    return true;
}

void CloseDone(int operation, int, void* user);
void ReadDone(int operation, int, void* user);

void CloseAndFinish(LoadRecord* record) {
    if (!Chain(record, FILESYS_close(record->fileHandle, kFollowPriority, record), &CloseDone)) {
        Finish(record);
    }
}

void ReadNext(LoadRecord* record) {
    const std::uint32_t slice = gFileSysOpts.LargeReadSliceSize;
    const std::uint32_t piece = std::min(static_cast<std::uint32_t>(record->remaining), slice);
    if (!Chain(record,
               FILESYS_read(record->fileHandle, record->offset, record->writePointer, static_cast<int>(piece),
                            kFollowPriority, record),
               &ReadDone)) {
        CloseAndFinish(record);
    }
}

void CloseDone(int operation, int, void* user) {
    (void)FILESYS_completeop(operation);
    Finish(static_cast<LoadRecord*>(user));
}

void ReadDone(int operation, int, void* user) {
    auto* record = static_cast<LoadRecord*>(user);
    const int got = FILESYS_completeop(operation);
    record->loaded += got;
    record->writePointer += got;
    if (static_cast<std::uint32_t>(got) < gFileSysOpts.LargeReadSliceSize) {
        CloseAndFinish(record);
        return;
    }
    record->offset += got;
    record->remaining -= got;
    ReadNext(record);
}

void SizeDone(int operation, int, void* user) {
    auto* record = static_cast<LoadRecord*>(user);
    const int size = FILESYS_completeop(operation);
    const int flags = record->remaining;
    const unsigned int align = (flags & kAsyncFileFlagAligned) != 0 ? gFileSysOpts.AllocAlignBoundary : 4;
    record->buffer = static_cast<std::uint8_t*>(FileSysAlloc(static_cast<std::size_t>(std::max(size, 0)),
                                                             "ASYNCFILE BUF", align,
                                                             (flags & kAsyncFileFlagHigh) != 0 ? 1 : 0));
    if (record->buffer == nullptr) {
        OSReport("ASYNCFILE: no memory for a buffer of %d bytes\n", size);
        CloseAndFinish(record);  // finishes with nothing loaded
        return;
    }
    record->remaining = std::max(size, 0);
    record->writePointer = record->buffer;
    ReadNext(record);
}

void OpenDone(int operation, int, void* user) {
    auto* record = static_cast<LoadRecord*>(user);
    record->fileHandle = FILESYS_completeop(operation);
    if (record->fileHandle == 0) {
        Finish(record);
        return;
    }
    if (record->allocating) {
        if (!Chain(record, FILESYS_size(record->fileHandle, kFollowPriority, record), &SizeDone)) {
            CloseAndFinish(record);
        }
        return;
    }
    ReadNext(record);
}

int Start(const char* name, bool allocating, int flags, void* buffer, int bufferSize) {
    gPool.lock.Lock();
    LoadRecord* record = gPool.free.Pop();
    if (record == nullptr) {
        gPool.lock.Unlock();
        return 0;
    }
    const int index = static_cast<int>(record - gPool.records);
    record->id = (gPool.serial << 8) | index;
    gPool.serial = gPool.serial + 1 >= kSerialLimit ? 1 : gPool.serial + 1;
    record->loaded = 0;
    record->released = 0;
    record->callback = nullptr;
    record->offset = 0;
    record->fileHandle = 0;
    record->allocating = allocating;
    record->buffer = nullptr;
    record->remaining = allocating ? flags : std::max(bufferSize, 0);
    record->writePointer = allocating ? nullptr : static_cast<std::uint8_t*>(buffer);
    ++gPool.live;
    gPool.lock.Unlock();

    const int open = FILESYS_open(name, kFileModeRead, kOpenPriority, record);
    if (open == 0) {
        gPool.lock.Lock();
        record->pending = 0;
        record->id = index;
        --gPool.live;
        gPool.free.PushTail(record);
        gPool.lock.Unlock();
        return 0;
    }
    const int id = record->id;
    (void)Chain(record, open, &OpenDone);
    return id;
}

}  // namespace async_file

bool ASYNCFILE_init(int records) {
    using async_file::gPool;
    if (records < 1 || records > kAsyncFileMaxRecords || gPool.live != 0) {
        return false;
    }
    (void)ASYNCFILE_restore();
    gPool.lock.Create();
    gPool.records = new ("ASYNCFILE records") async_file::LoadRecord[static_cast<std::size_t>(records)];
    gPool.count = records;
    for (int i = 0; i < records; ++i) {
        gPool.records[i].id = i;
        gPool.free.PushTail(&gPool.records[i]);
    }
    return true;
}

bool ASYNCFILE_restore() {
    using async_file::gPool;
    if (gPool.live != 0) {
        return false;
    }
    delete[] gPool.records;
    gPool.records = nullptr;
    gPool.count = 0;
    gPool.free.Clear();
    return true;
}

int ASYNCFILE_load(const char* name, int flags) { return async_file::Start(name, true, flags, nullptr, 0); }

int ASYNCFILE_loadat(const char* name, void* buffer, int bufferSize) {
    if (buffer == nullptr && bufferSize > 0) {
        return 0;
    }
    return async_file::Start(name, false, 0, buffer, bufferSize);
}

void ASYNCFILE_setcallback(int id, ASYNCFILECALLBACK callback) {
    using async_file::gPool;
    gPool.lock.Lock();
    async_file::LoadRecord* record = async_file::Live(id);
    if (record == nullptr || record->callback != nullptr || callback == nullptr) {
        gPool.lock.Unlock();
        return;
    }
    record->callback = callback;
    const bool finished = record->pending == 0;
    gPool.lock.Unlock();
    if (finished) {
        callback(id);
    }
}

int ASYNCFILE_getstatus(int id) {
    using async_file::gPool;
    gPool.lock.Lock();
    const async_file::LoadRecord* record = async_file::Live(id);
    const int status = record == nullptr ? -1 : record->pending == 0 ? 1 : 0;
    gPool.lock.Unlock();
    return status;
}

int ASYNCFILE_release(int id, void** buffer, int* size) {
    using async_file::gPool;
    gPool.lock.Lock();
    async_file::LoadRecord* record = async_file::Live(id);
    if (record == nullptr || record->released != 0) {
        gPool.lock.Unlock();
        return -1;
    }
    record->released = 1;
    gPool.lock.Unlock();
    for (;;) {
        gPool.lock.Lock();
        const int pending = record->pending;
        gPool.lock.Unlock();
        if (pending == 0) {
            break;
        }
        if (FILESYS_waitop(pending) == kFileOpUnknown) {
            THREAD_yield(0);  // between two steps of the chain
        }
    }
    if (buffer != nullptr) {
        *buffer = record->allocating ? record->buffer : record->writePointer - record->loaded;
    }
    if (size != nullptr) {
        *size = record->loaded;
    }
    gPool.lock.Lock();
    record->pending = 0;
    record->id = static_cast<int>(record - gPool.records);
    --gPool.live;
    gPool.free.PushTail(record);
    gPool.lock.Unlock();
    return 1;
}

void ASYNCFILE_freebuffer(void* buffer) { FileSysFree(buffer); }
