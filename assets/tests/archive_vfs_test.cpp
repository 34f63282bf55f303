/*
 * Tests of mounting archives and reading their entries as files. The tests build archives with
 * BigWriter or by hand, write them to the test disc, mount them with AddArchiveFromFile and read
 * entries back through the FILESYS and ASYNCFILE calls. Mounting returns the index of the
 * archive's record, or -1 for a refusal, so the expected indexes also show which records are
 * taken. The fixture keeps a copy of what it wrote, which lets a test damage chosen bytes and
 * mount the result.
 */
#include "assets/archive/big_vfs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/compression/resource_depacker.h"
#include "assets/file/async_file.h"
#include "assets/file/file_operations.h"
#include "assets/file/file_records.h"
#include "assets/file/file_system.h"
#include "assets/tests/file_test_disc.h"
#include "platform/os/os_report.h"
#include "tools/formats/big_writer.h"
#include "tools/formats/rpk_writer.h"

namespace archive_vfs_test {

using file_test::DiscFixture;
using file_test::Pattern;

using Bytes = std::vector<std::uint8_t>;

// No terminating NUL is added, so Text("0123456789") makes an entry of exactly 10 bytes, the size
// the offsets below rely on.
Bytes Text(const std::string& text) {
    return {text.begin(), text.end()};
}

class ArchiveTest : public file_test::ArchiveDiscFixture {
protected:
    void WriteArchive(const std::string& name, Tools::BigWriter& writer,
                      const Tools::BigWriterOptions& options = Tools::BigWriterOptions{}) {
        std::vector<std::uint8_t> archive;
        std::string error;
        // A failed ASSERT returns from this helper only; the calling test carries on without the
        // archive.
        ASSERT_TRUE(writer.Build(options, archive, error)) << error;
        Write(name, archive);
        mArchives[name] = archive;
    }

    // Reads a whole file by name. A failed open gives an empty vector, the same as an empty file,
    // so a test that must tell them apart opens the file itself.
    std::vector<std::uint8_t> Load(const char* name) {
        const int handle = FILESYS_opensync(name, kFileModeRead, 100);
        if (handle == 0) {
            return {};
        }
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(FILESYS_sizesync(handle, 100)));
        const int got = FILESYS_readsync(handle, 0, bytes.data(), static_cast<int>(bytes.size()), 100);
        // Cut to the count actually read, so a short read shows up as a difference in the
        // comparison.
        bytes.resize(static_cast<std::size_t>(got));
        EXPECT_TRUE(FILESYS_closesync(handle, 100));
        return bytes;
    }

    std::map<std::string, std::vector<std::uint8_t>> mArchives;
};

TEST_F(ArchiveTest, EntriesOpenAsFilesBeforeTheDisc) {
    Tools::BigWriter first;
    first.Add("Data/board.txt", Text("board in data"));
    first.Add("shared.txt", Text("first copy"));
    first.Add("big.bin", Pattern(70000, 3));
    WriteArchive("data.big", first);
    Tools::BigWriter second;
    second.Add("shared.txt", Text("second copy"));
    WriteArchive("data2.big", second);
    // The name shared.txt now exists in both archives and on the disc, each with its own text, so
    // the text that comes back tells which copy was opened.
    Write("shared.txt", Text("on the disc"));
    Write("loose.txt", Text("only on the disc"));

    EXPECT_EQ(OrvikFile::BigVFS::AddArchiveFromFile("data.big", 0), 0);
    EXPECT_EQ(OrvikFile::BigVFS::AddArchiveFromFile("data2.big", OrvikFile::BigVFS::kDirectoryFlagHigh), 1);

    EXPECT_EQ(Load("data/BOARD.TXT"), Text("board in data"));  // entry names ignore case
    EXPECT_EQ(Load("shared.txt"), Text("first copy"));         // the first mounted archive wins
    // A path of the form archive|entry picks one archive and so reaches the copy that the mount
    // order hides.
    EXPECT_EQ(Load("bf:/data2.big|shared.txt"), Text("second copy"));
    EXPECT_EQ(Load("bf:/DATA2.BIG|shared.txt"), std::vector<std::uint8_t>{});  // archive paths keep their case
    // The dvd: prefix goes to the disc itself and passes over the mounted archives.
    EXPECT_EQ(Load("dvd:/shared.txt"), Text("on the disc"));
    EXPECT_EQ(Load("loose.txt"), Text("only on the disc"));
    EXPECT_EQ(Load("big.bin"), Pattern(70000, 3));
}

