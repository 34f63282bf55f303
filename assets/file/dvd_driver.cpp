/*
 * Hands out file records from a fixed pool and turns a blocking read into a chain of asynchronous
 * disc reads. Read works out the aligned bounds, issues the first piece and sleeps on a message
 * queue; the disc callback posts the result there, and Read moves the data and has IssueNext
 * choose the following piece. The read state, the bounce buffer and the queue belong to the
 * driver, not to a handle, so two reads must not overlap. Init has to run before the first Open or
 * Read.
 */
#include "assets/file/dvd_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "assets/file/file_options.h"
#include "assets/file/file_records.h"
#include "foundation/threads/thread.h"
#include "platform/os/os_report.h"

RevDvdFileDeviceDriver RevDvd_fdd;
OrvikFile::DeviceDriver* libdevice = &RevDvd_fdd;

namespace dvd_driver {

constexpr std::uint32_t kBlock = kDVDAlignment;
constexpr std::int32_t kDiscPriority = 2;
constexpr std::int32_t kDrivePollMs = 100;

// The disc callback is static and has no driver object, so it finds the queue here. Null before
// Init and after Restore, when results are dropped.
OSMessageQueue* gCompletionQueue = nullptr;

// With blocks of 32, 70 comes down to 64 and AlignUp takes it to 96; a multiple of the block stays
// as it is under both.
[[nodiscard]] std::uintptr_t AlignDown(std::uintptr_t value) { return value / kBlock * kBlock; }
[[nodiscard]] std::uintptr_t AlignUp(std::uintptr_t value) { return (value + kBlock - 1) / kBlock * kBlock; }

// A drive state in which reads go on.
[[nodiscard]] bool DriveReady(std::int32_t status) {
    return status == DVD_STATE_END || status == DVD_STATE_BUSY || status == DVD_STATE_PAUSING;
}

}  // namespace dvd_driver

RevDvdFileDeviceDriver::RevDvdFileDeviceDriver() : DeviceDriver("dvd:") {}

void RevDvdFileDeviceDriver::AyncDVDCallback(std::int32_t result, DVDFileInfo*) {
    if (dvd_driver::gCompletionQueue != nullptr) {
        // The result travels with the message, so that a failed disc read is seen.
        OSSendMessage(dvd_driver::gCompletionQueue, reinterpret_cast<OSMessage>(static_cast<std::intptr_t>(result)),
                      OS_MESSAGE_BLOCK);
    }
}

int RevDvdFileDeviceDriver::Init() {
    mHandleLock.Create();
    mHandleCount = gFileSysOpts.MaxOpenFiles;
    mHandles = static_cast<DvdFileHandle*>(
        FileSysAlloc(sizeof(DvdFileHandle) * static_cast<std::size_t>(mHandleCount), "DVD File Handles", 8, 1));
    if (mHandles == nullptr) {
        // With a count of 0 FromHandle refuses every handle, so the null array is not indexed.
        mHandleCount = 0;
        return 0;
    }
    std::memset(static_cast<void*>(mHandles), 0, sizeof(DvdFileHandle) * static_cast<std::size_t>(mHandleCount));
    mFree.Clear();
    for (int i = 0; i < mHandleCount; ++i) {
        // The zeroed field would pass for an open file, since Close and Restore take 0 and up as
        // open.
        mHandles[i].fileInfo.hostFile = -1;
        mFree.PushTail(&mHandles[i]);
    }
    OSInitMessageQueue(&ReadFileThreadMsgQ, mMessages, kQueueSize);
    dvd_driver::gCompletionQueue = &ReadFileThreadMsgQ;
    return 1;
}

void RevDvdFileDeviceDriver::Restore() {
    for (int i = 0; i < mHandleCount; ++i) {
        if (mHandles[i].fileInfo.hostFile >= 0) {
            DVDClose(&mHandles[i].fileInfo);
        }
    }
    FileSysFree(mHandles);
    mHandles = nullptr;
    mHandleCount = 0;
    mFree.Clear();
    dvd_driver::gCompletionQueue = nullptr;
}

// A handle is the index of its record, and the -1 of a failed Open gives null. A closed record
// still passes, but its length of 0 makes Read return 0.
RevDvdFileDeviceDriver::DvdFileHandle* RevDvdFileDeviceDriver::FromHandle(long handle) const {
    return handle >= 0 && handle < mHandleCount ? &mHandles[handle] : nullptr;
}

