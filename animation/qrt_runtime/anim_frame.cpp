/*
 * Keeps one global pool of animation frame records that is handed out as a ring, next to small
 * helpers for filters, named allocation and the identity transform.
 * ChrCntl_AnimFrame_CreateBlendStack must run before a frame can be allocated. A record is in use
 * while its id is 0 or more and free at -1, and m_CurAnimFrameCount has to agree with these ids,
 * so both change together.
 */
#include "animation/qrt_runtime/anim_frame.h"

#include <new>

ChrCntl_AnimFrameBlendStack* gpAnimFrameBlendStack = nullptr;

namespace {

constexpr std::uintptr_t kBlendStackAlignment = 16;

}  // namespace

namespace QV::QRT {
// Whole words are compared, so bits past the last bone must match too.
bool SkeletonFilter::operator==(const SkeletonFilter& other) const {
    if (m_boneCount != other.m_boneCount) {
        return false;
    }
    for (std::int32_t w = 0; w < WordCount(); ++w) {
        if (m_buffer[w] != other.m_buffer[w]) {
            return false;
        }
    }
    return true;
}
}  // namespace QV::QRT

// Passes alignment and name as two linked tags. They live on this call's stack, so the chain is
// valid only until Alloc returns.
void* ChrCntl_AllocNamed(QV::Allocator::IAllocator* allocator, std::size_t size, const char* name,
                         std::uintptr_t alignment) {
    const QV::TagValuePair align{QV::TagValuePair::kAlignment, alignment, nullptr};
    const QV::TagValuePair tags{QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>(name), &align};
    return allocator->Alloc(size, &tags);
}

ChrCntl_Transform ChrCntl_IdentityTransform() {
    ChrCntl_Transform t;
    t.rotation = cQuat(0.0f, 0.0f, 0.0f, 1.0f);
    t.translation = cVector(0.0f, 0.0f, 0.0f, 1.0f);
    return t;
}

// Refuses a second stack and leaves the first as it is. The global pointer is set last, once all
// records are constructed, and a failure on the way leaves nothing allocated.
bool ChrCntl_AnimFrame_CreateBlendStack(std::int32_t maxBlendFrames, QV::Allocator::IAllocator* allocator) {
    if (gpAnimFrameBlendStack != nullptr || maxBlendFrames <= 0 || allocator == nullptr) {
        return false;
    }
    void* header = ChrCntl_AllocNamed(allocator, sizeof(ChrCntl_AnimFrameBlendStack),
                              "QRT::ChrCntl_AnimFrameBlendStack::ChrCntl_AnimFrame_CreateBlendStack", alignof(void*));
    if (header == nullptr) {
        return false;
    }
    const std::size_t bytes = sizeof(ChrCntl_AnimFrameRef) * static_cast<std::size_t>(maxBlendFrames);
    void* records = ChrCntl_AllocNamed(allocator, bytes, "QRT::ChrCntl_AnimFrameBlendStack::ChrCntl_AnimFrameBlendStack",
                               kBlendStackAlignment);
    if (records == nullptr) {
        allocator->Free(header, sizeof(ChrCntl_AnimFrameBlendStack));
        return false;
    }
    auto* stack = new (header) ChrCntl_AnimFrameBlendStack{};
    stack->m_maxBlendFrames = maxBlendFrames;
    stack->m_pAllocator = allocator;
    stack->m_frames = static_cast<ChrCntl_AnimFrameRef*>(records);
    for (std::int32_t i = 0; i < maxBlendFrames; ++i) {
        new (&stack->m_frames[i]) ChrCntl_AnimFrameRef{};  // mask of 131 bits, cleared; id -1
    }
    gpAnimFrameBlendStack = stack;
    return true;
}

// The records go back through the stored allocator and the header through the argument, so pass
// the allocator that the stack was created with. The records are freed first because their address
// and count are read from the header.
void ChrCntl_AnimFrame_DestroyBlendStack(QV::Allocator::IAllocator* allocator) {
    ChrCntl_AnimFrameBlendStack* stack = gpAnimFrameBlendStack;
    if (stack == nullptr) {
        return;
    }
    gpAnimFrameBlendStack = nullptr;
    stack->m_pAllocator->Free(stack->m_frames, sizeof(ChrCntl_AnimFrameRef) * stack->m_maxBlendFrames);
    if (allocator != nullptr) {
        allocator->Free(stack, sizeof(ChrCntl_AnimFrameBlendStack));
    }
}

ChrCntl_AnimFrameRef* ChrCntl_AnimFrame_AllocateFrame() {
    ChrCntl_AnimFrameBlendStack* stack = gpAnimFrameBlendStack;
    if (stack == nullptr || stack->m_CurAnimFrameCount >= stack->m_maxBlendFrames) {
        return nullptr;  // never hand out a record that is in use
    }
    // Looks for a free record from m_index onwards. If slot 0 is still held and slot 1 is free,
    // m_index moves from 0 to 1, the caller gets id 1 and the next search starts at 2; after the
    // last slot it wraps to 0.
    for (std::int32_t looked = 0; looked < stack->m_maxBlendFrames; ++looked) {
        if (stack->m_frames[stack->m_index].id < 0) {
            break;
        }
        stack->m_index = (stack->m_index + 1) % stack->m_maxBlendFrames;
    }
    ++stack->m_CurAnimFrameCount;
    if (stack->m_CurAnimFrameCount > stack->m_MaxAnimFrameCount) {
        stack->m_MaxAnimFrameCount = stack->m_CurAnimFrameCount;
    }
    ChrCntl_AnimFrameRef* record = &stack->m_frames[stack->m_index];
    // Only the id is written, so a reused record still holds what its last user left in it.
    record->id = stack->m_index;
    stack->m_index = (stack->m_index + 1) % stack->m_maxBlendFrames;
    return record;
}

// A second release of the same record finds id -1 and returns, so the count drops only once.
void ChrCntl_AnimFrame_ReleaseFrame(ChrCntl_AnimFrameRef* frameRef) {
    if (frameRef == nullptr || frameRef->id < 0) {
        return;
    }
    frameRef->id = -1;
    if (gpAnimFrameBlendStack != nullptr) {
        --gpAnimFrameBlendStack->m_CurAnimFrameCount;
    }
}

// Frees all records at once, so pointers handed out earlier must no longer be used: their slots
// will be given to new callers. The peak in m_MaxAnimFrameCount is kept.
void ChrCntl_AnimFrame_ResetBlendStack() {
    ChrCntl_AnimFrameBlendStack* stack = gpAnimFrameBlendStack;
    if (stack == nullptr) {
        return;
    }
    stack->m_index = 0;
    stack->m_CurAnimFrameCount = 0;
    for (std::int32_t i = 0; i < stack->m_maxBlendFrames; ++i) {
        stack->m_frames[i].id = -1;
    }
}
