/*
 * Brings the front-end engine up in stages, steps it and takes it down. PreInit makes the heap and
 * memory pool, then Init creates the engine and its interface; mbSetupComplete turns true once
 * both exist, and the stepping and drawing paths test it before using the engine. Simulation
 * updates and paused-tick messages meet in Advance, which moves the engine, the interface and the
 * package records by the same step. ShutdownFEng empties the package list and hands over to
 * Deinit, which deletes both objects and clears the flag.
 */
#include "frontend/engine/manager/fe_manager.h"

#include <new>

#include "foundation/core/service.h"
#include "foundation/memory/global_allocator.h"
#include "foundation/memory/local_heap.h"
#include "foundation/memory/named_new.h"
#include "framework/clocks/dispatcher.h"
#include "framework/loop/loop_messages.h"
#include "framework/services/asset_handler.h"
#include "frontend/engine/button_nav.h"
#include "frontend/engine/colour_mapper.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_memory.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_asset_manager.h"
#include "frontend/engine/manager/fe_package_manager.h"
#include "frontend/engine/screen/screen_flow.h"
#include "render/framework/start_screen.h"

namespace {

constexpr std::uint16_t kPausedTickPriority = 0x8000;

// Initialising this constant is done for its side effect: UpdateFeng is stored in the start
// screen's hook during static initialisation, without waiting for any module call.
const bool gStartScreenDrawsTheFrontEnd = [] {
    gpStartScreenFrontEnd = &UpdateFeng;
    return true;
}();

}  // namespace

cFEngManager gFEngManager;

void UpdateFeng(sRenderView& /*view*/) {
    if (gFEngManager.mbSetupComplete && gFEngManager.mpFEngine != nullptr) {
        gFEngManager.mpFEngine->Render();
    }
    FE::ScreenFlowController::Render();
}

cFEngManager::~cFEngManager() {
    if (mpHeap != nullptr) {
        // The heap was built by placement new in a raw block, so its destructor is run by hand
        // before the block itself is released.
        mpHeap->~LocalAllocator();
        operator delete(static_cast<void*>(mpHeap));
    }
}

eCallResult cFEngManager::PreInit(QV::Allocator::ITaggedAllocator* /*allocator*/) {
    mbSetupComplete = false;
    mbPausedForSystemInterrupt = false;
    mpFocusPackage = nullptr;
    // A repeated PreInit keeps the existing heap; it is released in the destructor, not in DeInit
    // or Deinit.
    if (mpHeap == nullptr) {
        void* const block = operator new(sizeof(KRELL::LocalAllocator), kHeapName);
        if (block == nullptr) {
            return eCALL_FAILURE;
        }
        mpHeap =
            new (block) KRELL::LocalAllocator(kHeapSize, kHeapName, 0, 4, 0, 0, KRELL::GlobalAllocator::GetSingleton());
    }
    if (!mpHeap->IsInitialised()) {
        return eCALL_FAILURE;
    }
    mpAllocator = mpHeap;
    InitFEngMemoryPool(mpAllocator);
    return eCALL_SUCCESS;
}

void cFEngManager::DefragmentHeap() {
    if (mpHeap != nullptr) {
        mpHeap->DefragFreeSpace();
    }
}

eCallResult cFEngManager::Init() {
    mFengPackagesAllocated = 0;
    if (iVoskAssetHandlerRegistry* registry = Service<iVoskAssetHandlerRegistry>::Get()) {
        ButtonNavAssetHandler::Register(*registry);
        ColourMapAssetHandler::Register(*registry);
    }
    StartupFEng();
    // On a repeated Init with setup complete no second interface is allocated, because
    // SetInterface would refuse it.
    if (!mbSetupComplete && mpFEngine != nullptr) {
        SetInterface(new FEInterface);
    }
    LinkMsg(ZTS::iMsgPausedTick, nullptr, kPausedTickPriority);
    return eCALL_SUCCESS;
}

void cFEngManager::StartupFEng() {
    if (mbSetupComplete) {
        return;
    }
    InitFEngMemoryPool(mpAllocator);
    if (mpFEngine == nullptr) {
        mpFEngine = new FEngine;
    }
    mpFEngine->SetExecution(true);
    (void)mpFEngine->SetNumJoyPads(4);
    cFEngAssetManager::mSingleton.SetEngine(mpFEngine);
}

// On success the manager owns iface and Deinit deletes it; a refused interface is not stored. This
// is where mbSetupComplete becomes true, so StartupFEng alone does not start stepping or drawing.
void cFEngManager::SetInterface(FEInterface* iface) {
    if (mbSetupComplete || iface == nullptr || mpFEngine == nullptr) {
        return;
    }
    mpFEInterface = iface;
    iface->Init(mpFEngine);
    mpFEngine->SetInterface(iface);
    mbSetupComplete = true;
}