long RevDvdFileDeviceDriver::Open(const char* name, int, long*) {
    if (name == nullptr) {
        return -1;
    }
    mHandleLock.Lock();
    DvdFileHandle* file = mFree.Pop();
    mHandleLock.Unlock();
    if (file == nullptr) {
        OSReport("dvd: no free file handle for '%s'\n", name);
        return -1;
    }
    const long handle = file - mHandles;
    const std::size_t length = std::strlen(name);
    if (length >= kPathSize) {
        Close(handle);  // a cut name would name another file
        return -1;
    }
    char path[kPathSize];
    for (std::size_t i = 0; i <= length; ++i) {
        path[i] = name[i] == '\\' ? '/' : name[i];
    }
    const char* rest = path;
    if (std::strncmp(rest, "dvd:", 4) == 0) {
        rest += 4;
    }
    if (*rest == '/') {
        ++rest;  // the separator every name has at this place
    }
    const std::int32_t entry = DVDConvertPathToEntrynum(rest);
    if (entry == -1 || !DVDFastOpen(entry, &file->fileInfo)) {
        Close(handle);
        return -1;
    }
    file->position = 0;
    file->length = static_cast<std::int32_t>(file->fileInfo.length);
    std::snprintf(file->name, sizeof file->name, "%s", rest);
    return handle;
}

void RevDvdFileDeviceDriver::Close(long handle) {
    DvdFileHandle* file = FromHandle(handle);
    if (file == nullptr) {
        return;
    }
    if (file->fileInfo.hostFile >= 0) {
        DVDClose(&file->fileInfo);
    }
    mHandleLock.Lock();
    // Wiped after DVDClose, which needs fileInfo, and before the record is on the free list, where
    // another Open may take it at once.
    std::memset(static_cast<void*>(file), 0, sizeof *file);
    file->fileInfo.hostFile = -1;
    mFree.Push(file);
    mHandleLock.Unlock();
}

// Moves the record's position without touching the disc and returns the argument, not the new
// position. The sums are unsigned so that they wrap instead of overflowing. Nothing is clamped
// here; Read returns 0 for a position outside the file. With a length of 1000, origin 2 and
// position 100 give 900.
std::uint64_t RevDvdFileDeviceDriver::Seek(long handle, std::uint64_t position, int origin, OrvikFile::DeviceDriver*,
                                           long) {
    DvdFileHandle* file = FromHandle(handle);
    if (file == nullptr) {
        return position;
    }
    const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(position));
    switch (origin) {
        case 0: file->position = low; break;
        case 1: file->position = static_cast<std::int32_t>(static_cast<std::uint32_t>(file->position) + static_cast<std::uint32_t>(low)); break;
        case 2: file->position = static_cast<std::int32_t>(static_cast<std::uint32_t>(file->length) - static_cast<std::uint32_t>(low)); break;
        default: break;
    }
    return position;
}

std::uint64_t RevDvdFileDeviceDriver::Getsize(long handle) {
    const DvdFileHandle* file = FromHandle(handle);
    return file != nullptr ? static_cast<std::uint64_t>(static_cast<std::int64_t>(file->length)) : 0;
}

std::uint64_t RevDvdFileDeviceDriver::QueryLocation(long) { return 0; }

bool RevDvdFileDeviceDriver::Issue(DvdFileHandle* file, void* address, std::int32_t length, std::int32_t offset) {
    return DVDReadAsyncPrio(&file->fileInfo, address, length, offset, &RevDvdFileDeviceDriver::AyncDVDCallback,
                            dvd_driver::kDiscPriority);
}

// Whole blocks go direct once the destination stands on the first aligned address; a destination
// that stays misaligned, and the tail behind the last whole block, go through the bounce buffer.
// Reaching the end returns true with kFinished, so false means a refused disc read.
bool RevDvdFileDeviceDriver::IssueNext(DvdFileHandle* file) {
    CurrentRead& r = gCurRead;
    const auto destination = reinterpret_cast<std::uintptr_t>(r.destination);
    if (destination == r.destinationAlignedUp && destination < r.destinationEndAlignedDown) {
        r.state = kDirect;
        return Issue(file, r.destination, static_cast<std::int32_t>(r.destinationEndAlignedDown - destination),
                     r.position);
    }
    if (destination < r.destinationEnd) {
        r.state = kBounce;
        // Rounded up to whole blocks, then capped: 16400 bytes left round to 16416 and are cut to
        // 16384, and the last 16 take a read of 32.
        const auto length = std::min<std::uintptr_t>(dvd_driver::AlignUp(r.destinationEnd - destination), kBounceRead);
        return Issue(file, mBounce, static_cast<std::int32_t>(length), r.position);
    }
    r.state = kFinished;
    return true;
}

void RevDvdFileDeviceDriver::WaitForDrive() {
    while (!dvd_driver::DriveReady(DVDGetDriveStatus())) {
        THREAD_yield(dvd_driver::kDrivePollMs);
    }
}

