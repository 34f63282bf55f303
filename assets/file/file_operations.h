// File operations: every access is an operation record queued on a file device and executed by that
// device's worker thread, most urgent first (smaller priority values run sooner; 100 is usual, equal
// priorities run in queue order). A queueing call returns the operation's id at once (0 when it could
// not be queued); the caller polls, waits or installs a callback, and then completes the operation
// exactly once to collect its result and free its record. Long reads run in slices, queued again
// between slices so that more urgent work can go first.
#pragma once
#include <cstdint>

struct FILEDEVICE;

// Called on the worker thread when an operation finishes: its id, its status (1 done, -2 open failed,
// -1 cancelled) and the user data.
using FILESYSCALLBACK = void (*)(int id, int status, void* userData);
// An atomic section's function: its priority and argument.
using FILESYSATOMICFN = int (*)(int priority, void* argument);

// Operation status values.
inline constexpr int kFileOpPending = 0;
inline constexpr int kFileOpDone = 1;
inline constexpr int kFileOpCancelled = -1;
inline constexpr int kFileOpOpenFailed = -2;
inline constexpr int kFileOpUnknown = -3;  // no device holds the id

inline constexpr int kFilePriorityNormal = 100;

// Queueing calls; each returns the operation's id, or 0 when no record is free, the name selects no
// device or the handle is not open.
[[nodiscard]] int FILESYS_exists(const char* name, int priority, void* userData);
// Open, close and read, and below status, completion and priority, have C linkage for the sound
// engine's bank loader.
extern "C" {
[[nodiscard]] int FILESYS_open(const char* name, unsigned int mode, int priority, void* userData);
[[nodiscard]] int FILESYS_close(int handle, int priority, void* userData);
// A read of at most `size` bytes at `offset`; one piece, however long.
[[nodiscard]] int FILESYS_read(int handle, int offset, void* buffer, int size, int priority, void* userData);
}
// A read in slices of at most the options' LargeReadSliceSize.
[[nodiscard]] int FILESYS_readlarge(int handle, std::uint64_t offset, void* buffer, std::uint64_t size, int priority,
                                    void* userData);
[[nodiscard]] int FILESYS_write(int handle, int offset, const void* buffer, int size, int priority, void* userData);
[[nodiscard]] int FILESYS_size(int handle, int priority, void* userData);

extern "C" {
// 0 while queued or running, -3 when no device holds the id, -1 when cancelled, else the status.
[[nodiscard]] int FILESYS_opstatus(int id);
}
// Waits until the operation is neither queued nor running and returns FILESYS_opstatus; -3 at once
// for id 0 or a device that is not running. The main thread keeps its periodic tasks running.
int FILESYS_waitop(int id);
// Collects a finished operation's result and frees its record: the handle after an open (0 when it
// failed), 1 after a close, the bytes read or written, the size, 1 or 0 for exists. An id that is not
// finished yet is waited for first; an id no device holds gives 0.
std::uint64_t FILESYS_completeop64(int id);
extern "C" int FILESYS_completeop(int id);
// Sets the callback of an operation still queued or running; calls it at once for a finished one.
void FILESYS_callbackop(int id, FILESYSCALLBACK callback);
// Requeues a still queued operation at a new priority; nothing otherwise.
extern "C" void FILESYS_priorityop(int id, int priority);
// Runs the function while the device's worker starts only operations whose priority is at most the
// section's priority; returns the function's result.
int FILESYS_atomic(FILESYSATOMICFN function, FILEDEVICE* device, int priority, void* argument);

// Synchronous wrappers: queue, wait, complete.
[[nodiscard]] int FILESYS_opensync(const char* name, unsigned int mode, int priority);  // the handle, 0 on failure
[[nodiscard]] int FILESYS_readsync(int handle, int offset, void* buffer, int size, int priority);
int FILESYS_writesync(int handle, int offset, const void* buffer, int size, int priority);
bool FILESYS_closesync(int handle, int priority);
[[nodiscard]] int FILESYS_sizesync(int handle, int priority);
[[nodiscard]] bool FILESYS_existssync(const char* name, int priority);
[[nodiscard]] bool FILE_exists(const char* name);
// The size of a named file, 0 when it does not open.
[[nodiscard]] int FILE_size(const char* name);
