// The streaming system's small C-style file interface over the file operation queue. The
// asynchronous half keeps one current operation (the stream is its only user and runs one file at a
// time); the synchronous half waits for its operation while the periodic tasks keep running.
#pragma once
#include <cstdint>

inline constexpr int kSovFilePriority = 100;
inline constexpr unsigned kSovOpenMode = 17;

// Status of the current operation: 1 done, -2 failed, otherwise pending (0) or another refusal.
[[nodiscard]] int SOV_getstatus();
void SOV_open(const char* name);
void SOV_close(int handle);
void SOV_read(int handle, int offset, void* buffer, int length);
void SOV_startfilesizeop(int handle);
// Each completes the current operation and returns its result: the handle after an open (0 when it
// failed), the size after a size request, the bytes read after a read, the close result.
int SOV_gethandle();
int SOV_getsize();
int SOV_closed();

[[nodiscard]] int SOV_SYNC_open(const char* name);  // the handle or 0
bool SOV_SYNC_close(int handle);
[[nodiscard]] bool SOV_SYNC_read(int handle, int offset, void* buffer, int length);
[[nodiscard]] int SOV_SYNC_getsize(int handle);  // the size or 0
