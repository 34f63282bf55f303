/*
 * Runs the presentation task handler against tasks that log what is done to them, and compares
 * that log with the exact order expected. The fixture's Tick() and RenderPass() send loop
 * messages, the handler turns them into updates and renders, and the tasks append to one log that
 * they share by reference. Some tests also compare heap use, to show that finished tasks give
 * their memory back and that a full heap leaves nothing half made. The last two tests need no
 * handler: they check the presentation heap's containers and the debug trace and state colours.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/memory/local_heap.h"
#include "world/presentation/presentation_debug.h"
#include "world/tests/presentation_test_support.h"

namespace presentation_tasks_test {

using Presentation::TaskHandler;
using presentation_test::PresentationTest;

// A task that writes what happens to it into a shared log and follows a script of update results.
class ScriptedTask : public Presentation::ITask {
public:
    ScriptedTask(std::vector<std::string>& log, std::string name, std::vector<bool> finishes)
        : mLog(log), mName(std::move(name)), mFinishes(std::move(finishes)) {}
    ~ScriptedTask() override { mLog.push_back(mName + ".destroyed"); }

    bool Init() override {
        mLog.push_back(mName + ".init");
        return true;
    }
    void DeInit() override { mLog.push_back(mName + ".deinit"); }
    bool Update() override {
        mLog.push_back(mName + ".update");
        if (mOnUpdate) {
            // The hook runs before the script is read, so a task can add another task in the very
            // update that finishes it.
            mOnUpdate(*this);
        }
        // Past the end of the script the task stays unfinished: with {false, true} the second
        // update finishes it, with {} none does.
        const bool finished = mStep < mFinishes.size() ? mFinishes[mStep] : false;
        ++mStep;
        return finished;
    }
    void Render() override { mLog.push_back(mName + ".render"); }
    bool HandleInput(unsigned long response) override {
        mLog.push_back(mName + ".input" + std::to_string(response));
        return true;
    }
    void RecieveEvent(Presentation::ETaskEventId id) override {
        mLog.push_back(mName + ".event" + std::to_string(static_cast<int>(id)));
    }

    std::function<void(ScriptedTask&)> mOnUpdate;

private:
    // Not owned: the log must outlive the task, whose destructor still writes to it.
    std::vector<std::string>& mLog;
    std::string mName;
    std::vector<bool> mFinishes;
    std::size_t mStep = 0;
};

class TaskHandlerTest : public PresentationTest {
protected:
    // Members of this class are destroyed before the base destructor runs, so the base's own reset
    // would come too late: tasks still listed would write their last entry to a dead mLog.
    ~TaskHandlerTest() override { mTasks.ResetForTests(); }  // the tasks log into mLog as they go

    // Gives null when the heap has no room. Otherwise Init has already run, and the handler frees
    // the task once it finishes, so the pointer is good only until then.
    ScriptedTask* Make(const std::string& name, std::vector<bool> finishes) {
        return mTasks.Create<ScriptedTask>("Test::Task", mLog, name, std::move(finishes));
    }
    // The cast is unchecked: it holds as long as the handler's heap is a LocalAllocator.
    [[nodiscard]] std::uint32_t HeapUse() const {
        return static_cast<KRELL::LocalAllocator*>(mTasks.GetAllocator())->GetCurrentMemUsage();
    }

    std::vector<std::string> mLog;
};

using Log = std::vector<std::string>;

// The scripts set the lifetimes: b ends on its second update and a on its third, so the ticks
// below see two tasks, two again, then one.
TEST_F(TaskHandlerTest, TasksRunOnTheTickAndDrawOnTheRenderInTheOrderAdded) {
    Tick();
    RenderPass();
    mTasks.HandleInput(1);
    EXPECT_TRUE(mLog.empty()) << "no task, nothing happens";

    ASSERT_NE(Make("a", {false, false, true}), nullptr);
    ASSERT_NE(Make("b", {false, true}), nullptr);
    EXPECT_EQ(mLog, (Log{"a.init", "b.init"})) << "Init runs at once";
    mLog.clear();
    Tick();
    RenderPass();
    mTasks.HandleInput(1);
    EXPECT_EQ(mLog, (Log{"a.update", "b.update", "a.render", "b.render", "a.input1", "b.input1"}));
    mLog.clear();
    Tick();
    EXPECT_EQ(mLog, (Log{"a.update", "b.update", "b.deinit", "b.destroyed"}));
    mLog.clear();
    Tick();
    // a went in the tick just before, so this render must add nothing to that tick's three
    // entries.
    RenderPass();
    EXPECT_EQ(mLog, (Log{"a.update", "a.deinit", "a.destroyed"}));
    EXPECT_EQ(mTasks.TaskCount(), 0u);
    ZTS::SendMsg(ZTS::iMsgRunningPostTick);
    EXPECT_EQ(mLog.size(), 3u) << "other messages are ignored";
}

TEST_F(TaskHandlerTest, AFinishedTaskIsFreedInTheSameTickAndATaskItAddsRunsInThatTick) {
    const std::uint32_t empty = HeapUse();
    ScriptedTask* const first = Make("a", {true});
    ASSERT_NE(first, nullptr);
    // b is added while a is being updated. The same tick still reaches b, after a has been
    // deinitialised and destroyed, and b's one-step script ends it there as well.
    first->mOnUpdate = [this](ScriptedTask&) { ASSERT_NE(Make("b", {true}), nullptr); };
    EXPECT_GT(HeapUse(), empty);
    mLog.clear();
    Tick();
    EXPECT_EQ(mLog, (Log{"a.update", "b.init", "a.deinit", "a.destroyed", "b.update", "b.deinit", "b.destroyed"}));
    EXPECT_EQ(HeapUse(), empty) << "task and node memory went back to the heap";
    EXPECT_EQ(mTasks.GetHead(), nullptr);
}

// The first tick takes b out from between a and c. The second must still get from a to c, and
// removing c then leaves a alone with both links null.
TEST_F(TaskHandlerTest, RemovingAMiddleTaskKeepsTheOthersLinked) {
    Make("a", {false, false});
    Make("b", {true});
    Make("c", {false, true});
    Tick();
    mLog.clear();
    Tick();
    EXPECT_EQ(mLog, (Log{"a.update", "c.update", "c.deinit", "c.destroyed"}));
    ASSERT_EQ(mTasks.TaskCount(), 1u);
    EXPECT_EQ(mTasks.GetHead()->m_pPrev, nullptr);
    EXPECT_EQ(mTasks.GetHead()->m_pNext, nullptr);
}

// No tick is sent, so empty scripts do. The log holds the event's number, 5, once for b and once
// for c, and nothing for a, which sent it.
TEST_F(TaskHandlerTest, AnEventReachesEveryTaskButItsSender) {
    ScriptedTask* const a = Make("a", {});
    Make("b", {});
    Make("c", {});
    mLog.clear();
    a->SendEvent(Presentation::EEventId_PauseMenuOnSelectQuit);
    EXPECT_EQ(mLog, (Log{"b.event5", "c.event5"}));
}

// A task as big as a list node, so that a heap with room for one has no room for the other.
class NodeSizedTask final : public Presentation::ITask {
public:
    explicit NodeSizedTask(std::vector<std::string>& log) : mLog(log) {}
    ~NodeSizedTask() override { mLog.push_back("destroyed"); }
    bool Init() override {
        mLog.push_back("init");
        return true;
    }
    bool Update() override { return false; }
    bool HandleInput(unsigned long /*response*/) override { return true; }

