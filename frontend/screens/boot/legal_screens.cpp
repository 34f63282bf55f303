/*
 * Takes the boot through two movie screens and a legal text to the first real menu. The first two
 * screens each play a movie and leave for the next package once it stops playing. The text screen
 * is driven by tick messages instead of Update: it requests the background movie, waits until that
 * load is done or has failed, and then switches to the auto-save warning or to the package
 * BootEndPackage names.
 */
#include "frontend/screens/boot/legal_screens.h"

#include <cstring>

#include "framework/clocks/clocks.h"
#include "framework/commandline/command_line.h"
#include "framework/movie/movie_player_controller.h"
#include "framework/movie/sm_player.h"
#include "framework/movie/vantor_movie_player.h"
#include "framework/text/locale.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/engine/overlays/system_notification.h"
#include "frontend/screens/boot/edition_splashes.h"
#include "frontend/screens/question_dialogs.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/services/frontend_engine_services.h"
#include "game/rules/services/save_flow_services.h"
#include "world/world_services.h"

namespace {

constexpr std::int32_t kUnmuteAfterMs = 1000;

void CurrentPointerOff() {
    if (gFEngManager.mpFEInterface != nullptr) {
        gFEngManager.mpFEInterface->SetCurrentPointerEnabled(false);
    }
}

void LeaveFor(const char* package) {
    cFeMenuScreen::Fade(1.0f, 0);
    VantorFEng::SwitchPackage(package);
}

bool NoMovies() {
    return KRELL::Framework::CommandLine::FindOption("NoFMV");
}

}  // namespace

cFeMenuScreen* CreateQVLegalFMV(const ScreenConstructorData& data) {
    return new cFeQVLegalFMV(data);
}
cFeMenuScreen* CreateBrimboLegalFMV(const ScreenConstructorData& data) {
    return new cFeBrimboLegalFMV(data);
}
cFeMenuScreen* CreateLegalText(const ScreenConstructorData& data) {
    return new cFeLegalText(data);
}

cFeQVLegalFMV::cFeQVLegalFMV(const ScreenConstructorData& data) : cFeMenuScreen(data) {
    if (sFirstConstruction) {
        // The flag is static and cleared before the service is looked up, so the command gets a
        // single chance per run; it is not tried again if the service was missing then.
        sFirstConstruction = false;
        if (iWorldServices* world = Service<iWorldServices>::Get()) {
            (void)world->RunCommandString("OnActivateFrontEndChapter");
        }
    }
    Fade(0.0f, 100);
}

