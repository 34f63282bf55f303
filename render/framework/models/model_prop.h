// Model props: instances whose placement, shadow placement and visibility come from value channels,
// read once per render pass by the prop manager before the instances are drawn.
#pragma once
#include <cstdint>

#include "framework/modules/module.h"
#include "render/framework/memory/slot_allocator.h"
#include "render/framework/models/model_instance.h"
#include "render/framework/visibility/visibility.h"

class cScubiReader;

class cModelProp {
public:
    void Init();
    // Destroys the instance and the bound readers and nulls the pointers. It does not unlink the
    // prop; the manager's Destroy does that first.
    void DeInit();
    // Reads the channels at time and pushes them into the instance.
    void Update(const cTime& time);

    void SetLocator(const char* group, const char* name, const cTime& time);
    void SetShadowLocator(const char* group, const char* name, const cTime& time);
    void SetHidden(const char* group, const char* name, const cTime& time);
    void SetBaseLayer(const char* group, long layer);
    void SetZCompare(bool enable, std::uint32_t method);

    // Borrowed string, replaced by SetBaseLayer.
    const char* mpGroupName = "PROPS";
    long mBaseLayer = 0;
    // The address of this reader doubles as the instance's ID, so SetLocator sets the ID again
    // after each rebind.
    cScubiReader* mpLocatorReader = nullptr;
    cScubiReader* mpShadowLocatorReader = nullptr;
    cScubiReader* mpHiddenReader = nullptr;
    cScubiReader* mpColourReader = nullptr;
    // Created by the manager's Create and destroyed in DeInit. The prop's methods that use it
    // return early or skip that step when it is null.
    cModelInstance* mpInstance = nullptr;
    // Links of the manager's list, changed only by its Create and Destroy. A null mpPrev means the
    // prop is first.
    cModelProp* mpNext = nullptr;
    cModelProp* mpPrev = nullptr;
};

// The setters and getters are static because they work on the prop passed in and need no manager
// state. Creation, destruction and the render update go through the object, which owns the list
// and the pool.
class cModelPropManager final : public iModule {
public:
    static constexpr std::uint32_t kSlots = 300;
    static cModelPropManager mSingleton;

    [[nodiscard]] const char* GetpModuleName() const override { return "ModelPropManager"; }
    [[nodiscard]] int GetPriority() const override { return 1; }
    eCallResult PreInit(QV::Allocator::ITaggedAllocator* allocator) override;
    eCallResult PostDeInit() override;
    eCallResult RenderUpdate(sRenderScene& scene, const cTime& time) override;
    // Does nothing per view, as the channel values were already pushed in RenderUpdate.
    eCallResult Render(sRenderView&, const cTime&) override { return eCALL_SUCCESS; }

    cModelProp* Create(const void* name, eAttachType attach);
    void Destroy(cModelProp* prop);

    static void SetLocator(cModelProp* p, const char* group, const char* name, const cTime& time);
    static void SetShadowLocator(cModelProp* p, const char* group, const char* name, const cTime& time);
    static void SetHidden(cModelProp* p, const char* group, const char* name, const cTime& time);
    static void SetBaseLayer(cModelProp* p, const char* group, long layer);
    static void SetWorldIndex(cModelProp* p, std::uint32_t index);
    static void SetShadowLevel(cModelProp* p, float level);
    static void SetFadeEnable(cModelProp* p, bool on);
    static void SetFadeLevel(cModelProp* p, float level);
    static void SetEnableCulling(cModelProp* p, bool on);
    static void SetZCompare(cModelProp* p, bool enable, std::uint32_t method);
    static void SetLightingType(cModelProp* p, std::int32_t type);
    [[nodiscard]] static std::int32_t GetLightingType(const cModelProp* p);
    static void SetLightSet(cModelProp* p, std::uint32_t set);
    [[nodiscard]] static std::uint32_t GetLightSet(const cModelProp* p);
    static void SetShadowType(cModelProp* p, std::int32_t type);
    // Gives null both for a null prop and for a prop without an instance, so the getters need just
    // one test.
    [[nodiscard]] static cModelInstance* GetModelInstance(const cModelProp* p) {
        return p != nullptr ? p->mpInstance : nullptr;
    }
    [[nodiscard]] static const Visibility::CellMask* GetCellMask(const cModelProp* p);

    // Head of the list, null when there are no props; follow mpNext to visit the rest, newest
    // first.
    [[nodiscard]] cModelProp* Props() const { return mpProps; }

private:
    cModelProp* mpProps = nullptr;
    QV::Allocator::ITaggedAllocator* mpBaseAllocator = nullptr;
    cSlotAllocator mPropAllocator;
};
