/*
 * Mounts BIG archives and serves their entries as files of the "bf:" device. Mounting reads an
 * archive's directory into memory, checks it and puts a record on the mounted list; Open searches
 * those copies and ties a member record to the archive it found. A handle is the index of that
 * member record. Seek and Read work in archive positions through the parent driver and share one
 * cachedPosition per archive, so a Read needs a Seek of its own entry first if another entry has
 * moved it. Create must run before archives are added, and Reset unmounts them.
 */
#include "assets/archive/big_vfs.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <string>

#include "assets/archive/big_directory.h"
#include "assets/file/file_operations.h"
#include "assets/file/file_records.h"
#include "assets/file/file_system.h"
#include "platform/os/os_report.h"

namespace big_vfs {

constexpr int kMountPriority = 100;

OrvikFile::BigVfsImpl* gInstance = nullptr;

[[nodiscard]] std::size_t AlignUp(std::size_t value, std::size_t align) { return (value + align - 1) / align * align; }

[[nodiscard]] std::span<const std::byte> DirectoryOf(const OrvikFile::BigFileStruct& archive) {
    return {reinterpret_cast<const std::byte*>(archive.directory), archive.directorySize};
}

}  // namespace big_vfs

namespace OrvikFile {

BigVfsImpl::BigVfsImpl(BigFileStruct* archives, int archiveCount, MemberFileStruct* members, int memberCount)
    : DeviceDriver("bf:"), mArchives(archives), mArchiveCount(archiveCount), mMembers(members),
      mMemberCount(memberCount) {
    mMemberLock.Create();
    for (int i = 0; i < archiveCount; ++i) {
        mFreeArchives.PushTail(new (&archives[i]) BigFileStruct{});
    }
    // The records lie in raw memory, so each is constructed in place. The empty braces also null
    // the archive pointer, which is how Member tells a closed record.
    for (int i = 0; i < memberCount; ++i) {
        mFreeMembers.PushTail(new (&members[i]) MemberFileStruct{});
    }
}

int BigVfsImpl::AddArchiveFromFile(const char* path, int flags) {
    // A longer path would be cut in the record, and Open compares with that copy exactly, so 259
    // characters is the limit.
    if (path == nullptr || std::strlen(path) >= BigFileStruct::kPathSize) {
        return -1;
    }
    BigFileStruct* archive = mFreeArchives.Pop();
    if (archive == nullptr) {
        return -1;
    }
    // Undoes what the mount holds so far, the file handle and the record. The directory copy is
    // not covered, so later failures free it first.
    const auto refuse = [&](int handle) {
        if (handle != 0) {
            (void)FILESYS_closesync(handle, big_vfs::kMountPriority);
        }
        mFreeArchives.Push(archive);
        return -1;
    };
    const int handle = FILESYS_opensync(path, kFileModeRead, big_vfs::kMountPriority);
    if (handle == 0) {
        return refuse(0);
    }
    alignas(128) std::byte first[BigVFS::kFirstRead];
    const int got = FILESYS_readsync(handle, 0, first, static_cast<int>(sizeof first), big_vfs::kMountPriority);
    std::uint64_t location = 0;
    std::uint64_t length = 0;
    (void)GetInfoFastByHandle(handle, location, length);
    std::string error;
    const std::uint32_t size = CheckBigHeader(std::span<const std::byte>(first, static_cast<std::size_t>(got)), length,
                                              path, error);
    if (size == 0) {
        OSReport("bf: %s\n", error.c_str());
        return refuse(handle);
    }
    // The first read may already hold it all: a directory of 300 bytes needs 300 of the 2048, one
    // of 5000 needs all 2048 and a second read of 2952.
    const std::uint32_t head = std::min<std::uint32_t>(size, BigVFS::kFirstRead);
    if (static_cast<std::uint32_t>(got) < head) {
        OSReport("bf: archive '%s': directory read short (%d of %u bytes)\n", path, got, head);
        return refuse(handle);
    }
    auto* directory = static_cast<std::uint8_t*>(
        FileSysAlloc(size, "BF Header", 16, (flags & BigVFS::kDirectoryFlagHigh) != 0 ? 1 : 0));
    if (directory == nullptr) {
        OSReport("bf: archive '%s': no memory for its directory of %u bytes\n", path, size);
        return refuse(handle);
    }
    std::memcpy(directory, first, head);
    if (size > BigVFS::kFirstRead) {
        const auto rest = static_cast<int>(size - BigVFS::kFirstRead);
        if (FILESYS_readsync(handle, static_cast<int>(BigVFS::kFirstRead), directory + BigVFS::kFirstRead, rest,
                             big_vfs::kMountPriority) != rest) {
            OSReport("bf: archive '%s': directory read short\n", path);
            FileSysFree(directory);
            return refuse(handle);
        }
    }
    // Until now only the header was checked. The entries are checked here, before the archive
    // joins the mounted list and Open can reach it.
    if (!CheckBigDirectory(std::span<const std::byte>(reinterpret_cast<const std::byte*>(directory), size), length,
                           path, error)) {
        OSReport("bf: %s\n", error.c_str());
        FileSysFree(directory);
        return refuse(handle);
    }
    archive->fileHandle = handle;
    archive->directory = directory;
    archive->directorySize = size;
    std::snprintf(archive->path, sizeof archive->path, "%s", path);
    archive->location = location;
    archive->length = length;
    // Where the archive file stands after the directory reads.
    archive->cachedPosition = size > BigVFS::kFirstRead ? size : std::min<std::uint64_t>(BigVFS::kFirstRead, length);
    mMountedArchives.PushTail(archive);
    return static_cast<int>(archive - mArchives);
}

void BigVfsImpl::UnmountAll() {
    while (BigFileStruct* archive = mMountedArchives.Pop()) {
        FileSysFree(archive->directory);
        // Closing is skipped when the file layer is not initialised; the directory copy is freed
        // either way.
        if (FILE_isinitialised()) {
            (void)FILESYS_closesync(archive->fileHandle, big_vfs::kMountPriority);
        }
        *archive = BigFileStruct{};
        mFreeArchives.PushTail(archive);
    }
}

// Null for a handle that is out of range or whose record is not open; the callers then do nothing
// or return a neutral value.
MemberFileStruct* BigVfsImpl::Member(long handle) const {
    if (handle < 0 || handle >= mMemberCount || mMembers[handle].archive == nullptr) {
        return nullptr;
    }
    return &mMembers[handle];
}

long BigVfsImpl::Open(const char* name, int, long* parent) {
    if (name == nullptr) {
        return -1;
    }
    if (std::strncmp(name, "bf:", 3) == 0) {
        name += 3;
    }
    if (*name == '/' || *name == '\\') {
        ++name;
    }
    const char* entryName = name;
    const char* bar = std::strchr(name, '|');
    // "bf:/data/a.big|x.tga" leaves the archive "data/a.big" and the entry "x.tga". The archive
    // must match letter for letter, the entry ignoring case.
    const std::string archivePath = bar != nullptr ? std::string(name, static_cast<std::size_t>(bar - name)) : "";
    if (bar != nullptr) {
        entryName = bar + 1;
    }
    for (BigFileStruct* archive = mMountedArchives.Head(); archive != nullptr; archive = archive->next) {
        if (bar != nullptr && archivePath != archive->path) {
            continue;
        }
        int offset = 0;
        int size = 0;
        // The name is not null, so the index 0 is ignored. Without a bar, the first mounted
        // archive that holds the name wins.
        if (BIG_locateentryz(big_vfs::DirectoryOf(*archive), entryName, 0, &offset, &size) == nullptr) {
            continue;
        }
        mMemberLock.Lock();
        MemberFileStruct* member = mFreeMembers.Pop();
        if (member == nullptr) {
            mMemberLock.Unlock();
            OSReport("bf: no free member record for '%s'\n", entryName);
            return -1;
        }
        member->archive = archive;
        member->offset = static_cast<std::uint32_t>(offset);
        // Goes back through 32 unsigned bits: a size of 0x80000000 arrives as a negative int, and
        // widening that directly would fill the upper half with ones.
        member->size = static_cast<std::uint32_t>(size);
        mOpenMembers.PushTail(member);
        mMemberLock.Unlock();
        if (parent != nullptr) {
            *parent = archive->fileHandle;
        }
        return member - mMembers;
    }
    return -1;
}

void BigVfsImpl::Close(long handle) {
    MemberFileStruct* member = Member(handle);
    if (member == nullptr) {
        return;
    }
    // The record is unlinked before its reset, because the reset also clears the next link that
    // the open list runs through. The cleared archive pointer then makes the handle invalid.
    mMemberLock.Lock();
    (void)mOpenMembers.Unlink(member);
    *member = MemberFileStruct{};
    mFreeMembers.PushTail(member);
    mMemberLock.Unlock();
}

std::uint64_t BigVfsImpl::Seek(long handle, std::uint64_t position, int origin, DeviceDriver* parentDriver,
                               long parentHandle) {
    MemberFileStruct* member = Member(handle);
    if (member == nullptr || parentDriver == nullptr) {
        return position;
    }
    const std::uint64_t target = member->offset + position;
    // For an entry at 4096, position 100 is byte 4196 of the archive. If the archive already
    // stands there the parent is not asked; otherwise the position the parent returns is stored,
    // not the target.
    if (target != member->archive->cachedPosition) {
        member->archive->cachedPosition = parentDriver->Seek(parentHandle, target, origin, nullptr, -1);
    }
    return position;
}

unsigned long BigVfsImpl::Read(long handle, void* buffer, unsigned long size, DeviceDriver* parentDriver,
                               long parentHandle) {
    MemberFileStruct* member = Member(handle);
    if (member == nullptr || parentDriver == nullptr) {
        return 0;
    }
    // At or past the entry's end nothing is left (never a negative length).
    const std::uint64_t end = member->offset + member->size;
    const std::uint64_t at = member->archive->cachedPosition;
    // With an entry from 4096 to 5096 and the archive at 5000, a request for 500 bytes gets 96. A
    // position before the entry, left by another member, gives 0.
    const std::uint64_t left = at < end && at >= member->offset ? end - at : 0;
    const auto wanted = static_cast<unsigned long>(std::min<std::uint64_t>(size, left));
    if (wanted == 0) {
        return 0;
    }
    const unsigned long n = parentDriver->Read(parentHandle, buffer, wanted, nullptr, -1);
    member->archive->cachedPosition += n;
    return n;
}

std::uint64_t BigVfsImpl::Getsize(long handle) {
    const MemberFileStruct* member = Member(handle);
    return member != nullptr ? member->size : 0;
}

std::uint64_t BigVfsImpl::QueryLocation(long handle) {
    const MemberFileStruct* member = Member(handle);
    return member != nullptr ? member->archive->location + member->offset : 0;
}

int BigVFS::GetInstanceSize(int archives, int members) {
    if (archives <= 0 || members <= 0) {
        return 0;
    }
    // The same arrangement as in Create: the object rounded up to 8 bytes, then the archive
    // records, then the member records. A change here needs the same change there.
    return static_cast<int>(big_vfs::AlignUp(sizeof(BigVfsImpl), 8) +
                            static_cast<std::size_t>(archives) * sizeof(BigFileStruct) +
                            static_cast<std::size_t>(members) * sizeof(MemberFileStruct));
}

DeviceDriver* BigVFS::Create(int archives, int members, void* memory) {
    if (memory == nullptr || archives <= 0 || members <= 0) {
        return nullptr;
    }
    auto* base = static_cast<std::byte*>(memory);
    auto* records = base + big_vfs::AlignUp(sizeof(BigVfsImpl), 8);
    auto* archiveRecords = reinterpret_cast<BigFileStruct*>(records);
    auto* memberRecords = reinterpret_cast<MemberFileStruct*>(records + static_cast<std::size_t>(archives) * sizeof(BigFileStruct));
    // Only the pointer is replaced, so Reset must run first if an earlier instance still has
    // archives mounted.
    big_vfs::gInstance = new (base) BigVfsImpl(archiveRecords, archives, memberRecords, members);
    return big_vfs::gInstance;
}

int BigVFS::AddArchiveFromFile(const char* path, int flags) {
    return big_vfs::gInstance != nullptr ? big_vfs::gInstance->AddArchiveFromFile(path, flags) : -1;
}

BigVfsImpl* BigVFS::Instance() { return big_vfs::gInstance; }

void BigVFS::Reset() {
    if (big_vfs::gInstance != nullptr) {
        big_vfs::gInstance->UnmountAll();
    }
    big_vfs::gInstance = nullptr;
}

}  // namespace OrvikFile
