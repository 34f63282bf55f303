// The directory of a streaming bank file: independent sample blobs behind a table of entries (offset,
// size, name), entry 0 being a format table of rates (and uncompressed sizes). The directory loads in
// four steps, one read each, so that the bank can answer formats and read sample data on demand.
//
//   0   3   "BNK" marks a sound-engine bank instead, which is not read further
//   8   4   entry count n          12  4   entry table size      16  the entry table (all big-endian)
#pragma once
#include <atomic>
#include <cstdint>

#include "audio/runtime/brisel/file_access.h"
#include "audio/runtime/brisel/sound_bank.h"

namespace audio::BriselRT {

// Bounds on a directory before anything is allocated from it.
inline constexpr std::int32_t kStreamingBankMaxEntries = 4096;
inline constexpr std::int32_t kStreamingBankMaxTable = 1 << 20;
inline constexpr std::int32_t kStreamingBankHeaderBytes = 16;

class TbOrvikStreamingBank {
public:
    static constexpr std::int32_t kHeaderStarted = 0x1;
    static constexpr std::int32_t kHeaderParsed = 0x2;
    static constexpr std::int32_t kEntriesBuilt = 0x4;
    static constexpr std::int32_t kFormatsApplied = 0x8;
    static constexpr std::int32_t kSoundEngineBank = 0x10;
    static constexpr std::int32_t kFourByteFormats = 0x20;
    static constexpr std::int32_t kReadIssuing = 0x40;
    static constexpr std::int32_t kStartRequested = 0x80;
    static constexpr std::int32_t kReadCompleted = 0x100;
    static constexpr std::int32_t kRefused = 0x200;  // the directory did not hold together: nothing is read
    static constexpr std::int32_t kComplete = 0xF;

    struct CEntry {
        std::int32_t mOffset = 0;
        std::int32_t mSize = 0;
        Bank::CSampleFormat mFormat{22050, Bank::eFormatInvalid, Bank::eChannelInvalid, Bank::eDefault};
        std::int32_t mUnCompressedSize = 0;
    };

    TbOrvikStreamingBank() = default;
    virtual ~TbOrvikStreamingBank();
    TbOrvikStreamingBank(const TbOrvikStreamingBank&) = delete;
    TbOrvikStreamingBank& operator=(const TbOrvikStreamingBank&) = delete;

    // Opens the file for asynchronous reads whose completions mark the step done; false when it does not
    // open. Or reads an image in memory, each read done at once. Either way the load then starts.
    bool Open(const char* name);
    bool UseMemory(const char* data, std::uint32_t size);

    // 1 while the directory is incomplete, 0 once it is complete or refused.
    int Process(const char* name, int offset);
    [[nodiscard]] bool StartedLoad() const { return (mFlags.load() & kHeaderStarted) != 0; }
    // Entries 1 to n-1 of a complete directory, else null.
    [[nodiscard]] const CEntry* GetEntry(int number) const;
    [[nodiscard]] bool GetFormat(int number, Bank::CSampleFormat& format) const;
    // The queued read's operation, 0 when none was queued.
    int ReadIntoBuffer(void* buffer, int offset, int size, void* callback, void* user);

    [[nodiscard]] std::int32_t GetNumberOfEntries() const { return mNumberOfEntries; }
    [[nodiscard]] std::int32_t GetFlags() const { return mFlags.load(); }
    [[nodiscard]] bool IsComplete() const { return (mFlags.load() & kComplete) == kComplete; }
    [[nodiscard]] bool IsRefused() const { return (mFlags.load() & kRefused) != 0; }

private:
    static void ReadDone(int status, int bytes, void* bank);
    // Seeks and reads `size` bytes into mpReadData; false when the read could not be issued.
    bool IssueRead(int offset, int size);
    bool Allocate(int size, const char* name);
    void InitHeader();
    void InitEntries();
    void InitFormats();
    void FreeReadDataCheckThread();
    void Refuse(const char* why);

    std::int32_t mNumberOfEntries = 0;
    std::atomic<std::int32_t> mFlags{0};
    std::int32_t mCallbackValue = 0;
    CEntry* mpEntries = nullptr;
    char* mpReadData = nullptr;
    TbAsyncFile mFile;
    std::int32_t mHandle = 0;  // the asynchronous file's handle
    bool mSynchronous = false;
    std::int32_t mAsked = 0;            // bytes of the read under way
    std::atomic<std::int32_t> mGot{0};  // bytes it brought
    std::int32_t mTableSize = 0;
};

}  // namespace audio::BriselRT
