/*
 * Runs lifecycle calls over the registered modules, starting in priority order with ties by name.
 * A public pass method stores its arguments in a shared call object and hands it to CallModules,
 * which walks that call's own linked list and acts on each module's result. PreInit sorts the
 * modules and rebuilds every call list, so it comes before the other passes. The done flags link
 * the paired one-shot calls, while the pass stamp shows what has completed within the current
 * pass.
 */
#include "framework/modules/module_manager.h"

#include <cstring>

#include "platform/os/os_time.h"

namespace {

// The processor cycle count the profiler counters are fed with.
std::uint32_t CycleCount() { return OSGetTick() * 12u; }

bool Done(const iModule* module, int call) { return module->mFuncEntries[call].mCalledFlag; }

constexpr int kNoPrerequisite = -1;

// The one-shot calls come in pairs: each clears the done flag of its partner, and all but PreInit
// refuse (and so disable) a module that skipped the step before.
template <class Invoke>
eCallResult OneShot(iModule* m, int call, int prerequisite, int partner, Invoke invoke) {
    // The flag is set by CallModules, not here, so a module that deferred or failed is invoked
    // again on the next pass of this call.
    if (Done(m, call)) {
        return eCALL_ALREADY_DONE;
    }
    if (prerequisite != kNoPrerequisite && !Done(m, prerequisite)) {
        return eCALL_FAILURE;
    }
    const eCallResult r = invoke();
    // The partner is reopened whatever the result: after Init, DeInit may run again, and after
    // DeInit, Init may.
    m->mFuncEntries[partner].mCalledFlag = false;
    return r;
}

class cModuleManagerMci_PreInit final : public iModuleCallInterface {
public:
    eCallResult CallModule(iModule* m) override {
        return OneShot(m, eMODULE_PREINIT, kNoPrerequisite, eMODULE_POSTDEINIT, [&] { return m->PreInit(mpAllocator); });
    }
    int GetFuncIndex() const override { return eMODULE_PREINIT; }
    QV::Allocator::ITaggedAllocator* mpAllocator = nullptr;
};

class cModuleManagerMci_PostDeInit final : public iModuleCallInterface {
public:
    eCallResult CallModule(iModule* m) override {
        // The prerequisite is PreInit rather than DeInit, so a module that never got through Init
        // can still be torn down.
        return OneShot(m, eMODULE_POSTDEINIT, eMODULE_PREINIT, eMODULE_PREINIT, [&] { return m->PostDeInit(); });
    }
    int GetFuncIndex() const override { return eMODULE_POSTDEINIT; }
};

class cModuleManagerMci_Init final : public iModuleCallInterface {
public:
    eCallResult CallModule(iModule* m) override {
        return OneShot(m, eMODULE_INIT, eMODULE_PREINIT, eMODULE_DEINIT, [&] { return m->Init(); });
    }
    int GetFuncIndex() const override { return eMODULE_INIT; }
};

class cModuleManagerMci_DeInit final : public iModuleCallInterface {
public:
    eCallResult CallModule(iModule* m) override {
        return OneShot(m, eMODULE_DEINIT, eMODULE_INIT, eMODULE_INIT, [&] { return m->DeInit(); });
    }
    int GetFuncIndex() const override { return eMODULE_DEINIT; }
};

class cModuleManagerMci_Flush final : public iModuleCallInterface {
public:
    eCallResult CallModule(iModule* m) override { return m->Flush(); }
    int GetFuncIndex() const override { return eMODULE_FLUSH; }
};

// The per-pass calls skip a disabled module but count it as done, so modules waiting on it go on.
class cModuleManagerMci_SimUpdate final : public iModuleCallInterface {
public:
    eCallResult CallModule(iModule* m) override { return m->IsDisabled() ? eCALL_SUCCESS : m->SimUpdate(mTime); }
    int GetFuncIndex() const override { return eMODULE_SIMUPDATE; }
    cTime mTime{0};
};

class cModuleManagerMci_LoadUpdate final : public iModuleCallInterface {
public:
    eCallResult CallModule(iModule* m) override { return m->IsDisabled() ? eCALL_SUCCESS : m->LoadUpdate(mTime); }
    int GetFuncIndex() const override { return eMODULE_LOADUPDATE; }
    cTime mTime{0};
};

class cModuleManagerMci_RenderUpdate final : public iModuleCallInterface {
public:
    eCallResult CallModule(iModule* m) override {
        return m->IsDisabled() ? eCALL_SUCCESS : m->RenderUpdate(*mpScene, mTime);
    }
    int GetFuncIndex() const override { return eMODULE_RENDERUPDATE; }
    sRenderScene* mpScene = nullptr;
    cTime mTime{0};
};

class cModuleManagerMci_Render final : public iModuleCallInterface {
public:
    eCallResult CallModule(iModule* m) override { return m->IsDisabled() ? eCALL_SUCCESS : m->Render(*mpView, mTime); }
    int GetFuncIndex() const override { return eMODULE_RENDER; }
    cTime mTime{0};
    sRenderView* mpView = nullptr;
};

// One shared object per call carries the pass arguments, and the manager holds a single index and
// stamp, so a module must not start another pass from inside a call.
cModuleManagerMci_PreInit gMciPreInit;
cModuleManagerMci_PostDeInit gMciPostDeInit;
cModuleManagerMci_Init gMciInit;
cModuleManagerMci_DeInit gMciDeInit;
cModuleManagerMci_SimUpdate gMciSimUpdate;
cModuleManagerMci_LoadUpdate gMciLoadUpdate;
cModuleManagerMci_RenderUpdate gMciRenderUpdate;
cModuleManagerMci_Render gMciRender;

bool InCallList(iModule* head, const iModule* module, int call) {
    for (iModule* m = head; m != nullptr; m = m->mFuncEntries[call].mpNext) {
        if (m == module) {
            return true;
        }
    }
    return false;
}

// One bubble pass per loop over the list of all modules until a pass makes no swap; equal keys never
// swap, so the order stays stable.
template <class Greater>
void BubbleSort(iModule*& head, Greater greater) {
    bool swapped = true;
    while (swapped) {
        swapped = false;
        // link is the address of the pointer that leads to first, so the head needs no special
        // case. After a swap A, B, C becomes B, A, C and the step forward compares A with C.
        for (iModule** link = &head; *link != nullptr && (*link)->mpNextModule != nullptr;
             link = &(*link)->mpNextModule) {
            iModule* first = *link;
            iModule* second = first->mpNextModule;
            // The test must be strict: if equal keys counted as greater, they would swap on every
            // pass and the loop would not end.
            if (greater(first, second)) {
                first->mpNextModule = second->mpNextModule;
                second->mpNextModule = first;
                *link = second;
                swapped = true;
            }
        }
    }
}

}  // namespace

