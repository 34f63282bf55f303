#include "effects/pyra_module.h"

eCallResult cPyraModule::PreInit(QV::Allocator::ITaggedAllocator* allocator) {
    mpAllocator = allocator;
    mTimeOverrideFlag = 0;
    return eCALL_SUCCESS;
}
