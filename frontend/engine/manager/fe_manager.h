// The front-end module: creates the engine and its game interface, drives the engine's clock from the
// game's (also while the game is paused, unless the system menu paused it) and draws it.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "framework/messages/event_handler.h"
#include "framework/modules/module.h"

namespace KRELL {
class LocalAllocator;
}

class FEInterface;
class FEngine;
class FEObject;
class FEPackage;

class cFEngManager : public iModule, public ZTS::CEventHandler {
public:
    static constexpr std::int32_t kUnitsPerSecond = 1200;
    static constexpr const char* kHeapName = "cFEngManager::Static::MISC";
    static constexpr std::int32_t kHeapSize = 0x100000;

    ~cFEngManager() override;

    [[nodiscard]] const char* GetpModuleName() const override { return "FEngManager"; }
    // Makes the module's own heap under the global allocator; the engine allocates from it.
    eCallResult PreInit(QV::Allocator::ITaggedAllocator* allocator) override;
    eCallResult Init() override;
    eCallResult DeInit() override;
    eCallResult SimUpdate(const cTime& now) override;
    eCallResult RenderUpdate(sRenderScene& scene, const cTime& time) override;
    eCallResult Render(sRenderView& view, const cTime& time) override;
    void HandleEvents(ZTS::CMsg& msg) override;

    void StartupFEng();
    void SetInterface(FEInterface* iface);
    void ShutdownFEng();
    void Deinit();
    [[nodiscard]] FEPackage* GetPackageFromObject(const FEObject* object) const;
    void DefragmentHeap();

    // Game ticks (3000 a second) to front-end units: whole milliseconds first, both steps truncated.
    [[nodiscard]] static std::int32_t TicksToUnits(std::int32_t ticks);
    // The front-end units of one simulation step.
    [[nodiscard]] static std::int32_t SimStepUnits();

    std::int32_t mFengPackagesAllocated = 0;
    bool mbSetupComplete = false;
    bool mbPausedForSystemInterrupt = false;
    FEInterface* mpFEInterface = nullptr;
    FEngine* mpFEngine = nullptr;
    cTime mPrevTime{0};
    QV::Allocator::ITaggedAllocator* mpAllocator = nullptr;
    FEPackage* mpFocusPackage = nullptr;

private:
    KRELL::LocalAllocator* mpHeap = nullptr;
    void Advance(std::int32_t units);
};

extern cFEngManager gFEngManager;

// The start screen's standalone frame: the engine drawn (once set up), then the screen layer.
void UpdateFeng(sRenderView& view);
