/*
 * Passes requests of a task on to the task handler or the presentation manager, and does nothing
 * when the one needed does not exist.
 */
#include "world/presentation/task.h"

#include "world/presentation/presentation_manager.h"
#include "world/presentation/task_handler.h"

namespace Presentation {

void ITask::SendEvent(ETaskEventId id) {
    if (TaskHandler* handler = TaskHandler::GetSingletonPtr()) {
        // The task names itself as the sender, so the handler skips it.
        handler->SendEvent(this, id);
    }
}

void ITask::UI_DeactivateBootupScreen() {
    if (Manager* manager = Manager::GetSingletonPtr()) {
        (void)manager->ClearDisplayStack();
    }
}

}  // namespace Presentation