private:
    std::vector<std::string>& mLog;
    // There for its size alone; it has to be adjusted whenever the size of the list node changes.
    void* mPadding = nullptr;
};
static_assert(sizeof(NodeSizedTask) == sizeof(TaskHandler::STaskItem));

TEST_F(TaskHandlerTest, ATaskTheHeapCannotHoldCreatesNothing) {
    int made = 0;
    while (Make("t" + std::to_string(made), {}) != nullptr) {
        ++made;
        // Ends the loop should the heap go on accepting tasks.
        ASSERT_LT(made, 1000);
    }
    EXPECT_GT(made, 10);
    EXPECT_EQ(mTasks.TaskCount(), static_cast<std::size_t>(made));
    // A task that was built and then discarded would have logged its destruction, so exactly one
    // entry per accepted task also shows that the refused one was not constructed.
    EXPECT_EQ(mLog.size(), static_cast<std::size_t>(made)) << "only the tasks that fit were initialised";
    EXPECT_NE(mReports.Text().find("no room for task Test::Task"), std::string::npos) << mReports.Text();
}

TEST_F(TaskHandlerTest, ATaskWhoseNodeCannotBeAllocatedIsFreedAndNotRun) {
    QV::Allocator::IAllocator* const heap = mTasks.GetAllocator();
    std::vector<void*> fillers;
    // Filling the heap with node-sized blocks and then freeing the last leaves one hole. The task
    // takes it, and its node finds no room.
    while (void* block = heap->Alloc(sizeof(TaskHandler::STaskItem), nullptr)) {
        fillers.push_back(block);
        ASSERT_LT(fillers.size(), 1000u);
    }
    heap->Free(fillers.back(), 0);
    fillers.pop_back();
    // Read while the hole is open, so an equal count afterwards means that the task's block was
    // freed again.
    const std::uint32_t before = HeapUse();

    EXPECT_EQ(mTasks.Create<NodeSizedTask>("Test::NodeSized", mLog), nullptr);
    EXPECT_EQ(mLog, (Log{"destroyed"})) << "never initialised, destroyed at once";
    EXPECT_EQ(HeapUse(), before) << "its memory went back to the heap";
    EXPECT_EQ(mTasks.TaskCount(), 0u);
    EXPECT_NE(mReports.Text().find("no room to link a task"), std::string::npos) << mReports.Text();
    Tick();
    EXPECT_EQ(mLog.size(), 1u);
    // The handler does not know these blocks, so the test has to give them back itself.
    for (void* block : fillers) {
        heap->Free(block, 0);
    }
}