unsigned long RevDvdFileDeviceDriver::Read(long handle, void* buffer, unsigned long size, OrvikFile::DeviceDriver*,
                                           long) {
    DvdFileHandle* file = FromHandle(handle);
    if (file == nullptr || buffer == nullptr || file->position < 0 || file->position >= file->length) {
        return 0;
    }
    const auto left = static_cast<unsigned long>(file->length - file->position);
    const auto wanted = static_cast<std::int32_t>(std::min(size, left));
    if (wanted == 0) {
        return 0;
    }

    CurrentRead& r = gCurRead;
    r = CurrentRead{};
    r.destination = static_cast<std::uint8_t*>(buffer);
    r.position = file->position;
    r.size = wanted;
    // A buffer at 4104, position 40 and size 100 give an aligned start of 4128, an end of 4204 and
    // an aligned end of 4192, with a head offset of 8 and a head length of 24. The head moves 24
    // bytes and brings the destination to 4128, the direct piece moves 64, and the tail copies 12
    // out of a bounce read of 32.
    const auto start = reinterpret_cast<std::uintptr_t>(buffer);
    r.destinationAlignedUp = dvd_driver::AlignUp(start);
    r.destinationEnd = start + static_cast<std::uintptr_t>(wanted);
    r.destinationEndAlignedDown = dvd_driver::AlignDown(r.destinationEnd);
    r.positionAlignedDown = static_cast<std::int32_t>(dvd_driver::AlignDown(static_cast<std::uintptr_t>(r.position)));
    r.headOffset = r.position - r.positionAlignedDown;
    r.headLength = static_cast<std::int32_t>(dvd_driver::kBlock) - r.headOffset;

    bool issued = false;
    if (wanted < static_cast<std::int32_t>(dvd_driver::kBlock)) {
        r.state = kShort;
        // One read covers the span even across a block boundary: 10 bytes at position 60 start at
        // 32 with a head offset of 28, and the 38 bytes from there round up to 64.
        const auto cover = dvd_driver::AlignUp(static_cast<std::uintptr_t>(r.position + wanted - r.positionAlignedDown));
        issued = Issue(file, mBounce, static_cast<std::int32_t>(cover), r.positionAlignedDown);
    } else if (r.headOffset != 0) {
        // At least one block is wanted here, so a head of at most 31 bytes fits the destination.
        r.state = kHead;
        issued = Issue(file, mBounce, static_cast<std::int32_t>(dvd_driver::kBlock), r.positionAlignedDown);
    } else {
        issued = IssueNext(file);
    }

    std::int32_t result = 0;
    // A refused read posts no message; waiting for one would block for good.
    bool failed = !issued;
    while (!failed && r.state != kFinished) {
        OSMessage message = nullptr;
        OSReceiveMessage(&ReadFileThreadMsgQ, &message, OS_MESSAGE_BLOCK);
        if (static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(message)) < 0) {
            failed = true;
            break;
        }
        std::int32_t moved = 0;
        switch (r.state) {
            case kShort:
                std::memcpy(r.destination, mBounce + r.headOffset, static_cast<std::size_t>(wanted));
                result += wanted;
                r.state = kFinished;
                continue;
            case kHead:
                moved = r.headLength;
                std::memcpy(r.destination, mBounce + r.headOffset, static_cast<std::size_t>(moved));
                break;
            case kDirect:
                moved = static_cast<std::int32_t>(r.destinationEndAlignedDown - reinterpret_cast<std::uintptr_t>(r.destination));
                break;
            case kBounce:
                // Counts the bytes wanted, not the rounded length of the disc read, so the padding
                // stays out of the caller's buffer.
                moved = static_cast<std::int32_t>(std::min<std::uintptr_t>(
                    r.destinationEnd - reinterpret_cast<std::uintptr_t>(r.destination), kBounceRead));
                std::memcpy(r.destination, mBounce, static_cast<std::size_t>(moved));
                break;
            default: break;
        }
        r.destination += moved;
        r.position += moved;
        result += moved;
        failed = !IssueNext(file);
    }
    if (failed) {
        // Only what arrived counts: the bytes of the failed piece are not the file's.
        OSReport("dvd: read of '%s' failed at offset %d (%d of %d bytes read)\n", file->name, r.position, result,
                 wanted);
    }
    r.state = 0;
    // Reached after good and failed reads alike, so Read does not return until the drive is ready
    // again.
    WaitForDrive();
    // Advances by what arrived, so after a failure the next Read starts at the piece that was
    // lost.
    file->position += result;
    return static_cast<unsigned long>(result);
}