std::int32_t cFEngManager::TicksToUnits(const std::int32_t ticks) {
    // 100 ticks become 33 ms, then 33 * 1200 / 1000 = 39 units. The product is taken in 64 bits
    // because 32 bits would overflow beyond 1,789,569 ms, about half an hour.
    const std::int32_t ms = ticks / 3;
    return static_cast<std::int32_t>(static_cast<std::int64_t>(ms) * kUnitsPerSecond / 1000);
}

std::int32_t cFEngManager::SimStepUnits() {
    // The fraction is dropped: a rate of 1/32 gives 37.5, so 37 units.
    return static_cast<std::int32_t>(static_cast<float>(kUnitsPerSecond) * KRELL::Clocks::Dispatcher::GetSimRate());
}

// Callers must have checked mbSetupComplete, since the engine and interface are used here without
// a null test. The package manager is optional.
void cFEngManager::Advance(const std::int32_t units) {
    mpFEngine->Update(units, 0);
    mpFEInterface->Update();
    if (cFEPackageManager::mInstance != nullptr) {
        cFEPackageManager::mInstance->Update(units);
    }
}

eCallResult cFEngManager::SimUpdate(const cTime& now) {
    if (!mbSetupComplete || cFEngAssetManager::mSingleton.Count() == 0) {
        return eCALL_SUCCESS;
    }
    const cTime elapsed = now - mPrevTime;
    mPrevTime = now;
    Advance(TicksToUnits(elapsed.mTicks));
    return eCALL_SUCCESS;
}

void cFEngManager::HandleEvents(ZTS::CMsg& msg) {
    if (mbSetupComplete && ZTS::iMsgPausedTick.Is(msg) && !mbPausedForSystemInterrupt) {
        // A paused tick uses one fixed simulation step instead of a measured time, and leaves
        // mPrevTime alone.
        Advance(SimStepUnits());
    }
}

eCallResult cFEngManager::RenderUpdate(sRenderScene& /*scene*/, const cTime& /*time*/) {
    if (mpFEInterface != nullptr) {
        mpFEInterface->RenderUpdate();
    }
    return eCALL_SUCCESS;
}

eCallResult cFEngManager::Render(sRenderView& /*view*/, const cTime& /*time*/) {
    if (mbSetupComplete) {
        mpFEngine->Render();
    }
    return eCALL_SUCCESS;
}

// Undoes Init's handler registrations and message link. The engine and interface are deleted by
// Deinit, a separate method whose name differs only in case.
eCallResult cFEngManager::DeInit() {
    CloseFEngMemoryPool();
    UnLinkMsg(ZTS::iMsgPausedTick);
    if (iVoskAssetHandlerRegistry* registry = Service<iVoskAssetHandlerRegistry>::Get()) {
        ButtonNavAssetHandler::Unregister(*registry);
        ColourMapAssetHandler::Unregister(*registry);
    }
    return eCALL_SUCCESS;
}

void cFEngManager::ShutdownFEng() {
    if (!mbSetupComplete) {
        return;
    }
    // Each pass asks for the first package again, so the loop ends only when unloading has emptied
    // the list.
    while (FEPackage* package = mpFEngine->PackList.GetFirstPackage()) {
        if (!mpFEngine->UnloadPackage(package)) {
            package->Shutdown(mpFEInterface);
            // Leaving here prevents an endless loop on a package that cannot be unloaded and stays
            // first.
            break;
        }
    }
    Deinit();
}

// Both objects are shut down before either is deleted, and the pool closes after the deletes so
// that it is still open while their destructors run.
void cFEngManager::Deinit() {
    if (mpFEngine != nullptr) {
        mpFEngine->ReleaseAll();
        mpFEngine->Deinit();
    }
    if (mpFEInterface != nullptr) {
        mpFEInterface->DeInit();
    }
    delete mpFEInterface;
    delete mpFEngine;
    mpFEInterface = nullptr;
    mpFEngine = nullptr;
    cFEngAssetManager::mSingleton.SetEngine(nullptr);
    CloseFEngMemoryPool();
    mbSetupComplete = false;
}

// Matches by name hash, not by address: the first listed package with an object of the same hash
// wins, and the package still loading is tried last.
FEPackage* cFEngManager::GetPackageFromObject(const FEObject* object) const {
    if (object == nullptr || mpFEngine == nullptr) {
        return nullptr;
    }
    for (auto* p = mpFEngine->PackList.GetFirstPackage(); p != nullptr; p = static_cast<FEPackage*>(p->next)) {
        if (p->FindObjectByHash(object->NameHash) != nullptr) {
            return p;
        }
    }
    FEPackage* loading = mpFEngine->mpLoadingPackage;
    return loading != nullptr && loading->FindObjectByHash(object->NameHash) != nullptr ? loading : nullptr;
}
