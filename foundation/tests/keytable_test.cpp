/*
 * Checks two small lookup tables over arrays supplied by the caller: one from key to number, the
 * other between key and name. Both give the first match in array order and 0 or null for a miss,
 * and the name table has its hashes built before names are looked up.
 */
#include "foundation/hash/elf_hash.h"
#include "foundation/hash/key_string_table.h"
#include "foundation/hash/key_value_table.h"
#include "platform/os/os_report.h"

#include <gtest/gtest.h>

namespace keytable_test {

TEST(KeyValueTable, FirstMatchingKeyWins) {
    static const sKeyValue entries[] = {{1, 10}, {2, 20}, {1, 30}};
    const cKeyValueTable table{3, entries};
    EXPECT_EQ(table.GetValue(1), 10u);
    EXPECT_EQ(table.GetValue(2), 20u);
    // A miss gives 0, which a caller cannot tell from a stored value of 0.
    EXPECT_EQ(table.GetValue(7), 0u);
    EXPECT_EQ((cKeyValueTable{0, nullptr}).GetValue(1), 0u);
}

TEST(KeyStringTable, LooksUpByKeyAndByNameIgnoringCase) {
    sKeyString entries[] = {{5, "Texture", 0}, {6, "Model", 0}, {7, "texture", 0}};
    cKeyStringTable table{3, entries};
    // Writes the hashes into the caller's own entries, so that array cannot be const.
    table.BuildHashes();
    EXPECT_EQ(entries[1].mHash, ELFHASH::BuildHash("Model"));

    EXPECT_STREQ(table.GetpString(6), "Model");
    EXPECT_EQ(table.GetpString(9), nullptr);

    EXPECT_EQ(table.GetKey("TEXTURE"), 5u);  // the first of two equal names
    EXPECT_EQ(table.GetKey("Textures"), 0u);
    EXPECT_EQ(table.GetKey(nullptr), 0u);
    EXPECT_TRUE(table.IsStringInTable("model"));
    EXPECT_FALSE(table.IsStringInTable("Mode"));
    EXPECT_FALSE(table.IsStringInTable(nullptr));
}

TEST(KeyStringTable, NullStringKeepsItsHashAndNeverMatches) {
    const std::uint32_t hash = ELFHASH::BuildHash("Gone");
    // The null entry carries the very hash being searched for and comes first, so the lookup must
    // go past it to reach key 2.
    sKeyString entries[] = {{1, nullptr, hash}, {2, "Gone", 0}};
    cKeyStringTable table{2, entries};
    Host::ReportCapture capture;
    table.BuildHashes();
    EXPECT_EQ(capture.Text(), "uh oh\n");
    EXPECT_EQ(entries[0].mHash, hash);
    EXPECT_EQ(table.GetKey("gone"), 2u);  // the entry without text is passed over, not dereferenced
}

}  // namespace keytable_test