cModuleManager* cModuleManager::GetMe() {
    // Built on first use, so modules with static storage can register whatever order their files
    // are initialised in, and it outlives them because its construction finishes before theirs.
    static cModuleManager manager;
    return &manager;
}

void cModuleManager::Register(iModule* module) {
    bool present = false;
    for (iModule* m = mpModules; m != nullptr; m = m->mpNextModule) {
        present = present || m == module;
    }
    if (!present) {
        module->mpNextModule = mpModules;
        mpModules = module;
        ++mModuleCount;
    }
    for (int call = 0; call < eMODULE_CALL_COUNT; ++call) {
        // Checked apart from the main list, since a module may have been dropped from one call and
        // still be registered; registering again puts it back.
        if (!InCallList(mpFuncModuleFirst[call], module, call)) {
            module->mFuncEntries[call].mpNext = mpFuncModuleFirst[call];
            mpFuncModuleFirst[call] = module;
        }
    }
}

void cModuleManager::UnRegister(iModule* module) {
    for (iModule** link = &mpModules; *link != nullptr; link = &(*link)->mpNextModule) {
        if (*link == module) {
            *link = module->mpNextModule;
            module->mpNextModule = nullptr;
            --mModuleCount;
            break;
        }
    }
    for (int call = 0; call < eMODULE_CALL_COUNT; ++call) {
        for (iModule** link = &mpFuncModuleFirst[call]; *link != nullptr; link = &(*link)->mFuncEntries[call].mpNext) {
            if (*link == module) {
                *link = module->mFuncEntries[call].mpNext;
                module->mFuncEntries[call].mpNext = nullptr;
                break;
            }
        }
    }
}

iModule* cModuleManager::FindByName(const char* name) const {
    for (iModule* m = mpModules; m != nullptr; m = m->mpNextModule) {
        if (std::strcmp(m->GetpModuleName(), name) == 0) {
            return m;
        }
    }
    return nullptr;
}

bool cModuleManager::CheckDependency(const iModule* module) const {
    // mCalledFlag stays true from earlier passes, so only the stamp shows that the module finished
    // in this one.
    return module != nullptr && module->mFuncEntries[mFuncIndex].mCallStamp == mCallStamp;
}

void cModuleManager::SortModuleList() {
    // The name sort runs first because the stable priority sort keeps its order among equals:
    // B(0), A(1), C(0) becomes A, B, C and then B, C, A.
    BubbleSort(mpModules, [](const iModule* a, const iModule* b) {
        return std::strcmp(a->GetpModuleName(), b->GetpModuleName()) > 0;
    });
    BubbleSort(mpModules, [](const iModule* a, const iModule* b) { return a->GetPriority() > b->GetPriority(); });
}

