/*
 * Runs the string types, the pooled string allocator and the path trimmer on fixed inputs and
 * compares text, block sizes and allocator traffic. The String tests judge growth by AllocLength
 * and by whether the text pointer moves. The allocator tests place a recording allocator behind
 * StringAllocator, so each block it requests or returns shows in the recorded sizes, names and
 * live count. That recorder has to outlive the allocator's shutdown, which hands the remaining
 * blocks back to it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/strings/constant_string.h"
#include "foundation/strings/engine_string.h"
#include "foundation/strings/string_allocator.h"
#include "foundation/strings/trim_name.h"

namespace strings_test {

// Passes blocks on to global operator new and delete while logging them; live is the number of
// blocks still out. Release only lowers the count and deletes nothing, so a test can keep the
// object on its stack.
class CountingAllocator : public QV::Allocator::IAllocator {
public:
    void* Alloc(std::size_t size, const QV::TagValuePair* tags) override {
        sizes.push_back(size);
        // Only the first tag is examined. Any other tag, or none, records an empty string, which
        // keeps names at the same index as sizes.
        names.emplace_back(tags != nullptr && tags->mTag == QV::TagValuePair::kName
                               ? reinterpret_cast<const char*>(tags->mValue)
                               : "");
        ++live;
        return ::operator new(size);
    }
    void Free(void* block, std::size_t) override {
        --live;
        ::operator delete(block);
    }
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }

    std::vector<std::size_t> sizes;
    std::vector<std::string> names;
    int live = 0;
    int refs = 0;
};

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

TEST(String, TakesTheSmallestSizeClassThatHoldsTheTerminator) {
    // A text needs its length plus one byte: 15 characters fill a 16-byte block and 16 move up to
    // 32. Up to 255 characters the block is a power of two; from 256 on it is exactly the length
    // plus one, so 1000 gives 1001.
    const struct {
        std::size_t length;
        std::uint32_t block;
    } cases[] = {{1, 16}, {15, 16}, {16, 32}, {31, 32}, {32, 64}, {255, 256}, {256, 257}, {1000, 1001}};
    for (const auto& c : cases) {
        const std::string text = Repeat('x', c.length);
        const String s(text.c_str());
        EXPECT_EQ(s.AllocLength(), c.block) << c.length;
        EXPECT_EQ(s.c_str(), text);
    }
    // Null and empty text both do without a block, yet c_str still returns a readable empty
    // string.
    const String none(nullptr);
    const String empty("");
    EXPECT_FALSE(none.HasBlock());
    EXPECT_FALSE(empty.HasBlock());
    EXPECT_EQ(empty.AllocLength(), 0u);
    EXPECT_STREQ(none.c_str(), "");
}

TEST(String, AppendsInPlaceUntilTheBlockIsFull) {
    String s("a");
    // The address is kept to tell an append in place from one that moved the text; "ab" and its
    // terminator need only 3 of the 16 bytes.
    const char* block = s.c_str();
    s.append("b");
    EXPECT_EQ(s.c_str(), block);  // in place
    EXPECT_STREQ(s.c_str(), "ab");

    String t("a");
    t.append("bcdefghijklmnop");  // 16 characters need a 32-byte block
    EXPECT_EQ(t.AllocLength(), 32u);
    EXPECT_STREQ(t.c_str(), "abcdefghijklmnop");
    EXPECT_EQ(t.length(), 16u);

    String u;
    // Start 1 and count 2 pick "yz" out of "xyz"; with the terminator that is 3 bytes, rounded up
    // to the 16-byte class.
    u.append("xyz", 1, 2);  // without a block: exactly the appended length
    EXPECT_STREQ(u.c_str(), "yz");
    EXPECT_EQ(u.AllocLength(), 16u);
    u.append(nullptr);
    u.append("");
    EXPECT_STREQ(u.c_str(), "yz");

    // Text taken from the string itself survives a move to a larger block.
    String self("0123456789abcd");
    // The 14 characters become 28, and 29 bytes with the terminator do not fit 16, so the text
    // moves while the argument still points at the old block.
    self.append(self.c_str());
    EXPECT_STREQ(self.c_str(), "0123456789abcd0123456789abcd");
    EXPECT_EQ(self.AllocLength(), 32u);
}

TEST(String, AssignKeepsTheBlockWhenItFitsAndDowncases) {
    String s("Stream/Level");
    // Twelve characters and the terminator use 13 of 16 bytes. The shorter texts assigned below
    // fit as well, so the pointer must stay the same.
    const char* block = s.c_str();
    s.assign("", 0, 0);
    EXPECT_EQ(s.length(), 0u);
    EXPECT_EQ(s.AllocLength(), 16u);  // the block stays
    EXPECT_EQ(s.c_str(), block);
    EXPECT_STREQ(s.c_str(), "");

    s.assign("xxZONE_Axx", 2, 6);
    EXPECT_EQ(s.c_str(), block);
    s.downcase();
    EXPECT_STREQ(s.c_str(), "zone_a");
    // Index 5 of "zone_a" is its last letter, so the source lies inside the block being written.
    s.assign(s.c_str(), 5, 1);  // overlapping source
    EXPECT_STREQ(s.c_str(), "a");
    s.assign("0123456789abcdef", 0, 16);  // 16 does not fit a 16-byte block
    EXPECT_EQ(s.AllocLength(), 32u);

    String copy(s);
    EXPECT_STREQ(copy.c_str(), "0123456789abcdef");
    // Each String owns its block: equal text, different addresses.
    EXPECT_NE(copy.c_str(), s.c_str());
    copy = String("Q");
    EXPECT_STREQ(copy.c_str(), "Q");
    const String& alias = copy;
    copy = alias;  // self-assignment keeps the text
    EXPECT_STREQ(copy.c_str(), "Q");
}

TEST(StringAllocator, PoolsBlocksBySizeClassAndFreesEverythingAtShutdown) {
    CountingAllocator backing;
    StringAllocator allocator;
    ASSERT_TRUE(allocator.Initialize(&backing, 256, 16384));
    // Initialisation holds one reference to the backing allocator, and shutdown gives it back.
    EXPECT_EQ(backing.refs, 1);
    ASSERT_EQ(allocator.BucketCount(), 5u);
    // Each class divides the same 16384 pool bytes by its block size: 1024 blocks of 16 bytes, 512
    // of 32, down to 64 of 256.
    const std::uint32_t counts[] = {1024, 512, 256, 128, 64};
    for (std::uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(allocator.Bucket(i).allocSize, 16u << i);
        EXPECT_EQ(allocator.Bucket(i).numPoolEntries, counts[i]);
    }
    EXPECT_EQ(backing.names.back(), "StringAllocator::_Initialize");

    // The argument goes in as a character count and comes back as the block size: 20 characters
    // need 21 bytes, which the 32-byte class serves.
    std::uint32_t size = 20;
    auto* first = static_cast<std::uint8_t*>(allocator._Alloc(size));
    EXPECT_EQ(size, 32u);
    EXPECT_EQ(backing.names.back(), "StringAllocator::_Alloc");
    EXPECT_GE(backing.sizes.back(), 16384u + 8u);  // one pool: its header and 16384 bytes of blocks
    size = 31;
    auto* second = static_cast<std::uint8_t*>(allocator._Alloc(size));
    EXPECT_EQ(second, first + 32);  // blocks chained in address order
    allocator._Free(first, 32);
    size = 17;
    EXPECT_EQ(allocator._Alloc(size), first);  // given back at the front of the chain
    EXPECT_EQ(backing.live, 2);  // the class table and one pool

    // With its terminator this needs 257 bytes, one more than the largest class, so it bypasses
    // the pools and live returns to 2 after the free.
    size = 256;
    void* direct = allocator._Alloc(size);
    EXPECT_EQ(size, 257u);
    EXPECT_EQ(backing.sizes.back(), 257u);
    allocator._Free(direct, size);
    EXPECT_EQ(backing.live, 2);

    for (int i = 0; i < 1024; ++i) {  // the class's first pool runs dry: a second pool follows
        // Set again on every pass, because _Alloc overwrites it with the block size. These are the
        // first requests to the 16-byte class, and 1024 of them use up exactly one pool, which
        // joins the table and the 32-byte class's pool to make three live blocks.
        size = 1;
        ASSERT_NE(allocator._Alloc(size), nullptr);
    }
    EXPECT_EQ(backing.live, 3);
    allocator._Shutdown(nullptr);
    EXPECT_FALSE(allocator.IsInitialized());
    EXPECT_EQ(backing.live, 0);
    EXPECT_EQ(backing.refs, 0);
    // The pool holding this block has already gone back to the backing allocator, so the call must
    // not touch the memory.
    allocator._Free(second, 32);  // after shutdown: ignored
    size = 3;
    EXPECT_EQ(allocator._Alloc(size), nullptr);
}

TEST(StringAllocator, BlocksAboveTheLargestClassGoStraightToTheBackingAllocator) {
    CountingAllocator backing;
    StringAllocator allocator;
    // A limit of 200 is not a power of two, so the classes stop at 128; a request for 150
    // characters goes to the backing allocator although it is below the limit.
    ASSERT_TRUE(allocator.Initialize(&backing, 200, 4096));  // classes 16 to 128
    EXPECT_EQ(allocator.BucketCount(), 4u);
    std::uint32_t size = 150;
    void* block = allocator._Alloc(size);
    EXPECT_EQ(size, 151u);
    EXPECT_EQ(backing.sizes.back(), 151u);
    allocator._Free(block, size);
    EXPECT_EQ(backing.live, 1);  // only the class table
}

TEST(TrimNameFromPath, CutsTheNameOutOfAPath) {
    const std::string longName = Repeat('n', 70);
    // The name starts after the last slash of either kind and ends at a dot, the first one in
    // "b.c.d". Names are also cut to a maximum length: 70 characters come back as 57.
    const struct {
        const char* path;
        std::string name;
    } cases[] = {
        {"Data\\Tex/stone.tga", "stone"},
        {"stone", "stone"},
        {"/stone", "/stone"},  // a separator in the first position is not looked at
        {"a/b.c.d", "b"},
        {"dir/", ""},
        {"", ""},
        {longName.c_str(), Repeat('n', 57)},
    };
    for (const auto& c : cases) {
        char out[kTrimNameMaxChars + 1];
        // The fill leaves no zero byte in the buffer, so the terminator that ends the comparison
        // must come from the call itself.
        std::memset(out, '#', sizeof(out));
        EXPECT_EQ(TrimNameFromPath(c.path, out), out);
        EXPECT_EQ(std::string(out), c.name) << c.path;
    }
    // Starts with text so that a null path has to clear the buffer actively.
    char out[kTrimNameMaxChars + 1] = "junk";
    TrimNameFromPath(nullptr, out);
    EXPECT_STREQ(out, "");
}

TEST(ConstantStringBase, CopiesTextAndSharesTheEmptyText) {
    ConstantStringBase s;
    EXPECT_TRUE(s.IsSharedEmpty());
    char source[] = "bone_01";
    s.Assign(source);
    // Changing the source afterwards shows that Assign took a copy and not the pointer.
    source[0] = 'X';
    EXPECT_STREQ(s.c_str(), "bone_01");
    EXPECT_FALSE(s.IsSharedEmpty());
    // Offset 5 in "bone_01" is "01", so the new text must be read before the old copy is given up.
    s.Assign(s.c_str() + 5);  // text from its own copy
    EXPECT_STREQ(s.c_str(), "01");
    const ConstantStringBase copy(s);
    EXPECT_STREQ(copy.c_str(), "01");
    EXPECT_NE(copy.c_str(), s.c_str());
    s.Assign("");
    EXPECT_TRUE(s.IsSharedEmpty());
    s.Assign(nullptr);
    EXPECT_STREQ(s.c_str(), "");
}

}  // namespace strings_test
