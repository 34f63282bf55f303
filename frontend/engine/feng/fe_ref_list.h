// A list that either owns its nodes or reads another list's: key tracks of a clone share the delta keys
// of the object they came from until they are changed.
#pragma once
#include <cstdint>

#include "frontend/engine/feng/fe_list.h"

class FERefList {
public:
    FERefList() = default;
    FERefList(const FERefList&) = delete;
    FERefList& operator=(const FERefList&) = delete;
    ~FERefList();

    [[nodiscard]] FEMinNode* GetHead() const;
    [[nodiscard]] FEMinNode* GetTail() const;
    // With a list: destroys any owned nodes, then refers to it. With null: owns an empty chain again.
    void ReferenceList(FERefList* other);
    [[nodiscard]] bool IsReference() const { return bIsReference; }
    [[nodiscard]] FERefList* GetRef() const { return bIsReference ? pRef : nullptr; }

    // Owning lists only; a referring list refuses (null, or nothing done).
    void AddNode(FEMinNode* after, FEMinNode* node);
    void AddTail(FEMinNode* node) { AddNode(tail, node); }
    FEMinNode* RemNode(FEMinNode* node);
    FEMinNode* RemHead() { return RemNode(bIsReference ? nullptr : head); }
    FEMinNode* RemTail() { return RemNode(bIsReference ? nullptr : tail); }
    void DeleteAll();

    [[nodiscard]] bool IsInList(const FEMinNode* node) const { return ElementNumber(node) >= 0; }
    [[nodiscard]] std::int32_t ElementNumber(const FEMinNode* node) const;
    [[nodiscard]] FEMinNode* FindNode(std::uint32_t index) const;
    [[nodiscard]] std::uint32_t GetNumElements() const;

private:
    [[nodiscard]] const FERefList* Owner() const;

    bool bIsReference = false;
    FERefList* pRef = nullptr;
    FEMinNode* head = nullptr;
    FEMinNode* tail = nullptr;
};
