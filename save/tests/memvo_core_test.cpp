/*
 * Runs small scripted tasks on a real core and checks how messages pass between its task thread
 * and the game thread. A task posts through TaskMsg(), the test collects with GetMessage() and
 * replies with SendMessage(), and the task's Update() sees the reply through UserMsg(). The
 * fixture lends the core a thread factory and a mutex and checks at the end that their references
 * came back. Task objects live on the test's stack, so a task must end, be cleared or be joined
 * before its test returns. The last test drives a TaskManager without a core.
 */
#include "foundation/containers/default_allocator.h"
#include "save/memvocard/memvo_memory.h"
#include "save/memvocard/rev_interface.h"
#include "save/storage/memcard_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace memvo_core_test {

using namespace Memvo;

// Posts a card-status question, waits for an answer, then posts its done message and ends.
class QuestionTask final : public Task {
public:
    explicit QuestionTask(TaskManager* parent) : Task(parent, TID_TRC_CARDEXISTS) {}
    void Update(REVInterface& core) override {
        ++mSteps;
        switch (mState) {
            case TS_START:
                core.TaskMsg().mMsg = LMSG_TRC;
                core.TaskMsg().info.trc.mMsgId = 48;
                core.TaskMsg().info.trc.mNumOptions = 2;
                // Drops an earlier reply, so that it cannot be taken for the answer to this
                // question.
                core.SetUserMsg(UMSG_NONE);
                mState = TS_WAIT_FOR_USER_REPLY;
                break;
            case TS_WAIT_FOR_USER_REPLY:
                // UMSG_OPTION2 picks the second of the two options in 0x24, here IO_DELETE. A
                // reply that names no offered option gives IO_NONE; the state then stays put and
                // the next step looks again.
                mAnswer = REVInterface::ConvertUmsgToOption(core.UserMsg(), 0x24, ID());
                if (mAnswer != IO_NONE) {
                    mState = TS_DONE;
                }
                break;
            default:
                // The done message is filled in before EndTask(), while this task is still the
                // current one.
                core.TaskMsg().mMsg = LMSG_TRC_CARDEXISTS_DONE;
                core.TaskMsg().mTaskResult = mAnswer == IO_DELETE ? RESULT_SUCCESS : RESULT_CANCELLED;
                Parent()->EndTask(this);
                break;
        }
    }
    // Atomic because Update() writes these on the core's thread while the test reads them.
    std::atomic<int> mSteps{0};
    std::atomic<std::uint32_t> mAnswer{IO_NONE};
};

// Posts one numbered message every step, for ever.
class ChattyTask final : public Task {
public:
    explicit ChattyTask(TaskManager* parent) : Task(parent, TID_TRC_LISTFILES) {}
    void Update(REVInterface& core) override {
        core.TaskMsg().mMsg = LMSG_FILE_INFO;
        // The message carries the step number, so a lost or repeated message breaks the count the
        // test expects.
        core.TaskMsg().info.fileInfo.fileSize = ++mSteps;
    }
    std::atomic<int> mSteps{0};
};

class CoreTest : public testing::Test {
protected:
    void SetUp() override {
        gAllocator = TOLV::Common::DefaultIAllocator::GetSingletonPtr();
        mMutex = KRELL::MEMCARD::Mutex::Create();
        mThreadFactory = KRELL::MEMCARD::Thread::Create();
        mSystem = SystemInterface{gAllocator, mThreadFactory, mMutex, nullptr};
        mCore = REVInterface::Create(mSystem);
        ASSERT_NE(mCore, nullptr);
    }
    void TearDown() override {
        // A test that gives up the last reference itself sets mCore to null, so that it is not
        // released twice.
        if (mCore != nullptr) {
            EXPECT_EQ(mCore->Release(), 0);
        }
        EXPECT_EQ(gInterface, nullptr);
        // The core gave back every reference it took: the owner's is the last.
        EXPECT_EQ(mThreadFactory->Release(), 0);
        EXPECT_EQ(mMutex->Release(), 0);
    }
    // The next message, waiting for it up to two seconds.
    const Message* Next() {
        for (int i = 0; i < 2000; ++i) {
            // Each poll reports 1 ms of game time, so waiting here also moves the core's message
            // timer on.
            if (const Message* message = mCore->GetMessage(1)) {
                return message;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return nullptr;
    }
    KRELL::MEMCARD::Mutex* mMutex = nullptr;
    IThread* mThreadFactory = nullptr;
    SystemInterface mSystem;
    REVInterface* mCore = nullptr;
};

TEST_F(CoreTest, OneCountedCorePerProgram) {
    EXPECT_EQ(gInterface, mCore);
    // Create() hands back the living core and counts another owner, which makes two. AddRef()
    // makes three, and so three releases are needed to end it.
    EXPECT_EQ(REVInterface::Create(mSystem), mCore);
    EXPECT_EQ(mCore->AddRef(), 3);
    EXPECT_EQ(mCore->Release(), 2);
    EXPECT_EQ(mCore->Release(), 1);
    EXPECT_EQ(mCore->Release(), 0);
    EXPECT_EQ(gInterface, nullptr);
    mCore = REVInterface::Create(mSystem);  // a fresh core after the last release
    ASSERT_NE(mCore, nullptr);
    EXPECT_FALSE(mCore->IsBusy());
    EXPECT_EQ(mCore->GetMessage(5), nullptr);
    EXPECT_EQ(mCore->GetBlockSize(0), 16384);
}

TEST_F(CoreTest, AQuestionWaitsForItsAnswer) {
    QuestionTask task(&mCore->Tasks());
    mCore->StartTask(task);
    EXPECT_TRUE(mCore->IsBusy());
    const Message* question = Next();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->mMsg, LMSG_TRC);
    EXPECT_EQ(question->info.trc.mMsgId, 48u);
    EXPECT_EQ(question->mTaskResult, RESULT_SUCCESS);  // a posted message starts cleared

    mCore->SendMessage(UMSG_YES, 0);  // no option: the task keeps waiting
    // Long enough for the task to step again with the useless reply; it must neither finish nor
    // post anything.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(mCore->GetMessage(0), nullptr);
    EXPECT_TRUE(mCore->IsBusy());
    mCore->SendMessage(UMSG_OPTION2, 0);
    const Message* done = Next();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->mMsg, LMSG_TRC_CARDEXISTS_DONE);
    EXPECT_EQ(done->mTaskResult, RESULT_SUCCESS);
    EXPECT_EQ(task.mAnswer, IO_DELETE);
    EXPECT_FALSE(mCore->IsBusy());
}

