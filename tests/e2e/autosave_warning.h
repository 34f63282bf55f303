// The boot's autosave warning and save check stand between the legal text and the title: runs that are
// about something else pass them as a player does, with remote 0: the d-pad lights the first button of the
// warning and of each notice of the save memory (an empty save root asks before its new profile is
// written), and A chooses it.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "frontend/screens/boot/legal_screens.h"
#include "frontend/screens/question_dialogs.h"
#include "frontend/screens/vantor_feng.h"
#include "game/scene/message/message_box.h"
#include "platform/wpad/wpad.h"

namespace e2e_autosave_warning {

// Runs `pass` (one pass of the program's loop with remote 0 holding the buttons) until the warning shows,
// answers it and the save check's notices with the remote until the package the boot ends on (the title
// unless named) is pushed; false when the warning or that package never comes.
inline bool Accept(const std::function<void(std::uint16_t)>& pass, const char* bootEnd = cFeLegalText::kNextPackage,
                   const int passes = 2000) {
    const auto step = [&pass](const std::uint16_t buttons) {
        pass(buttons);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    const auto settle = [&step](const int count) {
        for (int i = 0; i < count; ++i) {
            step(0);
        }
    };
    // A person reads the screen, lights its button with the d-pad and presses A, while it still shows.
    const auto answer = [&step, &settle](const std::function<bool()>& showing) {
        settle(12);
        if (showing()) {
            step(WPAD_BUTTON_DOWN);
            settle(6);
        }
        if (showing()) {
            step(WPAD_BUTTON_A);
            settle(1);
        }
    };
    const auto warning = [] { return VantorFEng::IsPackagePushed(cFeAutoSaveWarning::kPackage); };
    for (int i = 0; i < passes && !warning(); ++i) {
        step(0);
    }
    if (!warning()) {
        return false;
    }
    answer(warning);
    for (int i = 0; i < passes && !VantorFEng::IsPackagePushed(bootEnd); ++i) {
        if (Vant::gVNGameSceneMessageBox.IsTRCShown()) {
            const std::u16string text = Vant::gVNGameSceneMessageBox.TRCMessage();
            const auto notice = [&text] {
                return Vant::gVNGameSceneMessageBox.IsTRCShown() && Vant::gVNGameSceneMessageBox.TRCMessage() == text;
            };
            answer(notice);
            for (int j = 0; j < 200 && notice(); ++j) {
                step(0);  // the dialog fades out and reports the choice
            }
        }
        step(0);
    }
    return VantorFEng::IsPackagePushed(bootEnd);
}

}  // namespace e2e_autosave_warning
