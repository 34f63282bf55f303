/*
 * Chooses the package the boot flow ends on and runs the screens that lead from there into a game.
 * BootEndPackage turns the edition this run was launched into into a splash package and sets the
 * matching game type on gVantor. The two splashes answer back and accept messages by switching
 * packages, and the intro screen plays music, waits for it to end or be skipped, and then has
 * gVantor load the game.
 */
#include "frontend/screens/boot/edition_splashes.h"

#include "audio/game/audio_interface.h"
#include "framework/commandline/launch_edition.h"
#include "framework/movie/vantor_movie_player.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/interfaces/scene_pointer.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/question_dialogs.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/vantor.h"
#include "game/rules/vantor_profile.h"
#include "platform/os/os_report.h"

cFeMenuScreen* CreateXKSplash(const ScreenConstructorData& data) {
    return new cFeXKSplash(data);
}
cFeMenuScreen* CreateRichestSplash(const ScreenConstructorData& data) {
    return new cFeRichestSplash(data);
}
cFeMenuScreen* CreateXKIntroFMV(const ScreenConstructorData& data) {
    return new cFeXKIntroFMV(data);
}

// Choosing the package has side effects: the launched edition is taken, and the game type and the
// hover focus are set with it. Call it only when the boot flow is really about to move on, not to
// peek at the name. Without a launched edition the caller's own package comes back and nothing is
// set.
const char* BootEndPackage(const char* openingSplash) {
    const ZTS::StartUp::LaunchedEdition edition = ZTS::StartUp::TakeLaunchedEdition();
    if (edition != ZTS::StartUp::LaunchedEdition::None) {
        // The game select ran in the run that launched this one and armed the pointer's hover focus there
        // (its first button had the focus); without it no pointer could light a button in the whole game.
        g_EnterOnce = true;
    }
    switch (edition) {
        case ZTS::StartUp::LaunchedEdition::Tellus:
            OSReport("vantor: launched into the Tellus edition: %s\n", cFeXKSplash::kPackage);
            gVantor.m_StartGameOptions.m_GameType = Vantor::EGT_Classic;
            return cFeXKSplash::kPackage;
        case ZTS::StartUp::LaunchedEdition::Richest:
            OSReport("vantor: launched into the richest game: %s\n", cFeRichestSplash::kPackage);
            // Its set-up screens and the game they load are the quick-play ones.
            gVantor.m_StartGameOptions.m_GameType = Vantor::EGT_QuickPlay;
            return cFeRichestSplash::kPackage;
        case ZTS::StartUp::LaunchedEdition::None:
            break;
    }
    return openingSplash;
}

void cFeXKSplash::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                      FEPackage* package) {
    if (msg == kMsgSplashBack) {
        VantorFEng::SwitchPackage(kSplashBackPackage);
    } else if (msg == kMsgSplashAccept) {
        // A saved Classic game is asked about whatever the game type; the question's answers go on from there.
        const cVantorProfile::ClassicGameSlot* classic = gVantor.GetClassicGameSlot();
        // No slot at all and a slot without the in-progress bit both mean there is nothing to
        // resume.
        if (classic != nullptr && (classic->mFlags & cVantorProfile::kSlotInProgress) != 0) {
            LoadGameQueryDialog::AllocateAndSwitchTo(nullptr);
        } else {
            // The slot is reset only on this branch; a game in progress has to reach the question
            // dialog untouched.
            ResetCurrentGameSlot();
            VantorFEng::SwitchPackage(kAcceptPackage);
        }
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

void cFeXKSplash::Initialize() {
    cFeMenuScreen::Initialize();
    UpdateStrings();
    SetInitialButton(kSplashInitialButton);
}

// No saved game is looked at here, unlike in the Tellus splash: accept goes straight to the mode
// select and no slot is reset.
void cFeRichestSplash::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                           FEPackage* package) {
    if (msg == kMsgSplashBack) {
        VantorFEng::SwitchPackage(kSplashBackPackage);  // the 16:9 layout whatever the screen and disc
    } else if (msg == kMsgSplashAccept) {
        VantorFEng::SwitchPackage(kAcceptPackage);
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

void cFeRichestSplash::Initialize() {
    cFeMenuScreen::Initialize();
    UpdateStrings();
    SetInitialButton(kSplashInitialButton);
}

void cFeXKIntroFMV::Initialize() {
    cFeMenuScreen::Initialize();
    UpdateStrings();
    if (FEInterface* fe = gFEngManager.mpFEInterface) {
        for (long p = 0; p < FEInterface::kPointers; ++p) {
            cVNGameScenePointer* pointer = fe->GetPointer(p);
            if (pointer != nullptr && pointer->mEnabled) {
                pointer->Enable(false);
            }
        }
    }
    Fade(1.0f, 500, true);
    gAudioInterface.PlayMusic(&Sounds::Music::g_ExitToGame);
}

void cFeXKIntroFMV::Update() {
    UpdateStrings();
    // m_MusicFinished stays set once the music is over, so this block runs once per screen. It
    // sets m_MovieStarted, which lets the rest of Update run from this same call on.
    if (!m_MusicFinished && MusicEndedOrSkipped(m_SkipArmed)) {
        m_MusicFinished = true;
        m_MovieStarted = true;
    }
    if (!m_MovieStarted) {
        return;
    }
    if (SomeoneHasPressedSkip()) {
        VantorMoviePlayer::Stop();
    }
    // With no movie playing, the load follows in the same update that saw the music end. Clearing
    // m_MovieStarted while m_MusicFinished stays true makes later updates return early, so
    // LoadGame is called once.
    if (!VantorMoviePlayer::IsPlaying()) {
        gVantor.LoadGame();
        m_MovieStarted = false;
    } else {
        Fade(0.0f, 0);  // the screen clear over the movie
    }
}
