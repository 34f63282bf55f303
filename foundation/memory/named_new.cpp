#include "foundation/memory/named_new.h"

#include <new>

namespace {

void* StandardNamedAlloc(std::size_t size, const char*) { return ::operator new(size); }

KRELL::NamedAllocFunction gNamedAlloc = &StandardNamedAlloc;

}  // namespace

void* operator new(std::size_t size, const char* name) { return gNamedAlloc(size, name); }
void* operator new[](std::size_t size, const char* name) { return gNamedAlloc(size, name); }
void operator delete(void* block, const char*) noexcept { ::operator delete(block); }
void operator delete[](void* block, const char*) noexcept { ::operator delete[](block); }

namespace KRELL {
void SetNamedAllocFunction(NamedAllocFunction function) { gNamedAlloc = function != nullptr ? function : &StandardNamedAlloc; }
}  // namespace KRELL
