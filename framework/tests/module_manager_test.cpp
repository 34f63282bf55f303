/*
 * Checks in which order the module manager calls its modules and what it does with the results:
 * success, not implemented, defer and failure. A test module joins the manager on construction and
 * leaves it on destruction, so the local variables of a test make up its module list. Calls are
 * logged as "name:call" in one global list, and callbacks set by the test choose the results.
 * Tests run PreInit first, because Init is refused for a module that has not had it.
 */
#include "framework/modules/module_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Shared by the modules of a test. SetUp empties it, and tests empty it again after preparatory
// calls they do not want to compare.
std::vector<std::string> gCalls;

class TestModule : public iModule {
public:
    // Keeps the name as a pointer, so the string must outlive the module; the tests pass literals.
    TestModule(const char* name, int priority = 0) : mName(name), mPriority(priority) {}
    const char* GetpModuleName() const override { return mName; }
    int GetPriority() const override { return mPriority; }
    eCallResult PreInit(QV::Allocator::ITaggedAllocator*) override { return Record("PreInit", mPreInit); }
    eCallResult Init() override { return Record("Init", mInit); }
    eCallResult SimUpdate(const cTime&) override { return Record("Sim", mSim); }

    std::function<eCallResult()> mPreInit, mInit, mSim;

private:
    // Logs before it asks the callback, so calls that defer or fail show up too. A callback that
    // was not set means success.
    eCallResult Record(const char* call, const std::function<eCallResult()>& f) {
        gCalls.push_back(std::string(mName) + ":" + call);
        return f ? f() : eCALL_SUCCESS;
    }
    const char* mName;
    int mPriority;
};

// A module has one list entry for each kind of call, so the chains can differ: a module may be
// dropped from or moved in one and keep its place in the others.
std::vector<std::string> Order(int call) {
    std::vector<std::string> names;
    for (iModule* m = cModuleManager::GetMe()->GetFirstInCall(call); m != nullptr; m = m->mFuncEntries[call].mpNext) {
        names.emplace_back(m->GetpModuleName());
    }
    return names;
}

class ModuleManagerTest : public testing::Test {
protected:
    void SetUp() override { gCalls.clear(); }
};

TEST_F(ModuleManagerTest, SortsByPriorityThenName) {
    // Lower priorities come first: C and VNGameSceneBoard at -1, then A and B at 0, then
    // ModelPropManager at 1. Names decide between equals, and the order of construction does not
    // count.
    TestModule b("B"), a("A"), c("C", -1), last("ModelPropManager", 1), first("VNGameSceneBoard", -1);
    cModuleManager::GetMe()->PreInit(nullptr);
    const std::vector<std::string> expected{"C", "VNGameSceneBoard", "A", "B", "ModelPropManager"};
    EXPECT_EQ(Order(eMODULE_PREINIT), expected);
    EXPECT_EQ(Order(eMODULE_RENDER), expected);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"C:PreInit", "VNGameSceneBoard:PreInit", "A:PreInit", "B:PreInit",
                                                "ModelPropManager:PreInit"}));
}

TEST_F(ModuleManagerTest, NotImplementedDropsTheModuleFromThatCallOnly) {
    TestModule a("A"), b("B");
    // The first update still calls A, which is how the manager learns of the result; the second
    // calls B alone. A's Init has run as usual.
    a.mSim = [] { return eCALL_NOT_IMPLEMENTED; };
    cModuleManager* mm = cModuleManager::GetMe();
    mm->PreInit(nullptr);
    mm->Init();
    mm->SimUpdate(cTime(0));
    mm->SimUpdate(cTime(0));
    mm->Init();  // already done: not called again
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A:PreInit", "B:PreInit", "A:Init", "B:Init", "A:Sim", "B:Sim",
                                                "B:Sim"}));
    EXPECT_EQ(Order(eMODULE_SIMUPDATE), (std::vector<std::string>{"B"}));
}

TEST_F(ModuleManagerTest, AWaitingModuleRunsAfterItsPrerequisiteAndStaysMoved) {
    TestModule x("X"), y("Y"), z("Z");
    // X defers on its first call because Y has not had Init yet. It is moved to the end, Y and Z
    // run, and the second call of X then succeeds. The list stays as Y, Z, X for later passes.
    x.mInit = [&] { return x.CheckPrerequisite("Y") ? eCALL_SUCCESS : eCALL_DEFER; };
    cModuleManager* mm = cModuleManager::GetMe();
    mm->PreInit(nullptr);
    gCalls.clear();
    mm->Init();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"X:Init", "Y:Init", "Z:Init", "X:Init"}));
    EXPECT_EQ(Order(eMODULE_INIT), (std::vector<std::string>{"Y", "Z", "X"}));
}

