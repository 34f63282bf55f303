// Asynchronous whole-file loads: a chain of queued file operations (open, size, reads in slices,
// close) driven by their completion callbacks, into a buffer the load allocates at the file's size or
// into the caller's buffer. The caller gets an id at once, may install a finish function, and releases
// the load once to receive the buffer and the bytes loaded.
#pragma once
#include <cstdint>

using ASYNCFILECALLBACK = void (*)(int id);

inline constexpr int kAsyncFileFlagAligned = 0x400;  // buffer aligned to the options' AllocAlignBoundary
inline constexpr int kAsyncFileFlagHigh = 0x100;     // buffer allocated with allocation flags 1
inline constexpr int kAsyncFileMaxRecords = 256;     // an id keeps the record index in 8 bits

// Sets up a pool of `records` load records (1 to 256), replacing an idle one; without a pool every
// load start returns 0. False for a count out of range or while loads are live.
bool ASYNCFILE_init(int records);
// Frees the pool; false while loads are live.
bool ASYNCFILE_restore();

// Starts loading a whole file into a buffer of its size; the id, or 0 when no record is free or the
// open cannot be queued.
[[nodiscard]] int ASYNCFILE_load(const char* name, int flags);
// Starts loading at most `bufferSize` bytes of a file into the caller's buffer.
[[nodiscard]] int ASYNCFILE_loadat(const char* name, void* buffer, int bufferSize);
// Installs the finish function once; called at once when the load has finished already.
void ASYNCFILE_setcallback(int id, ASYNCFILECALLBACK callback);
// 1 finished, 0 still loading, -1 for an id that is not live.
[[nodiscard]] int ASYNCFILE_getstatus(int id);
// Waits for the load, hands out the buffer (which then belongs to the caller; null when an allocating
// load's file did not open) and the bytes loaded, frees the record and returns 1; -1 for an id that is
// not live.
int ASYNCFILE_release(int id, void** buffer, int* size);
// Frees a buffer an allocating load handed out.
void ASYNCFILE_freebuffer(void* buffer);
