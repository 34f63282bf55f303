/*
 * Loads the directory of a streamed bank in three reads: a fixed-size header, the entry table and
 * the format table. Open or UseMemory supplies the source and raises the start flag; after that
 * Process must be called repeatedly, each call taking at most one step and each step issuing the
 * next read. File reads report through ReadDone, while reads from memory are marked complete on
 * the spot. mFlags records the progress, and mpReadData is the one scratch buffer the steps share.
 * A refusal is final and leaves the bank without entries.
 */
#include "audio/runtime/brisel/streaming_bank.h"

#include <cstring>

#include "assets/file/file_operations.h"
#include "audio/runtime/brisel/audio_debug.h"
#include "platform/os/os_report.h"

namespace audio::BriselRT {

namespace {

constexpr const char* kStreamingBankFile = "TbOrvikStreamingBank";
constexpr int kStreamingReadPriority = 120;

// Reads a big-endian word whatever the host's byte order or the pointer's alignment: 00 00 01 2C
// gives 300. Going through unsigned bytes keeps values of 0x80 and above from being sign-extended
// into the higher bytes.
std::int32_t StreamingWord(const char* p) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(p);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
                                     static_cast<std::uint32_t>(b[2]) << 8 | b[3]);
}

}  // namespace

TbOrvikStreamingBank::~TbOrvikStreamingBank() {
    if (mpEntries != nullptr) {
        AudioFreeMTSafe(mpEntries);
    }
    FreeReadDataCheckThread();
    mFile.Close();
}

bool TbOrvikStreamingBank::Open(const char* name) {
    const int handle = FILESYS_opensync(name, 1, kStreamingReadPriority);
    if (handle == 0) {
        // The game plays on without the bank's sounds; the file is named, as the disc has lost it.
        OSReport("audio: the streamed bank %s could not be opened; its sounds are not played\n",
                 name != nullptr ? name : "");
        return false;
    }
    TbAsyncReadCallback callback = &ReadDone;
    void* user = this;
    TbAsyncOrvikFileAccess* access = NewFileAccess<TbAsyncOrvikFileAccess>(handle, callback, user);
    // No access object has taken over the handle at this point, so it has to be closed here.
    if (access == nullptr) {
        (void)FILESYS_closesync(handle, kStreamingReadPriority);
        return false;
    }
    mHandle = handle;
    mSynchronous = false;
    mFile.SetAccess(access);
    access->Release();
    mFlags |= kStartRequested;
    return true;
}

bool TbOrvikStreamingBank::UseMemory(const char* data, std::uint32_t size) {
    TbMemoryFileAccess* access = NewFileAccess<TbMemoryFileAccess>(data, size);
    if (access == nullptr) {
        return false;
    }
    mSynchronous = true;
    mFile.SetAccess(access);
    access->Release();
    mFlags |= kStartRequested;
    return true;
}

void TbOrvikStreamingBank::ReadDone(int, const int bytes, void* bank) {
    auto* self = static_cast<TbOrvikStreamingBank*>(bank);
    // The count is stored before the flag is raised, because Process reads it as soon as it sees
    // the flag.
    self->mGot.store(bytes);
    self->mFlags |= kReadCompleted;
}

// Overwrites mpReadData without freeing it, so callers release the previous buffer first. A size
// of zero or less still allocates one byte.
bool TbOrvikStreamingBank::Allocate(const int size, const char* name) {
    mpReadData = static_cast<char*>(AudioAllocMTSafe(static_cast<unsigned int>(size > 0 ? size : 1), name, false));
    return mpReadData != nullptr;
}

bool TbOrvikStreamingBank::IssueRead(const int offset, const int size) {
    mFile.Seek(offset, kSeekSet);
    mFlags |= kReadIssuing;
    // The expected size and the cleared count are in place before the read starts, since its
    // completion may arrive before Read returns.
    mAsked = size;
    mGot.store(0);
    const int got = mFile.Read(mpReadData, size, false);
    mFlags &= ~kReadIssuing;
    if (got <= 0 && size > 0) {
        return false;
    }
    // A memory source has no callback, so the count and the flag that ReadDone would set are set
    // here. Process still picks them up on its next call.
    if (mSynchronous) {
        mGot.store(got);
        mFlags |= kReadCompleted;
    }
    return true;
}