TEST_F(ModuleManagerTest, WaitingOnAMissingModuleGivesUpAndWaitingLastEndsThePass) {
    TestModule x("X"), y("Y");
    // No module is called "Nobody", so this check fails on every call and X keeps deferring. The
    // pass has to end all the same instead of going round for ever.
    x.mSim = [&] { return x.CheckPrerequisite("Nobody") ? eCALL_SUCCESS : eCALL_DEFER; };
    y.mSim = [] { return eCALL_DEFER; };
    cModuleManager* mm = cModuleManager::GetMe();
    mm->PreInit(nullptr);
    gCalls.clear();
    mm->SimUpdate(cTime(0));
    // X waits (moved behind Y), Y waits while last: the pass ends.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"X:Sim", "Y:Sim"}));
    gCalls.clear();
    y.mSim = nullptr;
    mm->SimUpdate(cTime(0));
    // X waits again (moved behind Y), Y runs, X waits while last: the pass ends.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"X:Sim", "Y:Sim", "X:Sim"}));
}

TEST_F(ModuleManagerTest, FailureDisablesAndDisabledModulesCountAsDone) {
    TestModule a("A"), b("B");
    a.mInit = [] { return eCALL_FAILURE; };
    // A failed in Init and is never called for the update. If a disabled module did not count as
    // done, B would defer here and be called without ever succeeding.
    b.mSim = [&] { return b.CheckPrerequisite("A") ? eCALL_SUCCESS : eCALL_DEFER; };
    cModuleManager* mm = cModuleManager::GetMe();
    mm->PreInit(nullptr);
    mm->Init();
    EXPECT_TRUE(a.IsDisabled());
    gCalls.clear();
    mm->SimUpdate(cTime(0));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"B:Sim"}));  // A skipped but done, so B does not wait
}

TEST_F(ModuleManagerTest, OneShotCallsComeInPairs) {
    TestModule a("A");
    cModuleManager* mm = cModuleManager::GetMe();
    mm->PreInit(nullptr);
    // As after a PostDeInit: Init now finds PreInit not done, fails without calling and disables.
    a.mFuncEntries[eMODULE_PREINIT].mCalledFlag = false;
    gCalls.clear();
    mm->Init();
    // An empty log shows that A was disabled without its Init being called at all.
    EXPECT_TRUE(gCalls.empty());
    EXPECT_TRUE(a.IsDisabled());
}

TEST_F(ModuleManagerTest, AModuleMadeAfterPreInitRunsFirst) {
    TestModule a("A"), b("B");
    cModuleManager* mm = cModuleManager::GetMe();
    mm->PreInit(nullptr);
    // Made after the lists were sorted, so it goes to the front; by name it would come after B.
    TestModule late("Late");
    EXPECT_EQ(Order(eMODULE_SIMUPDATE), (std::vector<std::string>{"Late", "A", "B"}));
    EXPECT_EQ(mm->FindByName("Late"), &late);
    EXPECT_EQ(mm->FindByName("late"), nullptr);  // names compare exactly
    gCalls.clear();
    mm->Init();  // Late skipped PreInit: refused and disabled
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A:Init", "B:Init"}));
    EXPECT_TRUE(late.IsDisabled());
}

TEST_F(ModuleManagerTest, DestroyedModulesLeaveEveryList) {
    cModuleManager* mm = cModuleManager::GetMe();
    // The count is compared with its value on entry, so the test does not depend on the manager
    // being empty.
    const std::int32_t before = mm->GetModuleCount();
    {
        TestModule a("A");
        EXPECT_EQ(mm->GetModuleCount(), before + 1);
    }
    EXPECT_EQ(mm->GetModuleCount(), before);
    EXPECT_EQ(mm->FindByName("A"), nullptr);
    for (int call = 0; call < eMODULE_CALL_COUNT; ++call) {
        // Emptiness is tested first, since front() on an empty vector is undefined.
        EXPECT_TRUE(Order(call).empty() || Order(call).front() != "A");
    }
}

}  // namespace
