/*
 * Runs the intro and instruction screens on top of packages that arrive some time after Create.
 * Each screen's Update does nothing until its packages are loaded, then initialises them once and
 * passes the time on. Deinit undoes that only if it happened, and Destroy follows while the
 * packages are still loaded. The pointer is switched on and off by the shared base package class,
 * which the intro foreground and the instruction background use.
 */
#include "game/minigames/screens/intro_instruction_screens.h"

#include "frontend/engine/feng/fe_hash.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/screens/fe_menu_screen.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/services/frontend_engine_services.h"

namespace {

constexpr std::uint32_t kStartObjectHash = 0x1B9525A3u;
constexpr std::uint32_t kStartScriptHash = 0x249DB7B7u;
constexpr float kInstructionsWidth = 300.0f;

// Without a front-end service the request is simply dropped.
void SetPointerEnabled(bool enabled) {
    if (iFrontEndEngineServices* fe = Service<iFrontEndEngineServices>::Get()) {
        fe->SetCurrentPointerEnabled(enabled);
    }
}

}  // namespace

// The base class is initialised first, and the start script is looked up on an object of this
// package. A package lacking the object or the script still initialises, with nothing started.
void cMGComponentScreenPackage::Init() {
    cMiniGameComponentFEPackage::Init();
    SetPointerEnabled(true);
    if (FEObject* object = GetFEngObject(kStartObjectHash)) {
        if (FEScript* script = object->FindScript(kStartScriptHash)) {
            object->SetScript(script, false);
        }
    }
}

void cMGComponentScreenPackage::Deinit() {
    cMiniGameComponentFEPackage::Deinit();
    SetPointerEnabled(false);
}

void cMGComponentIntroScreen_Foreground::Create(const char* name) {
    cMiniGameComponentFEPackage::Create();
    PushPackage(name);
}

void cMGComponentIntroScreen::Create(const char* name) {
    cMiniGameComponent::Create();
    mForeground.Create(name);
    mbIsInitialised = false;
}

void cMGComponentIntroScreen::Update(const cTime* time) {
    if (!mForeground.IsLoaded()) {
        return;
    }
    // Init waits for the first update with a loaded package, since the package is not there yet
    // when Create returns.
    if (!mbIsInitialised) {
        mForeground.Init();
        mbIsInitialised = true;
    }
    mForeground.Update(time);
}

// Clearing the flag makes a second call harmless and lets a later update initialise the foreground
// again.
void cMGComponentIntroScreen::Deinit() {
    if (mForeground.IsLoaded() && mbIsInitialised) {
        mForeground.Deinit();
        mbIsInitialised = false;
    }
}

void cMGComponentIntroScreen::Destroy() {
    if (mForeground.IsLoaded()) {
        mForeground.Destroy();
    }
}

void cMGComponentInstructionScreen_Background::Create() {
    cMiniGameComponentFEPackage::Create();
    PushPackage(kPackage);
}

void cMGComponentInstructionScreen_Foreground::Create(const char* name) {
    cMiniGameComponentFEPackage::Create();
    // Pushed directly rather than through PushPackage, so that this class's own call-back runs on
    // loading; "this" comes back as its component argument.
    VantorFEng::PushPackage(name, VantorFEng::DetermineControlMask(),
                            &cMGComponentInstructionScreen_Foreground::PackageLoadedCallback, this);
}

void cMGComponentInstructionScreen_Foreground::PackageLoadedCallback(FEPackage* package, void* component) {
    // The base call-back runs before the null check, so it is told about a null package too.
    cMiniGameComponentFEPackage::PackageLoadedCallback(package, component);
    if (package == nullptr) {
        return;
    }
    FEObject* text = package->FindObjectByHash(FEHashUpper("MiniGame_Instructions"));
    // The type is checked first because the cast below is unchecked and only valid for a string
    // object.
    if (text != nullptr && text->Type == FE_String) {
        cFeMenuScreen::ScaleFEStringToFit(static_cast<FEString*>(text), kInstructionsWidth);
    }
}

void cMGComponentInstructionScreen::Create(const char* name) {
    cMiniGameComponent::Create();
    mBackground.Create();
    mForeground.Create(name);
    mbIsInitialised = false;
}

void cMGComponentInstructionScreen::Update(const cTime* time) {
    if (!IsLoaded()) {
        return;
    }
    // Both packages are loaded by now, so background and foreground are initialised in the same
    // update and one flag serves for both.
    if (!mbIsInitialised) {
        mBackground.Init();
        mForeground.Init();
        mbIsInitialised = true;
    }
    mBackground.Update(time);
    mForeground.Update(time);
}

void cMGComponentInstructionScreen::Deinit() {
    if (IsLoaded() && mbIsInitialised) {
        mBackground.Deinit();
        mForeground.Deinit();
        mbIsInitialised = false;
    }
}

void cMGComponentInstructionScreen::Destroy() {
    if (IsLoaded()) {
        mForeground.Destroy();
        mBackground.Destroy();
    }
}
