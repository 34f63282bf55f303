/*
 * Runs the main menu, where a choice either stays in this program or restarts the executable as
 * one of two editions. NotificationMessage only records an edition choice and its time; Update
 * watches the clock and calls Launch once the delay has passed. Launch first has LaunchCheck prove
 * that the executable can be read, then shuts down sound, picture and controllers before starting
 * it. LaunchCheck and VantReadCallback work together through the static flags sIsReadError and
 * sIsBegin, which the read's completion changes.
 */
#include "frontend/screens/boot/game_select.h"

#include "audio/game/audio_interface.h"
#include "framework/clocks/clocks.h"
#include "framework/commandline/launch_edition.h"
#include "framework/movie/sm_player.h"
#include "framework/movie/vantor_movie_player.h"
#include "frontend/engine/feng/fe_object.h"
#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/interfaces/fe_interface.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/screens/vantor_feng.h"
#include "game/rules/services/minigame_services.h"
#include "game/rules/vantor.h"
#include "platform/ai/ai.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os_report.h"
#include "platform/os/os_reset.h"
#include "platform/os/os_thread.h"
#include "platform/os/os_time.h"
#include "platform/vi/vi.h"
#include "platform/wpad/wpad.h"
#include "render/shader/scene.h"

namespace {

constexpr std::uint32_t kTellusExtra = 0x7D4CD12Cu;
constexpr std::uint32_t kRichestExtra = 0xA0D2102Du;
constexpr std::uint32_t kMiniGamesExtra = 0x24C488F5u;
constexpr std::int32_t kLaunchReadBytes = 128;
constexpr std::int64_t kLaunchCheckSleepMs = 5;

using namespace Sounds::SFX::GUI;

// The read target: 32-byte aligned inside a 256-byte buffer.
alignas(32) unsigned char sBuffer[256];
unsigned char* const sReadBuffer = sBuffer;
DVDFileInfo sLaunchFile{};

// The clock counts three ticks to the millisecond and the division drops the rest, so 3602 ticks
// give 1200.
std::int32_t Milliseconds(const cTime& t) {
    return t.mTicks / 3;
}

void Play(const BrimboAudio::AudioEventDefinition& sound) {
    gAudioInterface.PlaySFX(&sound, false);
}

}  // namespace

cFeMenuScreen* CreateGameSelectKPW(const ScreenConstructorData& data) {
    return new cFeGameSelectKPW(data);
}

// Ends one read attempt. A result of zero or below keeps sIsReadError true, so LaunchCheck goes
// round again; a positive byte count ends its loop. Clearing sIsBegin is what allows another
// attempt to open the file.
void cFeGameSelectKPW::VantReadCallback(const std::int32_t result, DVDFileInfo* file) {
    sIsReadError = result <= 0;
    sIsBegin = false;
    (void)DVDClose(file);
}

bool cFeGameSelectKPW::LaunchCheck() {
    const bool personPlays = Host::LaunchReplacesProgram();
    // sIsReadError is both the loop condition and the answer. It starts out true, so the first
    // pass issues a read and the following ones wait for the callback to change it. After a good
    // read it stays false, and a later check returns true without touching the disc.
    for (int pass = 0; sIsReadError; ++pass) {
        // Passes 0 to 399 each sleep 5 ms, so a headless run gives up after about two seconds of
        // sleeping, plus whatever the disc calls take.
        if (!personPlays && pass >= kHeadlessLaunchCheckPasses) {
            OSReport("cFeGameSelectKPW: %s cannot be read from the disc; the launch is given up\n", kOwnExecutable);
            return false;
        }
        // The disc's lookups name files from its root without the leading separator.
        const std::int32_t entry = DVDConvertPathToEntrynum(kOwnExecutable + 1);
        if (entry >= 0 && !sIsBegin && DVDFastOpen(entry, &sLaunchFile)) {
            // The flag has to be set before the read is queued. Set afterwards, it could overwrite
            // the callback's clearing, and after a failed read no further attempt would ever
            // start.
            sIsBegin = true;
            if (!DVDReadAsyncPrio(&sLaunchFile, sReadBuffer, kLaunchReadBytes, 0, &VantReadCallback, 2)) {
                // A read that was not queued is undone here, since the flag and the open file are
                // otherwise released by the callback.
                sIsBegin = false;
                (void)DVDClose(&sLaunchFile);
            }
        }
        // Every pass sleeps: a missing executable must not spin the processor.
        OSSleepTicks(OSMillisecondsToTicks(kLaunchCheckSleepMs));
    }
    return true;
}

