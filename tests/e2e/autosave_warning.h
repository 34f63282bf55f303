// The boot's autosave warning and save check stand between the legal text and the title: runs that are
// about something else pass them as a player does, OK on the warning and the first button of each notice
// of the save memory (an empty save root asks before its new profile is written).
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "frontend/engine/manager/fe_package_manager.h"
#include "frontend/screens/boot/legal_screens.h"
#include "frontend/screens/question_dialogs.h"
#include "frontend/screens/scalable_dialog.h"
#include "frontend/screens/vantor_feng.h"
#include "game/scene/message/message_box.h"

namespace e2e_autosave_warning {

// Runs `pass` until the warning shows, sends it its OK, then answers the save check's notices until the
// title is pushed; false when the warning or the title never comes.
inline bool Accept(const std::function<void()>& pass, const int passes = 2000) {
    const auto warning = []() -> cFeAutoSaveWarning* {
        const cFEPackageManager* manager = cFEPackageManager::mInstance;
        return VantorFEng::IsPackagePushed(cFeAutoSaveWarning::kPackage) && manager != nullptr
                   ? dynamic_cast<cFeAutoSaveWarning*>(manager->FindScreen(cFeAutoSaveWarning::kPackage))
                   : nullptr;
    };
    const auto step = [&pass] {
        pass();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    for (int i = 0; i < passes && warning() == nullptr; ++i) {
        step();
    }
    cFeAutoSaveWarning* screen = warning();
    if (screen == nullptr) {
        return false;
    }
    screen->BaseNotify(cFeAutoSaveWarning::kMsgOk, nullptr, 0, screen->GetPackage());
    for (int i = 0; i < passes && !VantorFEng::IsPackagePushed(cFeLegalText::kNextPackage); ++i) {
        cTRCScalableDialog* notice = cTRCScalableDialog::sm_TRCInstance;
        if (notice != nullptr && Vant::gVNGameSceneMessageBox.IsTRCShown()) {
            notice->BaseNotify(cFeScalableDialog::kMsgButton[0], nullptr, 0, notice->GetPackage());
            const std::u16string text = Vant::gVNGameSceneMessageBox.TRCMessage();
            for (int j = 0; j < 200 && Vant::gVNGameSceneMessageBox.IsTRCShown() &&
                            Vant::gVNGameSceneMessageBox.TRCMessage() == text;
                 ++j) {
                step();  // the dialog fades out and reports the choice
            }
        }
        step();
    }
    return VantorFEng::IsPackagePushed(cFeLegalText::kNextPackage);
}

}  // namespace e2e_autosave_warning