TEST_F(CoreTest, ATaskAdvancesOnlyOnceItsMessageIsCollected) {
    ChattyTask task(&mCore->Tasks());
    mCore->StartTask(task);
    for (int expected = 1; expected <= 3; ++expected) {
        const Message* message = Next();
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->info.fileInfo.fileSize, expected);
        if (expected == 1) {
            // The second step comes (however busy the machine), and then no third until collection.
            for (int wait = 0; wait < 2000 && task.mSteps < 2; ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            EXPECT_EQ(task.mSteps, 2);  // the second message waits for collection
        }
    }
    mCore->ClearTask();
    EXPECT_FALSE(mCore->IsBusy());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(mCore->GetMessage(0), nullptr);  // the waiting message went with the task
    // Counted after a pause, so that a step under way during ClearTask() is over; from here the
    // number must stand still.
    const int steps = task.mSteps;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(task.mSteps, steps);
}

TEST_F(CoreTest, ReleasingWhileATaskRunsJoinsTheThread) {
    ChattyTask task(&mCore->Tasks());
    mCore->StartTask(task);
    ASSERT_NE(Next(), nullptr);
    // Release() must not return before the thread has ended, or the thread could still call
    // Update() on a task that has left this scope.
    EXPECT_EQ(mCore->Release(), 0);
    mCore = nullptr;
    const int steps = task.mSteps;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(task.mSteps, steps);
}

TEST_F(CoreTest, BusyTextTimerRunsOnTheGameThreadsClock) {
    // The timer moves by the milliseconds given to GetMessage(), not by real time: totals of 2,999
    // and 3,000 still hold, 3,001 does not.
    MessageTimer& timer = mCore->Timer();
    timer.Start();
    EXPECT_TRUE(timer.Holding());
    (void)mCore->GetMessage(2999);
    EXPECT_TRUE(timer.Holding());
    (void)mCore->GetMessage(1);
    EXPECT_TRUE(timer.Holding());  // 3,000 ms is still within the wait
    (void)mCore->GetMessage(1);
    EXPECT_FALSE(timer.Holding());
    EXPECT_FALSE(timer.mIsActive);
    timer.Start();
    // This message ends the wait at once, with no game time passed.
    mCore->SendMessage(UMSG_EXPIRE_DELAY, 0);
    EXPECT_FALSE(timer.Holding());
}

TEST(MemvoTaskManager, SuspendsSixteenTasksAndResumesTheLatestFirst) {
    TaskManager manager;
    std::vector<std::unique_ptr<TaskTrc>> tasks;
    // The first start has nothing to suspend, and starts 2 to 17 stack tasks 0 to 15. Start 18
    // finds all 16 places taken, so task 16 is dropped and task 17 runs.
    for (int i = 0; i < 18; ++i) {
        tasks.push_back(std::make_unique<TaskTrc>(&manager, TID_TRC_LOADFILE));
        // Marks as if left from an earlier run: starting the task has to put it back to TS_START.
        tasks.back()->mState = TS_DONE;
        tasks.back()->mMounted = true;
        manager.StartTask(tasks.back().get());
        EXPECT_EQ(tasks.back()->mState, TS_START);
    }
    EXPECT_EQ(manager.NumStacked(), TaskManager::kMaxStackedTasks);
    // The 18th start found the stack full: the 17th task, current then, is never resumed.
    for (int i = 15; i >= 0; --i) {
        // Ending task 17 brings back 15, then 14 and so on down to 0.
        manager.EndTask(manager.CurrentTask());
        EXPECT_EQ(manager.CurrentTask(), tasks[static_cast<std::size_t>(i)].get()) << i;
    }
    manager.EndTask(manager.CurrentTask());
    EXPECT_EQ(manager.CurrentTask(), nullptr);

    TaskTrc& task = *tasks[0];
    // The manager's address serves just as a non-null handle. No descriptor lies there, so Init()
    // may drop the pointer but not read through it.
    task.mFileHandle = reinterpret_cast<OpenFileDescriptor*>(&manager);
    task.Init(true);
    EXPECT_EQ(task.mFileHandle, nullptr);
    EXPECT_FALSE(task.mMounted);
    EXPECT_TRUE(task.mNotifyUser);
    EXPECT_EQ(task.mTaskResult, RESULT_UNKNOWN);
    EXPECT_EQ(task.mCardStatus, STATUS_UNKNOWN);
}

}  // namespace memvo_core_test
