#include "animation/qrt_runtime.h"

#include <memory>

#include "animation/qrt_runtime/frame_cache.h"
#include "foundation/containers/default_allocator.h"

namespace {

constexpr std::uint32_t kFrameCacheEntries = 256;
constexpr std::uint32_t kFrameCacheBytes = 65536;
constexpr std::int32_t kBlendStackFrames = 12;

bool gInitialised = false;
std::unique_ptr<QV::QRT::AnimFrameCache> gFrameCache;
iAnimationServices::EventCallback gEventCallback = nullptr;

class cAnimationServices final : public iAnimationServices {
public:
    cAnimationServices() { Service<iAnimationServices>::Install(this); }
    void QRTInitialise(EventCallback callback) override { QV::QRT::Initialise(callback); }
    void QRTUtilsInit() override { QRTUtils::Init(); }
};

cAnimationServices gAnimationServices;

}  // namespace

namespace QV::QRT {
void Initialise(iAnimationServices::EventCallback callback) {
    gEventCallback = callback;
    if (!gInitialised) {
        gFrameCache = std::make_unique<QV::QRT::AnimFrameCache>(TOLV::Common::DefaultIAllocator::GetSingletonPtr(),
                                                                kFrameCacheEntries, kFrameCacheBytes,
                                                                kBlendStackFrames);
    }
    gInitialised = true;
}
bool IsInitialised() {
    return gInitialised;
}
}  // namespace QV::QRT

namespace QRTUtils {
void Init() {}
}  // namespace QRTUtils
