/*
 * Checks the streamed bank writer in two ways: by calling it on sample vectors, and, when the
 * build defines VANTOR_SOUND_TOOL, by running the command-line tool on a small recipe. Both give a
 * header table and a data block, and the tests follow offsets read from the header into the data
 * to see what lies there. The header is one count word and then 12 bytes a section, so section i
 * has its offset at 4 + 12 * i, its length at 8 + 12 * i and its hash at 12 + 12 * i.
 */
#include "tools/sound/sound_streamed_bank_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace streamed_bank_writer_test {

// Reads a big-endian word, so the bytes 0, 0, 0, 3 give 3. The casts come before the shifts
// because a byte promotes to signed int, where 0xAA << 24 would not fit. Nothing checks the range:
// at + 3 must lie inside the vector.
std::uint32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

std::string Text(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t size) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + size)};
}

// Each section starts on 32 bytes, its user data chunk first, its stream at the next multiple of 32; the
// header lists every section's offset, length in ms and name hash.
TEST(StreamedBankWriter, LaysOutSectionsBehindTheirUserData) {
    Tools::StreamedBank bank;
    std::string error;
    // The user texts of 20, 0 and 21 bytes cover a chunk that just fills 32 bytes, no chunk at
    // all, and one that runs a byte over.
    ASSERT_TRUE(Tools::WriteStreamedBank({{std::vector<std::int16_t>(3200, 1), 32000, 0xAAAA0001, std::string(20, 'x')},
                                          {std::vector<std::int16_t>(1000, 2), 8000, 0xAAAA0002, ""},
                                          {std::vector<std::int16_t>(100, 3), 32000, 0xAAAA0003, std::string(21, 'y')}},
                                         640, bank, error))
        << error;
    // Fatal on a mismatch, since the reads below index the header at fixed places up to byte 39.
    ASSERT_EQ(bank.header.size(), 4u + 3 * 12);
    EXPECT_EQ(Word(bank.header, 0), 3u);
    // Samples * 1000 / rate, with the fraction dropped: 3200 at 32000 Hz is 100, 1000 at 8000 Hz
    // is 125, and 100 at 32000 Hz is 3.125, held as 3.
    const std::uint32_t lengths[] = {100, 125, 3};
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::uint32_t offset = Word(bank.header, 4 + 12 * i);
        EXPECT_EQ(offset % 32, 0u) << i;
        EXPECT_GE(offset, previous) << i;
        previous = offset;
        EXPECT_EQ(Word(bank.header, 8 + 12 * i), lengths[i]) << i;
        EXPECT_EQ(Word(bank.header, 12 + 12 * i), 0xAAAA0001 + i) << i;
    }
    const std::uint32_t first = Word(bank.header, 4), second = Word(bank.header, 16), third = Word(bank.header, 28);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(Text(bank.data, first, 4), "ADAT");
    EXPECT_EQ(Word(bank.data, first + 4), 2u);
    EXPECT_EQ(Word(bank.data, first + 8), 20u);
    EXPECT_EQ(Text(bank.data, first + 12, 20), std::string(20, 'x'));
    // The chunk's 12-byte head and 20 bytes of text make exactly 32, so the stream follows without
    // padding.
    EXPECT_EQ(Text(bank.data, first + 32, 4), "SCHl");
    // An empty user text writes no chunk, so the section opens with its stream.
    EXPECT_EQ(Text(bank.data, second, 4), "SCHl");
    EXPECT_EQ(Text(bank.data, third, 4), "ADAT");
    EXPECT_EQ(Text(bank.data, third + 64, 4), "SCHl");  // 33 bytes of chunk round up to 64
}

TEST(StreamedBankWriter, RefusesWhatTheRuntimeCouldNotFind) {
    Tools::StreamedBank bank;
    std::string error;
    EXPECT_FALSE(Tools::WriteStreamedBank({}, 640, bank, error));
    EXPECT_NE(error.find("no sections"), std::string::npos);
    const std::vector<std::int16_t> tone(100, 1);
    // A text of the greatest length is accepted and one byte more is refused, which pins the limit
    // from both sides.
    EXPECT_TRUE(
        Tools::WriteStreamedBank({{tone, 32000, 1, std::string(Tools::kStreamedUserDataMax, 'u')}}, 640, bank, error));
    // The header of the longest chunk lies at the last place in the block the runtime reads.
    EXPECT_EQ(Text(bank.data, 9216 - 32, 4), "SCHl");
    EXPECT_FALSE(Tools::WriteStreamedBank({{tone, 32000, 1, std::string(Tools::kStreamedUserDataMax + 1, 'u')}}, 640,
                                          bank, error));
    EXPECT_NE(error.find("leave no room"), std::string::npos);
    // A rate of 0 would leave the length in ms undefined; the error counts sections from 1.
    EXPECT_FALSE(Tools::WriteStreamedBank({{tone, 0, 1, ""}}, 640, bank, error));
    EXPECT_NE(error.find("section 1"), std::string::npos);
}

#ifdef VANTOR_SOUND_TOOL
// vantor-sound makes both files from a recipe: its names become the hashes, a patch's "user" text its
// user data.
TEST(StreamedBankWriter, VantorSoundWritesTheHeaderAndTheBankFile) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vantor-streambank-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The unnamed stream is closed at the end of this statement, so the recipe is on disk before
    // the tool starts.
    std::ofstream(dir / "lines.recipe") << "names first second\npatch\ntimbre tone hz=440 ms=100 user=hello\n"
                                           "patch\ntimbre tone hz=220 ms=50\n";
    const std::string command = std::string(VANTOR_SOUND_TOOL) + " streambank " + (dir / "lines.recipe").string() +
                                " " + (dir / "lines.sdh").string() + " " + (dir / "lines.sbk").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    auto read = [&](const char* name) {
        std::ifstream in(dir / name, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::vector<std::uint8_t> header = read("lines.sdh");
    const std::vector<std::uint8_t> data = read("lines.sbk");
    const std::string bad = std::string(VANTOR_SOUND_TOOL) + " streambank " + (dir / "missing.recipe").string() + " " +
                            (dir / "x.sdh").string() + " " + (dir / "x.sbk").string() + " 2>/dev/null";
    EXPECT_NE(std::system(bad.c_str()), 0);
    // Both outputs are already in memory, and removing the folder before the fatal size check
    // means a wrong size leaves nothing behind.
    std::filesystem::remove_all(dir);
    ASSERT_EQ(header.size(), 4u + 2 * 12);
    EXPECT_EQ(Word(header, 8), 100u);
    EXPECT_EQ(Word(header, 20), 50u);
    EXPECT_NE(Word(header, 12), Word(header, 24));
    EXPECT_NE(Word(header, 12), 0u);
    EXPECT_EQ(Text(data, 0, 4), "ADAT");
    EXPECT_EQ(Text(data, 12, 5), "hello");
    // The second patch has no user text, so its offset leads straight to a stream.
    EXPECT_EQ(Text(data, Word(header, 16), 4), "SCHl");
}
#endif

}  // namespace streamed_bank_writer_test
