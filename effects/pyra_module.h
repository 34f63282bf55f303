// The effects module. It starts the effects runtime and drives it once a frame for every render view.
// Callers elsewhere switch it off through its module-disabled flag while a movie, a paused mini-game or
// the home menu has the screen.
#pragma once
#include <cstdint>

#include "foundation/maths/time.h"
#include "framework/modules/module.h"
#include "framework/modules/module_names.h"

class cPyraModule final : public iModule {
public:
    static constexpr std::uint32_t kEffectInstances = 512;
    static constexpr std::uint32_t kParticles = 9600;
    static constexpr std::uint32_t kMatrixParticles = 2048;

    cPyraModule() { mSingleton = this; }
    ~cPyraModule() override {
        if (mSingleton == this) {
            mSingleton = nullptr;
        }
    }

    [[nodiscard]] const char* GetpModuleName() const override { return ModuleNames::kEffects; }
    eCallResult PreInit(QV::Allocator::ITaggedAllocator* allocator) override;  // starts the runtime
    eCallResult PostDeInit() override;                                         // stops it
    eCallResult Init() override;    // the particle renderer and the effect asset handlers
    eCallResult DeInit() override;  // removes them
    // Every view of the scene, with its world index.
    eCallResult RenderUpdate(sRenderScene& scene, const cTime& time) override;
    eCallResult Render(sRenderView& view, const cTime& time) override;

    [[nodiscard]] QV::Allocator::ITaggedAllocator* GetAllocator() const { return mpAllocator; }
    [[nodiscard]] const sRenderScene* GetScene() const { return mpScene; }
    [[nodiscard]] const sRenderView* GetView() const { return mpView; }

    static inline cPyraModule* mSingleton = nullptr;

private:
    // The override time when the world's bit is set (nothing sets one yet), else the frame's.
    [[nodiscard]] cTime WorldTime(std::uint32_t world, const cTime& time) const {
        return world < 32 && (mTimeOverrideFlag & (1u << world)) != 0 ? mTime : time;
    }

    QV::Allocator::ITaggedAllocator* mpAllocator = nullptr;
    const sRenderScene* mpScene = nullptr;
    const sRenderView* mpView = nullptr;
    cTime mTime{0};
    std::uint32_t mTimeOverrideFlag = 0;  // bit n: world index n runs on mTime
};
