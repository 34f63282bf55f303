/*
 * Checks the loader of a streaming bank's directory and the file layer under it, mostly with bank
 * images built in memory by the project's own writer. The memory tests hand a bank an image and
 * call Process until it returns 0, then look at its entries, formats and flags, or at its refusal.
 * The disc tests go through the file system instead, where threads must settle before a pending
 * read is done. Both fixtures open the runtime's global heap before the test body and close it
 * after, and their trace capture counts the breaks reported.
 */
#include "audio/runtime/brisel/streaming_bank.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/file/file_operations.h"
#include "assets/tests/file_test_disc.h"
#include "audio/runtime/brisel/audio_heap.h"
#include "audio/runtime/brisel/file_access.h"
#include "audio/runtime/tests/trace_capture.h"
#include "platform/os/os_thread.h"
#include "tools/formats/byte_put.h"
#include "tools/sound/sound_streaming_bank_writer.h"

namespace streaming_bank_test {

namespace rt = audio::BriselRT;
using Bank = rt::TbOrvikStreamingBank;

// The image holds three entries: the format table at index 0, then wind at 1 and rain at 2. The
// two blobs are filled with 1 and 2, so a byte read at an offset tells whose data it is.
// formatBytes is the size of one format record, 4 or 8 here.
std::vector<std::uint8_t> Written(int formatBytes) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(Tools::WriteStreamingBank({{"wind", std::vector<std::uint8_t>(100, 1), 22050, 400},
                                           {"rain", std::vector<std::uint8_t>(60, 2), 44100, 240}},
                                          formatBytes, bytes, error))
        << error;
    return bytes;
}

// Loads a directory from memory, each step's read done at once.
int Load(Bank& bank, const std::vector<std::uint8_t>& bytes) {
    EXPECT_TRUE(bank.UseMemory(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size())));
    int steps = 0;
    // Process returns nonzero while it has more to do. The limit of 10 ends the loop for a bank
    // that never finishes, such as one waiting for bytes that a cut image lacks.
    while (bank.Process("bank", 0) != 0 && steps < 10) {
        ++steps;
    }
    return steps;
}

// mCapture is built before SetUp and destroyed after TearDown, so it also takes breaks from
// opening and closing the heap. Banks are locals of the test bodies, so they are gone before the
// heap closes.
class StreamingBank : public ::testing::Test {
protected:
    void SetUp() override { rt::gHeap.InitOwned(0x40000); }
    void TearDown() override { rt::gHeap.Close(); }
    audio_runtime_test::TraceCapture mCapture;
};

TEST_F(StreamingBank, ReadsEntriesAndBothFormatTables) {
    for (const int formatBytes : {4, 8}) {
        Bank bank;
        EXPECT_EQ(Load(bank, Written(formatBytes)), 3) << formatBytes;  // header, entries, formats
        ASSERT_TRUE(bank.IsComplete()) << formatBytes;
        EXPECT_EQ(bank.GetNumberOfEntries(), 3);
        EXPECT_EQ((bank.GetFlags() & Bank::kFourByteFormats) != 0, formatBytes == 4);
        EXPECT_EQ(bank.GetEntry(0), nullptr);  // the format table
        EXPECT_EQ(bank.GetEntry(3), nullptr);
        const Bank::CEntry* rain = bank.GetEntry(2);
        ASSERT_NE(rain, nullptr);
        EXPECT_EQ(rain->mSize, 60);
        EXPECT_EQ(rain->mFormat.mRate, 44100);
        // An 8-byte format record carries the uncompressed size, 240 as written; with 4-byte
        // records it reads as 0.
        EXPECT_EQ(rain->mUnCompressedSize, formatBytes == 8 ? 240 : 0);
        EXPECT_EQ(rain->mFormat.mFormat, rt::Bank::eFormatInvalid);
        EXPECT_EQ(rain->mFormat.mPlayloc, rt::Bank::eDefault);
        rt::Bank::CSampleFormat format;
        EXPECT_TRUE(bank.GetFormat(1, format));
        EXPECT_EQ(format.mRate, 22050);
        EXPECT_FALSE(bank.GetFormat(3, format));
        // The entry's offset counts from the start of the file, so the byte there is rain's fill
        // value.
        EXPECT_EQ(Written(formatBytes)[static_cast<std::size_t>(rain->mOffset)], 2);
    }
    EXPECT_EQ(mCapture.Breaks(), 0);
}

