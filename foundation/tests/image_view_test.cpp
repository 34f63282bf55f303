/*
 * Checks a bounds-checked view over a block of bytes that stands at a console address. Records are
 * reached by offset or through stored 32-bit pointers, and a refused access gives null and records
 * an error in the view instead of stopping the program. Since a view keeps its first error, tests
 * that look at several failures make a new view for each. Most cases use the same 32-byte image of
 * two linked nodes, so their offsets can be worked out by hand.
 */
#include "foundation/image/image_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/os/os_address_space.h"
#include "platform/os/os_arena.h"

namespace {

using namespace Image;

// A record as it lies in the image. The link is a console address and not a host pointer, so it
// can be followed only through a view that knows where the image stands.
struct Node {
    BeU32 value;      // 0x00
    Ptr32<Node> next; // 0x04
};
static_assert(sizeof(Node) == 8);

// 32 bytes standing at console address 0x1000: two nodes, the first pointing at the second.
std::vector<std::byte> TwoNodes() {
    // The bytes start as zero, so the second node's link is null without being set.
    std::vector<std::byte> bytes(32);
    auto* nodes = reinterpret_cast<Node*>(bytes.data());
    nodes[0].value = 7;
    nodes[0].next.SetAddress(0x1000 + 8);
    nodes[1].value = 9;
    return bytes;
}

TEST(ImageView, ResolvesPointersInsideTheImage) {
    auto bytes = TwoNodes();
    // The last argument is the console address of the first byte: the link 0x1008 less 0x1000
    // gives offset 8, the second node.
    ImageView view("nodes", bytes.data(), 32, 0x1000);
    const Node* first = view.At<Node>(0);
    ASSERT_NE(first, nullptr);
    const Node* second = view.Resolve(first->next);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->value.Get(), 9u);
    EXPECT_EQ(view.Resolve(second->next), nullptr);  // null pointer: none, not a failure
    EXPECT_TRUE(view.Ok());
    // 4 records of 8 bytes end exactly at 32, which is still inside.
    EXPECT_NE(view.At<Node>(0, 4), nullptr);  // the whole image as an array
}

struct Case {
    const char* what;
    std::uint32_t offset;
    std::uint32_t count;
    const char* message;
};

TEST(ImageView, RefusesOutOfRangeAndMisalignedRecordsNamingImageAndOffset) {
    // The first case ends at 28 + 8 = 36 and the second at 8 + 32 = 40, both past 32. An offset
    // beyond the size is refused even for zero records. The huge count times 8 is 0x200000000,
    // which would wrap to 0 in 32 bits and seem to fit. The misaligned record ends at 10, so only
    // its alignment is at fault.
    const Case cases[] = {
        {"past the end", 28, 1, "image 'nodes' at offset 0x1C: 1 record(s) of 8 bytes run past the end"},
        {"array too long", 8, 4, "image 'nodes' at offset 0x8: 4 record(s) of 8 bytes run past the end"},
        {"offset beyond size", 40, 0, "image 'nodes' at offset 0x28"},
        {"huge count", 0, 0x40000000, "run past the end"},
        {"misaligned", 2, 1, "image 'nodes' at offset 0x2: record misaligned (needs 4-byte alignment)"},
    };
    for (const Case& c : cases) {
        auto bytes = TwoNodes();
        ImageView view("nodes", bytes.data(), 32, 0x1000);
        EXPECT_EQ(view.At<Node>(c.offset, c.count), nullptr) << c.what;
        EXPECT_FALSE(view.Ok()) << c.what;
        EXPECT_NE(view.Error().find(c.message), std::string::npos) << c.what << ": " << view.Error();
    }
}

TEST(ImageView, RefusesPointersOutsideOrMisaligned) {
    auto bytes = TwoNodes();
    auto* nodes = reinterpret_cast<Node*>(bytes.data());
    ImageView view("nodes", bytes.data(), 32, 0x1000);

    // Below the base, so an unsigned subtraction alone would wrap to a huge offset; the message
    // names the pointer and the base instead.
    nodes[0].next.SetAddress(0x0FF8);  // before the image
    EXPECT_EQ(view.Resolve(nodes[0].next), nullptr);
    EXPECT_NE(view.Error().find("pointer 0x00000FF8 lies outside the image at 0x00001000"), std::string::npos);

    ImageView again("nodes", bytes.data(), 32, 0x1000);
    // Offset 30 plus 8 bytes ends at 38, past 32.
    nodes[0].next.SetAddress(0x1000 + 30);  // inside, but the record runs out
    EXPECT_EQ(again.Resolve(nodes[0].next), nullptr);

    ImageView third("nodes", bytes.data(), 32, 0x1000);
    nodes[0].next.SetAddress(0x1000 + 6);  // not on a 4-byte boundary
    EXPECT_EQ(third.Resolve(nodes[0].next), nullptr);
    EXPECT_NE(third.Error().find("misaligned"), std::string::npos);
}

TEST(ImageView, TheFirstFailureIsKept) {
    auto bytes = TwoNodes();
    ImageView view("nodes", bytes.data(), 32, 0x1000);
    EXPECT_EQ(view.At<Node>(64), nullptr);
    // This one fails for another reason, and its message must not replace the one for offset 64,
    // which is 0x40.
    EXPECT_EQ(view.At<Node>(2), nullptr);
    EXPECT_NE(view.Error().find("offset 0x40"), std::string::npos);
}

TEST(ImageView, SubViewsReportAbsoluteOffsets) {
    auto bytes = TwoNodes();
    ImageView view("stream", bytes.data(), 32, 0x1000);
    ImageView chunk = view.Sub("chunk", 8, 16);
    EXPECT_EQ(chunk.Address(), 0x1008u);
    // 12 + 8 = 20 runs past the chunk's 16 bytes, though the parent image goes on. The message
    // counts from the start of the parent: 8 + 12 = 20, or 0x14.
    EXPECT_EQ(chunk.At<Node>(12), nullptr);
    EXPECT_NE(chunk.Error().find("image 'chunk' at offset 0x14"), std::string::npos) << chunk.Error();

    // 24 + 16 = 40 exceeds the parent's 32 bytes, so the result is a failed view of size 0 and not
    // a shortened one.
    ImageView bad = view.Sub("chunk", 24, 16);
    EXPECT_FALSE(bad.Ok());
    EXPECT_EQ(bad.Size(), 0u);
}

TEST(ImageView, StringsMustEndInsideTheImage) {
    // The only terminator is at offset 3, so the text from offset 4 has no end within the 8 bytes.
    std::vector<std::byte> bytes(8, std::byte{'a'});
    bytes[3] = std::byte{0};
    ImageView view("text", bytes.data(), 8, 0);
    EXPECT_STREQ(view.StringAt(0), "aaa");
    EXPECT_EQ(view.StringAt(4), nullptr);
    EXPECT_NE(view.Error().find("text runs past the end"), std::string::npos);
}

TEST(ImageView, ImagesInConsoleMemoryKnowTheirAddress) {
    Host::ResetArenas();
    void* block = OSAllocFromMEM2ArenaLo(64, 32);
    ImageView view = ImageView::InConsoleMemory("slot", block, 64);
    EXPECT_TRUE(view.Ok());
    EXPECT_EQ(view.Address(), Host::AddressSpace::ToConsole(block));

    // Ordinary host memory has no console address, so such a view starts out failed.
    std::vector<std::byte> host(16);
    EXPECT_FALSE(ImageView::InConsoleMemory("host", host.data(), 16).Ok());
    Host::ResetArenas();
}

}  // namespace