void cFeGameSelectKPW::NotificationMessage(const std::uint32_t msg, FEObject* object, const std::uint32_t param,
                                           FEPackage* package) {
    const cTime now = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
    switch (msg) {
        case kMsgClassic:
            // 1 stands for the Tellus edition, 2 for the richest game and 0 for no choice yet.
            // Nothing is launched here: the time stamp starts the delay that Update measures,
            // which leaves room for the choice's sound.
            m_Flagofbutton = 1;
            m_StateActivatedTime = now;
            break;
        case kMsgRichest:
            m_Flagofbutton = 2;
            m_StateActivatedTime = now;
            break;
        case kMsgMiniGames:
            // The game type is set before FlowInit, so the mini-game flow starts with it in place.
            // Without the service only the type and the music change.
            gVantor.m_StartGameOptions.m_GameType = Vantor::EGT_MiniGames;
            if (iMiniGameServices* minigames = Service<iMiniGameServices>::Get()) {
                minigames->FlowInit();
            }
            gAudioInterface.StopSFX(&g_RenewLoop);
            gAudioInterface.PlayMusic(&Sounds::Music::g_FrontendLong);
            break;
        case kMsgCredits:
            gAudioInterface.StopSFX(&g_PageBack);
            gAudioInterface.StopSFX(&g_RenewLoop);
            // The background movie was started by Initialize and belongs to this menu, so it is
            // stopped before the switch.
            VantorMoviePlayer::Stop();
            VantorFEng::SwitchPackage("Credits.fng");
            break;
        case kMsgCarShow:
            Play(g_carshow);
            break;
        case kMsgOldManShow:
            Play(g_oldmanshow);
            break;
        case kMsgMoneyShow1:
            Play(g_vantyshow1);
            break;
        case kMsgMoneyShow2:
            Play(g_moneyshow2);
            break;
        case kMsgPlayLoop:
            Play(g_board_flip);
            break;
        case kMsgPlayLoop1:
            Play(g_RenewLoopA);
            break;
        case kMsgEditionChosen:
            Play(g_ChooseEdition);
            break;
        case kMsgRichestChosen:
            Play(g_ChooseRichest);
            break;
        default:
            break;
    }
    cFeMenuScreen::NotificationMessage(msg, object, param, package);
}

void cFeGameSelectKPW::Initialize() {
    m_StateSetCurrentButtonTime = KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME];
    g_flagIfisInCredits = false;
    // The hover focus starts unarmed each time the menu opens; Update arms it when the Tellus
    // button becomes the current one.
    g_EnterOnce = false;
    if (VantorMoviePlayer::IsPlaying()) {
        VantorMoviePlayer::Stop();
    }
    Play(g_PageBack);
    VantorMoviePlayer::Play("BG_loop");
    cFeMenuScreen::Initialize();
    UpdateStrings();
    Fade(0.0f, 500);
    FEInterface* fe = gFEngManager.mpFEInterface;
    if (fe != nullptr) {
        fe->SetCurrentPointerEnabled(true);
    }
    // Each row pairs an enable flag with the objects that go inactive when it is off. A zero hash
    // fills an unused place and is skipped below.
    const struct {
        bool enabled;
        std::uint32_t objects[3];
    } entries[] = {{sbEnableTellus, {kTellusButton, FEHashUpper("VANTOR_LOGO"), kTellusExtra}},
                   {sbEnableRichest, {kRichestButton, FEHashUpper("RICHEST_LOGO"), kRichestExtra}},
                   {sbEnableMinigames, {kMiniGamesButton, kMiniGamesExtra, 0}}};
    for (const auto& entry : entries) {
        if (entry.enabled) {
            continue;
        }
        for (const std::uint32_t object : entry.objects) {
            if (object != 0) {
                MakeInactive(object);
            }
        }
    }
    if (fe != nullptr) {
        fe->SetPointerEnabled(0, true);
    }
}

