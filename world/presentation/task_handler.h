// Runs the presentation tasks: allocates them from its own small heap, updates them on the game flow's
// running tick and lets them draw on the render message, in the order they were added.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "foundation/core/singleton.h"
#include "foundation/memory/allocator.h"
#include "framework/messages/event_handler.h"
#include "world/presentation/task.h"

namespace KRELL {
class LocalAllocator;
}

namespace Presentation {

class TaskHandler : public Singleton<TaskHandler>, public ZTS::CEventHandler {
public:
    static constexpr int kHeapSize = 4096;
    static constexpr const char* kHeapName = "Presentation::TaskHandler::Tasks";
    static constexpr std::uint16_t kLinkPriority = 0x8000;

    struct STaskItem {
        STaskItem* m_pPrev = nullptr;
        STaskItem* m_pNext = nullptr;
        ITask* m_pState = nullptr;
    };

    TaskHandler() = default;
    // Unlinks its messages but frees neither the tasks nor the heap: the handler lives for the whole run.
    ~TaskHandler() override;

    // Creates the heap and links the tick and render messages; eCALL_SUCCESS (0), or eCALL_FAILURE (3)
    // when the heap could not be made.
    int Init();
    void HandleEvents(ZTS::CMsg& msg) override;
    [[nodiscard]] const char* GetpModuleName() const { return "Presentation::TaskHandler"; }

    // Builds a task of type T in the handler's heap under the allocation name and adds it. Null (and a
    // report) when the heap cannot hold it or its list node: then nothing is left behind.
    template <class T, class... Args>
    T* Create(const char* allocationName, Args&&... args) {
        void* const block = AllocateTask(sizeof(T), allocationName);
        if (block == nullptr) {
            return nullptr;
        }
        T* const task = new (block) T(std::forward<Args>(args)...);
        return Add(task) != nullptr ? task : nullptr;
    }

    // Links a task built in the handler's heap and calls its Init. The handler owns it from here: when
    // no list node can be allocated the task is destroyed and freed at once, reported, and null returned.
    ITask* Add(ITask* task);
    void Update();
    int RenderUpdate();
    void HandleInput(unsigned long responseIndex);
    // Every task but the sender receives the event.
    void SendEvent(const ITask* sender, ETaskEventId id);

    // Destroys every task and the heap, as at the end of a run (tests).
    void ResetForTests();

    [[nodiscard]] QV::Allocator::IAllocator* GetAllocator() const { return mAllocator; }
    [[nodiscard]] std::size_t TaskCount() const;
    [[nodiscard]] const STaskItem* GetHead() const { return m_pBackgroundTaskQueueHead; }

private:
    void* AllocateTask(std::size_t size, const char* allocationName);
    void DestroyTask(ITask* task);

    KRELL::LocalAllocator* mHeap = nullptr;
    QV::Allocator::IAllocator* mAllocator = nullptr;
    STaskItem* m_pBackgroundTaskQueueHead = nullptr;
};

}  // namespace Presentation
