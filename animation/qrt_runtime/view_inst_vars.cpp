/*
 * Gives an animation view four instance-variable records, its own and one for each of three
 * earlier states, and takes them back. Setup settles on an allocator, holds a reference to it in
 * the view and fills in whichever records are still null, so a repeated call neither replaces a
 * record nor takes a second reference. Teardown frees the records through that stored allocator
 * and then drops the reference.
 */
#include "animation/qrt_runtime/anim_view.h"

#include <cstdint>
#include <new>

#include "animation/qrt_runtime.h"
#include "foundation/containers/default_allocator.h"

namespace {

ChrCntl_InstVars* NewRecord(QV::Allocator::IAllocator* allocator) {
    static const char* const kName = "QRT::ChrCntl_AnimView_InitInstVars";
    const QV::TagValuePair tags{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>(kName), nullptr};
    void* const block = allocator->Alloc(sizeof(ChrCntl_InstVars), &tags);
    // Placement new must not be given a null block, so a failed allocation is passed on as null.
    return block != nullptr ? new (block) ChrCntl_InstVars : nullptr;
}

void FreeRecord(QV::Allocator::IAllocator* allocator, ChrCntl_InstVars*& record) {
    if (record == nullptr) {
        return;
    }
    record->~ChrCntl_InstVars();
    allocator->Free(record, sizeof(ChrCntl_InstVars));
    record = nullptr;
}

}  // namespace

bool ChrCntl_AnimView_InitInstVars(ChrCntl_AnimViewInfo_s* view) {
    if (view->instVarsAllocator == nullptr) {
        // Views set up before the runtime starts (tools, tests) take the plain heap.
        QV::Allocator::IAllocator* allocator = GetInstVarsAllocator();
        view->instVarsAllocator = allocator != nullptr ? allocator : TOLV::Common::DefaultIAllocator::GetSingletonPtr();
        view->instVarsAllocator->AddRef();
    }
    ChrCntl_InstVars** const records[] = {&view->instVars, &view->prevState[0].instVars, &view->prevState[1].instVars,
                                          &view->prevState[2].instVars};
    for (ChrCntl_InstVars** const record : records) {
        if (*record == nullptr) {
            *record = NewRecord(view->instVarsAllocator);
            // Records made so far stay on the view; a later call tries again for the null ones.
            if (*record == nullptr) {
                return false;
            }
        }
    }
    return true;
}

void ChrCntl_AnimView_DeInitInstVars(ChrCntl_AnimViewInfo_s* view) {
    QV::Allocator::IAllocator* const allocator = view->instVarsAllocator;
    if (allocator == nullptr) {
        return;
    }
    FreeRecord(allocator, view->instVars);
    for (ChrCntl_PrevStateInfo& slot : view->prevState) {
        FreeRecord(allocator, slot.instVars);
    }
    // The records go back first, since this reference may be the last one that keeps the
    // allocator.
    allocator->Release();
    view->instVarsAllocator = nullptr;
}
