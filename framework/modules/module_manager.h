// The single module manager: sorts the modules once, keeps one call list per lifecycle call and runs
// a call over all modules in list order.
#pragma once
#include <cstdint>

#include "framework/modules/module.h"

class iModuleCallInterface {
public:
    virtual ~iModuleCallInterface() = default;
    virtual eCallResult CallModule(iModule* module) = 0;
    [[nodiscard]] virtual int GetFuncIndex() const = 0;
};

class cModuleManager {
public:
    [[nodiscard]] static cModuleManager* GetMe();

    void Register(iModule* module);
    void UnRegister(iModule* module);
    [[nodiscard]] iModule* FindByName(const char* name) const;
    [[nodiscard]] bool CheckDependency(const iModule* module) const;

    // The passes. There is no Flush pass.
    void PreInit(QV::Allocator::ITaggedAllocator* allocator);
    void Init();
    void DeInit();
    void PostDeInit();
    void SimUpdate(const cTime& time);
    void LoadUpdate(const cTime& time);
    void RenderUpdate(sRenderScene& scene, const cTime& time);
    void Render(sRenderView& view, const cTime& time);

    void CallModules(iModuleCallInterface* call);
    void SortModuleList();

    [[nodiscard]] iModule* GetFirstModule() const { return mpModules; }
    [[nodiscard]] iModule* GetFirstInCall(int funcIndex) const { return mpFuncModuleFirst[funcIndex]; }
    [[nodiscard]] std::int32_t GetModuleCount() const { return mModuleCount; }
    [[nodiscard]] QV::Allocator::ITaggedAllocator* GetAllocator() const { return mpAllocator; }

private:
    cModuleManager() = default;

    iModule* mpModules = nullptr;
    iModule* mpFuncModuleFirst[eMODULE_CALL_COUNT] = {};
    QV::Allocator::ITaggedAllocator* mpAllocator = nullptr;
    std::int32_t mFuncIndex = 0;
    std::int32_t mModuleCount = 0;
    std::int32_t mCallStamp = 0;
};
