/*
 * Tests how BIG archive directories held in memory are looked up and judged. Three tests build
 * directories byte by byte, so that an expected offset or size can be traced to its bytes; two
 * read back archives made by Tools::BigWriter. The BIG_ functions give a directory's type, size,
 * entries and trailer, while the OrvikFile checks decide whether it fits an archive of a given
 * length. ExpectLookups runs a table of names and indexes against one directory.
 */
#include "assets/archive/big_directory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/archive/big_endian.h"
#include "tools/formats/big_writer.h"

namespace big_directory_test {

using Dir = std::vector<std::byte>;

// Takes ints so that characters, hex values and a computed size can share one braced list. Each
// value must fit in a byte, because the cast keeps only the low 8 bits.
void Append(Dir& dir, std::initializer_list<int> bytes) {
    for (const int b : bytes) {
        dir.push_back(static_cast<std::byte>(b));
    }
}

// The closing NUL is what ends an entry: the next entry's fields, or the trailer, start right
// behind it.
void AppendName(Dir& dir, const char* name) {
    for (const char* p = name; *p != '\0'; ++p) {
        dir.push_back(static_cast<std::byte>(*p));
    }
    dir.push_back(std::byte{0});
}

// A standard directory: a/b.txt at 4096 (10 bytes) and c at 8192 (0 bytes); 42 bytes, or 50 with a
// version trailer "L123" and the value 0x01020304.
Dir StandardDirectory(bool trailer) {
    Dir dir;
    // Bytes 12 to 15 hold the directory size, high byte first: 16 for the header, 8 + 8 for the
    // fields and name of a/b.txt, 8 + 2 for those of c, which makes 42. The 0xEE filler shows that
    // no result hangs on bytes 4 to 11.
    Append(dir, {'B', 'I', 'G', 'F', 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0, 0, 0, trailer ? 50 : 42});
    Append(dir, {0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x0A});
    AppendName(dir, "a/b.txt");
    Append(dir, {0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00});
    AppendName(dir, "c");
    if (trailer) {
        Append(dir, {'L', '1', '2', '3', 0x01, 0x02, 0x03, 0x04});
    }
    return dir;
}

// One lookup and its expected outcome. With a null name the index alone selects the entry; a miss
// expects offset and size 0.
struct Lookup {
    const char* name;
    int index;
    const char* found;  // null: none
    int offset;
    int size;
};

void ExpectLookups(const Dir& dir, std::initializer_list<Lookup> lookups) {
    for (const Lookup& l : lookups) {
        // Starting from -1 proves that a miss writes both outputs, since the tables expect 0
        // there.
        int offset = -1;
        int size = -1;
        const char* entry = BIG_locateentryz(dir, l.name, l.index, &offset, &size);
        const std::string what = std::string(l.name != nullptr ? l.name : "index ") + std::to_string(l.index);
        if (l.found == nullptr) {
            EXPECT_EQ(entry, nullptr) << what;
        } else {
            // A fatal failure returns from this helper only; the calling test carries on with its
            // next statement.
            ASSERT_NE(entry, nullptr) << what;
            EXPECT_STREQ(entry, l.found) << what;
        }
        EXPECT_EQ(offset, l.offset) << what;
        EXPECT_EQ(size, l.size) << what;
    }
}

TEST(BigDirectory, LooksUpEntriesByFoldedNameOrIndex) {
    for (const bool trailer : {false, true}) {
        const Dir dir = StandardDirectory(trailer);
        EXPECT_EQ(BIG_typeofheader(dir), BIG_HEADER_STANDARD);
        EXPECT_EQ(BIG_sizeofheader(dir), dir.size());
        // Names match without regard to case but only over their full length: one character fewer
        // or one more is a miss.
        ExpectLookups(dir, {
                               {"A/B.TXT", 0, "a/b.txt", 4096, 10},
                               {"c", 0, "c", 8192, 0},
                               {nullptr, 1, "c", 8192, 0},
                               {nullptr, 2, nullptr, 0, 0},  // the trailer is no entry
                               {nullptr, -1, nullptr, 0, 0},
                               {"a/b.tx", 0, nullptr, 0, 0},
                               {"a/b.txt2", 0, nullptr, 0, 0},
                           });
        int version = -1;
        unsigned value = 0;
        EXPECT_EQ(BIG_debuginfo(dir, &version, &value), trailer ? 8 : 0);
        if (trailer) {
            EXPECT_EQ(version, 123);
            EXPECT_EQ(value, 0x01020304u);
        }
        std::string error;
        // Entry c has 0 bytes at 8192, so it ends exactly at the archive's length, which is still
        // inside. With 8191 the same directory is refused further down.
        EXPECT_TRUE(OrvikFile::CheckBigDirectory(dir, 8192, "test.big", error)) << error;
    }
}

TEST(BigDirectory, ReadsTheCompactAndWidenedLayouts) {
    // BIG5: 5-byte offsets of which only the low 32 bits count, 4-byte sizes.
    Dir widened;
    // Size 28 is the 16-byte header, 5 + 4 bytes of fields and the 3 bytes of "dd" with its NUL.
    Append(widened, {'B', 'I', 'G', '5', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 28});
    // The offset bytes are 01 00 00 10 00. The leading 01 falls outside the low 32 bits, which
    // leaves 0x1000.
    Append(widened, {0x01, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x07});
    AppendName(widened, "dd");
    EXPECT_EQ(BIG_typeofheader(widened), BIG_HEADER_WIDENED);
    ExpectLookups(widened, {{"DD", 0, "dd", 0x1000, 7}});

    // Compact: the 16-bit size 100 makes a 104-byte directory, entries from byte 6 with 3-byte fields.
    Dir compact;
    Append(compact, {0xC0, 0xFB, 0x00, 100, 0xEE, 0xEE});
    // Offset 00 01 00 is 256 and size 00 00 05 is 5, both high byte first.
    Append(compact, {0x00, 0x01, 0x00, 0x00, 0x00, 0x05});
    AppendName(compact, "x.bin");
    compact.resize(104, std::byte{0});  // the rest of the list: empty names are entries too
    EXPECT_EQ(BIG_typeofheader(compact), BIG_HEADER_COMPACT);
    EXPECT_EQ(BIG_sizeofheader(compact), 104u);
    ExpectLookups(compact, {{"X.BIN", 0, "x.bin", 256, 5}});

    // A second magic, ShpZ, counts as the standard layout; the four letters of ZIPF match no
    // layout and give size 0.
    Dir shp;
    Append(shp, {'S', 'h', 'p', 'Z', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16});
    EXPECT_EQ(BIG_typeofheader(shp), BIG_HEADER_STANDARD);
    Dir none;
    Append(none, {'Z', 'I', 'P', 'F', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16});
    EXPECT_EQ(BIG_typeofheader(none), BIG_HEADER_NONE);
    EXPECT_EQ(BIG_sizeofheader(none), 0u);

    const std::uint8_t wide[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Three bytes give 0x010203, a width of 5 is unsupported and gives 0, and the 64-bit read of
    // nine bytes loses the first one, keeping 02 to 09.
    EXPECT_EQ(QV::Endian::big_get(wide, 3), 0x010203u);
    EXPECT_EQ(QV::Endian::big_get(wide, 5), 0u);
    EXPECT_EQ(QV::Endian::big_get64(wide, 9), 0x0203040506070809u);
}

TEST(BigDirectory, WriterArchivesReadBackInEveryLayout) {
    struct Case {
        const char* what;
        Tools::BigWriterOptions options;
    };
    Tools::BigWriterOptions compact;
    compact.layout = Tools::BigWriterLayout::Compact;
    Tools::BigWriterOptions big5;
    big5.layout = Tools::BigWriterLayout::Widened;
    big5.offsetWidth = 5;
    Tools::BigWriterOptions bare;
    bare.trailer = false;
    // Without a trailer and with alignment 1 there is no spare room to hide an offset or size that
    // is wrong by a few bytes.
    bare.alignment = 1;
    const Case cases[] = {{"standard", {}}, {"compact", compact}, {"BIG5", big5}, {"no trailer", bare}};

    Tools::BigWriter writer;
    writer.Add("Data/Board.str", {1, 2, 3});
    writer.Add("movies/intro.vp6", std::vector<std::uint8_t>(5000, 7));
    writer.Add("empty", {});
    for (const Case& c : cases) {
        std::vector<std::uint8_t> archive;
        std::string error;
        ASSERT_TRUE(writer.Build(c.options, archive, error)) << c.what << ": " << error;
        // The writer yields std::uint8_t and the reader takes std::byte, hence the copy.
        Dir bytes(archive.size());
        std::memcpy(bytes.data(), archive.data(), archive.size());
        ASSERT_EQ(OrvikFile::CheckBigHeader(bytes, bytes.size(), c.what, error), BIG_sizeofheader(bytes)) << error;
        // Only the directory's own bytes are passed on, as the lookups need no file data. The
        // offsets they return still count from the start of the archive, so they index `archive`
        // below.
        Dir directory(bytes.begin(), bytes.begin() + BIG_sizeofheader(bytes));
        EXPECT_TRUE(OrvikFile::CheckBigDirectory(directory, bytes.size(), c.what, error)) << c.what << ": " << error;
        EXPECT_EQ(BIG_debuginfo(directory, nullptr, nullptr), c.options.trailer ? 8 : 0) << c.what;

        int offset = 0;
        int size = 0;
        ASSERT_NE(BIG_locateentryz(directory, "data/board.STR", 0, &offset, &size), nullptr) << c.what;
        ASSERT_EQ(size, 3);
        // Checking the last byte of the data, here and for the 5000-byte file, tests the offset
        // and the length together.
        EXPECT_EQ(archive[static_cast<std::size_t>(offset) + 2], 3) << c.what;
        // Index 1 is the second file added, so the writer must keep the order of its Add calls.
        ASSERT_NE(BIG_locateentryz(directory, nullptr, 1, &offset, &size), nullptr) << c.what;
        EXPECT_EQ(size, 5000);
        EXPECT_EQ(archive[static_cast<std::size_t>(offset) + 4999], 7) << c.what;
        EXPECT_NE(BIG_locateentryz(directory, "EMPTY", 0, &offset, &size), nullptr) << c.what;
        EXPECT_EQ(size, 0);
        // Three files take indexes 0 to 2; index 3 must miss even where a trailer follows the last
        // entry.
        EXPECT_EQ(BIG_locateentryz(directory, nullptr, 3, &offset, &size), nullptr) << c.what;
    }
}

TEST(BigDirectory, RefusesDamagedDirectoriesNamingArchiveAndOffset) {
    struct Case {
        const char* what;
        Dir directory;
        std::uint64_t archiveLength;
        const char* error;
    };
    Dir unterminated = StandardDirectory(false);
    unterminated.pop_back();  // the last name loses its NUL
    Dir fieldsCut;
    Append(fieldsCut, {'B', 'I', 'G', 'F', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20});
    Append(fieldsCut, {0, 0, 0, 0});
    Dir outside = StandardDirectory(false);
    Dir negative = StandardDirectory(false);
    // Byte 16 is the top byte of the first entry's offset. The archive length of 0x90000000 is
    // chosen so that the data would lie inside it, leaving the 2^31 limit as the only ground for
    // refusal.
    negative[16] = std::byte{0x80};  // offset 0x80001000
    Dir tiny;
    Append(tiny, {'B', 'I', 'G', 'F', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8});
    Dir lowDigit;
    // '#' is 0x23, below '0' at 0x30, so the fourth magic byte gives no field width.
    Append(lowDigit, {'B', 'I', 'G', '#', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16});
    Dir unknown;
    Append(unknown, {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16});

    // The size field must shrink to 41 with the bytes. Left at 42, it would disagree with the
    // bytes present, and the missing NUL would not be the only damage. The entry named in the
    // error starts at 16 + 16 = 0x20.
    unterminated[15] = static_cast<std::byte>(unterminated.size());
    const Case cases[] = {
        {"unknown magic", unknown, 100, "at offset 0x0: not a BIG archive"},
        {"width below '0'", lowDigit, 100, "at offset 0x3: unusable field width"},
        {"directory smaller than its header", tiny, 100, "at offset 0xC: directory size 8 is smaller than its header"},
        {"directory longer than the archive", StandardDirectory(false), 41, "longer than the archive (41 bytes)"},
        {"header cut short", Dir(outside.begin(), outside.begin() + 10), 100,
         "header cut short"},
        {"name without its NUL", unterminated, 9000, "at offset 0x20: entry runs past the end of the directory"},
        {"fields cut by the directory's end", fieldsCut, 9000, "at offset 0x10: entry runs past"},
        {"data outside the archive", outside, 8191, "at offset 0x20: data of entry 'c'"},
        {"offset above 2^31", negative, 0x90000000, "at offset 0x10: data of entry 'a/b.txt'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(OrvikFile::CheckBigDirectory(c.directory, c.archiveLength, "disc.big", error)) << c.what;
        EXPECT_NE(error.find("archive 'disc.big'"), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        // Lookups stay inside the bytes whatever they hold.
        (void)BIG_locateentryz(c.directory, "zz", 0, nullptr, nullptr);
        (void)BIG_locateentryz(c.directory, nullptr, 5, nullptr, nullptr);
        (void)BIG_debuginfo(c.directory, nullptr, nullptr);
    }
}

TEST(BigDirectory, RefusesEveryTruncationOfAnArchive) {
    Tools::BigWriter writer;
    writer.Add("one", {1, 2, 3, 4});
    writer.Add("two/three", std::vector<std::uint8_t>(100, 9));
    std::vector<std::uint8_t> archive;
    std::string error;
    ASSERT_TRUE(writer.Build({}, archive, error)) << error;
    Dir bytes(archive.size());
    std::memcpy(bytes.data(), archive.data(), archive.size());
    // Length 0 is included and the full length is not; the whole archive is checked after the loop
    // and must pass.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        const Dir prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(OrvikFile::CheckBigDirectory(prefix, length, "cut.big", error)) << length;
        int offset = 0;
        int size = 0;
        const char* found = BIG_locateentryz(prefix, "two/three", 0, &offset, &size);
        // "two/three" has 9 characters, so a name that is found must have its NUL within 10 bytes.
        // A cut may hide the entry but never yield an unterminated name.
        EXPECT_TRUE(found == nullptr || std::memchr(found, 0, 10) != nullptr);
    }
    EXPECT_TRUE(OrvikFile::CheckBigDirectory(bytes, bytes.size(), "whole.big", error)) << error;
}

}  // namespace big_directory_test
