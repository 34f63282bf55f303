/*
 * Leads the player from picking one of three modes to the loading of the game. The mode select
 * stores the choice in gVantor's start options, and the description screen reads it back from
 * there to pick its texts and pictures, so the choice has to be made first. The intro screen is a
 * small sequence driven by Update: music, then movie, then LoadGame, with two flags marking how
 * far it has come.
 */
#include "frontend/screens/menus/richest_mode.h"

#include "audio/game/audio_interface.h"
#include "framework/movie/vantor_movie_player.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/interfaces/scene_pointer.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/question_dialogs.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/vantor.h"
#include "game/rules/vantor_profile.h"

cFeMenuScreen* CreateSelectRichestModeScreen(const ScreenConstructorData& data) {
    return new cFeSelectRichestMode(data);
}

cFeMenuScreen* CreateRichestSplashCombinedScreen(const ScreenConstructorData& data) {
    return new cFeRichestSplashCombined(data);
}

cFeMenuScreen* CreateQVEditionIntroKPWScreen(const ScreenConstructorData& data) {
    return new cFeQVEditionIntroKPW(data);
}

// The mode select.

void cFeSelectRichestMode::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                               FEPackage* package) {
    for (std::int32_t mode = 0; mode < 3; ++mode) {
        if (msg == kMsgModes[mode]) {
            Choose(mode);
        }
    }
    if (msg == kMsgRichestBack) {
        VantorFEng::SwitchPackage(kBackPackage);
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

void cFeSelectRichestMode::Initialize() {
    cFeMenuScreen::Initialize();
    SetInitialButton(kInitialButton);
}

// The mode is stored before the slot is looked at, so it is set on both ways out. A slot in
// progress is left untouched and the load question takes over. A missing or idle slot goes through
// the reset and on to the description.
void cFeSelectRichestMode::Choose(const std::int32_t mode) {
    gVantor.m_StartGameOptions.m_GameMode = mode;
    gAudioInterface.PlaySFX(&Sounds::SFX::GUI::g_Select, false);
    const cVantorProfile::QuickPlayGameSlot* slot = gVantor.GetQuickPlayGameSlot();
    if (slot != nullptr && (slot->mFlags & cVantorProfile::kSlotInProgress) != 0) {
        LoadGameQueryDialog::AllocateAndSwitchTo(nullptr);
        return;
    }
    ResetCurrentGameSlot();
    VantorFEng::SwitchPackage(cFeRichestSplashCombined::kPackage);
}

// The mode's description.

void cFeRichestSplashCombined::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                                   FEPackage* package) {
    if (msg == kMsgRichestBack) {
        VantorFEng::SwitchPackage(cFeSelectRichestMode::kPackage);
    } else if (msg == kMsgRichestContinue) {
        // Mini-games are switched on in the slot's own house rules. Without a slot this is
        // skipped, yet the board choice still follows.
        if (cVantorProfile::QuickPlayGameSlot* slot = gVantor.GetQuickPlayGameSlot()) {
            slot->mHouseRules.mMinigamesActive = 1;
        }
        VantorFEng::SwitchPackage(kContinuePackage);
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

void cFeRichestSplashCombined::Initialize() {
    const std::int32_t mode = gVantor.m_StartGameOptions.m_GameMode;
    // The mode indexes the key and picture tables, so a value outside 0 to 2 leaves texts and
    // pictures as the package has them.
    if (mode >= 0 && mode < 3) {
        SetLocalisedObjectString(kTitle, kTitleKeys[mode]);
        SetLocalisedObjectString(kDescription, kDescriptionKeys[mode]);
        for (std::int32_t other = 0; other < 3; ++other) {
            // The pictures of the other modes are hidden, leaving the chosen pair. For mode 1 that
            // hides rows 0 and 2, four pictures in total.
            if (other != mode) {
                for (const std::uint32_t picture : kPictures[other]) {
                    IgnoreAndHideObject(picture);
                }
            }
        }
    }
    cFeMenuScreen::Initialize();
    UpdateStrings();
    SetInitialButton(kInitialButton);
}

// The intro.

void cFeQVEditionIntroKPW::Initialize() {
    cFeMenuScreen::Initialize();
    UpdateStrings();
    // The full fade stays up during the music; Update drops it to zero once the movie is playing.
    Fade(1.0f, 100, true);
    gAudioInterface.PlayMusic(&Sounds::Music::g_ExitToGame);
    if (FEInterface* fe = gFEngManager.mpFEInterface) {
        for (long p = 0; p < FEInterface::kPointers; ++p) {
            cVNGameScenePointer* pointer = fe->GetPointer(p);
            if (pointer != nullptr && pointer->mEnabled) {
                pointer->Enable(false);
            }
        }
    }
}

void cFeQVEditionIntroKPW::Update() {
    UpdateStrings();
    // m_MusicFinished latches here, so the movie is started once even though this check is passed
    // on every update.
    if (!m_MusicFinished && MusicEndedOrSkipped(m_SkipArmed)) {
        VantorMoviePlayer::Play(kMovie);
        m_MusicFinished = true;
        m_MovieStarted = true;
    }
    if (!m_MovieStarted) {
        return;
    }
    if (SomeoneHasPressedSkip()) {
        VantorMoviePlayer::Stop();
    }
    if (!VantorMoviePlayer::IsPlaying()) {
        // The fade goes back up before the load begins. Clearing m_MovieStarted makes later
        // updates return early, so LoadGame is called once.
        Fade(1.0f, 500, true);
        gVantor.LoadGame();
        m_MovieStarted = false;
    } else {
        Fade(0.0f, 0);  // the movie is seen
    }
}
