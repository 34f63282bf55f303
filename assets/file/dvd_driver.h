// The device "dvd:": files of the game disc through the platform's disc calls. Any read (any position,
// destination and length) becomes disc reads the drive accepts: 32-byte aligned destinations, file
// positions and lengths, straight into the destination where the alignment allows and through a
// 32-byte aligned bounce buffer elsewhere. One read runs at a time (all disc reads run on the disc
// device's one worker). A read waits while the drive reports a problem; a disc read that fails ends
// the read short, with a diagnostic naming the file and the position.
#pragma once
#include <cstdint>

#include "assets/file/device_driver.h"
#include "assets/file/list_single.h"
#include "foundation/threads/system_mutex.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os_message_queue.h"

class RevDvdFileDeviceDriver final : public OrvikFile::DeviceDriver {
public:
    static constexpr std::uint32_t kBounceSize = 32768;
    static constexpr std::uint32_t kBounceRead = 16384;  // most bytes one bounce read fills
    static constexpr int kQueueSize = 32;
    static constexpr int kPathSize = 256;

    struct DvdFileHandle {
        DvdFileHandle* next;
        DVDFileInfo fileInfo;
        std::int32_t position;
        std::int32_t length;
        char name[kPathSize];  // for diagnostics
    };

    enum ReadState : int { kShort = 1, kHead = 2, kDirect = 3, kBounce = 4, kFinished = 5 };

    RevDvdFileDeviceDriver();

    int Init() override;
    void Restore() override;
    long Open(const char* name, int mode, long* parent) override;
    void Close(long handle) override;
    unsigned long Read(long handle, void* buffer, unsigned long size, OrvikFile::DeviceDriver* parentDriver,
                       long parentHandle) override;
    std::uint64_t Seek(long handle, std::uint64_t position, int origin, OrvikFile::DeviceDriver* parentDriver,
                       long parentHandle) override;
    [[nodiscard]] std::uint64_t Getsize(long handle) override;
    [[nodiscard]] std::uint64_t QueryLocation(long handle) override;

    // The disc-read callback: one message per finished disc read, whatever its result.
    static void AyncDVDCallback(std::int32_t result, DVDFileInfo* fileInfo);

private:
    struct CurrentRead {
        int state = 0;
        std::uint8_t* destination = nullptr;
        std::int32_t position = 0;
        std::int32_t size = 0;
        std::uintptr_t destinationAlignedUp = 0;
        std::uintptr_t destinationEnd = 0;
        std::uintptr_t destinationEndAlignedDown = 0;
        std::int32_t positionAlignedDown = 0;
        std::int32_t headOffset = 0;
        std::int32_t headLength = 0;
    };

    [[nodiscard]] DvdFileHandle* FromHandle(long handle) const;
    // Issues one disc read for the state; false when the drive refused it.
    bool Issue(DvdFileHandle* file, void* address, std::int32_t length, std::int32_t offset);
    // After a piece: issues the next disc read, or finishes the read (false).
    bool IssueNext(DvdFileHandle* file);
    void WaitForDrive();

    DvdFileHandle* mHandles = nullptr;
    int mHandleCount = 0;
    OrvikStd::ListSingle<DvdFileHandle> mFree;
    OrvikSystem::Mutex mHandleLock;
    CurrentRead gCurRead;
    // Scratch for reads that are not whole aligned blocks: every read fills it before it is copied from, so
    // the one driver's buffer keeps its static storage's zeros rather than being cleared at start-up (8 pages).
    alignas(32) std::uint8_t mBounce[kBounceSize];
    OSMessageQueue ReadFileThreadMsgQ{};
    OSMessage mMessages[kQueueSize] = {};
};

extern RevDvdFileDeviceDriver RevDvd_fdd;
extern OrvikFile::DeviceDriver* libdevice;
