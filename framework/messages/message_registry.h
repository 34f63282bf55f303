// Bookkeeping of the message bus (framework-internal): the registered messages, their link lists and
// the fixed node pools. Sending and linking never touch a general heap.
#pragma once
#include <cstdint>

#include "framework/messages/event_handler.h"

namespace ZTS {

struct LinkNode {
    LinkNode* next = nullptr;
    LinkNode* prev = nullptr;
    CEventHandler* handler = nullptr;  // null while an unlink waits for the delivery to end
    std::int16_t linkCount = 0;
    std::uint16_t priority = 0;
};

struct CRegisteredMsgs {
    LinkNode Erm;  // head of the circular list of links
    const char* p_msgname = nullptr;
    const char* p_format = nullptr;  // the caller's pointer; nothing is copied
    std::int16_t iCountRegistered = 0;
    std::uint8_t PendingUnlink = 0;
    // Depth of deliveries in progress, so a re-entrant send of the same message cannot free nodes
    // that an outer delivery still walks.
    std::uint8_t HandlingEvent = 0;

    [[nodiscard]] bool HasLinks() const { return Erm.next != &Erm; }
};

class MessageRegistry {
public:
    static constexpr std::uint32_t kPoolSize = 64;
    static constexpr std::uint32_t kInitialBuckets = 64;
    static constexpr std::uint32_t kNameHeapSize = 32768;

    static MessageRegistry& Get();

    [[nodiscard]] CRegisteredMsgs* Find(const char* name) const;
    // Null when no registry node is free or the name heap is full.
    CRegisteredMsgs* Add(const char* name, const char* format);
    void Remove(CRegisteredMsgs* message);

    [[nodiscard]] bool HasFreeLinkNode() const { return mFreeLinkNodes != nullptr; }
    LinkNode* TakeLinkNode();
    void ReturnLinkNode(LinkNode* node);

    [[nodiscard]] BusStatistics Statistics() const;

private:
    struct Node {
        Node* next = nullptr;
        Node* prev = nullptr;
        std::uint32_t hash = 0;
        char* key = nullptr;
        CRegisteredMsgs value;
    };

    MessageRegistry();
    [[nodiscard]] std::uint32_t BucketOf(std::uint32_t hash) const { return hash & (mBucketCount - 1); }
    void Thread(Node* node);
    void Rebucket(std::uint32_t bucketCount);

    Node mChain;  // head of the chain of all nodes, nodes of one bucket adjacent
    Node* mBuckets[kPoolSize * 2] = {};
    std::uint32_t mBucketCount = kInitialBuckets;
    std::uint32_t mElementCount = 0;

    Node mRegistryNodes[kPoolSize];
    Node* mFreeRegistryNodes = nullptr;
    LinkNode mLinkNodes[kPoolSize];
    LinkNode* mFreeLinkNodes = nullptr;
    std::uint32_t mLinkNodesInUse = 0;
    std::uint32_t mNameBytes = 0;  // m_TotalSize of the name heap
};

}  // namespace ZTS
