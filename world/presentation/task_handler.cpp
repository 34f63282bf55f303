/*
 * Keeps the presentation tasks in a doubly linked list whose nodes and tasks share one small local
 * heap. Init has to make the heap and link the two messages before a task is added; the tick
 * message then drives Update and the render message drives RenderUpdate. Add appends a task and
 * starts it, and Update unlinks, destroys and frees it once it reports that it has finished.
 */
#include "world/presentation/task_handler.h"

#include "foundation/memory/global_allocator.h"
#include "foundation/memory/local_heap.h"
#include "foundation/memory/named_new.h"
#include "framework/loop/loop_messages.h"
#include "framework/modules/module.h"
#include "platform/os/os_report.h"

namespace Presentation {

namespace {

QV::TagValuePair NameTag(const char* name) {
    return {QV::TagValuePair::kName, reinterpret_cast<std::uintptr_t>(name), nullptr};
}

}  // namespace

TaskHandler::~TaskHandler() {
    UnLinkMsg(ZTS::iMsgGSCRunningTick);
    UnLinkMsg(ZTS::iMsgDoRender);
}

int TaskHandler::Init() {
    // ResetForTests sets mHeap back to null, so an Init after it builds a new heap.
    if (mHeap == nullptr) {
        // This block holds just the allocator object; the constructor below is given the 4096-byte
        // size of the heap it manages.
        void* const block = operator new(sizeof(KRELL::LocalAllocator), kHeapName);
        if (block == nullptr) {
            return eCALL_FAILURE;
        }
        mHeap = new (block) KRELL::LocalAllocator(kHeapSize, kHeapName, 0, KRELL::LocalAllocator::kDefaultAlignment, 0,
                                                  0, KRELL::GlobalAllocator::GetSingleton());
    }
    mAllocator = mHeap;
    m_pBackgroundTaskQueueHead = nullptr;
    LinkMsg(ZTS::iMsgGSCRunningTick, nullptr, kLinkPriority);
    LinkMsg(ZTS::iMsgDoRender, nullptr, kLinkPriority);
    // The allocator object can exist although its heap was not set up, so success depends on this
    // check and not on the pointer.
    return mHeap->IsInitialised() ? eCALL_SUCCESS : eCALL_FAILURE;
}

void TaskHandler::HandleEvents(ZTS::CMsg& msg) {
    if (ZTS::iMsgGSCRunningTick.Is(msg)) {
        Update();
    } else if (ZTS::iMsgDoRender.Is(msg)) {
        (void)RenderUpdate();
    }
}

// Null before Init as well as when the heap is full; Create then stops before constructing
// anything.
void* TaskHandler::AllocateTask(std::size_t size, const char* allocationName) {
    const QV::TagValuePair tag = NameTag(allocationName);
    void* const block = mAllocator != nullptr ? mAllocator->Alloc(size, &tag) : nullptr;
    if (block == nullptr) {
        OSReport("Presentation::TaskHandler: no room for task %s (%zu bytes)\n", allocationName, size);
    }
    return block;
}

void TaskHandler::DestroyTask(ITask* task) {
    // Tasks are built by placement new, so the destructor is called by hand before the memory is
    // freed. The address freed is the ITask pointer, so ITask must lie at the very start of the
    // task's block.
    task->~ITask();
    mAllocator->Free(task, 0);
}

ITask* TaskHandler::Add(ITask* task) {
    if (task == nullptr) {
        return nullptr;
    }
    const QV::TagValuePair tag = NameTag("Presentation:TaskHandler::STaskItem");
    void* const block = mAllocator->Alloc(sizeof(STaskItem), &tag);
    if (block == nullptr) {
        // Unlinked, the task would never run nor be freed, and its flow would never end.
        OSReport("Presentation::TaskHandler: no room to link a task; it is dropped\n");
        DestroyTask(task);
        return nullptr;
    }
    // Finds the tail, or stays null for an empty list; appending there keeps the tasks in the
    // order they were added.
    STaskItem* last = m_pBackgroundTaskQueueHead;
    while (last != nullptr && last->m_pNext != nullptr) {
        last = last->m_pNext;
    }
    auto* const node = new (block) STaskItem{last, nullptr, task};
    if (last != nullptr) {
        last->m_pNext = node;
    } else {
        m_pBackgroundTaskQueueHead = node;
    }
    (void)task->Init();
    // Init has run with the task already linked, so tasks it added in turn stand behind it in the
    // list.
    return task;
}

void TaskHandler::Update() {
    STaskItem* node = m_pBackgroundTaskQueueHead;
    while (node != nullptr) {
        ITask* const task = node->m_pState;
        if (!task->Update()) {
            node = node->m_pNext;  // read after the update: a task added by it runs in this walk
            continue;
        }
        // Runs while the node is still linked, so a task added from here is appended behind it.
        // The links must therefore be read only after this call.
        task->DeInit();
        // With tasks A, B and C, finishing B joins A and C to each other; finishing A moves the
        // head to B and leaves B without a predecessor.
        if (node == m_pBackgroundTaskQueueHead) {
            m_pBackgroundTaskQueueHead = node->m_pNext;
        }
        if (node->m_pPrev != nullptr) {
            node->m_pPrev->m_pNext = node->m_pNext;
        }
        if (node->m_pNext != nullptr) {
            node->m_pNext->m_pPrev = node->m_pPrev;
        }
        // Saved now because the node is freed before the walk moves on.
        STaskItem* const next = node->m_pNext;
        DestroyTask(task);
        node->m_pState = nullptr;
        mAllocator->Free(node, 0);
        node = next;
    }
}

int TaskHandler::RenderUpdate() {
    for (STaskItem* node = m_pBackgroundTaskQueueHead; node != nullptr; node = node->m_pNext) {
        node->m_pState->Render();
    }
    return eCALL_SUCCESS;
}

void TaskHandler::HandleInput(unsigned long responseIndex) {
    // The tasks' results are ignored, so one that handles the input does not keep it from those
    // behind it.
    for (STaskItem* node = m_pBackgroundTaskQueueHead; node != nullptr; node = node->m_pNext) {
        (void)node->m_pState->HandleInput(responseIndex);
    }
}

void TaskHandler::SendEvent(const ITask* sender, ETaskEventId id) {
    for (STaskItem* node = m_pBackgroundTaskQueueHead; node != nullptr; node = node->m_pNext) {
        // Compared by address; a null sender matches no task, so all of them would receive the
        // event.
        if (node->m_pState != sender) {
            node->m_pState->RecieveEvent(id);
        }
    }
}

void TaskHandler::ResetForTests() {
    while (STaskItem* node = m_pBackgroundTaskQueueHead) {
        // The head moves on before the task is destroyed. Unlike a task finished in Update, this
        // one gets no DeInit call.
        m_pBackgroundTaskQueueHead = node->m_pNext;
        DestroyTask(node->m_pState);
        mAllocator->Free(node, 0);
    }
    // Comes after the loop because tasks and nodes lie in this heap. mAllocator points to the same
    // object, so both pointers are cleared.
    if (mHeap != nullptr) {
        mHeap->~LocalAllocator();
        operator delete(static_cast<void*>(mHeap));
        mHeap = nullptr;
        mAllocator = nullptr;
    }
}

std::size_t TaskHandler::TaskCount() const {
    std::size_t count = 0;
    for (const STaskItem* node = m_pBackgroundTaskQueueHead; node != nullptr; node = node->m_pNext) {
        ++count;
    }
    return count;
}

}  // namespace Presentation