// Terminal: Process tests the flag first and does nothing more, and with an entry count of 0 both
// GetEntry and GetFormat turn down any number.
void TbOrvikStreamingBank::Refuse(const char* why) {
    AudioAssert(kStreamingBankFile, 0, "TbOrvikStreamingBank : %s\n", why);
    FreeReadDataCheckThread();
    mNumberOfEntries = 0;
    mFlags |= kRefused;
}

// Returns 1 while there is work left and 0 once the directory is complete or refused. From memory,
// the first call reads the header, the second parses it and reads the entries, the third builds
// them and reads the formats, and the fourth applies those.
int TbOrvikStreamingBank::Process(const char*, const int offset) {
    const std::int32_t flags = mFlags.load();
    if ((flags & kRefused) != 0) {
        return 0;
    }
    if ((flags & kStartRequested) != 0) {
        mFlags &= ~kStartRequested;
        if ((flags & kHeaderStarted) == 0) {
            if (!Allocate(kStreamingBankHeaderBytes, "TbOrvikStreamingBank::mpHeader")) {
                Refuse("no memory for the header");
                return 0;
            }
            mFlags |= kHeaderStarted;
            if (!IssueRead(offset, kStreamingBankHeaderBytes)) {
                mFlags &= ~kHeaderStarted;
                FreeReadDataCheckThread();
            }
        }
    } else if ((flags & kReadCompleted) != 0) {
        mFlags &= ~kReadCompleted;
        if (mGot.load() != mAsked) {
            Refuse("a read of the directory came back short");
            return 0;
        }
        // The flags tell which read has just finished, so each step sets its own flag before
        // issuing the next read.
        if ((flags & kHeaderParsed) == 0) {
            InitHeader();
        } else if ((flags & kEntriesBuilt) == 0) {
            InitEntries();
        } else if ((flags & kFormatsApplied) == 0) {
            InitFormats();
        }
    }
    const std::int32_t now = mFlags.load();
    return (now & kRefused) == 0 && (now & kComplete) != kComplete ? 1 : 0;
}

void TbOrvikStreamingBank::InitHeader() {
    // A bank with this signature has no directory of this kind: it is marked, left with no
    // entries, and no further read is issued.
    if (std::memcmp(mpReadData, "BNK", 3) == 0) {
        mFlags |= kSoundEngineBank;
        mNumberOfEntries = 0;
        FreeReadDataCheckThread();
        return;
    }
    const std::int32_t count = StreamingWord(mpReadData + 8);
    const std::int32_t tableSize = StreamingWord(mpReadData + 12);
    FreeReadDataCheckThread();
    // Each record holds at least its offset, its size and a name's terminator.
    if (count < 1 || count > kStreamingBankMaxEntries) {
        Refuse("entry count out of range");
        return;
    }
    // Nine bytes is the smallest record, 4 + 4 + 1, so 10 entries need a table of at least 90
    // bytes.
    if (tableSize < count * 9 || tableSize > kStreamingBankMaxTable) {
        Refuse("entry table size out of range");
        return;
    }
    mNumberOfEntries = count;
    mTableSize = tableSize;
    if (!Allocate(tableSize, "entries")) {
        Refuse("no memory for the entry table");
        return;
    }
    mFlags |= kHeaderParsed;
    if (!IssueRead(kStreamingBankHeaderBytes, tableSize)) {
        Refuse("the entry table cannot be read");
    }
}

