#include "foundation/hash/elf_hash.h"
#include "foundation/hash/fnv.h"
#include "foundation/hash/profiler_counter.h"

#include <gtest/gtest.h>

namespace {

TEST(Fnv1, MatchesKnownValues) {
    static_assert(Hash::Fnv1("") == 0x811C9DC5u);
    EXPECT_EQ(Hash::Fnv1("a"), 0x050C5D7Eu);
    EXPECT_EQ(Hash::Fnv1("foobar"), 0x31F0B262u);
    EXPECT_EQ(Hash::Fnv1Folded("FooBar"), Hash::Fnv1("foobar"));
    // Bytes of 0x80 and above are sign-extended before the XOR.
    EXPECT_EQ(Hash::Fnv1("\x80"), (0x811C9DC5u * 0x01000193u) ^ 0xFFFFFF80u);
}

TEST(ElfHash, FoldsCaseAndStops) {
    EXPECT_EQ(ELFHASH::BuildHash("abc"), 0x6783u);
    EXPECT_EQ(ELFHASH::BuildHash("ABC"), 0x6783u);
    EXPECT_EQ(ELFHASH::BuildHash("a.b", '.'), 0x61u);
    EXPECT_EQ(ELFHASH::BuildHash(""), 0u);
    EXPECT_EQ(ELFHASH::BuildHash("Texture"), ELFHASH::BuildHash("TEXTURE"));
    EXPECT_NE(ELFHASH::BuildHash("Texture"), ELFHASH::BuildHash("Textures"));
    EXPECT_LT(ELFHASH::BuildHash("a long name of many characters"), 0x10000000u);
    EXPECT_NE(ELFHASH::BuildHash("Ab", 'a'), ELFHASH::BuildHash("b"));  // the stop compares before folding
}

// Names long enough that the top bits fold back at most steps, bytes of 0x80 and above (sign-extended before
// the add), and letters on either side of the folded range: the values of the plain ELF hash of the folded name.
TEST(ElfHash, MatchesTheElfHashOfLongNames) {
    static_assert(ELFHASH::BuildHash("entity_9999") == 0x0B9E97C9u);
    const struct {
        const char* name;
        char stop;
        std::uint32_t hash;
    } cases[] = {
        {"entity_9999", 0, 0x0B9E97C9u},
        {"ENTITY_9999", 0, 0x0B9E97C9u},
        {"a long name of many characters", 0, 0x07F77443u},
        {"ZZZZZZZZZZZZZZZZ", 0, 0x044C665Au},
        {"~~~~~~~~~~", 0, 0x066E443Eu},
        {"@[`{@[`{@[`{", 0, 0x051E3E1Bu},
        {"\xe9t\xe9_caf\xe9_\xff\x80", 0, 0x065B3CD0u},
        {"HybridClassManager.Extra", '.', 0x0F196FB2u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ELFHASH::BuildHash(c.name, c.stop), c.hash) << c.name;
    }
}

TEST(SdbmHash, HandlesEmptyInput) {
    const std::uint8_t one = 0x41;
    EXPECT_EQ(TOLV::Common::HashMem_SDBM(nullptr, 4), 0u);
    EXPECT_EQ(TOLV::Common::HashMem_SDBM(&one, -1), 0u);
    EXPECT_EQ(TOLV::Common::HashMem_SDBM(&one, 1), 0x41u);
    const std::uint8_t two[] = {1, 2};
    EXPECT_EQ(TOLV::Common::HashMem_SDBM(two, 2), 2u + 65599u);
}

TEST(ProfilerCounter, AccumulatesAndWraps) {
    sProfilerCounter c;
    c.Init();
    c.Start(100);
    c.Stop(130);
    c.Start(10);
    c.Stop(5);  // below the stamp: the wrapped difference
    EXPECT_EQ(c.mHits, 2u);
    EXPECT_EQ(c.mValue, 0xFFFFFFFBu);
    EXPECT_EQ(c.mHighTide, 0xFFFFFFFBu);
    EXPECT_EQ(c.mTotal, 30u + 0xFFFFFFFBull);
    c.Update(7);
    EXPECT_EQ(c.mStamp, 0u);
    EXPECT_EQ(c.mHighTide, 0xFFFFFFFBu);
}

}  // namespace
