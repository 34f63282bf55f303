/*
 * Starts the services that streaming runs on and keeps the start-up settings in variables that the
 * getters read. SOV_init brings up threads and the timer, sets the file layer's options, starts
 * that layer and then, when asked, puts the archive device in front. SOV_addbigfile relies on the
 * root stored there, so it comes after SOV_init.
 */
#include "assets/stream/sov_init.h"

#include <cstdio>

#include "assets/archive/big_vfs.h"
#include "assets/file/async_file.h"
#include "assets/file/file_options.h"
#include "assets/file/file_system.h"
#include "foundation/threads/thread.h"
#include "foundation/threads/timer.h"

namespace sov_init {

char sFileRoot[256] = {};
std::uint32_t sConfigurationFlags = 0;
Location sLocation = Location_Host;
DiscType sDiscType = DiscType_Unknown;
void* sBigVFSBuffer = nullptr;
OrvikFile::DeviceDriver* sBigVFS = nullptr;
int sBigVFSID = -1;

}  // namespace sov_init

void SOV_init(const char* root, std::uint32_t flags, Location location, DiscType discType, void* bigVfsBuffer) {
    using namespace sov_init;
    sConfigurationFlags = flags;
    sLocation = location;
    sDiscType = discType;
    // A root longer than 255 characters is cut. A null root is stored as empty, which makes
    // BigFilePath use the name alone.
    std::snprintf(sFileRoot, sizeof sFileRoot, "%s", root != nullptr ? root : "");

    THREAD_init();
    (void)TIMER_init(100);

    // The current options are read first, so the fields not set below keep their values.
    FILESYSOPTS options{};
    options.size = kFileSysOptsSize;
    (void)FILE_getopts(&options);
    options.MaxOpenFiles = 32;
    options.MaxFileOps = 512;
    options.nSearchLocs = 4;
    options.ThreadStackSize = 0x4000;
    options.LargeReadSliceSize = 0xFFFFFFFFu;  // reads are never sliced
    (void)FILE_setopts(&options);
    (void)FILE_init(nullptr, 0);
    // Whole-file loads (music sub-banks, movies read whole) need their records from the start.
    (void)ASYNCFILE_init(kSovAsyncFileRecords);

    // Cleared first, so that a second start without archives does not leave SOV_hasbigvfs
    // answering true.
    sBigVFS = nullptr;
    sBigVFSID = -1;
    // The flag without a buffer creates no device: SOV_usingbigvfs is then true while
    // SOV_hasbigvfs is false.
    if ((flags & kSovFlagBigVFS) != 0 && bigVfsBuffer != nullptr) {
        sBigVFSBuffer = bigVfsBuffer;
        sBigVFS = OrvikFile::BigVFS::Create(kSovBigArchives, kSovBigOpenMembers, bigVfsBuffer);
        if (sBigVFS != nullptr) {
            sBigVFSID = OrvikFile::AddDevice(sBigVFS, 0);
            (void)OrvikFile::AddSearchLocation("bf:", true);
        }
    }
}

const char* SOV_getfileroot() {
    return sov_init::sFileRoot;
}
DiscType SOV_getdisctype() {
    return sov_init::sDiscType;
}
Location SOV_getlocation() {
    return sov_init::sLocation;
}
bool SOV_usingbigvfs() {
    return (sov_init::sConfigurationFlags & kSovFlagBigVFS) != 0;
}
bool SOV_hasbigvfs() {
    return sov_init::sBigVFS != nullptr;
}
int SOV_getbigvfssize() {
    // Uses the same two limits as the Create call in SOV_init; the buffer is sized by them, so the
    // two calls must change together.
    return OrvikFile::BigVFS::GetInstanceSize(kSovBigArchives, kSovBigOpenMembers);
}

namespace SOV {

bool BigFilePath(const char* root, const char* name, char (&path)[268]) {
    const int written = root != nullptr && root[0] != 0 ? std::snprintf(path, sizeof path, "%s\\%s", root, name)
                                                        : std::snprintf(path, sizeof path, "%s", name);
    // snprintf returns the length it wanted, so 268 or more means the path was cut. With the
    // longest root, 255 characters, a name of 11 still fits: 255 + 1 + 11 and the terminator make
    // 268.
    return written >= 0 && static_cast<std::size_t>(written) < sizeof path;
}

}  // namespace SOV

int SOV_addbigfile(const char* name, bool flag) {
    char path[268];
    if (name == nullptr || !SOV::BigFilePath(sov_init::sFileRoot, name, path)) {
        return -1;  // a path that does not fit would name another file
    }
    return OrvikFile::BigVFS::AddArchiveFromFile(path, flag ? 0x100 : 0);
}
