#include "animation/qrt_runtime.h"

namespace {

bool gInitialised = false;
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
    gInitialised = true;
}
bool IsInitialised() {
    return gInitialised;
}
}  // namespace QV::QRT

namespace QRTUtils {
void Init() {}
}  // namespace QRTUtils
