/*
 * Builds one named local heap of kHeapSize on the first Initialise and hands it out through
 * Allocator, which returns null until then. Further Initialise calls keep that heap and only
 * report its state.
 */
#include "frontend/engine/ui/ui_components_manager.h"

#include <new>

#include "foundation/memory/global_allocator.h"
#include "foundation/memory/local_heap.h"
#include "foundation/memory/named_new.h"

namespace FE {

UIComponentsManager::~UIComponentsManager() {
    if (m_pInternalAllocator != nullptr) {
        // The heap was built by placement new in a separately obtained block, so its destructor is
        // run by hand before the block is given back.
        m_pInternalAllocator->~LocalAllocator();
        operator delete(static_cast<void*>(m_pInternalAllocator));
    }
}

bool UIComponentsManager::Initialise() {
    if (m_pInternalAllocator == nullptr) {
        void* const block = operator new(sizeof(KRELL::LocalAllocator), kHeapName);
        if (block == nullptr) {
            return false;
        }
        m_pInternalAllocator =
            new (block) KRELL::LocalAllocator(kHeapSize, kHeapName, 0, 0, 0, 0, KRELL::GlobalAllocator::GetSingleton());
    }
    return m_pInternalAllocator->IsInitialised();
}

QV::Allocator::ITaggedAllocator* UIComponentsManager::Allocator() const {
    return m_pInternalAllocator;
}

}  // namespace FE