TEST_F(ArchiveTest, MembersReadThroughTheArchiveFileOnTheDiscDevice) {
    Tools::BigWriter writer;
    writer.Add("a.txt", Text("0123456789"));
    writer.Add("b.txt", Text("abcdefghij"));
    WriteArchive("data.big", writer);
    ASSERT_EQ(OrvikFile::BigVFS::AddArchiveFromFile("data.big", 0), 0);

    const int a = FILESYS_opensync("a.txt", kFileModeRead, 100);
    const int b = FILESYS_opensync("b.txt", kFileModeRead, 100);
    ASSERT_NE(a, 0);
    const FILESYSHANDLE* record = FILESYSHANDLE::FromHandle(a);
    ASSERT_NE(record, nullptr);
    // An entry's record hangs from a parent record other than itself.
    EXPECT_NE(record->parent, record);
    EXPECT_EQ(OrvikFile::GetDeviceIndex(record->device), 1);  // the disc device's worker reads members

    char bytes[100] = {};
    // From position 5 of a 10-byte entry only 5 bytes are left, although 100 are asked for.
    EXPECT_EQ(FILESYS_readsync(a, 5, bytes, 100, 100), 5);  // the rest of the entry only
    EXPECT_EQ(std::string(bytes, 5), "56789");
    EXPECT_EQ(FILESYS_readsync(b, 2, bytes, 3, 100), 3);  // interleaved entries of one archive
    EXPECT_EQ(std::string(bytes, 3), "cde");
    EXPECT_EQ(FILESYS_readsync(a, 0, bytes, 2, 100), 2);
    EXPECT_EQ(std::string(bytes, 2), "01");
    // At or past an entry's end nothing is read, never the next entry's bytes.
    EXPECT_EQ(FILESYS_readsync(a, 10, bytes, 4, 100), 0);
    EXPECT_EQ(FILESYS_readsync(a, 40, bytes, 4, 100), 0);
    std::uint64_t location = 0;
    std::uint64_t size = 0;
    EXPECT_TRUE(OrvikFile::GetInfoFastByName("bf:/b.txt", kFileModeRead, location, size));
    EXPECT_EQ(size, 10U);
    // The directory's 52 bytes round up to 64, where a.txt starts; its 10 bytes end at 74, and the
    // next multiple of 32 is 96.
    EXPECT_EQ(location, 96U);  // past the 52-byte directory and the first entry, 32-byte aligned
    EXPECT_TRUE(FILESYS_closesync(a, 100));
    EXPECT_TRUE(FILESYS_closesync(b, 100));
}

TEST_F(ArchiveTest, LongDirectoriesAreReadInTwoParts) {
    Tools::BigWriter writer;
    for (int i = 0; i < 150; ++i) {
        // An entry takes 8 bytes plus its name and a NUL, here 34 to 36 bytes, so 150 of them take
        // more than 5000 bytes and the directory itself runs past 4096.
        writer.Add("folder/entry-number-" + std::to_string(i) + ".bin", Pattern(16, static_cast<std::uint8_t>(i)));
    }
    WriteArchive("long.big", writer);
    ASSERT_GT(mArchives["long.big"].size(), 4096U);
    ASSERT_EQ(OrvikFile::BigVFS::AddArchiveFromFile("long.big", 0), 0);
    EXPECT_EQ(Load("folder/entry-number-0.bin"), Pattern(16, 0));
    // The last entry's directory record lies beyond the first 4096 bytes, the first entry's within
    // them, so the two loads cover both parts.
    EXPECT_EQ(Load("folder/entry-number-149.bin"), Pattern(16, 149));
}

