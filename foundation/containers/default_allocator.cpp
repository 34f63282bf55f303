#include "foundation/containers/default_allocator.h"

#include <new>

namespace TOLV::Common {

DefaultIAllocator* DefaultIAllocator::GetSingletonPtr() {
    // Never destroyed: holders released during static destruction (the string allocator among them)
    // may still call it, and its destruction would have nothing to do.
    alignas(DefaultIAllocator) static unsigned char storage[sizeof(DefaultIAllocator)];
    static DefaultIAllocator* const instance = new (storage) DefaultIAllocator();
    return instance;
}

void* DefaultIAllocator::Alloc(std::size_t size, const QV::TagValuePair*) { return ::operator new[](size, std::nothrow); }

void DefaultIAllocator::Free(void* block, std::size_t) { ::operator delete[](block); }

int DefaultIAllocator::AddRef() { return ++mRefCount; }

int DefaultIAllocator::Release() {
    if (mRefCount > 0) {
        --mRefCount;
    }
    return mRefCount;
}

}  // namespace TOLV::Common
