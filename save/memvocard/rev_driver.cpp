/*
 * Stores save files as whole sectors with a big-endian size header before the user data. OpenFile
 * takes a free descriptor and reads or writes the header; ReadFile, WriteFile and Seek then move
 * that descriptor's sector and buffer offsets while the bytes pass through the driver's I/O
 * buffer. Written data gathers there until a sector is full, and CloseFile writes the last part
 * and, if a second copy was used, renames it over the entry. A failed sector write is remembered
 * in the descriptor and stops that rename. FindFirst takes a listing which FindNext walks entry by
 * entry.
 */
#include "save/memvocard/rev_driver.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "save/memvocard/memvo_memory.h"

namespace Memvo {

// Static, so one set of flags serves every driver object; constructing a driver sets all three
// back to false.
bool REVDriver::mMounted = false;
bool REVDriver::mIsCardPresent = false;
bool REVDriver::mWasCardPresent = false;

namespace {

// Signed, so that it compares directly with the answers of NANDRead and NANDWrite, which are byte
// counts or error codes.
constexpr int kSector = REVDriver::MEMCARD_SECTOR_SIZE;

// Going through unsigned char keeps bytes of 0x80 and above from being sign-extended into the
// higher bits. The bytes 00 00 00 6C give 108 on a host of either byte order.
[[nodiscard]] std::uint32_t ReadBe32(const char* bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

void WriteBe32(char* out, std::uint32_t value) {
    // The shifts run 24, 16, 8, 0, so the highest byte comes first, as ReadBe32 expects.
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<char>(value >> (24 - 8 * i));
    }
}

// Takes an answer of NANDRead that was not a full sector. A count that is merely too short matches
// no case and ends as CR_ERROR.
[[nodiscard]] ICardResult ShortReadResult(std::int32_t answer) {
    switch (answer) {
        case NAND_RESULT_AUTHENTICATION:
        case NAND_RESULT_ECC_CRIT:
            return CR_CORRUPT;
        case NAND_RESULT_CORRUPT:
            return CR_DAMAGED;
        default:
            return CR_ERROR;
    }
}

// The names cross over here: the flash's CORRUPT becomes CR_DAMAGED, while failed authentication
// and critical ECC errors become CR_CORRUPT.
[[nodiscard]] ICardResult OpenResult(std::int32_t answer) {
    switch (answer) {
        case NAND_RESULT_OK:
            return CR_SUCCESS;
        case NAND_RESULT_NOEXISTS:
            return CR_NOFILE;
        case NAND_RESULT_CORRUPT:
            return CR_DAMAGED;
        case NAND_RESULT_AUTHENTICATION:
        case NAND_RESULT_ECC_CRIT:
            return CR_CORRUPT;
        default:
            return CR_ERROR;
    }
}

// A bounded, terminated copy.
void CopyName(char (&out)[kNANDMaxPath], const char* name) {
    std::snprintf(out, sizeof(out), "%s", name != nullptr ? name : "");
}

// The path of a file's second copy; false when it would not fit a flash path.
bool TempPathOf(const char* name, char (&out)[kNANDMaxPath]) {
    const std::size_t dir = std::strlen(Host::Flash::TempDir());
    // The bounded length means an overlong name counts as kNANDMaxPath and so fails the test
    // below.
    const std::size_t length = ::strnlen(name, kNANDMaxPath);
    // The 1 is for the slash, and >= rather than > keeps a byte for the terminator.
    if (dir + 1 + length >= kNANDMaxPath) {
        return false;
    }
    std::memcpy(out, Host::Flash::TempDir(), dir);
    out[dir] = '/';
    std::memcpy(out + dir + 1, name, length);
    out[dir + 1 + length] = 0;
    return true;
}

// Calls `each` with every name in a flash directory.
template <class Each>
void ForEachName(const char* dir, const Each& each) {
    std::uint32_t count = 0;
    // The first call, without a buffer, only asks for the number of names; the second one fills
    // the buffer sized from it.
    if (NANDReadDir(dir, nullptr, &count) != NAND_RESULT_OK || count == 0) {
        return;
    }
    // Three names get 39 bytes. The callback works on this copy of the listing, so it may delete
    // files without disturbing the walk.
    std::vector<char> names(std::size_t{count} * kListingEntryBytes);
    if (NANDReadDir(dir, names.data(), &count) != NAND_RESULT_OK) {
        return;
    }
    // Ends the last name whatever the listing wrote, so that strlen below stays inside the buffer.
    names.back() = 0;
    const char* name = names.data();
    for (std::uint32_t i = 0; i < count && name < names.data() + names.size(); ++i) {
        each(name);
        name += std::strlen(name) + 1;
    }
}

}  // namespace

bool FlashFileLength(const char* path, std::uint32_t* length) {
    NANDFileInfo info{};
    // The null test comes first, so nothing is opened that would then have to be closed.
    if (length == nullptr || NANDOpen(path, &info, NAND_ACCESS_READ) != NAND_RESULT_OK) {
        return false;
    }
    // The answer is kept until after the close, so that a failed measurement does not leave the
    // file open.
    const bool measured = NANDGetLength(&info, length) == NAND_RESULT_OK;
    (void)NANDClose(&info);
    return measured;
}

void CmnFileDescriptor::Clear() {
    mFileInfo = FileInfo{};
    mMode = FOM_READ;
    mOpen = false;
    fileNumber = 0;
}

void CmnFileDescriptor::Init(const CardID& card, const FileInfo& info, FileOpenMode mode) {
    mCardID = card;
    mFileInfo = info;
    mMode = mode;
    mOpen = false;
}

// Also frees the slot: the base part sets mOpen to false, which is what OpenFile looks for and
// what makes Descriptor refuse the handle.
void REVFileDescriptor::Clear() {
    CmnFileDescriptor::Clear();
    mFileHeader = FileHeader{};
    length = 0;
    mRevFileInfo = NANDFileInfo{};
    mRevFileInfo.hostFile = -1;
    mRevFileStat = NANDStatus{};
    mBufferOffset = 0;
    mFileSectorOffset = 0;
    mNeedFlush = 0;
    readNextSector = true;
    mWriteFailed = false;
    mName[0] = 0;
    mTempPath[0] = 0;
}

void REVFileDescriptor::Init(const CardID& card, const FileInfo& info, FileOpenMode mode) {
    // Must come before the base Init, since it would wipe the info and mode set there. The name is
    // copied because CloseFile still needs it as the target of its rename.
    Clear();
    CmnFileDescriptor::Init(card, info, mode);
    CopyName(mName, info.fileName);
}

REVDriver::REVDriver(const SystemInterface*) {
    for (REVFileDescriptor& file : mFileDescriptors) {
        file.Clear();
    }
    (void)NANDInit();
    if (NANDGetHomeDir(mHomePath) != NAND_RESULT_OK) {
        mHomePath[0] = 0;
    }
    (void)NANDChangeDir(mHomePath);
    // A save that was cut short leaves its second copy here; the entry itself is whole.
    ForEachName(Host::Flash::TempDir(), [](const char* name) {
        // The listing gives bare names, so the directory has to be put in front again before
        // deleting.
        if (char path[kNANDMaxPath]; TempPathOf(name, path)) {
            (void)NANDDelete(path);
        }
    });
    // A first save cut short leaves its entry empty: no file at all, as if it had never begun.
    if (mHomePath[0] != 0) {
        ForEachName(mHomePath, [](const char* name) {
            // OpenForWriting creates a new entry with no bytes and fills it in place, so length 0
            // marks one whose first sector was never written. Starting at 1 keeps an unmeasured
            // file from looking empty.
            if (std::uint32_t length = 1; FlashFileLength(name, &length) && length == 0) {
                (void)NANDDelete(name);
            }
        });
    }
    mMounted = mIsCardPresent = mWasCardPresent = false;
    // If this fails the pointer stays null, IsReady answers false and OpenFile refuses every
    // request.
    mpIOBuffer = static_cast<char*>(AllocMem(kSector, 32, "Memcard I/O Buffer"));
    if (mpIOBuffer != nullptr) {
        std::memset(mpIOBuffer, 0, kSector);
    }
}

REVDriver::~REVDriver() {
    ReleaseListing();
    FreeMemSize(mpIOBuffer, kSector);
}

// Compares addresses only and never reads through `handle`, so a null or foreign pointer, or one
// to a closed slot, gives nullptr. The file operations start with this check.
REVFileDescriptor* REVDriver::Descriptor(OpenFileDescriptor* handle) {
    for (REVFileDescriptor& file : mFileDescriptors) {
        if (handle == &file) {
            return file.mOpen ? &file : nullptr;
        }
    }
    return nullptr;
}

// Each wider level keeps the bits of the one before: 0x30, then 0x0C added, then 0x03 added. An
// unknown permission gets no bits.
std::uint8_t REVDriver::ConvertNANDPermission(REVFilePermission permission) {
    switch (permission) {
        case OWNER_RW:
            return 0x30;
        case GROUP_RW:
            return 0x3C;
        case OTHER_RW:
            return 0x3F;
        default:
            return 0;
    }
}

// Clear also wipes mTempPath, so a caller that wants the second copy deleted must do it before
// calling this.
void REVDriver::Abandon(REVFileDescriptor& file) {
    (void)NANDClose(&file.mRevFileInfo);
    file.Clear();
}

// Writes into a second copy when the flash has room for one, so that the entry is replaced whole on
// close; without room the entry is overwritten in place.
ICardResult REVDriver::OpenForWriting(REVFileDescriptor& file) {
    const char* const name = file.mName;
    const std::uint8_t permission = ConvertNANDPermission(file.mFileInfo.filePermission);
    NANDStatus status{};
    const std::int32_t exists = NANDGetStatus(name, &status);
    // A new entry has no old bytes to protect, so it is created and written in place.
    if (exists == NAND_RESULT_NOEXISTS) {
        const std::int32_t created = NANDCreate(name, permission, 0);
        if (created == NAND_RESULT_INVALID && std::strlen(name) > 64) {
            return CR_NAMETOOLONG;
        }
        if (created != NAND_RESULT_OK) {
            return created == NAND_RESULT_CORRUPT ? CR_DAMAGED : CR_ERROR;
        }
    } else if (exists != NAND_RESULT_OK) {
        return exists == NAND_RESULT_CORRUPT ? CR_DAMAGED : CR_ERROR;
    } else {
        std::uint32_t answer = 0;
        const std::uint32_t blocks = GetFileBlocks(file.mCardID, &file.mFileInfo, nullptr);
        char temp[kNANDMaxPath];
        // A second copy needs room for the full size of the new file plus one more directory
        // entry; an answer of 0 means that both fit. Any leftover at that path is deleted before
        // the new copy is created.
        if (TempPathOf(name, temp) && NANDCheck(blocks, 1, &answer) == NAND_RESULT_OK && answer == 0) {
            (void)NANDDelete(temp);
            if (NANDCreate(temp, permission, 0) == NAND_RESULT_OK &&
                NANDOpen(temp, &file.mRevFileInfo, NAND_ACCESS_RW) == NAND_RESULT_OK) {
                // Set only once the copy is open, because CloseFile takes a non-empty mTempPath as
                // the order to rename it over the entry.
                std::memcpy(file.mTempPath, temp, sizeof(temp));
                return CR_SUCCESS;
            }
            (void)NANDDelete(temp);  // no second copy after all: in place
        }
    }
    // Reached by a new entry and by an existing one that gets no second copy.
    return OpenResult(NANDOpen(name, &file.mRevFileInfo, NAND_ACCESS_RW));
}

ICardResult REVDriver::OpenFile(const CardID& card, const FileInfo* info, FileOpenMode mode,
                                OpenFileDescriptor** handle) {
    if (handle != nullptr) {
        *handle = nullptr;
    }
    REVFileDescriptor* file = nullptr;
    // Takes the first free slot; with kNumDescriptors files open there is none and the open fails.
    for (REVFileDescriptor& candidate : mFileDescriptors) {
        if (!candidate.mOpen) {
            file = &candidate;
            break;
        }
    }
    if (file == nullptr || info == nullptr || handle == nullptr || !IsReady()) {
        return CR_ERROR;
    }
    file->Init(card, *info, mode);
    // This flag alone decides the access: without it the file is opened for reading only.
    const bool create = (mode & FOM_CREATE) != 0;
    ICardResult result = CR_SUCCESS;
    if (create) {
        // Leaves room below INT32_MAX for the header and for rounding up to a sector, since file
        // offsets are kept as int.
        if (info->fileByteSize < 0 || info->fileByteSize > INT32_MAX - kSector) {
            return CR_ERROR;
        }
        // For 100 bytes of user data the header holds 108 and 100.
        file->mFileHeader = {static_cast<std::uint32_t>(info->fileByteSize) + kFileHeaderSize,
                             static_cast<std::uint32_t>(info->fileByteSize)};
        result = OpenForWriting(*file);
    } else {
        result = OpenResult(NANDOpen(file->mName, &file->mRevFileInfo, NAND_ACCESS_READ));
    }
    if (result != CR_SUCCESS) {
        file->Clear();
        return result;
    }
    // Must be set before the header is written or read, because WriteFile and ReadFile find the
    // file through Descriptor, which refuses a slot that is not open.
    file->mOpen = true;
    // Reads and seeks are checked against this length; 0 after a failure makes them end in a range
    // error.
    if (NANDGetLength(&file->mRevFileInfo, &file->length) != NAND_RESULT_OK) {
        file->length = 0;
    }
    *handle = file;
    if (create) {
        // These 8 bytes normally only enter the I/O buffer, and user data follows directly behind
        // them in the same sector.
        if (WriteHeaderData(file) != CR_SUCCESS) {
            if (file->mTempPath[0] != 0) {
                (void)NANDDelete(file->mTempPath);
            }
            Abandon(*file);
            *handle = nullptr;
            return CR_ERROR;
        }
        return CR_SUCCESS;
    }
    char header[kFileHeaderSize];
    int got = 0;
    // Loads the first sector and leaves mBufferOffset at 8, so the caller's first read starts at
    // the user data without another seek.
    result = ReadFile(file, header, kFileHeaderSize, &got);
    if (result != CR_SUCCESS) {
        *handle = nullptr;  // the read has closed the file
        return result;
    }
    file->mFileHeader = {ReadBe32(header), ReadBe32(header + 4)};
    // The header must describe a file that fits the flash's own length.
    const FileHeader& h = file->mFileHeader;
    // The first test bounds the user size, so that adding 8 in the second cannot wrap around. The
    // flash length may be larger than mFileSize, because the last sector is padded.
    if (h.mUserDataSize > INT32_MAX - kSector || h.mFileSize != h.mUserDataSize + kFileHeaderSize ||
        h.mFileSize > file->length) {
        Abandon(*file);
        *handle = nullptr;
        return CR_CORRUPT;
    }
    return CR_SUCCESS;
}

ICardResult REVDriver::WriteHeaderData(REVFileDescriptor* file) {
    char header[kFileHeaderSize];
    WriteBe32(header, file->mFileHeader.mFileSize);
    WriteBe32(header + 4, file->mFileHeader.mUserDataSize);
    int written = 0;
    return WriteFile(file, header, kFileHeaderSize, &written) == CR_SUCCESS ? CR_SUCCESS : CR_ERROR;
}

ICardResult REVDriver::ReadFile(OpenFileDescriptor* handle, void* buffer, int size, int* bytesRead) {
    REVFileDescriptor* const file = Descriptor(handle);
    if (file == nullptr || size < 0) {
        return CR_ERROR;
    }
    // The buffer may hold unwritten data that loading a sector would overwrite. A failure here is
    // not lost: the flush records it in mWriteFailed.
    if (file->mNeedFlush != 0) {
        (void)FlushWriteBuffer(file);
    }
    int delivered = 0;
    const auto report = [&] {
        if (bytesRead != nullptr) {
            *bytesRead = delivered;
        }
    };
    while (delivered < size) {
        // The buffered sector starts a sector before mFileSectorOffset once it is loaded.
        const std::int64_t sectorStart =
            file->readNextSector ? file->mFileSectorOffset : std::int64_t{file->mFileSectorOffset} - kSector;
        // After the header has been read, mFileSectorOffset is 16384 and mBufferOffset 8, which
        // gives position 8.
        const std::int64_t position = sectorStart + file->mBufferOffset;
        // Running past the end closes the file, so the handle is dead afterwards; `report` still
        // tells how many bytes were delivered.
        if (position < 0 || position >= file->length) {
            Abandon(*file);
            report();
            return CR_RANGE_ERROR;
        }
        if (file->readNextSector) {
            if (NANDSeek(&file->mRevFileInfo, file->mFileSectorOffset, NAND_SEEK_SET) != file->mFileSectorOffset) {
                return CR_ERROR;
            }
            const std::int32_t got = NANDRead(&file->mRevFileInfo, mpIOBuffer, kSector);
            // Files are written in whole sectors, so even a shorter count is a failure, and it too
            // closes the file.
            if (got != kSector) {
                Abandon(*file);
                report();
                return ShortReadResult(got);
            }
            file->readNextSector = false;
            file->mFileSectorOffset += kSector;
        }
        // With the offset at 8, a read of 20000 bytes takes 16376 from the first sector and 3624
        // from the second.
        const int run = std::min(kSector - file->mBufferOffset, size - delivered);
        // A null buffer skips the copy but still moves the position, so such a read steps over
        // data.
        if (buffer != nullptr) {
            std::memcpy(static_cast<char*>(buffer) + delivered, mpIOBuffer + file->mBufferOffset,
                        static_cast<std::size_t>(run));
        }
        delivered += run;
        file->mBufferOffset += run;
        // Only marks the next sector as due. It is loaded when more bytes are asked for, so
        // reading exactly to the end of the file does not run into the range check.
        if (file->mBufferOffset == kSector) {
            file->readNextSector = true;
            file->mBufferOffset = 0;
        }
    }
    report();
    return CR_SUCCESS;
}

ICardResult REVDriver::WriteFile(OpenFileDescriptor* handle, const void* source, int size, int* bytesWritten) {
    // Set to the requested size before anything is written, so success must be judged by the
    // result code and not by this count.
    if (bytesWritten != nullptr) {
        *bytesWritten = size;
    }
    REVFileDescriptor* const file = Descriptor(handle);
    if (file == nullptr || size < 0 || (source == nullptr && size > 0)) {
        return CR_ERROR;
    }
    int taken = 0;
    while (taken < size) {
        const int run = std::min(kSector - file->mBufferOffset, size - taken);
        std::memcpy(mpIOBuffer + file->mBufferOffset, static_cast<const char*>(source) + taken,
                    static_cast<std::size_t>(run));
        file->mNeedFlush = 1;
        file->mBufferOffset += run;
        taken += run;
        // A part-filled sector waits in the buffer for more data, a flush or the close. After the
        // header, 20000 bytes write one sector and leave 3624 bytes waiting.
        if (file->mBufferOffset < kSector) {
            continue;
        }
        if (NANDSeek(&file->mRevFileInfo, file->mFileSectorOffset, NAND_SEEK_SET) != file->mFileSectorOffset) {
            // Remembered for CloseFile, which then reports failure even if later sectors succeed.
            file->mWriteFailed = true;
            return CR_ERROR;
        }
        const std::int32_t put = NANDWrite(&file->mRevFileInfo, mpIOBuffer, kSector);
        if (put != kSector) {
            file->mWriteFailed = true;
            return put == NAND_RESULT_CORRUPT ? CR_DAMAGED : CR_ERROR;
        }
        file->mNeedFlush = 0;
        file->mBufferOffset = 0;
        file->mFileSectorOffset += kSector;
        // Clears the old bytes, so the unused rest of the next sector is padded with zeros.
        std::memset(mpIOBuffer, 0, kSector);
    }
    return CR_SUCCESS;
}

ICardResult REVDriver::FlushWriteBuffer(OpenFileDescriptor* handle) {
    REVFileDescriptor* const file = Descriptor(handle);
    if (file == nullptr) {
        return CR_ERROR;
    }
    ICardResult result = CR_SUCCESS;
    // At 0 the last sector has already gone out whole and nothing is waiting.
    if (file->mBufferOffset > 0) {
        // At the end of the file the buffer is cut to the size in the header and the rest zeroed.
        // For 20000 user bytes mFileSize is 20008, so the last sector keeps 20008 % 16384 = 3624
        // bytes and gets 12760 zeros.
        if (std::int64_t{file->mFileSectorOffset} + file->mBufferOffset >= file->mFileHeader.mFileSize) {
            file->mBufferOffset = static_cast<int>(file->mFileHeader.mFileSize % kSector);
            std::memset(mpIOBuffer + file->mBufferOffset, 0, static_cast<std::size_t>(kSector - file->mBufferOffset));
        }
        // The offsets are not moved on, so data written after a flush joins the same sector, which
        // is then written again in full.
        if (NANDSeek(&file->mRevFileInfo, file->mFileSectorOffset, NAND_SEEK_SET) != file->mFileSectorOffset) {
            result = CR_ERROR;
        } else if (const std::int32_t put = NANDWrite(&file->mRevFileInfo, mpIOBuffer, kSector); put != kSector) {
            result = put == NAND_RESULT_CORRUPT ? CR_DAMAGED : CR_ERROR;
        }
        // Once set it stays set, so a later successful flush cannot hide an earlier failure.
        file->mWriteFailed = file->mWriteFailed || result != CR_SUCCESS;
    }
    file->mNeedFlush = 0;
    return result;
}

ICardResult REVDriver::Seek(OpenFileDescriptor* handle, int offset, SeekFrom from) {
    REVFileDescriptor* const file = Descriptor(handle);
    if (file == nullptr) {
        return CR_ERROR;
    }
    if (file->mNeedFlush != 0) {
        (void)FlushWriteBuffer(file);
    }
    std::int64_t target = 0;
    switch (from) {
        case SF_SET:
            // Callers count from the start of the user data, so offset 0 means byte 8 of the file.
            target = std::int64_t{offset} + kFileHeaderSize;
            break;
        case SF_CUR:
            target = std::int64_t{file->mFileSectorOffset} - kSector + file->mBufferOffset + offset;
            break;
        case SF_END:
            // A positive offset counts backwards from the end of the user data.
            target = std::int64_t{file->mFileHeader.mFileSize} - offset;
            break;
        default:
            return CR_ERROR;
    }
    // Tested before any field changes, so a refused target leaves the position as it was.
    if (target < 0 || target >= file->length) {
        return CR_RANGE_ERROR;
    }
    // Splits the target into a sector start and an offset within it: 20008 becomes 16384 and 3624.
    file->mFileSectorOffset = static_cast<int>(target - target % kSector);
    file->mBufferOffset = static_cast<int>(target % kSector);
    // The buffer still holds another sector, so the next read has to load the target first.
    file->readNextSector = true;
    if (NANDSeek(&file->mRevFileInfo, file->mFileSectorOffset, NAND_SEEK_SET) != file->mFileSectorOffset) {
        return CR_ERROR;
    }
    return CR_SUCCESS;
}

ICardResult REVDriver::CloseFile(OpenFileDescriptor* handle) {
    REVFileDescriptor* const file = Descriptor(handle);
    if (file == nullptr) {
        return CR_ERROR;
    }
    // A failed last sector is passed on: the file on the flash is not what was written.
    ICardResult flushed = CR_SUCCESS;
    // Reading also leaves mBufferOffset above 0, so without this test closing a file opened for
    // reading would try to write its buffer back.
    if ((file->mMode & FOM_CREATE) != 0) {
        flushed = FlushWriteBuffer(file);
    }
    if (flushed == CR_SUCCESS && file->mWriteFailed) {
        flushed = CR_ERROR;  // an earlier sector is missing
    }
    const std::int32_t closed = NANDClose(&file->mRevFileInfo);
    // A failed close outranks the flush result, since the data may not have reached the flash.
    ICardResult result = closed == NAND_RESULT_OK ? flushed : closed == NAND_RESULT_CORRUPT ? CR_DAMAGED : CR_ERROR;
    if (file->mTempPath[0] != 0) {
        if (result == CR_SUCCESS) {
            // Comes after the close and only when every step succeeded, so until this point the
            // entry still holds its old bytes.
            const std::int32_t renamed = NANDRename(file->mTempPath, file->mName);
            result = renamed == NAND_RESULT_OK ? CR_SUCCESS : renamed == NAND_RESULT_CORRUPT ? CR_DAMAGED : CR_ERROR;
        }
        if (result != CR_SUCCESS) {
            (void)NANDDelete(file->mTempPath);  // the entry keeps its old bytes
        }
    }
    // Runs on success and failure alike: the slot is free and the handle must not be used again.
    file->Clear();
    return result;
}

std::uint32_t REVDriver::GetFileBlocks(const CardID&, const FileInfo* info, unsigned int* out) const {
    if (out != nullptr) {
        *out = 0;
    }
    if (info == nullptr || info->fileByteSize < 0) {
        return 0;
    }
    // Rounds up with the header included: the 7 is 8 header bytes less 1. 16376 bytes give 1
    // block, 16377 give 2, and an empty file still takes 1. The sum is 64-bit so that large sizes
    // cannot wrap.
    return static_cast<std::uint32_t>(
        (std::uint64_t(static_cast<std::uint32_t>(info->fileByteSize)) + static_cast<std::uint32_t>(mSectorSize) + 7) /
        static_cast<std::uint32_t>(mSectorSize));
}

bool REVDriver::IsSufficientSpace(unsigned long blocks, unsigned long files, bool* sysBlocks, bool* sysFiles,
                                  bool* homeBlocks, bool* homeFiles) {
    // The order is that of the answer's bits, from bit 0 for homeBlocks to bit 3 for sysFiles;
    // changing it would clear the wrong flags.
    bool* const flags[] = {homeBlocks, homeFiles, sysBlocks, sysFiles};
    for (bool* flag : flags) {
        if (flag != nullptr) {
            *flag = true;
        }
    }
    if (blocks == 0 && files == 0) {
        return true;
    }
    std::uint32_t answer = 0;
    // Requests are capped because unsigned long can be wider than the 32 bits NANDCheck takes. If
    // the query fails, the result is false while all flags stay true.
    if (NANDCheck(static_cast<std::uint32_t>(std::min<unsigned long>(blocks, UINT32_MAX)),
                  static_cast<std::uint32_t>(std::min<unsigned long>(files, UINT32_MAX)), &answer) != NAND_RESULT_OK) {
        return false;
    }
    if (answer == 0) {
        return true;
    }
    for (int bit = 0; bit < 4; ++bit) {
        if ((answer & (1u << bit)) != 0 && flags[bit] != nullptr) {
            *flags[bit] = false;
        }
    }
    return false;
}

ICardResult REVDriver::GetOccupiedSpace(int* bytes, int* files) {
    if (bytes != nullptr) {
        *bytes = 0;
    }
    if (files != nullptr) {
        *files = 0;
    }
    std::uint32_t count = 0;
    if (NANDReadDir(mHomePath, nullptr, &count) != NAND_RESULT_OK) {
        return CR_ERROR;
    }
    if (count == 0) {
        return CR_NOFILE;
    }
    const std::size_t size = std::size_t{count} * kListingEntryBytes;
    auto* names = static_cast<char*>(AllocMem(size, 32, "NANDReadDir Buffer"));
    if (names == nullptr) {
        return CR_ERROR;
    }
    if (NANDReadDir(mHomePath, names, &count) == NAND_RESULT_OK) {
        names[size - 1] = 0;
        const char* name = names;
        for (std::uint32_t i = 0; i < count && name < names + size; ++i) {
            // Names that cannot be opened or measured are left out of both totals. The banner,
            // which FindNext hides, is counted here.
            if (std::uint32_t length = 0; FlashFileLength(name, &length)) {
                // Adds at most what is left up to INT32_MAX, so the total stops there and does not
                // overflow.
                if (bytes != nullptr) {
                    *bytes += static_cast<int>(std::min<std::uint32_t>(length, INT32_MAX - *bytes));
                }
                if (files != nullptr) {
                    ++*files;
                }
            }
            name += ::strnlen(name, static_cast<std::size_t>(names + size - name)) + 1;
        }
    }
    FreeMemSize(names, size);
    return CR_SUCCESS;
}

// Frees with the recorded size, so mListingBytes may only be reset afterwards. With buf null,
// FindNext answers CR_NOFILE until the next FindFirst.
void REVDriver::ReleaseListing() {
    FreeMemSize(buf, mListingBytes);
    buf = nullptr;
    mpCurrFileNamePtr = nullptr;
    mListingBytes = 0;
    numFiles = 0;
    currFileIndex = 0;
}

ICardResult REVDriver::FindFirst(FindInfoStruct* findInfo) {
    ReleaseListing();
    // The pointer is kept and FindNext writes through it, so the caller's struct must live as long
    // as the search.
    mpFindInfo = findInfo;
    if (mpFindInfo != nullptr) {
        *mpFindInfo = FindInfoStruct{};
    }
    std::uint32_t count = 0;
    if (NANDReadDir(mHomePath, nullptr, &count) != NAND_RESULT_OK) {
        return CR_ERROR;
    }
    if (count != 0) {
        mListingBytes = count * kListingEntryBytes;
        buf = static_cast<char*>(AllocMem(mListingBytes, 32, "NANDReadDir Buffer"));
        if (buf == nullptr || NANDReadDir(mHomePath, buf, &count) != NAND_RESULT_OK) {
            ReleaseListing();
            return CR_ERROR;
        }
        buf[mListingBytes - 1] = 0;
        numFiles = count;
        mpCurrFileNamePtr = buf;
    }
    // Delivers the first match at once. An empty directory leaves buf null, which ends as
    // CR_NOFILE.
    return FindNext();
}

ICardResult REVDriver::FindNext() {
    // Bounded by the count and by the buffer end, so a listing with fewer names than announced
    // cannot lead past it.
    while (buf != nullptr && currFileIndex < numFiles && mpCurrFileNamePtr < buf + mListingBytes) {
        const char* const name = mpCurrFileNamePtr;
        const std::size_t length = ::strnlen(name, static_cast<std::size_t>(buf + mListingBytes - name));
        // Both move on before the checks, so a skipped name is not looked at again.
        ++currFileIndex;
        mpCurrFileNamePtr += length + 1;
        std::uint32_t fileLength = 0;
        if (!FlashFileLength(name, &fileLength)) {
            continue;
        }
        // Compares ten characters without the terminator, so longer names that begin this way are
        // skipped too.
        if (std::strncmp(name, "banner.bin", 10) == 0) {
            continue;
        }
        // The name points into the listing buffer and is valid only until the listing is released,
        // by the end of the search or a new FindFirst. Sizes are those on the flash, header and
        // padding included.
        if (mpFindInfo != nullptr) {
            *mpFindInfo =
                FindInfoStruct{0, name, static_cast<int>(std::min<std::uint32_t>(fileLength, INT32_MAX)), 0, 0, 0};
        }
        return CR_SUCCESS;
    }
    ReleaseListing();
    return CR_NOFILE;
}

// Resets only the sums; the driver stays set for the next calculation.
void BlockCalculatorImp::Clear() {
    mBlockCount = 0;
    mFileCount = 0;
}

std::uint32_t BlockCalculatorImp::SetFileInfo(const CardID& card, const FileInfo& info) {
    // Without a driver the file is still counted but adds no blocks. Files of 100 and 20000 bytes
    // add 1 and 2, giving a result of 3.
    if (mDriver != nullptr) {
        mBlockCount += mDriver->GetFileBlocks(card, &info, nullptr);
    }
    return ++mFileCount;
}

}  // namespace Memvo