void cFeGameSelectKPW::MakeInactive(const std::uint32_t button) {
    if (FEObject* object = FindObject(button)) {
        object->SetScript(object->FindScript(kInactive), false);
        IgnoreObject(object);
    }
}

void cFeGameSelectKPW::Update() {
    UpdateStrings();
    StateActivatedDuration =
        Milliseconds(KRELL::Clocks::m_Clocks[KRELL::Clocks::CLOCK_GAME]) - Milliseconds(m_StateActivatedTime);
    const FEObject* current = GetPackage() != nullptr ? GetPackage()->GetCurrentButton() : nullptr;
    if (current != nullptr && current->NameHash == kTellusButton && !g_flagIfisInCredits) {
        g_EnterOnce = true;
    }
    // The duration alone is not enough: before a choice m_StateActivatedTime is 0, so a clock at
    // 9000 ticks already gives 3000 ms. The non-zero choice is what holds the launch back. Chosen
    // at 9000 ticks, it goes off at 12600, as 4200 - 3000 = 1200.
    if (StateActivatedDuration >= kLaunchDelayMs && m_Flagofbutton != 0) {
        Launch();
    }
    // Repeated on each update while a choice stands, so that the edition and credits buttons stay
    // out of use during the delay.
    if (m_Flagofbutton != 0) {
        for (const std::uint32_t button : {kTellusButton, kRichestButton, kCreditsButton}) {
            MakeInactive(button);
        }
    }
    // The request is cleared as it is taken, so one movie restart replays the sound once.
    if (MOVRA::g_IsRestartMovie != 0) {
        MOVRA::g_IsRestartMovie = 0;
        Play(g_PageBack);
    }
}

void cFeGameSelectKPW::Launch() {
    gAudioInterface.StopSFX(&g_PageBack);
    gAudioInterface.StopSFX(&g_RenewLoopA);
    gAudioInterface.StopSFX(m_Flagofbutton == 1 ? &g_ChooseEdition : &g_ChooseRichest);
    gAudioInterface.PauseAll();
    if (!LaunchCheck()) {
        return;  // as a launch that returns: the choice stays made and the buttons inactive
    }
    // The order matters: audio transfer stops and the pending render is waited for before the
    // picture goes. VISetBlack takes effect only after VIFlush and the next retrace, hence the
    // second wait, which has the screen black before the restart.
    AIStopDMA();
    Scene::WaitRender(true);
    VIWaitForRetrace();
    VISetBlack(true);
    VIFlush();
    VIWaitForRetrace();
    // The motors are stopped while the controllers can still be reached; after WPADShutdown the
    // stop command would come too late and a rumble could run on.
    for (std::int32_t chan = 0; chan < 4; ++chan) {
        WPADControlMotor(chan, WPAD_MOTOR_STOP);
    }
    WPADShutdown();
    Host::SetOwnExecutable(kOwnExecutable);
    // Both editions are this program on our disc: the argument names the one whose splash the new run opens.
    OSExecl(kOwnExecutable, ZTS::StartUp::LaunchArgument(m_Flagofbutton == 1 ? ZTS::StartUp::LaunchedEdition::Tellus
                                                                            : ZTS::StartUp::LaunchedEdition::Richest));
}
