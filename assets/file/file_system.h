// The file layer: devices (a driver each, selected by a name prefix such as "dvd:"), the search path
// that plain relative names walk, handle records, and start and end of the whole layer. The queued
// operations on files are in file_operations.h.
//
// A name selects its device by a prefix up to its first colon (compared ignoring case), by a leading
// '/' or '\' (the device of the first search location), or, for a plain relative name, device 0, which
// stands for the walk through the search locations when the name is opened.
#pragma once
#include <cstdint>

#include "assets/file/file_options.h"

namespace OrvikFile {
class DeviceDriver;
}

struct FILEDEVICE;  // file_records.h

// Open mode bits the file layer itself looks at; all others go to the driver unchanged.
inline constexpr unsigned int kFileModeRead = 1;
inline constexpr unsigned int kFileModeProbe = 0x10000;   // open and close again at once, no handle record
inline constexpr unsigned int kFileModeInfo = 0x20001;    // added by the information query
inline constexpr unsigned int kFileModeExists = 0x30001;  // the exists operation's probe

// Limits of names.
inline constexpr int kFileDevicePrefixMax = 15;  // characters of a device prefix, colon included
inline constexpr int kFileJoinedPathMax = 255;   // a search location joined with a name

// Bytes of the one block that holds the state, the search path and every pool for the current options.
[[nodiscard]] int FILE_overhead();
// Builds the file layer in the memory given (at least FILE_overhead bytes), or in a block from the
// options' allocator when memory is null; adds the null device (0) and the disc device (1), sets the
// search path to "dvd:" and starts the disc device's worker. 1 on success; 0 when the memory is too
// small, the options are unusable or the layer is already running.
int FILE_init(void* memory, int size);
// Ends the file layer: every device removed (workers stopped), the block freed when FILE_init took it.
void FILE_restore();
[[nodiscard]] bool FILE_isinitialised();

// The device a name selects, or null.
[[nodiscard]] FILEDEVICE* FILE_nametodevice(const char* name);

namespace OrvikFile {

// Adds a device (flags bit 0: synchronous, without a worker thread: device 0's worker serves it);
// returns its index, -1 when every device record is taken. The device starts with its first operation.
int AddDevice(DeviceDriver* driver, unsigned int flags);
// Removes a device: its worker ends, its driver's Restore runs when it was started.
void RemoveDevice(unsigned int index);
// Replaces the search path: locations separated by ';', a trailing '/' or '\' of each dropped. A path
// that does not fit the buffer or has more locations than the table is refused (false) and the old
// path stays. A location whose prefix names no device is skipped when names are looked up.
bool SetSearchPath(const char* path);
// Adds one location in front of the others or behind them; false when the new path is refused.
bool AddSearchLocation(const char* location, bool atFront);

// The current search locations (for tests and diagnostics): count and each one.
[[nodiscard]] int GetSearchLocationCount();
[[nodiscard]] const char* GetSearchLocation(int index);
// A device's index, or -1 for null.
[[nodiscard]] int GetDeviceIndex(const FILEDEVICE* device);
[[nodiscard]] FILEDEVICE* GetDevice(int index);
[[nodiscard]] DeviceDriver* GetDeviceDriver(const FILEDEVICE* device);
[[nodiscard]] bool IsDeviceRunning(const FILEDEVICE* device);

// Opens the name on the calling thread (mode plus kFileModeInfo) without queueing: true with the
// file's location on its medium and its size; false with both 0 when it does not open.
bool GetInfoFastByName(const char* name, unsigned int mode, std::uint64_t& location, std::uint64_t& size);
// Location from the handle's driver, size from the handle record; false for a handle that is not open.
bool GetInfoFastByHandle(int handle, std::uint64_t& location, std::uint64_t& size);

}  // namespace OrvikFile
