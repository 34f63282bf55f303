// The save-storage core's flash driver: the game's files in its home directory, each with an 8-byte
// header, all I/O in whole 16 KiB sectors through one buffer; listings and space questions; and the
// block calculator that sizes saves.
#pragma once
#include <cstdint>

#include "platform/nand/nand.h"
#include "save/memvocard/memvo_types.h"

namespace Memvo {

enum ICardResult : std::int32_t {
    CR_SUCCESS = 0,
    CR_BUSY = 1,
    CR_WRONGDEVICE = 2,
    CR_NOCARD = 3,
    CR_NOFILE = 4,
    CR_DAMAGED = 5,
    CR_CORRUPT = 6,
    CR_FILE_EXIST = 7,
    CR_ENTRY_FULL = 8,
    CR_INSUFFICIENT_SPACE = 9,
    CR_NOPERM = 10,
    CR_RANGE_ERROR = 11,
    CR_NAMETOOLONG = 12,
    CR_ENCODINGERROR = 13,
    CR_CANCELLED = 14,
    CR_ERROR = 15,
    CR_OTHERERROR = 16,
};

inline constexpr const char* FILENAME_ALL_FILES = "*";
inline constexpr std::uint32_t kFileHeaderSize = 8;
inline constexpr std::uint32_t kListingEntryBytes = 13;  // a name of up to 12 characters and its end

// The length of a file on the flash; false when it cannot be opened or measured.
[[nodiscard]] bool FlashFileLength(const char* path, std::uint32_t* length);

struct FindInfoStruct {
    CardID cardID = 0;
    const char* fileName = nullptr;
    int fileSize = 0;
    std::uint32_t userDataOffset = 0;
    int time = 0;
    int fileID = 0;
};

struct FileHeader {
    std::uint32_t mFileSize = 0;      // user data bytes + 8
    std::uint32_t mUserDataSize = 0;  // user data bytes
};

class CmnFileDescriptor : public OpenFileDescriptor {
public:
    virtual ~CmnFileDescriptor() = default;
    virtual void Clear();
    virtual void Init(const CardID& card, const FileInfo& info, FileOpenMode mode);

    CardID mCardID = 0;
    FileInfo mFileInfo;
    FileOpenMode mMode = FOM_READ;
    bool mOpen = false;
};

class REVFileDescriptor : public CmnFileDescriptor {
public:
    void Clear() override;
    void Init(const CardID& card, const FileInfo& info, FileOpenMode mode) override;

    NANDFileInfo mRevFileInfo{};
    NANDStatus mRevFileStat{};
    std::uint32_t length = 0;  // platform file length
    int mBufferOffset = 0;
    int mFileSectorOffset = 0;
    FileHeader mFileHeader;
    int mNeedFlush = 0;
    bool readNextSector = true;
    bool mWriteFailed = false;  // a sector did not reach the flash: the file is never committed
    // The entry's name, copied; while a second copy is written, the temporary file's path, which
    // replaces the entry when the file is closed.
    char mName[kNANDMaxPath] = {};
    char mTempPath[kNANDMaxPath] = {};
};

class REVDriver {
public:
    static constexpr int MEMCARD_SECTOR_SIZE = 16384;
    static constexpr int kNumDescriptors = 3;

    // Initialises the flash, makes the home directory current and removes temporary files that an
    // interrupted save left behind. Check IsReady: without its buffer the driver does nothing.
    explicit REVDriver(const SystemInterface* system);
    ~REVDriver();
    REVDriver(const REVDriver&) = delete;
    REVDriver& operator=(const REVDriver&) = delete;

    [[nodiscard]] bool IsReady() const { return mpIOBuffer != nullptr; }

    ICardResult OpenFile(const CardID& card, const FileInfo* info, FileOpenMode mode, OpenFileDescriptor** handle);
    ICardResult ReadFile(OpenFileDescriptor* handle, void* buffer, int size, int* bytesRead);
    ICardResult WriteFile(OpenFileDescriptor* handle, const void* source, int size, int* bytesWritten);
    ICardResult FlushWriteBuffer(OpenFileDescriptor* handle);
    ICardResult Seek(OpenFileDescriptor* handle, int offset, SeekFrom from);
    ICardResult CloseFile(OpenFileDescriptor* handle);
    [[nodiscard]] std::uint32_t GetFileBlocks(const CardID& card, const FileInfo* info, unsigned int* out) const;
    [[nodiscard]] bool IsSufficientSpace(unsigned long blocks, unsigned long files, bool* sysBlocks, bool* sysFiles,
                                         bool* homeBlocks, bool* homeFiles);
    ICardResult GetOccupiedSpace(int* bytes, int* files);
    // Lists the home directory for FindNext, which reports into `findInfo`.
    ICardResult FindFirst(FindInfoStruct* findInfo);
    ICardResult FindNext();
    [[nodiscard]] static std::uint8_t ConvertNANDPermission(REVFilePermission permission);
    [[nodiscard]] const char* HomePath() const { return mHomePath; }

    static bool mMounted;
    static bool mIsCardPresent;
    static bool mWasCardPresent;

private:
    [[nodiscard]] REVFileDescriptor* Descriptor(OpenFileDescriptor* handle);
    ICardResult WriteHeaderData(REVFileDescriptor* file);
    ICardResult OpenForWriting(REVFileDescriptor& file);
    void Abandon(REVFileDescriptor& file);  // platform close without sync, slot free
    void ReleaseListing();

    FindInfoStruct* mpFindInfo = nullptr;
    REVFileDescriptor mFileDescriptors[kNumDescriptors];
    int mSectorSize = MEMCARD_SECTOR_SIZE;
    char* mpIOBuffer = nullptr;
    char* buf = nullptr;  // listing: names one after the other
    std::uint32_t mListingBytes = 0;
    char* mpCurrFileNamePtr = nullptr;
    std::uint32_t currFileIndex = 0;
    std::uint32_t numFiles = 0;
    char mHomePath[kNANDMaxPath] = {};
};

class BlockCalculatorImp {
public:
    void Clear();
    [[nodiscard]] std::uint32_t GetResult() const { return mBlockCount; }
    // Adds a file's blocks; returns the file count.
    std::uint32_t SetFileInfo(const CardID& card, const FileInfo& info);
    void SetDriver(const REVDriver* driver) { mDriver = driver; }

private:
    const REVDriver* mDriver = nullptr;
    std::uint32_t mBlockCount = 0;
    std::uint32_t mFileCount = 0;
};

}  // namespace Memvo
