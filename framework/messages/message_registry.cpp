/*
 * Stores the bus's messages in a hash table and lends out link nodes, both from fixed pools. All
 * registered nodes sit on one circular chain, with the nodes of a bucket side by side, and each
 * bucket points to its first node. Nodes never move in memory, so message pointers held by
 * identities survive a change of bucket count and end only with Remove.
 */
#include "framework/messages/message_registry.h"

#include <cstring>

#include "foundation/hash/fnv.h"

namespace ZTS {

// Built on first use, so static objects can register messages whatever order they are constructed
// in.
MessageRegistry& MessageRegistry::Get() {
    static MessageRegistry registry;
    return registry;
}

MessageRegistry::MessageRegistry() {
    // The chain head points to itself when empty, so inserting and removing need no null checks.
    mChain.next = mChain.prev = &mChain;
    for (std::uint32_t i = 0; i < kPoolSize; ++i) {
        mRegistryNodes[i].next = mFreeRegistryNodes;
        mFreeRegistryNodes = &mRegistryNodes[i];
        mLinkNodes[i].next = mFreeLinkNodes;
        mFreeLinkNodes = &mLinkNodes[i];
    }
}

CRegisteredMsgs* MessageRegistry::Find(const char* name) const {
    const std::uint32_t hash = Hash::Fnv1(name);
    const std::uint32_t bucket = BucketOf(hash);
    // Leaving the bucket ends the search, because its nodes are adjacent on the chain.
    for (Node* node = mBuckets[bucket]; node != nullptr && node != &mChain && BucketOf(node->hash) == bucket;
         node = node->next) {
        if (node->hash == hash && std::strcmp(node->key, name) == 0) {
            return &node->value;
        }
    }
    return nullptr;
}

// With buckets 2 and 5 filled, a node for 3 goes before the first node of 5, a node for 2 becomes
// the first of its bucket, and a node for 7 goes to the end.
void MessageRegistry::Thread(Node* node) {
    // Before the first node of the first non-empty bucket at or after its own, so the newest node of a
    // bucket comes first.
    Node* before = &mChain;
    for (std::uint32_t b = BucketOf(node->hash); b < mBucketCount; ++b) {
        if (mBuckets[b] != nullptr) {
            before = mBuckets[b];
            break;
        }
    }
    node->next = before;
    node->prev = before->prev;
    before->prev->next = node;
    before->prev = node;
    mBuckets[BucketOf(node->hash)] = node;
}

void MessageRegistry::Rebucket(std::uint32_t bucketCount) {
    Node* first = mChain.next;
    mChain.next = mChain.prev = &mChain;
    mBucketCount = bucketCount;
    std::memset(mBuckets, 0, sizeof mBuckets);
    // The last old node still points to mChain, which ends the walk. Nodes that share a bucket
    // come out in reverse order.
    for (Node* node = first; node != &mChain;) {
        Node* next = node->next;
        Thread(node);
        node = next;
    }
}

// Does not look for an existing entry, so the caller must have tried Find first.
CRegisteredMsgs* MessageRegistry::Add(const char* name, const char* format) {
    // Includes the terminator, so a three-letter name uses 4 bytes of the name budget.
    const std::size_t length = std::strlen(name) + 1;
    if (mFreeRegistryNodes == nullptr || mNameBytes + length > kNameHeapSize) {
        return nullptr;
    }
    if (mElementCount == mBucketCount) {
        // Unreachable with the fixed pool, kept so the table behaves like the one it replaces.
        Rebucket(mBucketCount == 0 ? 16 : mBucketCount * 2);
    }
    ++mElementCount;

    Node* node = mFreeRegistryNodes;
    // Read before the reset on the next line wipes the link.
    mFreeRegistryNodes = node->next;
    *node = Node{};
    node->hash = Hash::Fnv1(name);
    node->key = new char[length];
    std::memcpy(node->key, name, length);
    mNameBytes += static_cast<std::uint32_t>(length);
    // An empty link list is a head pointing to itself; the walks over links compare against it,
    // not against null.
    node->value.Erm.next = node->value.Erm.prev = &node->value.Erm;
    node->value.p_msgname = node->key;
    // Only the name is copied, so the format text must outlive the message.
    node->value.p_format = format;
    Thread(node);
    return &node->value;
}

// The message must have no links left: the reset below wipes the list head, and nodes still on it
// would be lost to the pool. An unknown pointer is ignored.
void MessageRegistry::Remove(CRegisteredMsgs* message) {
    Node* node = nullptr;
    for (Node& candidate : mRegistryNodes) {
        if (&candidate.value == message) {
            node = &candidate;
            break;
        }
    }
    if (node == nullptr) {
        return;
    }
    const std::uint32_t bucket = BucketOf(node->hash);
    if (mBuckets[bucket] == node) {
        Node* next = node->next;
        // The next node takes over as first only if it belongs to the same bucket.
        mBuckets[bucket] = (next != &mChain && BucketOf(next->hash) == bucket) ? next : nullptr;
    }
    node->prev->next = node->next;
    node->next->prev = node->prev;
    mNameBytes -= static_cast<std::uint32_t>(std::strlen(node->key) + 1);
    delete[] node->key;
    *node = Node{};
    node->next = mFreeRegistryNodes;
    mFreeRegistryNodes = node;
    --mElementCount;
    // With 32 buckets, falling to 8 messages halves the table to 16, which is the smallest size.
    if (mElementCount == mBucketCount / 4 && mBucketCount != 16) {
        Rebucket(mBucketCount / 2);
    }
}

LinkNode* MessageRegistry::TakeLinkNode() {
    LinkNode* node = mFreeLinkNodes;
    if (node != nullptr) {
        mFreeLinkNodes = node->next;
        *node = LinkNode{};
        ++mLinkNodesInUse;
    }
    return node;
}

// The node must already be off its message's list, because the reset clears both neighbours.
void MessageRegistry::ReturnLinkNode(LinkNode* node) {
    *node = LinkNode{};
    node->next = mFreeLinkNodes;
    mFreeLinkNodes = node;
    --mLinkNodesInUse;
}

BusStatistics MessageRegistry::Statistics() const {
    std::uint32_t freeRegistry = 0;
    for (const Node* n = mFreeRegistryNodes; n != nullptr; n = n->next) {
        ++freeRegistry;
    }
    return BusStatistics{mElementCount, mBucketCount, freeRegistry, mLinkNodesInUse, kPoolSize - mLinkNodesInUse,
                         mNameBytes};
}

}  // namespace ZTS
