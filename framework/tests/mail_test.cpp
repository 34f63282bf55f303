/*
 * Tests a post office that hands out message bodies, shared mailboxes whose messages wait for each
 * bound reader, and private mailboxes with a single queue. A body is allocated from the office,
 * filled in and sent; from then on the mail code frees it, after the last reader is done or at
 * once if it cannot be delivered. The fixture's allocator counts live blocks, so a body freed too
 * early, too late or twice changes a number that the tests check. A second allocator returns badly
 * aligned plain blocks to test the alignment of bodies.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>

#include "framework/mail/mailbox.h"
#include "framework/mail/post_office.h"

namespace {

// Counts live bodies, so that a freed or leaked body shows.
class CountingAllocator final : public QV::Allocator::ITaggedAllocator {
public:
    // The tag, the flags and, in the next overload, the alignment are ignored, since this
    // allocator only keeps count.
    void* Alloc(std::size_t size, const char*, unsigned int) override { return Take(size); }
    void* Alloc(std::size_t size, const char*, unsigned int, unsigned int, unsigned int) override { return Take(size); }
    void* Alloc(std::size_t size, const QV::TagValuePair*) override { return Take(size); }
    void Free(void* block, std::size_t) override {
        if (block != nullptr) {
            // Fails for a block that is not live, which is how a body freed twice shows. Freeing
            // null does nothing.
            EXPECT_EQ(live.erase(block), 1u);
            std::free(block);
        }
    }
    // Constant, because the fixture owns the allocator and no count may end its life.
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    std::set<void*> live;

private:
    void* Take(std::size_t size) {
        void* block = std::malloc(size);
        live.insert(block);
        return block;
    }
};

class MailTest : public testing::Test {
protected:
    void SetUp() override {
        // The office needs its allocator before Init, which takes the blocks counted just below.
        office.PreInit(&allocator);
        office.Init();
        poolBlocks = allocator.live.size();  // the reference pool and its bitmap
    }
    // Blocks beyond those the office took in Init. With two taken there and three live now, one
    // body is outstanding.
    [[nodiscard]] std::size_t Bodies() const { return allocator.live.size() - poolBlocks; }
    void TearDown() override { office.PostDeInit(); }

    cMailMessage* NewBody(std::uint32_t id) {
        // Raw memory for a header and four bytes of payload. muSize covers both, and the caller
        // passes the body on to SendMail without freeing it.
        auto* body = static_cast<cMailMessage*>(office.AllocateMessageData(sizeof(cMailMessage) + 4));
        body->muID = id;
        body->muSize = sizeof(cMailMessage) + 4;
        return body;
    }

    // Declared before the office, so it is still there when the office is destroyed.
    CountingAllocator allocator;
    cPostOffice office;
    std::size_t poolBlocks = 0;
};

TEST_F(MailTest, EveryReaderBoundAtPostingSeesTheMessageOnce) {
    cMailbox box("TestSoundFX");
    // The name is found although its case differs from the one given to the mailbox.
    EXPECT_EQ(cPostOffice::GetMailboxByName("testsoundfx"), &box);
    EXPECT_EQ(cPostOffice::GetMailboxByName("Nowhere"), nullptr);
    cMailboxHandle writer, a, b, late;
    writer.Init(&box, false, false);
    a.Init(&box, true, false);
    b.Init(&box, true, true);
    // Both flags given to b are set, which makes the value 3.
    EXPECT_EQ(b.muFlags, 3u);
    writer.SendMail(NewBody(1));
    late.Init(&box, true, false);
    EXPECT_EQ(late.GetMail(), nullptr);  // bound after the posting

    ASSERT_NE(a.GetMail(), nullptr);
    // GetMail only looks: a second call returns the same message until it is marked as read.
    EXPECT_EQ(a.GetMail()->muID, 1u);
    a.SetMailAsReadAndDelete();
    EXPECT_EQ(a.GetMail(), nullptr);
    // Marking as read gives up one reader's claim, and the body is freed with the last claim.
    EXPECT_EQ(Bodies(), 1u);  // b has not read it yet
    EXPECT_EQ(b.GetMail()->muID, 1u);
    b.SetMailAsReadAndDelete();
    EXPECT_EQ(Bodies(), 0u);
    EXPECT_EQ(office.ReferencesInUse(), 0u);
    for (cMailboxHandle* h : {&a, &b, &late}) {
        h->Deinit();
    }
    // The writer is still bound here, so handles opened without reading are not part of this
    // count.
    EXPECT_EQ(box.muReadHandleCount, 0u);
}

TEST_F(MailTest, UnreadMailboxesAndLeavingReadersFreeTheirMessages) {
    cMailbox box("TestMusic");
    cMailboxHandle writer, a, b;
    writer.Init(&box, false, false);
    writer.SendMail(NewBody(1));  // nobody reads: freed at once
    EXPECT_EQ(Bodies(), 0u);
    EXPECT_EQ(box.mpFirstMessage, nullptr);

    a.Init(&box, true, false);
    b.Init(&box, true, false);
    writer.SendMail(NewBody(2));
    writer.SendMail(NewBody(3));
    // Message 2 stays because b has not read it, and message 3 stays for b after a has left, so
    // both bodies are still live below.
    a.SetMailAsReadAndDelete();  // a read 2
    a.Deinit();                  // gives up 3
    EXPECT_EQ(Bodies(), 2u);
    b.Deinit();
    EXPECT_EQ(Bodies(), 0u);
    EXPECT_EQ(box.mpFirstMessage, nullptr);
}

TEST_F(MailTest, PrivateMailboxIsFirstInFirstOutAndThe65thReferenceFails) {
    cPrivateMailbox box;
    box.Init();
    // Fills the reference pool: 64 messages with ids 0 to 63, which also take the sequence numbers
    // 0 to 63.
    for (std::uint32_t id = 0; id < cPostOffice::kReferenceCount; ++id) {
        ASSERT_NE(box.SendMail(NewBody(id)), nullptr) << id;
    }
    EXPECT_EQ(box.SendMail(NewBody(99)), nullptr);  // pool exhausted: the body is freed
    // 64 and not 65: the body of the refused posting is already gone.
    EXPECT_EQ(Bodies(), 64u);
    // Reads the oldest ten in posting order, which returns ten references to the pool and makes
    // the next posting possible.
    for (std::uint32_t id = 0; id < 10; ++id) {
        ASSERT_EQ(box.GetMail()->muID, id);
        box.SetMailAsReadAndDelete();
    }
    EXPECT_EQ(box.SendMail(NewBody(100))->muSequenceNumber, 64u);  // a failed posting takes no number
    // Frees the 55 messages still queued: 64 posted, ten read, one added.
    box.Deinit();
    EXPECT_EQ(Bodies(), 0u);
    EXPECT_EQ(box.GetMail(), nullptr);
}

TEST_F(MailTest, ClassesAreNumberedFromTheMostRecentlyConstructed) {
    std::uint32_t first = 0, second = 0;
    {
        cMailMessageClassInfo a("TestFirstMessage", &first, 8);
        cMailMessageClassInfo b("TestSecondMessage", &second, 8);
        // Run again after the two classes exist, because Init is what writes the numbers through
        // the pointers they were given.
        office.Init();
        EXPECT_EQ(second, 1u);
        EXPECT_EQ(first, 2u);
        EXPECT_STREQ(cPostOffice::GetMessageClassName(2), "TestFirstMessage");
    }
    // A number without a class gives this fixed text and not null.
    EXPECT_STREQ(cPostOffice::GetMessageClassName(99), "Unknown message class!");
}

// A heap like the game's, whose plain blocks are 8 bytes off a 16-byte boundary: only blocks asked for
// with an alignment are aligned.
class SkewedAllocator final : public QV::Allocator::ITaggedAllocator {
public:
    // Frees whatever was not given back, such as the probe block in the test below.
    ~SkewedAllocator() override {
        for (const auto& [block, base] : mBases) {
            std::free(base);
        }
    }
    void* Alloc(std::size_t size, const char*, unsigned int) override { return Take(size, 16, 8); }
    void* Alloc(std::size_t size, const char*, unsigned int, unsigned int align, unsigned int offset) override {
        // Places the block so that the address offset bytes into it is aligned: for an alignment
        // of 16, offset 0 gives a skew of 0 and offset 8 a skew of 8.
        return Take(size, align, (align - offset % align) % align);
    }
    void* Alloc(std::size_t size, const QV::TagValuePair*) override { return Take(size, 16, 8); }
    void Free(void* block, std::size_t) override {
        if (const auto at = mBases.find(block); at != mBases.end()) {
            // The block handed out may lie inside the allocation, so the base stored for it is
            // what has to be freed.
            std::free(at->second);
            mBases.erase(at);
        }
    }
    int AddRef() override { return 1; }
    int Release() override { return 1; }

private:
    void* Take(std::size_t size, std::size_t align, std::size_t skew) {
        // aligned_alloc wants a size that is a multiple of its alignment, so the sum is rounded to
        // 64: 112 + 16 + 64 is 192 and stays 192. The base is on a 64-byte boundary, so a skew of
        // 8 puts the block 8 bytes off a 16-byte one. The rounding leaves room for any skew below
        // the alignment.
        void* base = std::aligned_alloc(64, (size + align + 64) & ~std::size_t{63});
        auto* block = static_cast<char*>(base) + skew;
        mBases.emplace(block, base);
        return block;
    }
    std::map<void*, void*> mBases;
};

// A message body is aligned for a message class holding a matrix (16 bytes) even from a heap whose plain
// blocks are not: a misaligned body would be refused by such a class and its message never sent.
TEST(MailAlignmentTest, MessageBodiesAreAlignedForAnyMessageClass) {
    SkewedAllocator heap;
    // Without this check the test could pass on a heap that aligns everything anyway.
    ASSERT_NE(reinterpret_cast<std::uintptr_t>(heap.Alloc(112, "probe", 1)) % 16, 0u);  // the heap is skewed
    cPostOffice skewed;
    ASSERT_EQ(skewed.PreInit(&heap), eCALL_SUCCESS);
    ASSERT_EQ(skewed.Init(), eCALL_SUCCESS);
    // 12 and 500 are not multiples of 16, so the alignment cannot come from the size.
    for (const std::uint32_t size : {12u, 112u, 500u}) {
        void* body = skewed.AllocateMessageData(size);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(body) % alignof(std::max_align_t), 0u) << size;
        EXPECT_GE(cPostOffice::kMessageAlign, 16u);
        // Each body is given back with the size it was asked for.
        skewed.FreeMessageData(body, size);
    }
    skewed.PostDeInit();
}

}  // namespace
