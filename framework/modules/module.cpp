/*
 * Gives a module its default behaviour: construction links it into the manager's lists,
 * destruction takes it out, and a lifecycle call that a subclass leaves alone answers
 * eCALL_NOT_IMPLEMENTED, which makes the manager drop the module from that call's list.
 */
#include "framework/modules/module.h"

#include "framework/modules/module_manager.h"

iModule::iModule() {
    for (sModuleFuncEntry& entry : mFuncEntries) {
        entry.mCpuProfile.Init();
        entry.mMemProfile.Init();
        entry.mDisProfile.Init();
    }
    // The subclass part does not exist yet here, so Register must not call GetpModuleName or
    // another overridden method.
    cModuleManager::GetMe()->Register(this);
}

iModule::~iModule() { cModuleManager::GetMe()->UnRegister(this); }

eCallResult iModule::PreInit(QV::Allocator::ITaggedAllocator*) { return eCALL_NOT_IMPLEMENTED; }
eCallResult iModule::PostDeInit() { return eCALL_NOT_IMPLEMENTED; }
eCallResult iModule::Init() { return eCALL_NOT_IMPLEMENTED; }
eCallResult iModule::DeInit() { return eCALL_NOT_IMPLEMENTED; }
eCallResult iModule::Flush() { return eCALL_NOT_IMPLEMENTED; }
eCallResult iModule::SimUpdate(const cTime&) { return eCALL_NOT_IMPLEMENTED; }
eCallResult iModule::LoadUpdate(const cTime&) { return eCALL_NOT_IMPLEMENTED; }
eCallResult iModule::RenderUpdate(sRenderScene&, const cTime&) { return eCALL_NOT_IMPLEMENTED; }
eCallResult iModule::Render(sRenderView&, const cTime&) { return eCALL_NOT_IMPLEMENTED; }
int iModule::GetPriority() const { return 0; }

bool iModule::CheckPrerequisite(const char* name) const {
    const cModuleManager* manager = cModuleManager::GetMe();
    const iModule* other = manager->FindByName(name);
    // An unknown name counts as not done, the same answer as for a module still to be called.
    return other != nullptr && manager->CheckDependency(other);
}
