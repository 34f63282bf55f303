/*
 * Fills the table that turns a kind of flow task into a concrete presentation task. Each entry
 * pairs a creating function with an optional condition, and the task itself is created through the
 * handler passed to that function.
 */
#include "frontend/presentation_tasks/presentation_task_makers.h"

#include "frontend/presentation_tasks/bootup_tasks.h"
#include "frontend/presentation_tasks/save_bootup_tasks.h"
#include "frontend/presentation_tasks/save_load_task.h"
#include "world/presentation/flow_task_makers.h"
#include "world/presentation/task_handler.h"

namespace Presentation {

namespace {

// Gives each task type a function of the same signature, so plain function pointers can fill the
// table.
template <class T>
ITask* Make(TaskHandler& handler, const char* allocationName) {
    return handler.Create<T>(allocationName);
}

// Only a flow Activate has accepted gets a task; the command sent by hand makes none.
bool SaveFlowAccepted() {
    return Task_SaveLoad::sCurrentlyRunning;
}

}  // namespace

void InstallPresentationTaskMakers() {
    InstallTaskMaker(FlowTask::Bootup, {&Make<Task_Bootup>, nullptr});
    // The only entry with a condition; the others pass null.
    InstallTaskMaker(FlowTask::SaveLoad, {&Make<Task_SaveLoad>, &SaveFlowAccepted});
    InstallTaskMaker(FlowTask::Create, {&Make<Task_Create>, nullptr});
    InstallTaskMaker(FlowTask::BootupFlowControl, {&Make<Task_BootupFlowControl>, nullptr});
    InstallTaskMaker(FlowTask::StrapReminder, {&Make<Task_WiiStrapReminder>, nullptr});
}

}  // namespace Presentation
