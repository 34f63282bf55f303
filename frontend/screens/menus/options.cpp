/*
 * Handles the options screen's messages and keeps the subtitles choice pending in the screen until
 * it is accepted. SetupScreen loads the choice from the profile, the subtitle messages flip it,
 * and Accept writes it back, while Back leaves the profile untouched. Both exits depend on
 * mSomethingChanged and on sIsDialog, which decides between popping the dialog and going to the
 * game select. A save started from the dialog ends in a callback that finds the screen through
 * gLiveOptions, set in Initialize and cleared in the destructor.
 */
#include "frontend/screens/menus/options.h"

#include "audio/game/audio_interface.h"
#include "foundation/containers/callback.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/question_dialogs.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/services/save_flow_services.h"
#include "game/rules/vantor_profile.h"
#include "save/save_services.h"

namespace options_detail {

constexpr int kManualSave = 3;
constexpr std::uint32_t kProfileCanSave = 2;

// Null without a save service or when the service has no slot to give, so callers check the result
// before reading options.
cVantorProfile* Profile() {
    iSaveServices* save = Service<iSaveServices>::Get();
    return save != nullptr ? save->GetSlot() : nullptr;
}

// The save's completion reaches the screen only while its package is loaded.
cFeOptions* gLiveOptions = nullptr;

// Reads gLiveOptions when the save completes instead of carrying a screen pointer in the callback.
// A screen destroyed in the meantime leaves null there, and the exit callback then does nothing.
void ExitAfterSave(void*) {
    cFeOptionsExitSaveCallBack(gLiveOptions);
}

}  // namespace options_detail

cFeMenuScreen* CreateOptionsScreen(const ScreenConstructorData& data) {
    return new cFeOptions(data);
}

void cFeOptionsExitSaveCallBack(cFeOptions* screen) {
    if (screen != nullptr) {
        VantorFEng::PopPackage(screen->GetPackage());
    }
}

// SetupScreen comes after enabling because it ignores and hides its rows again. It also rereads
// the subtitles and drops the pending change, so nothing chosen under the previous profile carries
// over.
void cFeOptionsChooseProfileCallBack(cFeOptions* screen) {
    if (screen != nullptr) {
        screen->EnableAllObjects();
        screen->SetupScreen();
    }
}

// Clears the pointer only if it is still this screen's own; a newer options screen may have
// registered itself before this one is destroyed.
cFeOptions::~cFeOptions() {
    if (options_detail::gLiveOptions == this) {
        options_detail::gLiveOptions = nullptr;
    }
}

void cFeOptions::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                     FEPackage* package) {
    if (msg == kMsgInitialize) {
        if (FEInterface* fe = gFEngManager.mpFEInterface) {
            fe->SetCurrentPointerToGeneric();
            fe->SetCurrentPointerEnabled(true);
        }
    } else if (msg == kMsgSubtitlesPlus || msg == kMsgSubtitlesMinus) {
        gAudioInterface.PlaySFX(&Sounds::SFX::GUI::g_ArrowSelect, false);
        // Deliberate: toggling back does not clear the change, so accepting still saves.
        mSomethingChanged = true;
        // Plus and minus do the same thing, since there are only two states: either message turns
        // On into Off and Off into On.
        mSubtitles = !mSubtitles;
        SetStringLabel(FindString(kSubtitlesOnOffText), mSubtitles ? "On" : "Off");
    } else if (msg == kMsgShowCredits) {
        gAudioInterface.PlaySFX(&Sounds::SFX::GUI::g_Select, false);
        (void)VantorFEng::PushDialogPackage(kCreditsPackage, false);
    } else if (msg == kMsgNext) {
        Accept();
    } else if (msg == kMsgBack) {
        Back();
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

void cFeOptions::Initialize() {
    options_detail::gLiveOptions = this;
    cFeMenuScreen::Initialize();
    UpdateStrings();
    SetupScreen();
}

void cFeOptions::SetupScreen() {
    using namespace options_detail;
    // Setting up starts a fresh edit: the value read from the profile below becomes the unchanged
    // state that Accept and Back judge by.
    mSomethingChanged = false;
    for (const std::uint32_t bar : {kAutosaveBar, kSubtitlesBar}) {
        if (FEObject* object = FindObject(bar)) {
            object->Flags |= kBarFlag;
        }
    }
    for (const std::uint32_t hash : kRumbleRow) {
        IgnoreAndHideObject(hash);
    }
    const iSaveServices* save = Service<iSaveServices>::Get();
    if (save == nullptr || (save->GetManagerFlags() & kProfileCanSave) == 0) {
        if (FEObject* bar = FindObject(kAutosaveBar)) {
            bar->SetScript(kGreyOutScript, false);
            IgnoreObject(bar);
        }
    }
    for (const std::uint32_t hash : kAutosaveRow) {
        IgnoreAndHideObject(hash);
    }
    const cVantorProfile* profile = Profile();
    // Without a profile the label falls back to Off.
    mSubtitles = profile != nullptr && (profile->mOptions.mFlags & cVantorProfile::Options::kSubtitles) != 0;
    SetStringLabel(FindString(kSubtitlesOnOffText), mSubtitles ? "On" : "Off");
    for (const std::uint32_t hash : kUnusedObjects) {
        IgnoreAndHideObject(hash);
    }
    if (sIsDialog) {
        for (const std::uint32_t hash : kCreditsEntry) {
            IgnoreAndHideObject(hash);
        }
    }
    for (const std::uint32_t hash : kFittedTexts) {
        ScaleFEStringToFit(hash, kTextHeight);
    }
    SetInitialButton(kNextButton);
}

void cFeOptions::Accept() {
    using namespace options_detail;
    iSaveServices* save = Service<iSaveServices>::Get();
    if (cVantorProfile* profile = save != nullptr ? save->GetSlot() : nullptr) {
        std::uint32_t& flags = profile->mOptions.mFlags;
        // Sets or clears just the subtitles bit, so the other option flags in the same word keep
        // their values.
        flags =
            mSubtitles ? (flags | cVantorProfile::Options::kSubtitles) : (flags & ~cVantorProfile::Options::kSubtitles);
        save->RefreshOptions();
    }
    iSaveFlowServices* saves = Service<iSaveFlowServices>::Get();
    if (sIsDialog) {
        // With no change, or no save flow to run it, there is no completion to wait for and the
        // dialog closes at once.
        if (mSomethingChanged && saves != nullptr) {
            DisableAllObjects();  // until the save has finished and closes the screen
            saves->StartSaveLoadThen(kManualSave, Callback0{&ExitAfterSave, nullptr});
        } else {
            VantorFEng::PopPackage(GetPackage());
        }
    } else if (mSomethingChanged && saves != nullptr) {
        // Outside the dialog the screen closes before the save begins, so this path needs no
        // completion callback; the save flow receives the package to show instead.
        VantorFEng::PopPackage(GetPackage());
        saves->StartSaveLoadShowing(kManualSave, kGameSelectPackage);
    } else {
        VantorFEng::SwitchPackage(kGameSelectPackage);
    }
}

// Asks whenever a subtitle message has arrived, even if two presses have brought back the stored
// value.
void cFeOptions::Back() {
    if (mSomethingChanged) {
        ConfirmLoseRuleChange::sOptions = true;
        ConfirmLoseRuleChange::AllocateAndPush(sIsDialog);
    } else if (sIsDialog) {
        VantorFEng::PopPackage(GetPackage());
    } else {
        VantorFEng::SwitchPackage(kGameSelectPackage);
    }
}
