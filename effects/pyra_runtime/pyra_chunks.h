// The chunk editor: a tree of chunks that mirrors a heap-built effect definition, groper or bind group
// element by element, so that a host can add and remove elements and read and write their properties by
// keyword. The effect a chunk belongs to is stopped around every change and started again, so running
// instances never see a half-built element. Nothing in the game edits effects; roots wrap only records
// built on the heap, never a loaded image, whose strings the editor would free.
#pragma once
#include <cstdint>

#include "effects/pyra_runtime/pyra_tokeniser.h"
#include "foundation/memory/allocator.h"

struct cPyraChunk {
    std::uint32_t mType = 0;  // a kind of gPyraChunkTypeTable
    void* mpData = nullptr;   // the element; it belongs to its definition, groper or bind group
    cPyraChunk* mpParent = nullptr;
    cPyraChunk* mpChild = nullptr;
    cPyraChunk* mpNext = nullptr;
};

class cPyraChunkFactory {
public:
    // Unlinks the chunk from its parent and frees it; its children and payload are not touched.
    static void ChunkDestroy(cPyraChunk* chunk);
};

class cPyraChunkManager {
public:
    static constexpr std::uint32_t kEffect = 1;
    static constexpr std::uint32_t kGroper = 20;
    static constexpr std::uint32_t kBindGroup = 23;

    void AppInit(QV::Allocator::ICoreAllocator* allocator);
    // Releases every root's tree.
    void AppDeInit();

    // A root over a heap-built definition (kind 1), groper (20) or bind group (23); null for another
    // kind, a null payload or no memory.
    [[nodiscard]] cPyraChunk* RootCreate(std::uint32_t kind, void* payload);
    // Releases a root and its tree; the payload stays its owner's.
    void RootDestroy(cPyraChunk* root);

    // A new element of that kind under the parent's, last among its children (ChunkAddAfter: right after
    // the sibling, or first without one). Null for an unknown kind, one that is never added, a parent of
    // another kind, a sibling under another parent, or no memory; nothing is then created.
    [[nodiscard]] cPyraChunk* ChunkAdd(cPyraChunk* parent, const char* kindName, const char* name);
    [[nodiscard]] cPyraChunk* ChunkAddAfter(cPyraChunk* parent, cPyraChunk* after, const char* kindName,
                                            const char* name);
    // Removes the element through its owner, then releases the chunk with every chunk below it.
    void ChunkRemove(cPyraChunk* chunk);
    // The chunk or its nearest ancestor of that kind; failing that, the same from later siblings.
    [[nodiscard]] cPyraChunk* ChunkFindUp(cPyraChunk* chunk, std::uint32_t kind) const;
    [[nodiscard]] float ChunkGetDuration(const cPyraChunk* chunk) const;
    // The member of that keyword in the element; a FLAG reads as 1 or 0 in one word every call shares.
    [[nodiscard]] void* ChunkGetPropertyValue(const cPyraChunk* chunk, const char* keyword) const;
    void ChunkSetPropertyValue(cPyraChunk* chunk, const char* keyword, const void* value);
    [[nodiscard]] const sPyraMemberToken* PropertyGetFirst(const cPyraChunk* chunk) const;
    [[nodiscard]] const sPyraMemberToken* PropertyGetFirst(const char* kindName) const;
    void EffectStop(cPyraChunk* chunk);
    void EffectStart(cPyraChunk* chunk);
    // The chunk, its later siblings and everything below them; payloads are not touched.
    void ChunkGroupDeAlloc(cPyraChunk* chunk);

    [[nodiscard]] cPyraChunk* Roots() const { return mpChunks; }
    [[nodiscard]] QV::Allocator::ICoreAllocator* Allocator() const { return mpAllocator; }

    static cPyraChunkManager mSingleton;

private:
    [[nodiscard]] const cPyraTokenTable* TableOf(const cPyraChunk* chunk) const;
    [[nodiscard]] void* CreatePayload(cPyraChunk* parent, std::uint32_t kind, const char* name) const;
    void RemovePayload(cPyraChunk* chunk) const;

    QV::Allocator::ICoreAllocator* mpAllocator = nullptr;
    cPyraChunk* mpChunks = nullptr;
};
