// What the presentation tests share: the presentation heap (made once per process, as at start-up), the
// loop messages, and a fresh task handler and manager for each test.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "framework/loop/loop_messages.h"
#include "platform/os/os_file.h"
#include "platform/os/os_report.h"
#include "world/presentation/presentation_heap.h"
#include "world/presentation/presentation_manager.h"
#include "world/presentation/task_handler.h"

namespace presentation_test {

inline void EnsurePresentationHeap() {
    static PresentationSTLAllocator* const heap = [] {
        auto* made = new PresentationSTLAllocator;
        EXPECT_TRUE(made->Init());
        return made;
    }();
    (void)heap;
}

inline void RegisterLoopMessages() {
    if (ZTS::iMsgGSCRunningTick.IsNull()) {
        ZTS::CEventHandler::RegisterMsg(ZTS::iMsgGSCRunningTick, "iMsgGSCRunningTick", "ZtUInt32");
    }
    if (ZTS::iMsgRunningPostTick.IsNull()) {
        ZTS::CEventHandler::RegisterMsg(ZTS::iMsgRunningPostTick, "iMsgRunningPostTick", nullptr);
    }
    if (ZTS::iMsgDoRender.IsNull()) {
        ZTS::CEventHandler::RegisterMsg(ZTS::iMsgDoRender, "iMsgDoRender", "ZtCamera*");
    }
}

// A heap that runs out writes a dump: it goes to a directory of the test's own.
class PresentationTest : public testing::Test {
protected:
    PresentationTest()
        : mRoot(std::filesystem::path(testing::TempDir()) / ("presentation-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(mRoot);
        mPreviousRoot = Host::GetWriteRoot();
        Host::SetWriteRoot(mRoot.string());
        EnsurePresentationHeap();
        RegisterLoopMessages();
        EXPECT_EQ(mTasks.Init(), 0);
        EXPECT_EQ(mManager.Init(), 0);
    }
    ~PresentationTest() override {
        mTasks.ResetForTests();
        Host::SetWriteRoot(mPreviousRoot);
        std::filesystem::remove_all(mRoot);
    }

    static void Tick() { ZTS::SendMsg(ZTS::iMsgGSCRunningTick); }
    static void PostTick() { ZTS::SendMsg(ZTS::iMsgRunningPostTick); }
    static void RenderPass() { ZTS::SendMsg(ZTS::iMsgDoRender); }

    Host::ReportCapture mReports;  // refusals are reported; tests stay quiet
    std::filesystem::path mRoot;
    std::string mPreviousRoot;
    Presentation::TaskHandler mTasks;
    Presentation::Manager mManager;
};

}  // namespace presentation_test
