/*
 * Keeps the live model props in a linked list and, on each render update, moves their channel
 * values into the model instances that get drawn. PreInit must set up the slot allocator before
 * Create can take a prop from it. Create gives the prop a model instance and links it in, and
 * RenderUpdate then calls Update on each linked prop. The channel setters only bind readers, so a
 * bound value reaches the instance at the next Update. Other setters change the instance directly,
 * and some of them reload it.
 */
#include "render/framework/models/model_prop.h"

#include <cstring>
#include <new>

#include "render/framework/models/model_helpers.h"
#include "render/framework/scubi/scubi.h"

cModelPropManager cModelPropManager::mSingleton;

namespace {}  // namespace

// Overwrites the pointers without releasing anything, so it suits a freshly constructed prop. On a
// live one the instance and readers would be lost.
void cModelProp::Init() {
    mpGroupName = "PROPS";
    mBaseLayer = 0;
    mpLocatorReader = mpShadowLocatorReader = mpHiddenReader = mpColourReader = nullptr;
    mpInstance = nullptr;
    mpNext = mpPrev = nullptr;
}

void cModelProp::DeInit() {
    // The instance goes first, while the locator reader whose address serves as its ID still
    // exists.
    cModelInstanceManager::mSingleton.Destroy(mpInstance);
    mpInstance = nullptr;
    for (cScubiReader** reader : {&mpLocatorReader, &mpShadowLocatorReader, &mpHiddenReader, &mpColourReader}) {
        if (*reader != nullptr) {
            SCUBI::ReaderDestroy(*reader, cTime{0});
            *reader = nullptr;
        }
    }
}

void cModelProp::SetLocator(const char* group, const char* name, const cTime& time) {
    RebindReader(mpLocatorReader, group, name, "cMatrix", time);
    if (mpInstance != nullptr) {
        // The reader is the renderer's identity: binding it is what builds the model.
        cModelInstanceManager::SetInstanceID(mpInstance, reinterpret_cast<std::uintptr_t>(mpLocatorReader));
    }
}

void cModelProp::SetShadowLocator(const char* group, const char* name, const cTime& time) {
    RebindReader(mpShadowLocatorReader, group, name, "cMatrix", time);
}

void cModelProp::SetHidden(const char* group, const char* name, const cTime& time) {
    RebindReader(mpHiddenReader, group, name, "U32", time);
}

void cModelProp::SetBaseLayer(const char* group, long layer) {
    // Stores the pointer and not a copy of the text, so the string has to stay valid as long as
    // the prop refers to it.
    mpGroupName = group;
    mBaseLayer = layer;
    if (mpInstance == nullptr) {
        return;
    }
    cModelRender& model = mpInstance->mModel;
    const bool sameGroup =
        group != nullptr && model.GroupName() != nullptr && std::strcmp(group, model.GroupName()) == 0;
    // Reloads only for a real change to a registered group. With the model on layer 2, asking for
    // layer 2 again under an equal group name does nothing, even through a different pointer,
    // because the text is compared; layer 3 reloads.
    if ((layer != model.BaseLayer() || !sameGroup) && IsRegisteredLayerGroup(group)) {
        model.SetGroupAndLayer(group, layer);
        cModelInstanceManager::Reload(mpInstance);
    }
}

void cModelProp::SetZCompare(bool enable, std::uint32_t method) {
    if (mpInstance == nullptr) {
        return;
    }
    mpInstance->mModel.SetZCompare(enable, method);
    cModelInstanceManager::Reload(mpInstance);
}

void cModelProp::Update(const cTime& time) {
    if (mpInstance == nullptr) {
        return;
    }
    // A channel with nothing to give leaves the previous placement.
    cMatrix placement = mpInstance->mLocator;
    if (mpLocatorReader != nullptr) {
        SCUBI::ReaderUpdate(mpLocatorReader, &placement, time);
    }
    // Without a shadow channel the shadow follows this frame's placement. With one, it starts from
    // the instance's last shadow placement, so a silent channel keeps that instead.
    cMatrix shadow = placement;
    if (mpShadowLocatorReader != nullptr) {
        shadow = mpInstance->mShadowLocator;
        SCUBI::ReaderUpdate(mpShadowLocatorReader, &shadow, time);
    }
    // Starts from 0 on each update and not from the last state, so a prop without a hidden channel
    // is shown.
    std::uint32_t hidden = 0;
    if (mpHiddenReader != nullptr) {
        SCUBI::ReaderUpdate(mpHiddenReader, &hidden, time);
    }
    cModelInstanceManager::SetLocator(mpInstance, placement);
    mpInstance->mShadowLocator = shadow;
    // Any nonzero channel value counts as hidden: 5 is passed on as 1.
    cModelInstanceManager::mSingleton.SetHiddenFlag(mpInstance, static_cast<std::uint16_t>(hidden != 0 ? 1 : 0));
}

eCallResult cModelPropManager::PreInit(QV::Allocator::ITaggedAllocator* allocator) {
    mpBaseAllocator = allocator;
    mpProps = nullptr;
    // Each slot holds exactly one cModelProp, so kSlots is the number of props the pool is set up
    // for.
    return mPropAllocator.Init(sizeof(cModelProp), kSlots, nullptr, allocator, SFB_HEAPALLOC) ? eCALL_SUCCESS
                                                                                              : eCALL_FAILURE;
}

eCallResult cModelPropManager::PostDeInit() {
    mPropAllocator.DeInit();
    return eCALL_SUCCESS;
}

