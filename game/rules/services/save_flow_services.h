// What the rules and the screens ask of the save flows, which the front end's presentation tasks run.
#pragma once

#include "foundation/containers/callback.h"
#include "foundation/core/service.h"

class iSaveFlowServices {
public:
    virtual ~iSaveFlowServices() = default;
    // Presentation::Task_SaveLoad::Activate(mode, no callbacks): mode 0 writes the profile to the memory card.
    virtual void StartSaveLoad(int mode) { (void)mode; }
    // Presentation::Task_SaveLoad::Activate(mode, done): done runs when the flow ends, or at once when no
    // flow can start.
    virtual void StartSaveLoadThen(int mode, Callback0 done) {
        (void)mode;
        done();
    }
    // Presentation::Task_SaveLoad::Activate(mode, nextScreen): the package is pushed when the flow ends.
    virtual void StartSaveLoadShowing(int mode, const char* nextScreen) {
        (void)mode;
        (void)nextScreen;
    }
    // True once the memory-card layer is set up and until the boot's save check starts: the boot's legal
    // text then leads to the autosave warning, whose OK starts the check.
    [[nodiscard]] virtual bool BootSaveCheckPending() const { return false; }
};
