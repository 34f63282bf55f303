/*
 * Supplies the music path player with a clock, file reads and a regular service call, all built on
 * the engine's timer, file and task layers. A load starts in LoadFile and is polled through
 * LoadFileDone with the handle it gave out. The base class has finished reading before LoadFile
 * returns. The asynchronous class starts a background read whose record id serves as the handle,
 * and that record is released by a completed LoadFileDone or by AbandonLoad.
 */
#include "audio/engine/music/path_to_orvik.h"

#include "assets/chunk/chunk_stream.h"
#include "assets/file/async_file.h"
#include "assets/file/file_operations.h"
#include "assets/file/file_system.h"
#include "audio/engine/music/path_player.h"
#include "audio/engine/music/path_service.h"
#include "foundation/threads/sync_task.h"
#include "foundation/threads/timer.h"

namespace path_to_orvik {

void TaskService(void* /*argument*/, std::int32_t /*lateness*/) {
    PATHI_servicetask();
}

// Completion is found by polling the status in LoadFileDone, so the callback has nothing left to
// do.
void NothingOnFinish(int /*id*/) {}

}  // namespace path_to_orvik

namespace Path {

std::uint32_t TicksToMilliseconds(std::uint32_t ticks, std::int32_t rate) {
    // A rate of zero would divide by zero and a negative one would become a huge unsigned divisor,
    // so 100 ticks a second stands in: 250 ticks at rate 0 give 2500 ms.
    if (rate <= 0) {
        rate = 100;
    }
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ticks) * 1000U / static_cast<std::uint64_t>(rate));
}

PathToOrvik6::PathToOrvik6() {
    SYNCTASK_add(&path_to_orvik::TaskService, 5, 100, nullptr);
}

PathToOrvik6::~PathToOrvik6() {
    SYNCTASK_del(&path_to_orvik::TaskService);
}

std::uint32_t PathToOrvik6::GetMilliseconds() {
    return TicksToMilliseconds(static_cast<std::uint32_t>(TIMER_gettick()), TIMER_getfrequency());
}

int PathToOrvik6::GetMinStreamBufferSize(int requests) {
    return STREAM_overhead(requests, 0, 0) + 6144;
}

void* PathToOrvik6::LoadFile(const char* name, std::uint32_t& handle, int size) {
    void* const data = LoadFileSync(name, size);
    ++handle;
    return data;
}

// The read was over when LoadFile returned, so a failure shows there as a null buffer and not
// here.
int PathToOrvik6::LoadFileDone(std::uint32_t /*handle*/, void* /*data*/) {
    return kLoadDone;
}

void* PathToOrvik6::LoadFileSync(const char* name, int size) {
    // A size of zero or less means the caller doesn't know it; a file that still has no size gives
    // null before anything is allocated.
    if (size <= 0) {
        size = FILE_size(name);
    }
    if (size <= 0) {
        return nullptr;
    }
    void* const buffer = PATHI_memalloc(static_cast<std::size_t>(size));
    if (buffer == nullptr) {
        return nullptr;
    }
    const int file = FILESYS_opensync(name, kFileModeRead, 0);
    const int read = file != 0 ? FILESYS_readsync(file, 0, buffer, size, 0) : 0;
    if (file != 0) {
        static_cast<void>(FILESYS_closesync(file, 0));
    }
    if (read <= 0) {
        PATHI_memfree(buffer);  // nothing read: no buffer to parse
        return nullptr;
    }
    return buffer;
}

bool PathToOrvik6::FileExists(const char* name) {
    return FILE_exists(name);
}

int PathToOrvik6::FileSize(const char* name) {
    return FILE_size(name);
}

void* PathToOrvik6Async::LoadFile(const char* name, std::uint32_t& handle, int size) {
    if (GetSynchMode() == 0) {
        handle = kSyncLoadHandle;
        return LoadFileSync(name, size);
    }
    if (size < 1) {
        size = FILE_size(name);
    }
    if (size < 1) {
        return nullptr;
    }
    void* const buffer = PATHI_memalloc(static_cast<std::size_t>(size));
    if (buffer == nullptr) {
        return nullptr;
    }
    const int id = ASYNCFILE_loadat(name, buffer, size);
    if (id == 0) {
        PATHI_memfree(buffer);  // no record free or nothing to open: no load
        return nullptr;
    }
    ASYNCFILE_setcallback(id, &path_to_orvik::NothingOnFinish);
    handle = static_cast<std::uint32_t>(id);
    return buffer;
}

int PathToOrvik6Async::LoadFileDone(std::uint32_t handle, void* /*data*/) {
    if (handle == kSyncLoadHandle) {
        return kLoadDone;
    }
    const int status = ASYNCFILE_getstatus(static_cast<int>(handle));
    if (status == 0) {
        return kLoadPending;
    }
    if (status < 0) {
        return kLoadFailed;
    }
    void* buffer = nullptr;
    int loaded = 0;
    // The release reports how many bytes arrived and ends the use of this handle. Zero bytes count
    // as a failure even though the read itself has finished.
    static_cast<void>(ASYNCFILE_release(static_cast<int>(handle), &buffer, &loaded));
    return loaded > 0 ? kLoadDone : kLoadFailed;
}

void PathToOrvik6Async::AbandonLoad(std::uint32_t handle) {
    // These two values name no read record, so there is nothing to release for them.
    if (handle != kSyncLoadHandle && handle != kNoLoadHandle) {
        void* buffer = nullptr;
        int loaded = 0;
        static_cast<void>(ASYNCFILE_release(static_cast<int>(handle), &buffer, &loaded));
    }
}

}  // namespace Path

void PATH_vectortoorvik6async() {
    Path::InstallFileAdapter(new Path::PathToOrvik6Async);
}
