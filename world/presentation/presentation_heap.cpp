/*
 * Backs the presentation containers with one fixed-size heap. Init must run before a container
 * takes its first block, because Allocate halts the program when the heap is missing or full.
 * Deallocate is more lenient and ignores null blocks and a heap that is gone.
 */
#include "world/presentation/presentation_heap.h"

#include <new>

#include "foundation/debug/abort.h"
#include "foundation/memory/global_allocator.h"
#include "foundation/memory/local_heap.h"
#include "foundation/memory/named_new.h"

namespace {

const QV::TagValuePair kContainerTag{QV::TagValuePair::kName,
                                     reinterpret_cast<std::uintptr_t>("qvstl_presentation_allocator"), nullptr};

}  // namespace

bool PresentationSTLAllocator::Init() {
    // A repeated call keeps the existing heap, since a new one would lose track of the blocks
    // already handed out.
    if (mpAllocator != nullptr) {
        return true;
    }
    void* const block = operator new(sizeof(KRELL::LocalAllocator),
                                     "qvstl_presentation_allocator::qvstl_presentation_allocator");
    // Memory and construction are separate steps so that a failed allocation is reported as false.
    if (block == nullptr) {
        return false;
    }
    // Never grows: the presentation code lives within its 48 KB.
    mpAllocator = new (block) KRELL::LocalAllocator(kHeapSize, kHeapName, 0, KRELL::LocalAllocator::kDefaultAlignment,
                                                    0, 0, KRELL::GlobalAllocator::GetSingleton());
    return mpAllocator->IsInitialised();
}

void* PresentationSTLAllocator::Allocate(std::size_t size) {
    const PresentationSTLAllocator* const self = GetSingletonPtr();
    if (self == nullptr || self->mpAllocator == nullptr) {
        SYSTEM_abortmessage("presentation container used before the presentation heap exists");
    }
    void* const block = self->mpAllocator->Alloc(size, &kContainerTag);
    if (block == nullptr) {
        SYSTEM_abortmessage("presentation heap \"%s\" cannot hold %zu more bytes", kHeapName, size);
    }
    return block;
}

void PresentationSTLAllocator::Deallocate(void* block) {
    if (block == nullptr) {
        return;
    }
    const PresentationSTLAllocator* const self = GetSingletonPtr();
    // Static containers may be destroyed after the singleton; their blocks are then simply left
    // alone.
    if (self != nullptr && self->mpAllocator != nullptr) {
        self->mpAllocator->Free(block, 0);
    }
}
