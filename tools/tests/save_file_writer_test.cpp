#include "tools/formats/save_file_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace save_file_writer_test {

using Bytes = std::vector<std::uint8_t>;

// Assembled by hand, layer by layer: a 4-byte user header 01..04 and an 8-byte body 05..0C.
Bytes HandMade() {
    Bytes file = {
        0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x28,  // flash header: 48 bytes in all, 40 of user data
        'M',  'C',  '0',  '2',                           // library header version
        0x00, 0x00, 0x40, 0x00,                          // one block
        0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x08,  // part sizes
        0x01, 0x02, 0x03, 0x04,                          // four bytes sign as themselves
        0x84, 0x7D, 0x87, 0xEA,                          // the body's signature
        0xAF, 0xCD, 0xC8, 0x58,                          // the signature of the 24 bytes above
        0x01, 0x02, 0x03, 0x04,                          // user header
        0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C,  // body
    };
    file.resize(16384, 0);
    return file;
}

TEST(SaveFileWriter, WritesTheHandMadeFileAndTheDumpAcceptsIt) {
    const Bytes header = {1, 2, 3, 4};
    const Bytes body = {5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(Tools::WriteSaveFile(header, body), HandMade());
    bool ok = false;
    const std::string dump = Tools::DumpSaveFile(HandMade(), ok);
    EXPECT_TRUE(ok) << dump;
    EXPECT_NE(dump.find("user header: 4 bytes"), std::string::npos) << dump;

    // Larger parts take more blocks; empty parts are allowed.
    EXPECT_EQ(Tools::WriteSaveFile(Bytes(56), Bytes(20000)).size(), 2u * 16384u);
    EXPECT_NE(Tools::DumpSaveFile(Tools::WriteSaveFile({}, {}), ok), "");
    EXPECT_TRUE(ok);
}

TEST(SaveFileWriter, TheDumpRefusesDamagedAndCutFiles) {
    const Bytes good = HandMade();
    struct Case {
        std::size_t offset;
        const char* refusal;
    };
    const Case cases[] = {
        {3, "flash header"},  {7, "flash header"}, {8, "do not match"}, {13, "do not match"}, {19, "do not match"},
        {25, "do not match"}, {36, "signature"},   {44, "signature"},   {47, "signature"},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        bad[c.offset] ^= 0x10;
        bool ok = true;
        const std::string dump = Tools::DumpSaveFile(bad, ok);
        EXPECT_FALSE(ok) << c.offset;
        EXPECT_NE(dump.find(c.refusal), std::string::npos) << c.offset << "\n" << dump;
    }
    for (std::size_t length = 0; length < good.size(); length += length < 64 ? 1 : 509) {
        bool ok = true;
        (void)Tools::DumpSaveFile(std::span(good.data(), length), ok);
        EXPECT_FALSE(ok) << length;
    }
}

}  // namespace save_file_writer_test