TEST_F(ArchiveTest, EveryLayoutMounts) {
    struct Case {
        Tools::BigWriterLayout layout;
        int width;
        bool trailer;
    };
    const Case cases[] = {{Tools::BigWriterLayout::Compact, 3, false},
                          {Tools::BigWriterLayout::Standard, 4, true},
                          {Tools::BigWriterLayout::Widened, 5, true}};
    int index = 0;
    for (const Case& c : cases) {
        Tools::BigWriter writer;
        // The archives stay mounted from one pass to the next and the first mounted wins, so a
        // repeated entry name would be answered by an earlier layout's archive.
        const std::string entry = "layout" + std::to_string(index) + ".txt";
        writer.Add(entry, Text(entry));
        Tools::BigWriterOptions options;
        options.layout = c.layout;
        options.offsetWidth = c.width;
        options.trailer = c.trailer;
        const std::string name = "l" + std::to_string(index) + ".big";
        WriteArchive(name, writer, options);
        EXPECT_EQ(OrvikFile::BigVFS::AddArchiveFromFile(name.c_str(), 0), index);
        EXPECT_EQ(Load(entry.c_str()), Text(entry));
        ++index;
    }
}

TEST_F(ArchiveTest, BadArchivesAreRefusedAndTheRecordStaysFree) {
    Tools::BigWriter writer;
    writer.Add("a.txt", Text("0123456789"));
    WriteArchive("good.big", writer);
    const std::vector<std::uint8_t> good = mArchives["good.big"];
    Host::ReportCapture capture;

    EXPECT_EQ(OrvikFile::BigVFS::AddArchiveFromFile("missing.big", 0), -1);
    Write("magic.big", Text("NOTANARCHIVE...................."));
    EXPECT_EQ(OrvikFile::BigVFS::AddArchiveFromFile("magic.big", 0), -1);
    // An entry whose data lies past the archive's end: the directory lies.
    std::vector<std::uint8_t> lying = good;
    // The directory starts with 16 bytes, then the entry's 4-byte offset and 4-byte size. Byte 23
    // is the low byte of that size, which goes from 10 to 127, more than the archive holds.
    lying[16 + 7] = 0x7F;  // a.txt's size
    Write("lying.big", lying);
    EXPECT_EQ(OrvikFile::BigVFS::AddArchiveFromFile("lying.big", 0), -1);
    // A directory longer than the file.
    std::vector<std::uint8_t> longer = good;
    // Bytes 12 to 15 hold the directory's length, high byte first; 0x10 in byte 14 adds 4096 to
    // it, far beyond this small file.
    longer[14] = 0x10;
    Write("longer.big", longer);
    EXPECT_EQ(OrvikFile::BigVFS::AddArchiveFromFile("longer.big", 0), -1);
    // Every cut of the file is refused: some entry or the directory itself would lie past its end.
    for (std::size_t length = 0; length < good.size(); ++length) {
        Write("cut.big", std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)));
        const int index = OrvikFile::BigVFS::AddArchiveFromFile("cut.big", 0);
        EXPECT_EQ(index, -1) << "cut at " << length;
    }
    EXPECT_NE(capture.Text().find("lies outside the archive"), std::string::npos);
    EXPECT_EQ(OrvikFile::BigVFS::AddArchiveFromFile("good.big", 0), 0);  // the first record is still free
    EXPECT_EQ(Load("a.txt"), Text("0123456789"));
}

TEST_F(ArchiveTest, EightArchivesAtMost) {
    for (int i = 0; i < 9; ++i) {
        Tools::BigWriter writer;
        // Entry names differ from archive to archive, so finding file7 at the end proves that the
        // eighth one is really mounted.
        writer.Add("file" + std::to_string(i), Text("x"));
        WriteArchive("data" + std::to_string(i) + ".big", writer);
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(OrvikFile::BigVFS::AddArchiveFromFile(("data" + std::to_string(i) + ".big").c_str(), 0), i);
    }
    // The ninth mount is refused although the archive is well formed: the records are used up.
    EXPECT_EQ(OrvikFile::BigVFS::AddArchiveFromFile("data8.big", 0), -1);
    EXPECT_EQ(Load("file7"), Text("x"));
}

