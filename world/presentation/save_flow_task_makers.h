// Hands the presentation commands the save flows' tasks: "Storage.Bootup" makes the boot-up check,
// "Storage.Autosave" the save flow a request was accepted for, "OnActivateFrontEndChapter" the
// memory-card set-up.
#pragma once

namespace Presentation {

// Idempotent; the world's services install them at start-up.
void InstallSaveFlowTaskMakers();

}  // namespace Presentation
