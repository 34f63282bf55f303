#include "foundation/memory/named_new.h"

#include <new>

namespace named_new {

constexpr std::size_t kStandardAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

// The standard heap's alignment for a request, a power of two; 0 when the default serves.
std::size_t StandardAlignment(std::size_t alignment) {
    if (alignment <= kStandardAlignment) {
        return 0;
    }
    std::size_t power = kStandardAlignment;
    while (power < alignment) {
        power <<= 1;
    }
    return power;
}

// Standard new and new[] keep to their own forms, so that the sanitizers pair them with delete.
void* StandardNamedAlloc(std::size_t size, const QV::TagValuePair* tags, bool array) {
    std::uintptr_t alignment = 0;
    (void)QV::FindTag(tags, QV::TagValuePair::kAlignment, &alignment);
    if (const std::size_t power = StandardAlignment(alignment)) {
        const auto align = static_cast<std::align_val_t>(power);
        return array ? ::operator new[](size, align) : ::operator new(size, align);
    }
    return array ? ::operator new[](size) : ::operator new(size);
}

KRELL::NamedAllocFunction gNamedAlloc = &StandardNamedAlloc;

void* Named(std::size_t size, const char* name, const QV::TagValuePair* rest, bool array) {
    const QV::TagValuePair chain{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>(name), rest};
    return gNamedAlloc(size, &chain, array);
}

}  // namespace named_new

void* operator new(std::size_t size, const char* name) {
    return named_new::Named(size, name, nullptr, false);
}
void* operator new[](std::size_t size, const char* name) {
    return named_new::Named(size, name, nullptr, true);
}

void* operator new(std::size_t size, const char* name, const QV::TagValuePair& tags) {
    return named_new::Named(size, name, &tags, false);
}
void* operator new[](std::size_t size, const char* name, const QV::TagValuePair& tags) {
    return named_new::Named(size, name, &tags, true);
}

void* operator new[](std::size_t size, const char* name, int, unsigned int, const char*, int) {
    return named_new::Named(size, name, nullptr, true);
}

// The alignment is honoured: a block aligned only to the heap's default breaks callers that rely on it.
void* operator new[](std::size_t size, std::size_t alignment, std::size_t alignmentOffset, const char* name, int,
                     unsigned int, const char*, int) {
    const QV::TagValuePair offset{QV::TagValuePair::kAlignmentOffset, alignmentOffset, nullptr};
    const QV::TagValuePair align{QV::TagValuePair::kAlignment, alignment, &offset};
    return named_new::Named(size, name, &align, true);
}

void operator delete(void* block, const char*) noexcept {
    ::operator delete(block);
}
void operator delete[](void* block, const char*) noexcept {
    ::operator delete[](block);
}
void operator delete(void* block, const char*, const QV::TagValuePair&) noexcept {
    ::operator delete(block);
}
void operator delete[](void* block, const char*, const QV::TagValuePair&) noexcept {
    ::operator delete[](block);
}
void operator delete[](void* block, const char*, int, unsigned int, const char*, int) noexcept {
    ::operator delete[](block);
}
void operator delete[](void* block, std::size_t alignment, std::size_t, const char*, int, unsigned int, const char*,
                       int) noexcept {
    KRELL::ReleaseAligned(block, alignment);
}

namespace KRELL {
void SetNamedAllocFunction(NamedAllocFunction function) {
    named_new::gNamedAlloc = function != nullptr ? function : &named_new::StandardNamedAlloc;
}

// In the game both forms reach the game heap; on the standard heap the aligned delete must match.
void ReleaseAligned(void* block, std::size_t alignment) noexcept {
    if (const std::size_t power = named_new::StandardAlignment(alignment)) {
        ::operator delete[](block, static_cast<std::align_val_t>(power));
    } else {
        ::operator delete[](block);
    }
}
}  // namespace KRELL
