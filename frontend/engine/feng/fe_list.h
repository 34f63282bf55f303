// The front end's intrusive, doubly linked lists. A list owns its nodes and deletes them through their
// virtual destructors; node memory comes from the front-end allocator under a tag name.
#pragma once
#include <cstddef>
#include <cstdint>

class FEMinNode {
public:
    // Links of a node that is in no list, so that a stale link shows up at once.
    static inline FEMinNode* const kPoison = reinterpret_cast<FEMinNode*>(static_cast<std::uintptr_t>(0xABADCAFEu));

    FEMinNode() = default;
    FEMinNode(const FEMinNode&) : FEMinNode() {}  // a copy is never linked
    FEMinNode& operator=(const FEMinNode&) { return *this; }
    virtual ~FEMinNode() = default;

    [[nodiscard]] FEMinNode* GetNext() const { return next; }
    [[nodiscard]] FEMinNode* GetPrev() const { return prev; }

    // noexcept, so that a new-expression yields null when the heap refuses.
    static void* operator new(std::size_t size, const char* name) noexcept;
    static void operator delete(void* block);
    static void operator delete(void* block, const char* name) noexcept;

    FEMinNode* next = kPoison;
    FEMinNode* prev = kPoison;
};

class FEMinList {
public:
    // True when a belongs after b.
    using Compare = bool (*)(const FEMinNode* a, const FEMinNode* b);

    FEMinList() = default;
    FEMinList(const FEMinList&) = delete;
    FEMinList& operator=(const FEMinList&) = delete;
    virtual ~FEMinList();

    void AddNode(FEMinNode* after, FEMinNode* node);  // after null: at the head
    void AddHead(FEMinNode* node) { AddNode(nullptr, node); }
    void AddTail(FEMinNode* node) { AddNode(tail, node); }
    FEMinNode* RemNode(FEMinNode* node);
    FEMinNode* RemHead() { return RemNode(head); }
    FEMinNode* RemTail() { return RemNode(tail); }
    void DeleteAll();

    [[nodiscard]] bool IsInList(const FEMinNode* node) const;
    [[nodiscard]] std::int32_t ElementNumber(const FEMinNode* node) const;
    [[nodiscard]] FEMinNode* FindNode(std::uint32_t index) const;
    void Swap(FEMinNode* a, FEMinNode* b);
    void Sort(Compare compare);  // stable

    [[nodiscard]] FEMinNode* GetHead() const { return head; }
    [[nodiscard]] FEMinNode* GetTail() const { return tail; }
    [[nodiscard]] std::uint32_t GetNumElements() const { return numElements; }

    std::uint32_t numElements = 0;
    FEMinNode* head = nullptr;
    FEMinNode* tail = nullptr;
};

class FENode : public FEMinNode {
public:
    FENode() = default;
    FENode(const FENode&) = delete;
    FENode& operator=(const FENode&) = delete;
    ~FENode() override;

    // False when no copy was made (null name or no memory); the hash is then that of no name.
    bool SetName(const char* newName);
    [[nodiscard]] const char* GetName() const { return name; }
    [[nodiscard]] FENode* GetNext() const { return static_cast<FENode*>(next); }

    char* name = nullptr;
    std::uint32_t nameHash = 0xFFFFFFFFu;
};

class FEList : public FEMinList {
public:
    [[nodiscard]] FENode* FindNode(const char* name) const { return FindNode(name, static_cast<FENode*>(head)); }
    [[nodiscard]] FENode* FindNode(const char* name, FENode* start) const;
    using FEMinList::FindNode;
    void SortAlpha();
};

// The alphabetical order of SortAlpha: unnamed nodes first, then names folded to upper case.
[[nodiscard]] bool FEAlphaAfter(const FEMinNode* a, const FEMinNode* b);
