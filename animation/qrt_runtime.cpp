/*
 * Starts the character animation runtime and holds its two shared pointers, the sub-heap and the
 * character allocator. A static service object installs itself while the program loads, and a call
 * through that interface reaches Initialise. The first call makes the sub-heap, sets it as the
 * character allocator and then builds the caches on it, in that order because both caches are
 * handed the heap.
 */
#include "animation/qrt_runtime.h"

#include "animation/qrt_runtime/anim_trace.h"
#include "animation/qrt_runtime/frame_cache.h"
#include "animation/qrt_runtime/motion_events.h"
#include "animation/qrt_runtime/skeleton_filter_cache.h"
#include "foundation/memory/global_allocator.h"
#include "framework/commandline/command_line.h"
#include "foundation/memory/local_heap.h"
#include "foundation/memory/named_new.h"

namespace {

constexpr std::uint32_t kFrameCacheEntries = 256;
constexpr std::uint32_t kFrameCacheBytes = 65536;
constexpr std::int32_t kBlendStackFrames = 12;

// Made once and kept for the program's life, as the runtime's users may run until its end.
KRELL::LocalAllocator* gpQRTAllocator = nullptr;
QV::Allocator::IAllocator* gpCharacterAllocator = nullptr;

class cAnimationServices final : public iAnimationServices {
public:
    cAnimationServices() { Service<iAnimationServices>::Install(this); }
    // The dropped result tells nothing, as Initialise returns true on every path.
    void QRTInitialise(EventCallback callback) override { static_cast<void>(QV::QRT::Initialise(callback)); }
    void QRTUtilsInit() override { QRTUtils::Init(); }
};

cAnimationServices gAnimationServices;

}  // namespace

namespace QV::QRT {
bool Initialise(iAnimationServices::EventCallback callback) {
    if (gpQRTAllocator == nullptr) {
        KRELL::GlobalAllocator* heap = KRELL::GlobalAllocator::GetSingleton();
        gpQRTAllocator = new ("QV::QRT::Initialise")
            KRELL::LocalAllocator(kQRTAllocatorBytes, "QRTAllocator", 0, 4, 0, 0, heap);
        Character_SetAllocator(gpQRTAllocator);
        static_cast<void>(new ("QRT::Initalise::SkeletonFilterCache") SkeletonFilterCache(gpQRTAllocator));
        static_cast<void>(new ("QRT::Initialise::AnimFrameCache")
                              AnimFrameCache(gpQRTAllocator, kFrameCacheEntries, kFrameCacheBytes, kBlendStackFrames));
    }
    // Stands outside the first-call block, so a later call replaces the callback and reads the
    // trace option again but keeps the heap and caches.
    ChrCntl_EventsOut_RegisterEventHandler(callback);
    AnimTrace_Enable(KRELL::Framework::CommandLine::FindOption(kAnimTraceOption));
    return true;
}
bool IsInitialised() {
    return gpQRTAllocator != nullptr;
}
KRELL::LocalAllocator* QRTAllocator() {
    return gpQRTAllocator;
}
}  // namespace QV::QRT

// Holds one reference on the current allocator for as long as it is set. Null is accepted and
// leaves none set.
void Character_SetAllocator(QV::Allocator::IAllocator* allocator) {
    if (gpCharacterAllocator != nullptr) {
        gpCharacterAllocator->Release();
    }
    gpCharacterAllocator = allocator;
    if (gpCharacterAllocator != nullptr) {
        gpCharacterAllocator->AddRef();
    }
}
QV::Allocator::IAllocator* Character_GetAllocator() {
    return gpCharacterAllocator;
}
// Returns the same pointer as Character_GetAllocator, so Character_SetAllocator changes both.
QV::Allocator::IAllocator* GetInstVarsAllocator() {
    return gpCharacterAllocator;
}

namespace QRTUtils {
void Init() {}
}  // namespace QRTUtils
