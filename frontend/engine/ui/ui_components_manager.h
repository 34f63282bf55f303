// The owner of the small heap the UI component groups take their child lists from.
#pragma once

#include "foundation/core/singleton.h"
#include "foundation/memory/allocator.h"

namespace KRELL {
class LocalAllocator;
}

namespace FE {

class UIComponentsManager : public Singleton<UIComponentsManager> {
public:
    static constexpr const char* kHeapName = "FE::UIComponentManager::LinkedList";
    static constexpr int kHeapSize = 4096;

    UIComponentsManager() = default;
    ~UIComponentsManager() override;

    // Creates the heap under the global allocator; false when it could not.
    bool Initialise();
    [[nodiscard]] QV::Allocator::ITaggedAllocator* Allocator() const;

private:
    KRELL::LocalAllocator* m_pInternalAllocator = nullptr;
};

}  // namespace FE