eCallResult cModelPropManager::RenderUpdate(sRenderScene&, const cTime& time) {
    for (cModelProp* p = mpProps; p != nullptr; p = p->mpNext) {
        p->Update(time);
    }
    return eCALL_SUCCESS;
}

// Returns null when no slot is available, and the list is then unchanged. Otherwise the prop
// belongs to the manager and must go back through Destroy, because its memory comes from the slot
// allocator.
cModelProp* cModelPropManager::Create(const void* name, eAttachType attach) {
    void* slot = mPropAllocator.Alloc(sizeof(cModelProp), "ModelPropManager::Create", 0);
    if (slot == nullptr) {
        return nullptr;
    }
    auto* prop = new (slot) cModelProp;
    prop->Init();
    prop->mpInstance = cModelInstanceManager::mSingleton.Create(name, 0, attach);
    cModelInstanceManager::SetLightSet(prop->mpInstance, cLight::LIGHTSET_GLOBAL | cLight::LIGHTSET_PROP);
    // New props go in at the head. Creating A and then B gives B, A, with A's mpPrev pointing to B
    // and B's mpPrev still null from Init.
    prop->mpNext = mpProps;
    if (mpProps != nullptr) {
        mpProps->mpPrev = prop;
    }
    mpProps = prop;
    return prop;
}

void cModelPropManager::Destroy(cModelProp* prop) {
    if (prop == nullptr) {
        return;
    }
    // A null mpPrev marks the head, so mpProps must move on to the next prop. The comparison
    // leaves the list head alone if the prop is not actually first.
    if (prop->mpPrev != nullptr) {
        prop->mpPrev->mpNext = prop->mpNext;
    } else if (mpProps == prop) {
        mpProps = prop->mpNext;
    }
    if (prop->mpNext != nullptr) {
        prop->mpNext->mpPrev = prop->mpPrev;
    }
    // The prop is already out of the list here, so a walk cannot reach it. The destructor is
    // called by hand because the object was built with placement new, and the slot is freed last.
    prop->DeInit();
    prop->~cModelProp();
    mPropAllocator.Free(prop, sizeof(cModelProp));
}

void cModelPropManager::SetLocator(cModelProp* p, const char* group, const char* name, const cTime& time) {
    if (p != nullptr) {
        p->SetLocator(group, name, time);
    }
}
void cModelPropManager::SetShadowLocator(cModelProp* p, const char* group, const char* name, const cTime& time) {
    if (p != nullptr) {
        p->SetShadowLocator(group, name, time);
    }
}
void cModelPropManager::SetHidden(cModelProp* p, const char* group, const char* name, const cTime& time) {
    if (p != nullptr) {
        p->SetHidden(group, name, time);
    }
}
void cModelPropManager::SetBaseLayer(cModelProp* p, const char* group, long layer) {
    if (p != nullptr) {
        p->SetBaseLayer(group, layer);
    }
}
void cModelPropManager::SetWorldIndex(cModelProp* p, std::uint32_t index) {
    cModelInstanceManager::SetWorldIndex(GetModelInstance(p), index);
}
void cModelPropManager::SetShadowLevel(cModelProp* p, float level) {
    cModelInstanceManager::SetShadowLevel(GetModelInstance(p), level);
}
void cModelPropManager::SetFadeEnable(cModelProp* p, bool on) {
    cModelInstanceManager::mSingleton.SetFadeEnable(GetModelInstance(p), on);
}
void cModelPropManager::SetFadeLevel(cModelProp* p, float level) {
    cModelInstanceManager::SetFadeLevel(GetModelInstance(p), level);
}
void cModelPropManager::SetEnableCulling(cModelProp* p, bool on) {
    if (cModelInstance* i = GetModelInstance(p); i != nullptr) {
        // The instance stores the opposite sense, a disable flag, so turning culling on writes 0.
        i->mDisableCullingFlag = on ? 0 : 1;
    }
}
void cModelPropManager::SetZCompare(cModelProp* p, bool enable, std::uint32_t method) {
    if (p != nullptr) {
        p->SetZCompare(enable, method);
    }
}
void cModelPropManager::SetLightingType(cModelProp* p, std::int32_t type) {
    cModelInstanceManager::SetLightingType(GetModelInstance(p), type);
}
std::int32_t cModelPropManager::GetLightingType(const cModelProp* p) {
    const cModelInstance* i = GetModelInstance(p);
    return i != nullptr ? i->mLightingType : 0;
}
void cModelPropManager::SetLightSet(cModelProp* p, std::uint32_t set) {
    cModelInstanceManager::SetLightSet(GetModelInstance(p), set);
}
std::uint32_t cModelPropManager::GetLightSet(const cModelProp* p) {
    const cModelInstance* i = GetModelInstance(p);
    // The fallback without an instance is the global set alone, while Create gives a prop both the
    // global and the prop set.
    return i != nullptr ? i->mLightSet : cLight::LIGHTSET_GLOBAL;
}
void cModelPropManager::SetShadowType(cModelProp* p, std::int32_t type) {
    cModelInstanceManager::SetShadowType(GetModelInstance(p), type);
}
const Visibility::CellMask* cModelPropManager::GetCellMask(const cModelProp* p) {
    const cModelInstance* i = GetModelInstance(p);
    // Points into the instance itself, so the result must not be kept beyond the prop's Destroy.
    return i != nullptr ? &i->mLastKnownCellMask : nullptr;
}