TEST_F(StreamingBank, RefusesADirectoryThatDoesNotHoldTogether) {
    const std::vector<std::uint8_t> good = Written(8);
    // Patches one big-endian word into a copy, leaving good as it was. Bytes 8 and 12 start the
    // entry count and the table size; 16 and 20 start the offset and size of entry 0, the format
    // table.
    auto with = [&](std::size_t at, std::uint32_t value) {
        std::vector<std::uint8_t> bytes = good;
        std::vector<std::uint8_t> word;
        Tools::AppendBe(word, value, 4);
        std::copy(word.begin(), word.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        return bytes;
    };
    std::vector<std::uint8_t> unterminated = good;
    const std::uint32_t table = (good[12] << 24) | (good[13] << 16) | (good[14] << 8) | good[15];
    unterminated[16 + table - 1] = 'x';  // the last name runs to the table's end
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // Each case spoils one thing. 21 bytes over 3 entries make 7 each, which matches neither
    // record size. 0x8000 is below the heap's 0x40000, so that table is too large for the file but
    // not for the heap.
    for (const Case& c :
         {Case{"no entries", with(8, 0)}, Case{"a negative count", with(8, 0x80000000u)},
          Case{"a huge count", with(8, 1u << 20)}, Case{"a table too small", with(12, 20)},
          Case{"a huge table", with(12, 0x7FFFFFFF)}, Case{"a name past the table", unterminated},
          Case{"a format table of 7 bytes an entry", with(20, 21)},
          Case{"a format table past the file", with(16, 0x00100000)}, Case{"a negative offset", with(16, 0xFFFFFFF0u)},
          Case{"a table past the file", with(12, 0x8000)}}) {
        Bank bank;
        Load(bank, c.bytes);
        EXPECT_TRUE(bank.IsRefused()) << c.what;
        EXPECT_FALSE(bank.IsComplete()) << c.what;
        EXPECT_EQ(bank.GetEntry(1), nullptr) << c.what;
        EXPECT_EQ(bank.Process("bank", 0), 0) << c.what;  // nothing more to do
    }
    // A sound-engine bank is left alone.
    std::vector<std::uint8_t> engine = good;
    std::copy_n("BNK", 3, engine.begin());
    Bank bank;
    Load(bank, engine);
    EXPECT_NE(bank.GetFlags() & Bank::kSoundEngineBank, 0);
    EXPECT_EQ(bank.GetNumberOfEntries(), 0);
    EXPECT_FALSE(bank.IsComplete());
    // A prefix of a good file completes only once it holds the format table; shorter ones are refused or
    // wait, and nothing is read past them.
    const std::size_t formatsEnd = (good[16] << 24 | good[17] << 16 | good[18] << 8 | good[19]) + 3 * 8;
    // formatsEnd is entry 0's offset plus three records of 8 bytes. The blobs are not needed to
    // complete, so a cut inside them still passes.
    for (std::size_t size = 0; size < good.size(); ++size) {
        Bank cut;
        Load(cut, std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)));
        EXPECT_EQ(cut.IsComplete(), size >= formatsEnd) << size;
    }
}

TEST_F(StreamingBank, MemoryAccessReadsAndSeeksWithinItsImage) {
    const char four[] = {1, 2, 3, 4};
    rt::TbFile file;
    file.SetAccess(rt::NewFileAccess<rt::TbMemoryFileAccess>(four, std::uint32_t{4}));
    char buffer[10] = {};
    EXPECT_EQ(file.Read(buffer, 10, false), 4);
    EXPECT_EQ(buffer[3], 4);
    EXPECT_EQ(file.Read(buffer, 10, false), 0);
    const char eight[8] = {};
    rt::TbMemoryFileAccess* access = rt::NewFileAccess<rt::TbMemoryFileAccess>(eight, std::uint32_t{8});
    // Seeking 5 past the end of 8 bytes stops at 8, and 3 back from there gives 5.
    EXPECT_EQ(access->Seek(5, rt::kSeekEnd), 8);
    EXPECT_EQ(access->Seek(-3, rt::kSeekCurrent), 5);
    access->Release();
    file.Close();
    EXPECT_FALSE(file.HasAccess());
    EXPECT_EQ(file.Read(buffer, 1, false), 0);  // reported
    EXPECT_EQ(file.Seek(0, rt::kSeekSet), -1);
    // The two breaks come from the Read and the Seek on the closed file; the short read and the
    // read at the end report nothing.
    EXPECT_EQ(mCapture.Breaks(), 2);
}

