// A module: a long-lived service that takes part in the fixed set of lifecycle calls. Every module
// registers itself with the module manager when it is constructed.
#pragma once
#include <cstdint>

#include "foundation/hash/profiler_counter.h"
#include "foundation/maths/time.h"
#include "foundation/memory/allocator.h"

struct sRenderScene;
struct sRenderView;

enum eCallResult : std::int32_t {
    eCALL_SUCCESS = 0,
    eCALL_ALREADY_DONE = 1,
    eCALL_DEFER = 2,            // call me again after the others
    eCALL_FAILURE = 3,          // disable me
    eCALL_NOT_IMPLEMENTED = 4,  // drop me from this call's list
};

enum eModuleCall : std::int32_t {
    eMODULE_PREINIT = 0,
    eMODULE_POSTDEINIT = 1,
    eMODULE_INIT = 2,
    eMODULE_DEINIT = 3,
    eMODULE_FLUSH = 4,
    eMODULE_SIMUPDATE = 5,
    eMODULE_LOADUPDATE = 6,
    eMODULE_RENDERUPDATE = 7,
    eMODULE_RENDER = 8,
    eMODULE_CALL_COUNT = 9,
};

struct sModuleFuncEntry {
    class iModule* mpNext = nullptr;  // next module in this call's list
    bool mCalledFlag = false;         // the call has completed for this module
    std::int32_t mCallStamp = 0;      // the manager's pass stamp when it completed
    sProfilerCounter mCpuProfile;
    sProfilerCounter mMemProfile;
    sProfilerCounter mDisProfile;
};

class iModule {
public:
    iModule();
    virtual ~iModule();
    iModule(const iModule&) = delete;
    iModule& operator=(const iModule&) = delete;

    [[nodiscard]] virtual const char* GetpModuleName() const = 0;
    virtual eCallResult PreInit(QV::Allocator::ITaggedAllocator* allocator);
    virtual eCallResult PostDeInit();
    virtual eCallResult Init();
    virtual eCallResult DeInit();
    virtual eCallResult Flush();
    virtual eCallResult SimUpdate(const cTime& time);
    virtual eCallResult LoadUpdate(const cTime& time);
    virtual eCallResult RenderUpdate(sRenderScene& scene, const cTime& time);
    virtual eCallResult Render(sRenderView& view, const cTime& time);
    [[nodiscard]] virtual int GetPriority() const;

    [[nodiscard]] bool IsDisabled() const { return mIsModuleDisabled; }
    void SetDisabled(bool disabled) { mIsModuleDisabled = disabled; }
    // True when the named module exists and has already completed the call now running in this pass.
    [[nodiscard]] bool CheckPrerequisite(const char* name) const;

    iModule* mpNextModule = nullptr;
    sModuleFuncEntry mFuncEntries[eMODULE_CALL_COUNT];
    bool mIsModuleDisabled = false;
    std::int32_t mCallStamp = 0;
};