TEST_F(ArchiveTest, OpenMembersAreLimitedToTheirRecords) {
    Tools::BigWriter writer;
    writer.Add("a.txt", Text("a"));
    WriteArchive("data.big", writer);
    ASSERT_EQ(OrvikFile::BigVFS::AddArchiveFromFile("data.big", 0), 0);
    std::vector<int> handles;
    for (int i = 0; i < 16; ++i) {
        // The same entry may be open many times; each open takes a record of its own, and 16 is
        // the limit.
        handles.push_back(FILESYS_opensync("bf:/a.txt", kFileModeRead, 100));
        EXPECT_NE(handles.back(), 0);
    }
    Host::ReportCapture capture;
    EXPECT_EQ(FILESYS_opensync("bf:/a.txt", kFileModeRead, 100), 0);
    // Closing one handle must give its record back, or the open that follows would fail like the
    // one above.
    EXPECT_TRUE(FILESYS_closesync(handles.back(), 100));
    handles.pop_back();
    handles.push_back(FILESYS_opensync("bf:/a.txt", kFileModeRead, 100));
    EXPECT_NE(handles.back(), 0);
    for (const int handle : handles) {
        EXPECT_TRUE(FILESYS_closesync(handle, 100));
    }
}

TEST_F(ArchiveTest, AHandAssembledArchiveMounts) {
    // The standard directory with a/b.txt (offset 4096, size 10) and c (offset 8192, size 0), 42 bytes.
    Bytes archive = {'B', 'I', 'G',  'F',  0,    0,    0,    0,    0,    0,    0,    2,    0,   0,
                     0,   42,  0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x0A, 'a',  '/',  'b', '.',
                     't', 'x', 't',  0,    0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 'c', 0};
    // Fills the gap up to the text's offset with a byte the text does not contain, so a read from
    // a wrong offset cannot match. The file ends at 8192, exactly where the empty entry c starts;
    // with size 0 it does not reach past the end and is accepted.
    archive.resize(8192, 0xEE);
    const Bytes text = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    std::copy(text.begin(), text.end(), archive.begin() + 4096);
    Write("hand.big", archive);
    ASSERT_EQ(OrvikFile::BigVFS::AddArchiveFromFile("hand.big", 0), 0);
    EXPECT_EQ(Load("A/B.TXT"), text);
    // Opened directly because Load could not tell this empty entry from a missing one.
    const int empty = FILESYS_opensync("c", kFileModeRead, 100);
    ASSERT_NE(empty, 0);
    EXPECT_EQ(FILESYS_sizesync(empty, 100), 0);
    char byte = 0;
    EXPECT_EQ(FILESYS_readsync(empty, 0, &byte, 1, 100), 0);
    EXPECT_TRUE(FILESYS_closesync(empty, 100));
}

TEST_F(ArchiveTest, CompressedFilesInArchivesExpandAfterAWholeFileLoad) {
    const Bytes source = Pattern(50000, 9);
    Tools::RpkOutput rpk;
    std::string error;
    ASSERT_TRUE(Tools::WriteRpk(source, Tools::RpkHeader::Long, rpk, error)) << error;
    Tools::BigWriter writer;
    writer.Add("Chapters/board.rpk", rpk.bytes);
    WriteArchive("data.big", writer);
    ASSERT_EQ(OrvikFile::BigVFS::AddArchiveFromFile("data.big", 0), 0);
    ASSERT_TRUE(ASYNCFILE_init(1));
    const int id = ASYNCFILE_load("chapters/BOARD.rpk", kAsyncFileFlagAligned);
    ASSERT_NE(id, 0);
    void* buffer = nullptr;
    int size = 0;
    EXPECT_EQ(ASYNCFILE_release(id, &buffer, &size), 1);
    // The load hands back the packed bytes as stored; expanding them is left to the depacker
    // below.
    ASSERT_EQ(static_cast<std::size_t>(size), rpk.bytes.size());
    Bytes output(source.size());
    auto depacker = std::make_unique<SOV::ResourceDePacker>();
    depacker->Init(std::span<const std::byte>(static_cast<const std::byte*>(buffer), static_cast<std::size_t>(size)),
                   std::as_writable_bytes(std::span(output)));
    // The budget is set to the largest signed 32-bit value again before each further Update, so
    // the loop does not depend on what a call leaves in it.
    std::int32_t budget = 0x7FFFFFFF;
    while (!depacker->Update(budget)) {
        budget = 0x7FFFFFFF;
    }
    // The loop ends when Update returns true; whether the data expanded correctly is what Finish
    // answers.
    EXPECT_TRUE(depacker->Finish()) << depacker->Error();
    EXPECT_EQ(output, source);
    // Freed only now because the depacker's input span points straight into this buffer.
    ASYNCFILE_freebuffer(buffer);
    EXPECT_TRUE(ASYNCFILE_restore());
}

}  // namespace archive_vfs_test
