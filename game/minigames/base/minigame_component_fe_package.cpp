#include "game/minigames/base/minigame_component_fe_package.h"

#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/screens/vantor_feng.h"
#include "game/minigames/fe/feng_object.h"

namespace {

// Runs a plain function on every object of a walk; never stops it early.
class cMGFEP_Internal_FECallback : public FEObjectCallback {
public:
    cMGFEP_Internal_FECallback(void (*fn)(FEObject*, void*), void* userData) : mfpCallback(fn), mpUserData(userData) {}
    bool Callback(FEObject* object) override {
        mfpCallback(object, mpUserData);
        return true;
    }

private:
    void (*mfpCallback)(FEObject*, void*);
    void* mpUserData;
};

}  // namespace

void cMiniGameComponentFEPackage::Create() {
    cMiniGameComponent::Create();
    mpFEPackage = nullptr;
    mpRootGroup = nullptr;
}

void cMiniGameComponentFEPackage::PushPackage(const char* name, std::uint32_t controlMask) {
    VantorFEng::PushPackage(name, controlMask, &cMiniGameComponentFEPackage::PackageLoadedCallback, this);
}

void cMiniGameComponentFEPackage::PushPackage(const char* name) {
    PushPackage(name, VantorFEng::DetermineControlMask());
}

void cMiniGameComponentFEPackage::PackageLoadedCallback(FEPackage* package, void* component) {
    auto* self = static_cast<cMiniGameComponentFEPackage*>(component);
    if (package == nullptr || self == nullptr) {
        return;
    }
    --package->Priority;
    self->mpFEPackage = package;
    FEObject* root = package->FindObjectByHash(kRootGroupHash);
    self->mpRootGroup = root != nullptr && root->Type == FE_Group ? static_cast<FEGroup*>(root) : nullptr;
}

void cMiniGameComponentFEPackage::Init() {
    cMiniGameComponent::Init();
    mRootGroupWrapper.Init(mpRootGroup);
}

void cMiniGameComponentFEPackage::Deinit() {
    mRootGroupWrapper.Deinit();
    cMiniGameComponent::Deinit();
}

void cMiniGameComponentFEPackage::Destroy() {
    if (mpFEPackage != nullptr) {
        // The pop waits for the front end's next update, and the game's exit lifts the fade at once: hidden
        // now, the package is not drawn once more over the screen that follows.
        if (mpRootGroup != nullptr) {
            HideFEngObject(mpRootGroup);
        }
        VantorFEng::PopPackage(mpFEPackage);
    }
    mpFEPackage = nullptr;
    mpRootGroup = nullptr;
    cMiniGameComponent::Destroy();
}

FEObject* cMiniGameComponentFEPackage::GetFEngObject(std::uint32_t hash) const {
    return mpRootGroup != nullptr ? mpRootGroup->FindChildRecursive(hash) : nullptr;
}

void cMiniGameComponentFEPackage::ForAllObjects(void (*fn)(FEObject*, void*), void* userData) const {
    if (mpRootGroup == nullptr || fn == nullptr) {
        return;
    }
    cMGFEP_Internal_FECallback callback(fn, userData);
    mpRootGroup->ForAllChildren(callback);
}