void cFeQVLegalFMV::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                        FEPackage* package) {
    if (msg == kMsgInitialize) {
        // Update takes a silent player for a finished movie only while this flag is false, so
        // clearing it here is what allows the screen to leave later.
        m_ClosingForBootup = false;
        VantorMoviePlayer::Play(kMovie);
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

void cFeQVLegalFMV::Initialize() {
    m_StateActivatedTime = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
    cFeMenuScreen::Initialize();
    UpdateStrings();
    m_State = EQFS_PLAYING_MOVIE;
    CurrentPointerOff();
}

void cFeQVLegalFMV::Update() {
    UpdateStrings();
    // Both times are cut to whole milliseconds before subtracting: entered at 3001 ticks and now
    // at 6000 gives 2000 - 1000 = 1000, which is enough. From then on the unmute is repeated on
    // each update.
    if (KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME].mTicks / 3 - m_StateActivatedTime.mTicks / 3 >=
        kUnmuteAfterMs) {
        FE::gWiiSystemNotification.SetMute(false);
    }
    // Leaving takes two updates: one notices that the movie has stopped, the next fades and
    // switches.
    if (m_State == EQFS_PLAYING_MOVIE) {
        if (!m_ClosingForBootup && !VantorMoviePlayer::IsPlaying()) {
            m_State = EQFS_LEAVING_SCREEN;
        }
    } else {
        LeaveFor(cFeBrimboLegalFMV::kPackage);
    }
}

void cFeBrimboLegalFMV::Initialize() {
    cFeMenuScreen::Initialize();
    UpdateStrings();
    CurrentPointerOff();
    m_State = EBFS_START_MOVIE;
}

void cFeBrimboLegalFMV::Update() {
    UpdateStrings();
    switch (m_State) {
        // The movie starts in the first update, and only then does the state move on. Testing
        // IsPlaying before Play was called would look like a finished movie and skip it.
        case EBFS_START_MOVIE:
            VantorMoviePlayer::Play(kMovie);
            m_State = EBFS_PLAYING_MOVIE;
            break;
        case EBFS_PLAYING_MOVIE:
            if (!VantorMoviePlayer::IsPlaying()) {
                m_State = EBFS_LEAVING_SCREEN;
            }
            break;
        case EBFS_LEAVING_SCREEN:
            LeaveFor(cFeLegalText::kPackage);
            break;
    }
}

void cFeLegalText::NotificationMessage(std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                       FEPackage* package) {
    if (msg == kMsgInitialize && NoMovies()) {
        // Without movies the screen starts at once: its own initialisation is skipped.
        m_TickCount = 0;
        // Rewriting the message makes the tick code below run at once, and the base class receives
        // a tick in place of the initialise message. The counter is reset here for that reason, as
        // Initialize does on the normal path.
        msg = kMsgTick;
    }
    if (msg == kMsgTick) {
        Tick();
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

void cFeLegalText::Initialize() {
    MOVRA::g_ifPassTheFirstTwoMovie = true;
    cFeMenuScreen::Initialize();
    CurrentPointerOff();
    initLanguage();
    m_TickCount = 0;
}

void cFeLegalText::initLanguage() {
    KRELL::Modules::Locale* locale = KRELL::Modules::Locale::GetSingletonPtr();
    // The Canadian wording needs both the US SKU and the language code FR-FR. The null test comes
    // first, so a missing locale falls back to the general legal text.
    const bool frenchCanadian =
        locale != nullptr && locale->SKU().IsUSSKU() && std::strcmp(locale->Language().Get(), "FR-FR") == 0;
    SetStringLabel(FindString(kLegalTextObject), frenchCanadian ? "FrenchCanadianLegalLine" : "WiiVantorLegalText");
}

void cFeLegalText::Tick() {
    KRELL::FMV::CMoviePlayerController* movies = KRELL::FMV::CMoviePlayerController::GetSingletonPtr();
    ++m_TickCount;
    // The counter was reset to 0 and has just been raised, so the first tick sees 1 and the load
    // is requested once. The request has to come before the wait further down, which runs in this
    // same tick.
    if (m_TickCount == 1 && movies != nullptr) {
        movies->requestAsyncLoad(kBackgroundMovie);
    }
    if (m_TickCount < 0) {
        return;
    }
    // Without a movie player, or when the movie cannot be read, nothing is left to wait for: the splash
    // then runs without its background movie instead of the boot stopping here.
    const int status = movies != nullptr ? movies->waitAsyncLoad() : KRELL::FMV::kPreloadDone;
    if ((status == KRELL::FMV::kPreloadDone || status == KRELL::FMV::kPreloadFailed) && !m_SwitchQueued) {
        // From this screen's own package: without movies the first tick comes before the package has the
        // controllers, and a switch from no package would push the splash without popping this one. A
        // second switch on a later tick would push the splash twice.
        m_SwitchQueued = true;
        const iSaveFlowServices* saves = Service<iSaveFlowServices>::Get();
        // Without the save service there is no check to warn about, and the boot goes straight on.
        const bool warnFirst = saves != nullptr && saves->BootSaveCheckPending();
        cFeMenuScreen::Fade(1.0f, 0);
        // Only the chosen side of the conditional is evaluated. When the warning comes first,
        // BootEndPackage is not called here, so the launched edition is not taken and the game
        // type is left alone.
        VantorFEng::SwitchPackage(warnFirst ? cFeAutoSaveWarning::kPackage : BootEndPackage(kNextPackage),
                                  VantorFEng::DetermineControlMask(), nullptr, nullptr, GetPackage());
    }
}
