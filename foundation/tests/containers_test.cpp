/*
 * Exercises the containers and small types through their public calls, mostly with a
 * CountingAllocator behind them that records blocks, references and request sizes. Setting
 * failAfter to 0 makes the next request fail, after which a test checks that the container kept
 * its state. Inner scopes end a container's life before the checks that its blocks and references
 * went back. The tag tests use counters and a pool shared by the whole program, so they compare
 * with values read beforehand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/containers/avl_map.h"
#include "foundation/containers/bit_array.h"
#include "foundation/containers/bit_table.h"
#include "foundation/containers/callback.h"
#include "foundation/containers/default_allocator.h"
#include "foundation/containers/flags8.h"
#include "foundation/containers/hash_table_by_value.h"
#include "foundation/containers/list.h"
#include "foundation/containers/managed_array.h"
#include "foundation/containers/managed_list.h"
#include "foundation/containers/mem_pool.h"
#include "foundation/containers/tvp_container.h"

namespace containers_test {

using QV::TagValuePair;

// Counts blocks and references, records the last request, and can be told to fail.
class CountingAllocator : public QV::Allocator::IAllocator {
public:
    // A refused request changes neither live nor sizes. With failAfter at 2, two requests succeed
    // and the third gets null.
    void* Alloc(std::size_t size, const TagValuePair* tags) override {
        if (failAfter == 0) {
            return nullptr;
        }
        if (failAfter > 0) {
            --failAfter;
        }
        ++live;
        sizes.push_back(size);
        // Copies the head only; its mNext still points into the requester's chain, so it may be
        // followed only while that chain exists.
        lastHead = tags != nullptr ? *tags : TagValuePair{};
        return ::operator new(size);
    }
    void Free(void* block, std::size_t size) override {
        if (block != nullptr) {
            --live;
            ::operator delete(block);
        }
        lastFreeSize = size;
    }
    // The references are merely counted: reaching 0 destroys nothing, since the tests keep this
    // object on the stack.
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }

    int live = 0;
    int refs = 0;
    int failAfter = -1;  // requests left before every request fails; -1 never fails
    std::vector<std::size_t> sizes;
    TagValuePair lastHead;
    // Starts at 99 so that a reported size of 0 can be told from no Free at all.
    std::size_t lastFreeSize = 99;
};

// The value is only compared as a number here and does not point to a name.
const TagValuePair kNamed{TagValuePair::kName, 0x1234, nullptr};

TEST(TagInterning, SharesEqualChainsAndDropsForeignTags) {
    using namespace TOLV::Common;
    const TagValuePair second{TagValuePair::kAlignment, 64, nullptr};
    const TagValuePair chain{TagValuePair::kName, 0xA11CE, &second};
    TVPContainer a;
    TVPContainer b;
    const std::uint32_t found = s_TVP_found;
    const std::uint32_t created = s_TVP_created;
    const TagValuePair* first = a.AddTVP(&chain, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(s_TVP_created, created + 1);
    // Equal pointers from two containers show that the stored chain is shared and not copied.
    EXPECT_EQ(b.AddTVP(&chain, nullptr), first);
    EXPECT_EQ(s_TVP_found, found + 1);
    ASSERT_NE(first->mNext, nullptr);
    EXPECT_EQ(first->mNext->mValue, 64u);
    EXPECT_EQ(first->mNext->mNext, nullptr);

    // A foreign tag between the kept ones does not stop the match; its tail matches too.
    const TagValuePair heap{TagValuePair::kSecondHeap, 1, &second};
    const TagValuePair interleaved{TagValuePair::kName, 0xA11CE, &heap};
    EXPECT_EQ(b.AddTVP(&interleaved, nullptr), first);
    EXPECT_EQ(b.AddTVP(&second, nullptr), first->mNext);

    const std::uint32_t nulls = s_TVP_null;
    // With its only tag dropped, nothing of this chain is left to store, so the result is null and
    // the null counter moves.
    const TagValuePair onlyHeap{TagValuePair::kSecondHeap, 1, nullptr};
    EXPECT_EQ(b.AddTVP(&onlyHeap, nullptr), nullptr);
    EXPECT_EQ(s_TVP_null, nulls + 1);
    const std::uint32_t calls = s_TVP_calls;
    EXPECT_EQ(b.AddTVP(&TVPContainer::s_nullTVP, nullptr), nullptr);  // empty: not even counted
    EXPECT_EQ(s_TVP_calls, calls);
    // Earlier calls on b returned records; after the empty ones it reports the shared null tag.
    EXPECT_EQ(b.GetTVP(), &TVPContainer::s_nullTVP);
}

TEST(TagInterning, FullPoolAddsNothingAndCountsTheError) {
    using namespace TOLV::Common;
    const std::uint32_t saved = s_TVP_count;
    s_TVP_count = kTVPPoolSize - 1;  // one more record would make 256, which counts as full
    const std::uint32_t errors = s_TVP_errors;
    // No other test here uses this value. A chain already in the pool could be found without a new
    // record, and the error would not occur.
    const TagValuePair one{TagValuePair::kFlags, 0xF00D, nullptr};
    TVPContainer c;
    EXPECT_EQ(c.AddTVP(&one, nullptr), nullptr);
    EXPECT_EQ(s_TVP_errors, errors + 1);
    EXPECT_EQ(s_TVP_count, kTVPPoolSize - 1);
    // Later tests intern tags in the same pool, so the real count has to be put back.
    s_TVP_count = saved;
}

TEST(ManagedArray, GrowsToExactlyTheSizeNeededAndKeepsCallerStorage) {
    CountingAllocator allocator;
    {
        ManagedArray<float> array(&allocator, &kNamed);
        EXPECT_EQ(allocator.refs, 1);
        EXPECT_TRUE(array.Append(1.5f, 3));
        EXPECT_TRUE(array.Append(2.5f, 1));
        EXPECT_TRUE(array.Append(9.0f, 0));
        // Growth goes to exactly 3 and then 4 floats without spare room, and appending 0 elements
        // requests nothing.
        ASSERT_EQ(allocator.sizes, (std::vector<std::size_t>{3 * sizeof(float), 4 * sizeof(float)}));
        EXPECT_EQ(allocator.live, 1);  // the first block went back
        EXPECT_EQ(array.Size(), 4u);
        EXPECT_EQ(array[2], 1.5f);
        EXPECT_EQ(array[3], 2.5f);
        // Requests carry the flags tag (value 1) ahead of the interned name.
        EXPECT_EQ(allocator.lastHead.mTag, TagValuePair::kFlags);
        EXPECT_EQ(allocator.lastHead.mValue, 1u);
        ASSERT_NE(allocator.lastHead.mNext, nullptr);
        EXPECT_EQ(allocator.lastHead.mNext->mValue, 0x1234u);

        EXPECT_TRUE(array.resize(2));
        // Shrinking keeps the block, so growing back to 4 would need no memory.
        EXPECT_EQ(array.Capacity(), 4u);
        allocator.failAfter = 0;
        EXPECT_FALSE(array.resize(10));  // no memory: nothing changes
        EXPECT_EQ(array.Size(), 2u);
        EXPECT_EQ(array[1], 1.5f);
    }
    EXPECT_EQ(allocator.live, 0);
    EXPECT_EQ(allocator.refs, 0);

    float storage[4] = {7, 8, 0, 0};
    allocator.sizes.clear();
    {
        ManagedArray<float> array(&allocator, nullptr, storage, 4);
        // failAfter is still 0 from the first half, so this call and the next succeed only because
        // the caller's storage has room for them.
        EXPECT_TRUE(array.resize(2));
        EXPECT_TRUE(array.Append(3.0f, 1));
        EXPECT_EQ(storage[2], 3.0f);
        EXPECT_EQ(allocator.sizes.size(), 0u);
        // Two more elements on top of 3 exceed the 4 in storage, so memory must be available
        // again.
        allocator.failAfter = -1;
        EXPECT_TRUE(array.Append(4.0f, 2));  // moves off the caller storage
        EXPECT_EQ(array[0], 7.0f);
        EXPECT_EQ(array[4], 4.0f);
        // One live block: the array now owns its memory, while storage stays the caller's.
        EXPECT_EQ(allocator.live, 1);
    }
    EXPECT_EQ(allocator.live, 0);  // only the array's own block was freed
}

// Heights, balance, parent links and key order of the whole tree; returns the node count.
template <class Node>
std::uint32_t CheckAvl(const Node* node, const Node* parent, std::vector<int>& keys) {
    if (node == nullptr) {
        return 0;
    }
    EXPECT_EQ(node->pParent, parent);
    // Visiting the left side, then the node, then the right side fills keys in ascending order
    // when the tree is ordered, so the caller can compare it with a sorted list.
    const std::uint32_t count = CheckAvl(node->pLeft, node, keys);
    keys.push_back(node->key);
    // A missing child counts as -1, which makes the height of a leaf 0.
    const int l = node->pLeft != nullptr ? node->pLeft->iHeight : -1;
    const int r = node->pRight != nullptr ? node->pRight->iHeight : -1;
    EXPECT_EQ(node->iHeight, std::max(l, r) + 1);
    EXPECT_LE(std::abs(l - r), 1);
    return count + 1 + CheckAvl(node->pRight, node, keys);
}

TEST(AvlMap, RotatesIntoABalancedTree) {
    CountingAllocator allocator;
    AvlMap<int, int> map(&allocator, nullptr);
    // Ascending keys form a chain to the right; the third insert makes it too deep, and a single
    // rotation lifts 2 to the root.
    map.Insert(1, 10);
    map.Insert(2, 20);
    map.Insert(3, 30);
    const auto* root = map.Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->key, 2);
    EXPECT_EQ(root->iHeight, 1);
    EXPECT_EQ(root->pParent, nullptr);
    ASSERT_NE(root->pLeft, nullptr);
    ASSERT_NE(root->pRight, nullptr);
    EXPECT_EQ(root->pLeft->key, 1);
    EXPECT_EQ(root->pRight->key, 3);
    EXPECT_EQ(root->pLeft->iHeight, 0);
    EXPECT_EQ(root->pLeft->pParent, root);
    EXPECT_EQ(root->pRight->pParent, root);
    // The map and the pool pass their interned tags alone (here none).
    EXPECT_EQ(allocator.lastHead.mTag, TagValuePair::kEnd);

    // Both single and double rotations on both sides, checked over a fixed shuffled run of keys.
    std::uint32_t state = 12345;
    std::vector<int> inserted;
    for (int i = 0; i < 300; ++i) {
        // The unsigned arithmetic wraps by definition and the seed is fixed, so each run inserts
        // the same keys. The upper bits are used because the low bits of such a generator repeat
        // quickly.
        state = state * 1103515245u + 12345u;
        const int key = static_cast<int>((state >> 16) % 500);
        map.Insert(key, key * 2);
        inserted.push_back(key);
    }
    inserted.insert(inserted.end(), {1, 2, 3});
    std::sort(inserted.begin(), inserted.end());
    // The map holds a key once however often it was inserted, so repeats are removed from the
    // expected list as well.
    inserted.erase(std::unique(inserted.begin(), inserted.end()), inserted.end());
    std::vector<int> keys;
    // The cast gives the null parent a type from which Node can be deduced; a bare nullptr would
    // not compile.
    EXPECT_EQ(CheckAvl(map.Root(), static_cast<const AvlMap<int, int>::AvlNode*>(nullptr), keys), map.Size());
    EXPECT_EQ(keys, inserted);
    // Key 2 began with the value 20, so 4 shows that the run inserted it again and replaced the
    // value.
    EXPECT_EQ(map.Find(2).value(), 4);
    EXPECT_EQ(map.Find(-1), map.end());

    map.Clear();
    EXPECT_EQ(map.Size(), 0u);
    EXPECT_EQ(map.Root(), nullptr);
    // Checked while the map still exists: Clear itself returns the memory, not just the
    // destructor.
    EXPECT_EQ(allocator.live, 0);
}

TEST(AvlMap, ExistingKeyReplacesValueAndNoMemoryChangesNothing) {
    CountingAllocator allocator;
    {
        AvlMap<int, int> map(&allocator, nullptr);
        const auto first = map.Insert(5, 1);
        map.Insert(3, 1);
        const auto again = map.Insert(5, 2);
        // The same position comes back, so the value was replaced within the existing node.
        EXPECT_EQ(again, first);
        EXPECT_EQ(again.value(), 2);
        EXPECT_EQ(map.Size(), 2u);

        allocator.failAfter = 0;
        EXPECT_EQ(map.Insert(4, 1), map.end());  // would have forced a double rotation
        EXPECT_EQ(map.Size(), 2u);
        // With 4 added below 3, the root would have become 4; it is still 5 with its one child, so
        // the request must fail before the tree is touched.
        EXPECT_EQ(map.Root()->key, 5);
        EXPECT_EQ(map.Root()->iHeight, 1);
        EXPECT_EQ(allocator.refs, 1);
    }
    EXPECT_EQ(allocator.live, 0);  // the destructor cleared the tree
    EXPECT_EQ(allocator.refs, 0);
}

TEST(List, AppendsAtTheTailAndFreesEveryNode) {
    CountingAllocator allocator;
    int a = 1;
    int b = 2;
    int c = 3;
    {
        List<int*> list(&allocator, &kNamed);
        list.AddTail(&a);
        auto* middle = list.AddTail(&b);
        list.AddTail(&c);
        EXPECT_EQ(list.Count(), 3);
        // Taking out the middle node has to join its neighbours in both directions, which the next
        // checks follow from either end.
        list.Remove(middle);
        ASSERT_EQ(list.Head()->m_item, &a);
        EXPECT_EQ(list.Head()->m_pNext, list.Tail());
        EXPECT_EQ(list.Tail()->m_pPrev, list.Head());
        EXPECT_EQ(list.Tail()->m_item, &c);
        EXPECT_EQ(allocator.live, 2);
        allocator.failAfter = 0;
        EXPECT_EQ(list.AddTail(&b), nullptr);
        EXPECT_EQ(list.Count(), 2);
    }
    EXPECT_EQ(allocator.live, 0);
    // The list passes 0 as the block size when it frees a node.
    EXPECT_EQ(allocator.lastFreeSize, 0u);
    EXPECT_EQ(allocator.refs, 0);
}

TEST(ManagedList, ThreadsUsedAndFreeChainsThroughOneArray) {
    ManagedList<int> list;
    EXPECT_EQ(list.Begin(), nullptr);
    // A size of 0 counts as success and leaves both chains empty.
    EXPECT_TRUE(list.Resize(0));
    EXPECT_EQ(list.FreeHead(), nullptr);
    ASSERT_TRUE(list.Resize(3));
    using Node = ManagedList<int>::Node;
    Node* head = list.FreeHead();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->m_pNext->m_pNext->m_pNext, nullptr);
    // Nodes 0, 1 and 2 are each pushed to the front, so node 2 leads and node 0, two places lower
    // in the array, comes last.
    EXPECT_EQ(head - 2, head->m_pNext->m_pNext);  // pushed in array order: the last node leads

    // A user takes a node from the free chain into the used chain with the primitives.
    Node* taken = list.FreeHead();
    // Removal has to come first: a node has one pair of links, which both chains use.
    ManagedList<int>::ListRemove(list.FreeList(), taken);
    ManagedList<int>::ListAdd(list.UsedList(), taken);
    taken->m_Data = 42;
    EXPECT_EQ(list.Begin(), taken);
    // With node 2 gone, node 1 leads the free chain and must have no predecessor left.
    EXPECT_EQ(list.FreeHead(), head - 1);
    EXPECT_EQ(list.FreeHead()->m_pPrev, nullptr);

    list.Remove(taken);
    EXPECT_EQ(list.Begin(), nullptr);
    // A removed node returns to the front of the free chain, so it is the next one to be handed
    // out.
    EXPECT_EQ(list.FreeHead(), taken);
    // taken and head point into the old array and must not be used after this call.
    ASSERT_TRUE(list.Resize(5));  // the first array is released (the sanitizer sees no leak)
    EXPECT_EQ(list.Capacity(), 5);
    EXPECT_EQ(list.Begin(), nullptr);
}

TEST(MemPool, CarvesAlignedEntriesAndPurgesOnlyWhollyFreeBlocks) {
    CountingAllocator allocator;
    {
        MemPoolSized pool(10, 4, "Thing", 0, 8, &allocator, &kNamed);
        // The 10 bytes asked for are rounded up to the next multiple of the alignment, 8, which
        // gives 16.
        EXPECT_EQ(pool.EntrySize(), 16u);
        EXPECT_EQ(MemPoolBase::PoolList(), &pool);
        ASSERT_TRUE(pool.AllocateNewBlock());
        EXPECT_EQ(pool.Entries(), 4u);
        EXPECT_EQ(pool.FreeEntries(), 4u);

        // Entries come out in address order, aligned, one entry size apart.
        std::vector<std::uint8_t*> first;
        for (int i = 0; i < 4; ++i) {
            first.push_back(static_cast<std::uint8_t*>(pool.PopEntry()));
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first.back()) % 8, 0u);
        }
        // Three steps of 16 bytes separate the first and the fourth entry.
        EXPECT_EQ(first[3] - first[0], 48);
        EXPECT_EQ(pool.Blocks(), 1u);
        // The first block's 4 entries are all in use. As the first entry of the new block, next
        // also marks where that block's entries begin.
        auto* next = static_cast<std::uint8_t*>(pool.PopEntry());  // a second block on demand
        EXPECT_EQ(pool.Blocks(), 2u);
        EXPECT_EQ(pool.AllocedEntries(), 5u);
        EXPECT_EQ(pool.FreeEntries(), 3u);

        for (std::uint8_t* e : first) {
            pool.PushEntry(e);
        }
        pool.Purge();  // the first block is wholly free, the second is not
        EXPECT_EQ(pool.Blocks(), 1u);
        EXPECT_EQ(pool.Entries(), 4u);
        // Returning 4 entries to the 3 free ones made 7; the purge took away the 4 of the first
        // block.
        EXPECT_EQ(pool.FreeEntries(), 3u);
        EXPECT_EQ(allocator.live, 1);
        for (int i = 0; i < 3; ++i) {
            const auto* e = static_cast<std::uint8_t*>(pool.PopEntry());
            EXPECT_TRUE(e > next && e <= next + 48);  // all from the surviving block
        }
        EXPECT_EQ(pool.Blocks(), 1u);
    }
    // Four entries were still handed out when the pool was destroyed; its block is returned all
    // the same.
    EXPECT_EQ(allocator.live, 0);
    EXPECT_EQ(allocator.refs, 0);
}

TEST(MemPool, FixedPoolStopsAtOneBlockAndPoolsListNewestFirst) {
    CountingAllocator allocator;
    MemPool<std::uint32_t> older(2, "Word", MemPoolSized::kFixed, 4, &allocator, nullptr);
    {
        MemPoolSized newer(1, 1, "Byte", 0, 0, &allocator, nullptr);
        // A free entry stores a pointer to the next one, so a 1-byte entry is widened to the size
        // of a pointer.
        EXPECT_EQ(newer.EntrySize(), sizeof(void*));  // room for the free link
        EXPECT_EQ(MemPoolBase::PoolList(), &newer);
        EXPECT_EQ(newer.NextPool(), &older);
    }
    // Destroying the newer pool took it off the global list, which would otherwise hold a dangling
    // pointer.
    EXPECT_EQ(MemPoolBase::PoolList(), &older);
    EXPECT_NE(older.PopEntry(), nullptr);
    EXPECT_NE(older.PopEntry(), nullptr);
    // Both entries of the only block are out, and a fixed pool does not add another.
    EXPECT_EQ(older.PopEntry(), nullptr);
    EXPECT_EQ(older.Blocks(), 1u);

    MemPoolSized starved(8, 2, "None", 0, 8, &allocator, nullptr);
    // Set only after construction, so the failure falls on the first block request.
    allocator.failAfter = 0;
    EXPECT_EQ(starved.PopEntry(), nullptr);
    EXPECT_EQ(starved.Blocks(), 0u);
}

bool SameKey(const std::uint32_t& a, const std::uint32_t& b) { return a == b; }
// The key is its own hash, which keeps the tests independent of a real hash function.
std::uint32_t KeyHash(const std::uint32_t& key) { return key; }
struct NameNode {
    const char* m_pName;
    void* m_pNode;
};
using Table = TOLV::Common::HashTableByValue<std::uint32_t, NameNode, 20, &SameKey, &KeyHash>;

TEST(HashTableByValue, FindsNewestFirstAndRebuildsAtTwiceTheBuckets) {
    CountingAllocator allocator;
    {
        Table table(2, true, &allocator, &kNamed);
        NameNode* one = table.Insert(7);
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(one->m_pName, nullptr);  // new values start default
        one->m_pName = "old";
        // Insert does not look for an existing key: this adds a second entry for 7, which hides
        // the first.
        table.Insert(7)->m_pName = "new";
        table.Insert(9)->m_pName = "nine";
        table.Insert(4)->m_pName = "four";
        EXPECT_EQ(table.NumBins(), 2u);
        table.Insert(5)->m_pName = "five";  // holds 2n entries: rebuilt to 2n + 1 first
        EXPECT_EQ(table.NumBins(), 5u);
        // The rebuild must keep entries of equal key in order, or "old" would be found here.
        EXPECT_STREQ(table.Find(7)->m_pName, "new");
        // Removes only the newest entry for 7, so the older one can be found again.
        EXPECT_TRUE(table.Remove(7));
        EXPECT_STREQ(table.Find(7)->m_pName, "old");
        EXPECT_FALSE(table.Remove(8));
        EXPECT_EQ(table.Find(8), nullptr);
        EXPECT_EQ(table.Count(), 4u);

        // These 25 join the 4 entries left and take the table well past the 10 at which 5 buckets
        // are rebuilt, so the old entries have to survive that too.
        for (std::uint32_t k = 100; k < 125; ++k) {
            ASSERT_NE(table.Insert(k), nullptr);
        }
        EXPECT_STREQ(table.Find(4)->m_pName, "four");
        EXPECT_EQ(table.Count(), 29u);
    }
    EXPECT_EQ(allocator.live, 0);

    // With growth turned off, the table keeps its 3 buckets and the entries per bucket increase
    // instead.
    Table fixed(3, false, &allocator, nullptr);
    for (std::uint32_t k = 0; k < 10; ++k) {
        fixed.Insert(k);
    }
    EXPECT_EQ(fixed.NumBins(), 3u);
    allocator.failAfter = 0;
    // Repeating the ten keys adds ten more entries, which fills the block of 20 exactly; the next
    // insert needs memory and gets null.
    for (std::uint32_t k = 0; k < 10; ++k) {
        ASSERT_NE(fixed.Insert(k), nullptr);  // the first block of 20 still has room
    }
    EXPECT_EQ(fixed.Insert(99), nullptr);
    EXPECT_EQ(fixed.Count(), 20u);
}

TEST(BitTableAndBitArray, AddressBitsFromTheLeastSignificant) {
    // Three rows of 20 bits are 60 bits, which take two 32-bit words, hence the 8 bytes behind the
    // header.
    alignas(4) std::uint8_t memory[sizeof(zt::BitTable) + 8];
    const zt::ResourceDescriptor descriptor = zt::BitTable::GetResourceDescriptor(3, 20);
    EXPECT_EQ(descriptor.Size(), sizeof(memory));
    EXPECT_EQ(zt::BitTable::Initialize(zt::Resource(), 3, 20), nullptr);
    zt::BitTable* table = zt::BitTable::Initialize(zt::Resource(memory), 3, 20);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->m_arraySize, 2u);
    // Row 1 starts at bit 20, and 20 + 11 is 31, the last bit of the first word.
    table->SetBit(1, 11);  // bit 31
    // GetBit returns the word masked to the bit, not 0 or 1, so a caller may only test it against
    // 0.
    EXPECT_EQ(table->GetBit(1, 11), 0x80000000u);
    EXPECT_EQ(table->GetBit(1, 12), 0u);
    table->SetBit(2, 0);  // bit 40: word 1, bit 8
    EXPECT_EQ(table->GetBit(2, 0), 0x100u);

    // The value 0x5 sets bits 32 and 34, which leaves 33 as the lowest clear bit. Unlike GetBit,
    // the index operator gives 0 or 1.
    std::uint32_t words[2] = {0xFFFFFFFFu, 0x5u};
    zt::BitArray bits(words, 40);
    EXPECT_EQ(bits.m_sizeInWords, 2u);
    EXPECT_EQ(bits[32], 1u);
    EXPECT_EQ(bits[33], 0u);
    EXPECT_EQ(bits.FindLowestClear(), 33u);
    bits.Set(33);
    bits.Clear(0);
    EXPECT_EQ(words[1], 0x7u);
    EXPECT_EQ(bits.FindLowestClear(), 0u);
    std::vector<std::uint32_t> set;
    bits.ForEachSet([&](std::uint32_t i) { set.push_back(i); });
    // Bits 1 to 31 make 31, and bits 32, 33 and 34 bring the total to 34.
    EXPECT_EQ(set.size(), 34u);
    EXPECT_EQ(set.front(), 1u);
    EXPECT_EQ(set.back(), 34u);
    std::uint32_t counted = 0;
    // The iterator visits clear bits as well and yields 0 or 1, so the sum is the number of set
    // bits.
    for (auto it = bits.Begin(); !(it == bits.End()); ++it) {
        counted += *it;
    }
    EXPECT_EQ(counted, 34u);
    bits.ClearAll();
    EXPECT_EQ(words[0] | words[1], 0u);
    words[0] = 0xFFFFFFFFu;
    // Sets bits 32 to 39, the last ones in range. The clear bits above them do not count, and the
    // size itself is returned to say that none is clear.
    words[1] = 0xFFu;
    EXPECT_EQ(zt::BitArray(words, 40).FindLowestClear(), 40u);  // full
}

TEST(SmallTypes, DefaultAllocatorCountsAndCallbacksStartEmpty) {
    auto* allocator = TOLV::Common::DefaultIAllocator::GetSingletonPtr();
    EXPECT_EQ(allocator, TOLV::Common::DefaultIAllocator::GetSingletonPtr());
    // The instance is shared by the whole program and others may hold references, so the checks
    // are relative to this count.
    const int base = allocator->RefCount();
    EXPECT_EQ(allocator->AddRef(), base + 1);
    EXPECT_EQ(allocator->Release(), base);
    // The floor can be tried only when nobody holds a reference; otherwise the extra Release would
    // give up someone else's.
    if (base == 0) {
        EXPECT_EQ(allocator->Release(), 0);  // never below 0
    }
    void* block = allocator->Alloc(24, &kNamed);
    ASSERT_NE(block, nullptr);
    allocator->Free(block, 24);

    EXPECT_EQ(Flags8{}.mFlags, 0u);
    Callback0 none;
    // Calling an empty callback does nothing.
    none();
    int calls = 0;
    Callback1<long> one;
    one(5);
    // A lambda without captures converts to a plain function pointer, so its state has to travel
    // through context.
    one.function = [](void* context, long value) { *static_cast<int*>(context) += static_cast<int>(value); };
    one.context = &calls;
    one(5);
    // Only the second call counted, because the first was made before a function was set.
    EXPECT_EQ(calls, 5);
}

}  // namespace containers_test
