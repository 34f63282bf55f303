// Animation frames (the pose of every frame slot, the game movement and the blend-shape weights at one
// moment) and the blend stack: the fixed pool of frame records that anim-tree evaluation takes, combines
// and gives back, so that evaluation never allocates.
#pragma once
#include <cstddef>
#include <cstdint>

#include "animation/anim_view_info.h"
#include "animation/qrt_runtime/chr_image_limits.h"
#include "animation/qrt_runtime/skeleton_filter.h"
#include "foundation/memory/allocator.h"

inline constexpr std::int32_t kChrCntlGameMovementBit = 130;  // the mask bit of the game-movement channel
inline constexpr std::int32_t kChrCntlFrameMaskBits = 131;
inline constexpr std::int32_t kChrCntlFrameMaskWords = 5;

// Rotation (0, 0, 0, 1), translation (0, 0, 0, 1).
[[nodiscard]] ChrCntl_Transform ChrCntl_IdentityTransform();

struct ChrCntl_AnimFrame {
    std::uint32_t flags;  // upper half of the motion's compression word
    ChrCntl_Transform gameMovement;
    float blendShapeWeight[kChrCntlMaxBlendShapes];
    ChrCntl_Transform transform[kChrCntlFrameSlots];
    ChrCntl_Transform absoluteGM;
};

// A mask over a record's own five words; records are never copied, so the view cannot dangle.
struct ChrCntl_AnimFrameSFRef {
    ChrCntl_AnimFrameSFRef() : filter(bits, kChrCntlFrameMaskBits) {}
    ChrCntl_AnimFrameSFRef(const ChrCntl_AnimFrameSFRef&) = delete;
    ChrCntl_AnimFrameSFRef& operator=(const ChrCntl_AnimFrameSFRef&) = delete;

    std::uint32_t bits[kChrCntlFrameMaskWords] = {};
    QV::QRT::SkeletonFilter filter;
};

struct ChrCntl_AnimFrameRef {
    ChrCntl_AnimFrame frame;
    ChrCntl_AnimFrameSFRef sfRef;
    std::int32_t id = -1;  // index in the stack while in use, -1 while free

    [[nodiscard]] QV::QRT::SkeletonFilter& Mask() { return sfRef.filter; }
    [[nodiscard]] const QV::QRT::SkeletonFilter& Mask() const { return sfRef.filter; }
};

struct ChrCntl_AnimFrameBlendStack {
    std::int32_t m_index = 0;  // where the next search starts
    std::int32_t m_CurAnimFrameCount = 0;
    std::int32_t m_MaxAnimFrameCount = 0;
    std::int32_t m_maxBlendFrames = 0;
    QV::Allocator::IAllocator* m_pAllocator = nullptr;
    ChrCntl_AnimFrameRef* m_frames = nullptr;
};

extern ChrCntl_AnimFrameBlendStack* gpAnimFrameBlendStack;

// A block of the runtime's own, named and aligned through the allocator's tags.
[[nodiscard]] void* ChrCntl_AllocNamed(QV::Allocator::IAllocator* allocator, std::size_t size, const char* name,
                                       std::uintptr_t alignment);

// False when a stack exists already, the count is not positive or the allocator gives nothing.
bool ChrCntl_AnimFrame_CreateBlendStack(std::int32_t maxBlendFrames, QV::Allocator::IAllocator* allocator);
void ChrCntl_AnimFrame_DestroyBlendStack(QV::Allocator::IAllocator* allocator);
// The next free record in ring order; null when every record is in use or there is no stack.
[[nodiscard]] ChrCntl_AnimFrameRef* ChrCntl_AnimFrame_AllocateFrame();
void ChrCntl_AnimFrame_ReleaseFrame(ChrCntl_AnimFrameRef* frameRef);
// Every record free again: what an evaluation forgot to give back is reclaimed.
void ChrCntl_AnimFrame_ResetBlendStack();
