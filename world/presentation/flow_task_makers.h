// How the commands of the boot and save flows build their tasks. Those tasks belong to the front end's
// presentation tasks, which install a maker for each; a command whose maker is missing creates nothing.
#pragma once
#include <cstdint>

namespace Presentation {

class ITask;
class TaskHandler;

enum class FlowTask : std::uint8_t {
    Bootup,             // "Storage.Bootup": Task_Bootup
    SaveLoad,           // "Storage.Autosave": Task_SaveLoad
    Create,             // "OnActivateFrontEndChapter": Task_Create, the memory-card set-up
    BootupFlowControl,  // "TriggerBootupFlow": Task_BootupFlowControl
    StrapReminder,      // "WiiStrapReminder": Task_WiiStrapReminder
    Count,
};

struct TaskMaker {
    // Builds the task in the handler's heap under the allocation name and adds it; null when it could not.
    ITask* (*create)(TaskHandler& handler, const char* allocationName) = nullptr;
    // When set, the command creates a task only while this answers true.
    bool (*wanted)() = nullptr;
};

void InstallTaskMaker(FlowTask task, const TaskMaker& maker);
[[nodiscard]] const TaskMaker& GetTaskMaker(FlowTask task);

}  // namespace Presentation
