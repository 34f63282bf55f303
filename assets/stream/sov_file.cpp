#include "assets/stream/sov_file.h"

#include "assets/file/file_operations.h"
#include "foundation/threads/sync_task.h"
#include "foundation/threads/thread.h"

namespace sov_file {

int mOpHandle = 0;  // the current operation of the C interface

// Waits on the main thread for the current operation, keeping the periodic tasks running; true when it
// completed, false when it failed (the failed operation is completed all the same).
bool WaitCurrent() {
    if (mOpHandle == 0) {
        return false;  // nothing was queued
    }
    for (;;) {
        const int status = FILESYS_opstatus(mOpHandle);
        if (status == kFileOpDone) {
            return true;
        }
        if (status != kFileOpPending) {
            (void)FILESYS_completeop(mOpHandle);
            return false;
        }
        THREAD_yield(0);
        SYNCTASK_run();
    }
}

}  // namespace sov_file

int SOV_getstatus() {
    return FILESYS_opstatus(sov_file::mOpHandle);
}

void SOV_open(const char* name) {
    sov_file::mOpHandle = FILESYS_open(name, kSovOpenMode, kSovFilePriority, nullptr);
}

void SOV_close(int handle) {
    sov_file::mOpHandle = FILESYS_close(handle, kSovFilePriority, nullptr);
}

void SOV_read(int handle, int offset, void* buffer, int length) {
    sov_file::mOpHandle = FILESYS_read(handle, offset, buffer, length, kSovFilePriority, nullptr);
}

void SOV_startfilesizeop(int handle) {
    sov_file::mOpHandle = FILESYS_size(handle, kSovFilePriority, nullptr);
}

int SOV_gethandle() {
    return sov_file::mOpHandle != 0 ? FILESYS_completeop(sov_file::mOpHandle) : 0;
}
int SOV_getsize() {
    return SOV_gethandle();
}
int SOV_closed() {
    return SOV_gethandle();
}

int SOV_SYNC_open(const char* name) {
    SOV_open(name);
    return sov_file::WaitCurrent() ? SOV_gethandle() : 0;
}

bool SOV_SYNC_close(int handle) {
    SOV_close(handle);
    return sov_file::WaitCurrent() && SOV_closed() != 0;
}

bool SOV_SYNC_read(int handle, int offset, void* buffer, int length) {
    SOV_read(handle, offset, buffer, length);
    return sov_file::WaitCurrent() && SOV_getsize() >= 0;
}

int SOV_SYNC_getsize(int handle) {
    SOV_startfilesizeop(handle);
    return sov_file::WaitCurrent() ? SOV_getsize() : 0;
}