TEST(PresentationHeap, ContainersTakeTheirNodesFromThePresentationHeap) {
    // There is no fixture here to make the heap. It is shared by the whole process, so its use is
    // compared with a count taken beforehand and not with zero.
    presentation_test::EnsurePresentationHeap();
    KRELL::LocalAllocator* const heap = PresentationSTLAllocator::GetSingletonPtr()->GetHeap();
    ASSERT_NE(heap, nullptr);
    const std::uint32_t before = heap->GetCurrentMemUsage();
    {
        Presentation::List<int> list;
        list.push_back(7);
        Presentation::Vector<int> vector(40, 1);
        EXPECT_TRUE(heap->IsPartOfCore(&list.front()));
        EXPECT_TRUE(heap->IsPartOfCore(vector.data()));
        EXPECT_GT(heap->GetCurrentMemUsage(), before);
        // clear() keeps the capacity; shrink_to_fit() asks for its release. The list's node goes
        // at the end of the scope, which is why the last count is taken outside it.
        vector.clear();
        vector.shrink_to_fit();
    }
    EXPECT_EQ(heap->GetCurrentMemUsage(), before);
}

TEST(PresentationDebug, TraceLinesAreDroppedAndStatesMapToTheirColours) {
    presentation_test::EnsurePresentationHeap();
    Presentation::m_TraceSingleton << "one "
                                   << "two";
    EXPECT_EQ(Presentation::m_TraceSingleton.GetLine(), "one two");
    // Putting the line out also empties it, so the next trace starts afresh.
    Presentation::m_TraceSingleton.OutputString(3);
    EXPECT_TRUE(Presentation::m_TraceSingleton.GetLine().empty());

    // Indexed by state, 0 to 10. Neighbouring states can share a colour: 1 and 2 both give
    // 0x80400000, 4 and 5 both give 0x80004000.
    const std::uint32_t expected[] = {0x80808080, 0x80400000, 0x80400000, 0x80800000, 0x80004000, 0x80004000,
                                      0x80008000, 0x80000040, 0x80000040, 0x80000080, 0xFFFFFFFF};
    for (unsigned long state = 0; state < std::size(expected); ++state) {
        EXPECT_EQ(Presentation::Debug::MapStateToColour(state), expected[state]) << state;
    }
}

}  // namespace presentation_tasks_test