void TbOrvikStreamingBank::InitEntries() {
    CEntry* entries = nullptr;
    if (AudioArrayNewX(entries, static_cast<std::uint32_t>(mNumberOfEntries), "pEntries", false, AudioAllocMTSafe) ==
        nullptr) {
        Refuse("no memory for the entries");
        return;
    }
    std::int32_t at = 0;
    for (std::int32_t i = 0; i < mNumberOfEntries; ++i) {
        // A record is two words followed by a zero-terminated name of any length. The search stays
        // within the table, and a name without a terminator refuses the bank. With a name of three
        // letters at 0 the terminator is at 11 and the next record starts at 12; the name itself
        // is only stepped over.
        const void* end = at + 8 < mTableSize
                              ? std::memchr(mpReadData + at + 8, 0, static_cast<std::size_t>(mTableSize - at - 8))
                              : nullptr;
        if (end == nullptr) {
            AudioArrayDeleteX(entries, AudioFreeMTSafe);
            Refuse("an entry runs past the entry table");
            return;
        }
        entries[i].mOffset = StreamingWord(mpReadData + at);
        entries[i].mSize = StreamingWord(mpReadData + at + 4);
        // The words are signed, so a value with its top bit set shows up as negative here.
        if (entries[i].mOffset < 0 || entries[i].mSize < 0) {
            AudioArrayDeleteX(entries, AudioFreeMTSafe);
            Refuse("an entry with a negative offset or size");
            return;
        }
        at = static_cast<std::int32_t>(static_cast<const char*>(end) - mpReadData) + 1;
    }
    FreeReadDataCheckThread();
    // The final array is a plain block filled by placement new, which is why the destructor can
    // release it with AudioFreeMTSafe. The temporary array came from AudioArrayNewX and goes back
    // through AudioArrayDeleteX.
    mpEntries = static_cast<CEntry*>(
        AudioAllocMTSafe(static_cast<unsigned int>(sizeof(CEntry)) * static_cast<unsigned int>(mNumberOfEntries),
                         "TbOrvikStreamingBank::mpEntries", false));
    if (mpEntries == nullptr) {
        AudioArrayDeleteX(entries, AudioFreeMTSafe);
        Refuse("no memory for the entries");
        return;
    }
    for (std::int32_t i = 0; i < mNumberOfEntries; ++i) {
        ::new (mpEntries + i) CEntry(entries[i]);
    }
    AudioArrayDeleteX(entries, AudioFreeMTSafe);
    // Entry 0 is not a sound but describes the format table. Its size gives the record width: for
    // 50 entries, 200 bytes mean 4 each and 400 mean 8.
    const std::int32_t formats = mpEntries[0].mSize;
    if (formats == 4 * mNumberOfEntries) {
        mFlags |= kFourByteFormats;
    } else if (formats != 8 * mNumberOfEntries) {
        // Records of neither size would be read past the table's end.
        Refuse("the format table holds neither 4 nor 8 bytes an entry");
        return;
    }
    if (!Allocate(formats, "TbOrvikStreamingBank::mpReadData")) {
        Refuse("no memory for the format table");
        return;
    }
    mFlags |= kEntriesBuilt;
    if (!IssueRead(mpEntries[0].mOffset, formats)) {
        Refuse("the format table cannot be read");
    }
}

void TbOrvikStreamingBank::InitFormats() {
    const std::int32_t stride = (mFlags.load() & kFourByteFormats) != 0 ? 4 : 8;
    // Record 0 belongs to the format table's own entry and is skipped. With 8-byte records entry 3
    // takes its rate from byte 24 and its uncompressed size from byte 28; 4-byte records carry the
    // rate alone.
    for (std::int32_t i = 1; i < mNumberOfEntries; ++i) {
        const char* record = mpReadData + static_cast<std::ptrdiff_t>(i) * stride;
        mpEntries[i].mFormat.mRate = StreamingWord(record);
        if (stride == 8) {
            mpEntries[i].mUnCompressedSize = StreamingWord(record + 4);
        }
    }
    FreeReadDataCheckThread();
    mFlags |= kFormatsApplied;
}

void TbOrvikStreamingBank::FreeReadDataCheckThread() {
    if (mpReadData != nullptr) {
        AudioFreeMTSafe(mpReadData);
        mpReadData = nullptr;
    }
}

// Entry 0 is held back because it describes the format table, so valid numbers run from 1 to the
// count less one.
const TbOrvikStreamingBank::CEntry* TbOrvikStreamingBank::GetEntry(const int number) const {
    if (!IsComplete() || IsRefused() || number < 1 || number >= mNumberOfEntries) {
        return nullptr;
    }
    return &mpEntries[number];
}

// Unlike GetEntry this accepts 0 and does not wait for the directory to be complete, so a rate is
// only meaningful once InitFormats has run.
bool TbOrvikStreamingBank::GetFormat(const int number, Bank::CSampleFormat& format) const {
    if (mpEntries == nullptr || mNumberOfEntries == 0 || number < 0 || number >= mNumberOfEntries) {
        return false;
    }
    format = mpEntries[number].mFormat;
    return true;
}

// Returns the handle of the queued operation, not a byte count. A bank fed by UseMemory gets no
// file handle from it, and without one the result is 0.
int TbOrvikStreamingBank::ReadIntoBuffer(void* buffer, const int offset, const int size, void*, void* user) {
    if (mHandle == 0) {
        return 0;
    }
    return FILESYS_read(mHandle, offset, buffer, size, kStreamingReadPriority, user);
}

}  // namespace audio::BriselRT
