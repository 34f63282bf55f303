// The save flows as the rules and the screens reach them, and the presentation commands' task makers.
#include "foundation/core/service.h"
#include "frontend/presentation_tasks/presentation_task_makers.h"
#include "frontend/presentation_tasks/save_bootup_tasks.h"
#include "frontend/presentation_tasks/save_load_task.h"
#include "game/rules/services/save_flow_services.h"
#include "platform/os/os_report.h"

namespace Presentation {

namespace {

// Lets callers start save flows with a plain int for the mode, so each entry point checks the
// number before casting it to the enum.
class cSaveFlowServices final : public iSaveFlowServices {
public:
    cSaveFlowServices() { Service<iSaveFlowServices>::Install(this); }
    void StartSaveLoad(int mode) override {
        if (KnownMode(mode)) {
            Task_SaveLoad::Activate(static_cast<PlatformSaveLoad::Mode>(mode), Callback0{});
        }
    }
    void StartSaveLoadThen(int mode, Callback0 done) override {
        if (!KnownMode(mode)) {
            done();  // the caller waits for it
            return;
        }
        Task_SaveLoad::Activate(static_cast<PlatformSaveLoad::Mode>(mode), done);
    }
    void StartSaveLoadShowing(int mode, const char* nextScreen) override {
        if (KnownMode(mode)) {
            Task_SaveLoad::Activate(static_cast<PlatformSaveLoad::Mode>(mode), nextScreen);
        }
    }
    [[nodiscard]] bool BootSaveCheckPending() const override { return BootupCheckPending(); }

private:
    // Accepts 0 to 3, the ends of the Mode enum; -1 or 4 is reported and refused. A mode added
    // after MODE_MANUAL_SAVE needs this upper bound moved.
    static bool KnownMode(int mode) {
        if (mode < PlatformSaveLoad::MODE_AUTO_SAVE || mode > PlatformSaveLoad::MODE_MANUAL_SAVE) {
            OSReport("Presentation: save flow of unknown mode %d refused\n", mode);
            return false;
        }
        return true;
    }
};

// Constructing this object installs the service. It is defined above s_MakersInstalled, and
// objects in one source file are initialised in order, so the service is in place before the task
// makers.
cSaveFlowServices gSaveFlowServices;

const bool s_MakersInstalled = [] {
    InstallPresentationTaskMakers();
    return true;
}();

}  // namespace

}  // namespace Presentation
