// Hands the presentation commands the front end's tasks: "Storage.Bootup" makes the boot-up check,
// "Storage.Autosave" the save flow a request was accepted for, "OnActivateFrontEndChapter" the
// memory-card set-up, "TriggerBootupFlow" and "WiiStrapReminder" the first two tasks of the boot flow.
#pragma once

namespace Presentation {

// Idempotent; the save flows' services install them at start-up.
void InstallPresentationTaskMakers();

}  // namespace Presentation
