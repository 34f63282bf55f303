// The front end's side of the services lower subsystems reach it through, and its places in the game
// services' start-up: the UI components manager and the screen layer.
#include "game/rules/services/frontend_engine_services.h"

#include <new>

#include "foundation/memory/named_new.h"
#include "framework/services/flow_neighbour_services.h"
#include "framework/services/service_hooks.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/engine/overlay_hooks.h"
#include "frontend/engine/screen/screen_layer_start.h"
#include "frontend/engine/ui/ui_components_manager.h"

namespace FE {

// The hooks are built on the first call, so another file's static initialiser can use them
// whatever order the files start in. Callers share this one set by reference, and each hook is
// tested for null before use because it may not have been filled in yet.
OverlayHooks& GetOverlayHooks() {
    static OverlayHooks hooks;
    return hooks;
}

}  // namespace FE

namespace {

constexpr std::int32_t kFEDialogLevel = 100;  // dialogs are pushed at this priority or above

class cFrontEndEngineServices final : public iFrontEndEngineServices, public iFlowFrontEndServices {
public:
    // One object answers for both interfaces. It registers itself from its constructor, so the
    // services become available as soon as the global below is built.
    cFrontEndEngineServices() {
        Service<iFrontEndEngineServices>::Install(this);
        Service<iFlowFrontEndServices>::Install(this);
    }

    void Fade(const float targetAlpha, const std::uint32_t milliseconds, const bool showProgress) override {
        if (auto* fade = FE::GetOverlayHooks().fade) {
            fade(targetAlpha, milliseconds, showProgress);
        }
    }
    // With no interface present a pointer reads as disabled, and the two setters below quietly do
    // nothing.
    [[nodiscard]] bool GetPointerEnabled(const std::int32_t pointer) const override {
        return gFEngManager.mpFEInterface != nullptr && gFEngManager.mpFEInterface->GetPointerEnabled(pointer);
    }
    void SetPointerEnabled(const std::int32_t pointer, const bool enabled) override {
        if (gFEngManager.mpFEInterface != nullptr) {
            gFEngManager.mpFEInterface->SetPointerEnabled(pointer, enabled);
        }
    }
    void SetCurrentPointerEnabled(const bool enabled) override {
        if (gFEngManager.mpFEInterface != nullptr) {
            gFEngManager.mpFEInterface->SetCurrentPointerEnabled(enabled);
        }
    }
    // Pops from the top down until a package below the dialog level is uppermost. With priorities
    // 10, 100 and 120 in list order, 120 goes, then 100, and the walk stops at 10. A dialog lying
    // under a lower-priority package is not reached.
    void PopAllDialogPackages() override {
        FEngine* engine = gFEngManager.mpFEngine;
        if (engine == nullptr) {
            return;
        }
        // Each pop removes the top package; a package that will not go ends the walk.
        while (FEPackage* top = TopPackage(*engine)) {
            if (top->Priority < kFEDialogLevel) {
                return;
            }
            engine->PopDialogPackage(top);
            // The old pointer is only compared, not read, because the pop may have ended the
            // package's life. Without this test a refused pop would loop forever.
            if (TopPackage(*engine) == top) {
                return;
            }
        }
    }
    void SetModuleDisabled(const bool disabled) override { gFEngManager.SetDisabled(disabled); }
    void SetSubtitles(const bool on) override {
        if (auto* set = FE::GetOverlayHooks().setSubtitles) {
            set(on);
        }
    }

    void SetGameOSDHidden(const bool hidden) override {
        if (auto* set = FE::GetOverlayHooks().setGameOSDHidden) {
            set(hidden);
        }
    }
    void ResetInGamePrompts() override {
        if (auto* reset = FE::GetOverlayHooks().resetInGamePrompts) {
            reset();
        }
    }
    void ClearSubtitles() override {
        if (auto* clear = FE::GetOverlayHooks().clearSubtitles) {
            clear();
        }
    }

private:
    // The top is the last package in the list, found by walking all of it; an empty list gives
    // null, which ends the caller's loop.
    [[nodiscard]] static FEPackage* TopPackage(const FEngine& engine) {
        FEPackage* top = nullptr;
        for (FEPackage* p = engine.PackList.GetFirstPackage(); p != nullptr; p = static_cast<FEPackage*>(p->next)) {
            top = p;
        }
        return top;
    }
};

cFrontEndEngineServices gFrontEndEngineServices;

// A second call reuses the manager but runs Initialise again. The result is reached through
// GetSingletonPtr and not through the new pointer, so the constructor must have registered the
// object by then.
bool OpenUIComponentsManager(const char* allocationName) {
    if (FE::UIComponentsManager::GetSingletonPtr() == nullptr) {
        auto* manager = new (allocationName) FE::UIComponentsManager();  // lives for the whole run
        if (manager == nullptr) {
            return false;
        }
    }
    return FE::UIComponentsManager::GetSingletonPtr()->Initialise();
}

// The value itself carries nothing; initialising it runs the lambda, which installs both hooks
// during static initialisation.
const bool gFrontEndHooksInstalled = [] {
    KRELL::InstallServiceHook(KRELL::ExternalService::UIComponentsManager, {&OpenUIComponentsManager, nullptr});
    KRELL::InstallServiceHook(KRELL::ExternalService::ScreenFlowController, {&FE::StartScreenLayer, nullptr});
    return true;
}();

}  // namespace
