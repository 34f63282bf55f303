// The archive file system, the device "bf:": mounted BIG archives whose entries open as files. An
// entry's handle has the archive file's handle as parent, so its reads run as reads of the archive
// file on the disc device's worker. A name "archive|entry" searches only the archive mounted with that
// exact path; any other name searches every archive in mounting order.
#pragma once
#include <cstdint>

#include "assets/file/device_driver.h"
#include "assets/file/list_single.h"
#include "foundation/threads/system_mutex.h"

namespace OrvikFile {

using OrvikStd::ListSingle;

struct BigFileStruct {
    static constexpr int kPathSize = 260;
    BigFileStruct* next;
    int fileHandle;            // the archive file, open while mounted
    std::uint8_t* directory;   // a copy of its directory
    std::uint32_t directorySize;
    char path[kPathSize];
    std::uint64_t location;
    std::uint64_t cachedPosition;  // where the archive file was last sought to or read up to
    std::uint64_t length;          // of the archive file
};

struct MemberFileStruct {
    MemberFileStruct* next;
    BigFileStruct* archive;
    std::uint64_t offset;
    std::uint64_t size;
};

class BigVfsImpl final : public DeviceDriver {
public:
    BigVfsImpl(BigFileStruct* archives, int archiveCount, MemberFileStruct* members, int memberCount);

    long Open(const char* name, int mode, long* parent) override;
    void Close(long handle) override;
    unsigned long Read(long handle, void* buffer, unsigned long size, DeviceDriver* parentDriver,
                       long parentHandle) override;
    std::uint64_t Seek(long handle, std::uint64_t position, int origin, DeviceDriver* parentDriver,
                       long parentHandle) override;
    [[nodiscard]] std::uint64_t Getsize(long handle) override;
    [[nodiscard]] std::uint64_t QueryLocation(long handle) override;

    int AddArchiveFromFile(const char* path, int flags);
    void UnmountAll();
    [[nodiscard]] int MountedCount() const { return mMountedArchives.Count(); }

private:
    [[nodiscard]] MemberFileStruct* Member(long handle) const;

    BigFileStruct* mArchives;
    int mArchiveCount;
    MemberFileStruct* mMembers;
    int mMemberCount;
    ListSingle<BigFileStruct> mFreeArchives;
    ListSingle<BigFileStruct> mMountedArchives;
    ListSingle<MemberFileStruct> mFreeMembers;
    ListSingle<MemberFileStruct> mOpenMembers;
    OrvikSystem::Mutex mMemberLock;  // opens and closes come from different threads
};

class BigVFS {
public:
    static constexpr int kDirectoryFlagHigh = 0x100;  // the directory copy gets allocation flags 1
    static constexpr std::uint32_t kFirstRead = 2048;

    // Bytes Create needs for that many archives and open members.
    [[nodiscard]] static int GetInstanceSize(int archives, int members);
    // Builds the archive file system in the memory (GetInstanceSize bytes); null for counts that are
    // not positive or null memory.
    [[nodiscard]] static DeviceDriver* Create(int archives, int members, void* memory);
    // Mounts an archive into the file system Create built last: its index, or -1 when no record is
    // free, the path does not open or the directory is refused (with a diagnostic).
    static int AddArchiveFromFile(const char* path, int flags);
    // The file system Create built last (null before).
    [[nodiscard]] static BigVfsImpl* Instance();
    // Unmounts every archive (directory copies freed, archive files closed) and forgets the instance;
    // for tests, before the file layer ends.
    static void Reset();
};

}  // namespace OrvikFile
