/*
 * Drives a full-screen wipe and does the work hidden behind it. StartSelfSwap stores the two
 * package names and the old priority in static members, then pushes the wipe; the engine's
 * messages later reach NotificationMessage, which acts on that stored state. A pending self swap
 * takes precedence over the callback at full cover, while the callback's finish runs either way.
 */
#include "frontend/screens/transition.h"

#include <cstdio>

#include "audio/game/audio_interface.h"
#include "frontend/engine/feng/fe_engine.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/vantor_feng.h"

cFeMenuScreen* CreateTransitionScreen(const ScreenConstructorData& data) {
    return new cFeTransition(data);
}

void cFeTransition::StartSelfSwap(const char* pushPackage, const char* popPackage) {
    const FEPackage* old = (gFEngManager.mpFEngine != nullptr && popPackage != nullptr)
                               ? gFEngManager.mpFEngine->FindRunningPackage(popPackage)
                               : nullptr;
    // Read now, because at full cover the old package is queued for popping before the new one
    // loads and needs this priority.
    sPopPackagePriority = old != nullptr ? old->Priority : 0;
    // The copies let the caller's strings go away before full cover. Null becomes an empty name,
    // which means nothing to push.
    std::snprintf(sPushPackage, sizeof sPushPackage, "%s", pushPackage != nullptr ? pushPackage : "");
    std::snprintf(sPopPackage, sizeof sPopPackage, "%s", popPackage != nullptr ? popPackage : "");
    sSelfSwap = true;
    (void)VantorFEng::PushDialogPackage(kPackage, false);
}

void cFeTransition::FixTransitionedPackagePriorities(FEPackage* package, void*) {
    if (package != nullptr) {
        package->Priority = sPopPackagePriority;
    }
}

void cFeTransition::Initialize() {
    gAudioInterface.PlaySFX(&Sounds::SFX::Transitions::g_Whoosh, false);
    sActive = true;
}

void cFeTransition::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                        FEPackage* package) {
    if (msg == kMsgFullCover) {
        if (sSelfSwap) {
            VantorFEng::PopPackage(sPopPackage);
            if (sPushPackage[0] != '\0') {
                // Mask 0: the engine hands over the mask of the package that has control.
                VantorFEng::PushPackage(sPushPackage, 0, &FixTransitionedPackagePriorities, nullptr);
            }
            // Cleared whether or not anything was pushed, so that the next wipe does not swap again.
            sSelfSwap = false;
        } else if (mspTranisitionCallback != nullptr) {
            mspTranisitionCallback->OnFullCover();
        }
    } else if (msg == kMsgFinished) {
        if (mspTranisitionCallback != nullptr) {
            TransitionCallBack* callback = mspTranisitionCallback;
            // Cleared before OnFinish, so that a callback which OnFinish registers for the next
            // wipe is kept.
            mspTranisitionCallback = nullptr;
            callback->OnFinish();
        }
        VantorFEng::PopPackage(kPackage);
        sActive = false;
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}
