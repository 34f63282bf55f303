// Links between effect records held by console address, as a loaded image holds them: set, followed,
// unlinked and appended; and the zeroed console-memory blocks that records built on the heap live in, so
// that their links can lead to them.
#pragma once
#include <cstddef>
#include <cstring>
#include <new>

#include "effects/pyra_runtime/pyra_image.h"
#include "foundation/memory/allocator.h"
#include "platform/os/os_address_space.h"

namespace Pyra {

inline void SetLink(Bin::Link& link, const void* record) {
    link.Set(static_cast<std::int32_t>(Host::AddressSpace::ToConsole(record)));
}

// Removes a record from a list linked through its mpNext fields; false when it is not there.
template <class T>
bool Unlink(T*& head, T* record) {
    if (head == record) {
        head = Follow<T>(record->mpNext);
        return true;
    }
    for (T* r = head; r != nullptr; r = Follow<T>(r->mpNext)) {
        if (Follow<T>(r->mpNext) == record) {
            r->mpNext.Set(record->mpNext.Get());
            return true;
        }
    }
    return false;
}

// The same for a list whose head is itself a link field.
template <class T>
bool Unlink(Bin::Link& head, T* record) {
    T* first = Follow<T>(head);
    const bool found = Unlink(first, record);
    SetLink(head, first);
    return found;
}

// Puts a record at the end of a list whose head is a link field.
template <class T>
void Append(Bin::Link& head, T* record) {
    record->mpNext.Set(0);
    Bin::Link* at = &head;
    while (T* r = Follow<T>(*at)) {
        at = &r->mpNext;
    }
    SetLink(*at, record);
}

// A zeroed block in console memory; null when the allocator has none or gives memory that no link can
// reach.
[[nodiscard]] inline void* RecordAlloc(QV::Allocator::ICoreAllocator* allocator, std::size_t size, std::uint32_t align,
                                       const char* name) {
    void* const block = allocator != nullptr ? allocator->Alloc(size, name, 0, align, 0) : nullptr;
    if (block == nullptr) {
        return nullptr;
    }
    if (!Host::AddressSpace::ContainsHost(block, size)) {
        allocator->Free(block, 0);
        return nullptr;
    }
    std::memset(block, 0, size);
    return block;
}

inline void RecordFree(QV::Allocator::ICoreAllocator* allocator, void* block) {
    if (allocator != nullptr && block != nullptr) {
        allocator->Free(block, 0);
    }
}

}  // namespace Pyra

namespace Pyra {

// A definition's part joins its manager's list: every descriptor of it names the definition, and the part
// goes on the front.
template <class Descriptor, class Part>
void PartAttach(Part*& head, Part* part, const void* definition) {
    if (part == nullptr) {
        return;
    }
    for (auto* d = Follow<Descriptor>(part->mpDescriptors); d != nullptr; d = Follow<Descriptor>(d->mpNext)) {
        SetLink(d->mpDef, definition);
    }
    (void)Unlink(head, part);
    SetLink(part->mpNext, head);
    head = part;
}

template <class Part>
void PartRemove(Part*& head, Part* part) {
    if (part != nullptr && Unlink(head, part)) {
        part->mpNext.Set(0);
    }
}

// The running instances of parts, one emitter each, in a list of native records newest first.
template <class Emitter, class Part, class Bindings>
void EmitterPush(Emitter*& head, QV::Allocator::ICoreAllocator* allocator, Part* part, Bindings* bindings,
                 const char* name) {
    if (part == nullptr || bindings == nullptr || part->mpDescriptors.Get() == 0 || allocator == nullptr) {
        return;
    }
    if (void* const block = allocator->Alloc(sizeof(Emitter), name, 0, alignof(Emitter), 0)) {
        head = new (block) Emitter{part, bindings, head};
    }
}

// Every emitter of that part and those bindings is unlinked and handed to release.
template <class Emitter, class Part, class Bindings, class Release>
void EmitterRemove(Emitter*& head, const Part* part, const Bindings* bindings, Release release) {
    Emitter** link = &head;
    while (Emitter* e = *link) {
        if (e->mpEffect == part && e->mpBindings == bindings) {
            *link = e->mpNext;
            release(e);
        } else {
            link = &e->mpNext;
        }
    }
}

}  // namespace Pyra