class StreamingBankOnDisc : public file_test::StartedDiscFixture {
protected:
    void SetUp() override {
        StartedDiscFixture::SetUp();
        rt::gHeap.InitOwned(0x40000);
    }
    void TearDown() override {
        // Threads settle while the heap and the disc are both still there; the rest undoes SetUp
        // in reverse.
        Host::SettleThreads();
        rt::gHeap.Close();
        StartedDiscFixture::TearDown();
    }
    audio_runtime_test::TraceCapture mCapture;
};

TEST_F(StreamingBankOnDisc, FilesOpenSeekAndReadThroughTheFileSystem) {
    Write("hundred.bin", file_test::Pattern(100));
    rt::TbFile file;
    EXPECT_FALSE(file.Open("missing.bin", 0));
    EXPECT_FALSE(file.HasAccess());
    ASSERT_TRUE(file.Open("hundred.bin", 0));
    EXPECT_EQ(file.GetSize(), 100);
    // Here the distance counts back from the end: 100 - 5 = 95, which leaves 5 bytes for a read of
    // 8.
    EXPECT_EQ(file.Seek(5, rt::kSeekEnd), 95);
    std::uint8_t buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, 8, false), 5);
    EXPECT_EQ(buffer[0], 95);
    file.Close();
    // Another user moves a shared access: each file seeks back to its own position before reading.
    rt::TbOrvikFileAccess* shared = rt::NewFileAccess<rt::TbOrvikFileAccess>();
    ASSERT_NE(shared->Open("hundred.bin", 0), 0);
    rt::TbFile first, second;
    first.SetAccess(shared);
    second.SetAccess(shared);
    // Both files go on using the access after this, so they must hold it themselves.
    shared->Release();
    // This leaves the shared access at 8. first still stands at 0 and reads bytes 0 and 1, then
    // second must return to 8 for its next byte.
    EXPECT_EQ(second.Read(buffer, 8, false), 8);
    EXPECT_EQ(first.Read(buffer, 2, false), 2);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(second.Read(buffer, 1, false), 1);
    EXPECT_EQ(buffer[0], 8);
    EXPECT_EQ(mCapture.Breaks(), 0);
}

TEST_F(StreamingBankOnDisc, TheDirectoryLoadsThroughAsynchronousReads) {
    Write("weather.sbk", Written(4));
    Bank bank;
    ASSERT_TRUE(bank.Open("weather.sbk"));
    int passes = 0;
    while (bank.Process("weather.sbk", 0) != 0 && passes < 100) {
        // Lets the read that Process started finish before the next call looks for it.
        Host::SettleThreads();
        ++passes;
    }
    ASSERT_TRUE(bank.IsComplete());
    EXPECT_TRUE(bank.StartedLoad());
    ASSERT_NE(bank.GetEntry(1), nullptr);
    EXPECT_EQ(bank.GetEntry(1)->mFormat.mRate, 22050);
    std::uint8_t blob[100] = {};
    const int id = bank.ReadIntoBuffer(blob, bank.GetEntry(1)->mOffset, 100, nullptr, nullptr);
    ASSERT_NE(id, 0);
    // The read is waited for first, then completed, which gives the byte count: all 100 of wind's
    // bytes.
    EXPECT_EQ(FILESYS_waitop(id), 1);
    EXPECT_EQ(FILESYS_completeop(id), 100);
    EXPECT_EQ(blob[99], 1);
    Bank missing;
    EXPECT_FALSE(missing.Open("missing.sbk"));
}

}  // namespace streaming_bank_test