void cModuleManager::PreInit(QV::Allocator::ITaggedAllocator* allocator) {
    mpAllocator = allocator;
    SortModuleList();
    mModuleCount = 0;
    for (iModule* m = mpModules; m != nullptr; m = m->mpNextModule) {
        for (sModuleFuncEntry& entry : m->mFuncEntries) {
            // Every call list starts again as a copy of the sorted list, which brings back modules
            // dropped earlier and undoes reordering by deferrals.
            entry.mpNext = m->mpNextModule;
        }
        ++mModuleCount;
    }
    for (iModule*& first : mpFuncModuleFirst) {
        first = mpModules;
    }
    gMciPreInit.mpAllocator = allocator;
    CallModules(&gMciPreInit);
    mFuncIndex = 0;
}

void cModuleManager::Init() { CallModules(&gMciInit); }
// Teardown walks its own list forward, not in the reverse of the Init order.
void cModuleManager::DeInit() { CallModules(&gMciDeInit); }
void cModuleManager::PostDeInit() { CallModules(&gMciPostDeInit); }

void cModuleManager::SimUpdate(const cTime& time) {
    gMciSimUpdate.mTime = time;
    CallModules(&gMciSimUpdate);
}

void cModuleManager::LoadUpdate(const cTime& time) {
    gMciLoadUpdate.mTime = time;
    CallModules(&gMciLoadUpdate);
}

void cModuleManager::RenderUpdate(sRenderScene& scene, const cTime& time) {
    gMciRenderUpdate.mpScene = &scene;
    gMciRenderUpdate.mTime = time;
    CallModules(&gMciRenderUpdate);
}

void cModuleManager::Render(sRenderView& view, const cTime& time) {
    gMciRender.mpView = &view;
    gMciRender.mTime = time;
    CallModules(&gMciRender);
}

void cModuleManager::CallModules(iModuleCallInterface* call) {
    const int idx = call->GetFuncIndex();
    mFuncIndex = idx;
    // Zero is skipped because fresh entries hold stamp 0 and would look completed.
    if (++mCallStamp == 0) {
        mCallStamp = 1;
    }
    // remaining counts the modules still to finish and waits the deferrals in a row; the pass ends
    // when they meet, as nobody is left to unblock the rest. With A, B and C all deferring,
    // remaining stays 3 and waits climbs to 3, so each is tried once. remaining starts from the
    // count of all modules, so a list shortened by drops can go round more often.
    std::int32_t remaining = mModuleCount;
    std::int32_t waits = 0;
    iModule** link = &mpFuncModuleFirst[idx];
    iModule* current = *link;
    while (current != nullptr && remaining > waits) {
        sModuleFuncEntry& entry = current->mFuncEntries[idx];
        --remaining;
        // Read before the call because the cases below rewrite entry.mpNext. The loop also holds
        // link across the call, so a module must not register or unregister modules from inside
        // one.
        iModule* const next = entry.mpNext;

        entry.mCpuProfile.Start(CycleCount());
        const eCallResult result = call->CallModule(current);
        entry.mCpuProfile.Stop(CycleCount());

        switch (result) {
            case eCALL_SUCCESS:
            case eCALL_ALREADY_DONE:
                entry.mCallStamp = mCallStamp;
                entry.mCalledFlag = true;
                link = &entry.mpNext;
                // A completion clears the count, since it may be what the deferred modules were
                // waiting for.
                waits = 0;
                break;
            case eCALL_DEFER:
                // To the end of this call's list, unless it is already last: then the pass ends.
                if (next != nullptr) {
                    *link = next;
                    // The new order lasts into later passes, so a module that waits on another
                    // settles behind it. link stays put, as it now leads to next.
                    iModule* last = next;
                    while (last->mFuncEntries[idx].mpNext != nullptr) {
                        last = last->mFuncEntries[idx].mpNext;
                    }
                    last->mFuncEntries[idx].mpNext = current;
                    entry.mpNext = nullptr;
                }
                ++waits;
                ++remaining;
                break;
            case eCALL_FAILURE:
                // The module stays in the list without stamp or flag, so others that check for it
                // in this pass still see it as not done; later update passes skip it and report
                // success.
                current->mIsModuleDisabled = true;
                link = &entry.mpNext;
                waits = 0;
                break;
            case eCALL_NOT_IMPLEMENTED:
                // Having nothing to do counts as done, so that the next one-shot step is not
                // refused. The module leaves this list until PreInit or Register puts it back.
                entry.mCallStamp = mCallStamp;
                entry.mCalledFlag = true;
                *link = next;
                entry.mpNext = nullptr;
                waits = 0;
                break;
            default:
                // Neither done nor dropped.
                link = &entry.mpNext;
                break;
        }
        current = next;
    }
}
