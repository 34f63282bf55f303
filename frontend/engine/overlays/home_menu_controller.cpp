/*
 * Moves the HOME menu through a cycle of inactive, fading down, active and fading up, with a side
 * state that shows the refusal icon. Process makes the moves through UpdateStateMachine, except
 * the one out of the active state: Render makes that, because it also feeds the menu its input
 * each frame. The menu's picture comes from neither, but from DrawWiiHomeMenu, which the scene
 * calls back while the menu exists. DrawBanIcon is a separate path with its own state and HOME
 * latch, driven by the disc-error handler.
 */
#include "frontend/engine/overlays/home_menu_controller.h"

#include "assets/stream/error_handler.h"
#include "foundation/memory/global_allocator.h"
#include "framework/clocks/clocks.h"
#include "framework/clocks/dispatcher.h"
#include "framework/flow/game_state.h"
#include "framework/movie/movie_player_controller.h"
#include "framework/services/asset_handler.h"
#include "framework/system/system_queries.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/engine/overlays/home_menu_asset_handler.h"
#include "frontend/engine/overlays/system_notification.h"
#include "input/input_manager.h"
#include "input/pad/pad_manager.h"
#include "input/speaker/wiimote_speaker.h"
#include "platform/ax/ax.h"
#include "platform/gx/gx_draw.h"
#include "platform/gx/gx_vertex.h"
#include "platform/os/os_interrupt.h"
#include "platform/os/os_reset.h"
#include "platform/sc/sc.h"
#include "platform/wpad/kpad.h"
#include "platform/wpad/wpad.h"
#include "render/framework/render_framework.h"
#include "render/shader/render_region.h"
#include "render/shader/render_region_manager.h"
#include "render/shader/rom_font.h"
#include "render/shader/scene.h"
#include "render/shader/screen.h"

namespace FE {

namespace {

// Indexed by EAsset, and Initialise links client i to name i, so the order here must match the
// enum. A name out of place would hand the menu library the wrong file.
constexpr const char* kAssetFiles[WiiHomeMenuController::kAssetCount] = {
    "config.txt",      "home.csv",        "homeBtnIcon.tpl",   "HomeButtonSe.arc", "SpeakerSe.arc",
    "homeBtn.arc",     "homeBtn_ENG.arc", "homeBtn_GER.arc",   "homeBtn_FRA.arc",  "homeBtn_SPA.arc",
    "homeBtn_ITA.arc", "homeBtn_NED.arc", "WiiHomeBtnBan.bmp",
};
constexpr float kMenuFadeMs = 200.0f;
// A full fade takes 1 / 0.004 = 250 ms.
constexpr float kBanIconFadePerMs = 0.004f;
constexpr std::uint32_t kBanIconHoldMs = 1000;
constexpr std::uint8_t kHomeMenuVertexFormat = 4;
constexpr std::uint32_t kHomeMenuPosMatrix = 3;  // the second position-matrix slot
constexpr int kHBMSoundEventModeSwitch = 4;

cTime FrameNow() {
    return KRELL::Clocks::m_Clocks[0];
}

}  // namespace

WiiHomeMenuController gWiiHomeMenuController;

const char* WiiHomeMenuController::AssetFileName(const int which) {
    return which >= 0 && which < kAssetCount ? kAssetFiles[which] : nullptr;
}

// The subtraction happens in cTime, before the conversion to float, so a large clock value does
// not cost the short interval its precision.
float WiiHomeMenuController::SecondsSince(const cTime& start) {
    return static_cast<float>((FrameNow() - start).mTicks) / static_cast<float>(cTime::kTicksPerSecond);
}

void WiiHomeMenuController::Initialise() {
    m_FadeScreen.Initialise();
    UIComponentBitmap::SRegisterInfo icon;
    icon.pFilename = "WiiHomeBtnBan";
    icon.OnTopLayer = true;
    icon.UseCentralOriginOfRotation = false;
    // On a 4:3 picture the width is 56 * 4 / 3 = 74.67 units against a height of 56; otherwise
    // both sides are 56.
    icon.Screen = ::Screen::m_TVAspectType == eTVASPECT_4_3 ? ScrRect{74.666667f, 56.0f} : ScrRect{56.0f, 56.0f};
    icon.m_Transform.GetAxisW() = cVector(Screen::MapToScreenX(80.0f), Screen::MapToScreenY(20.0f), 0.0f, 1.0f);
    m_HomeMenuBannedImage.Register(&icon);
    UIComponent::IRegisterInfo group;
    group.pName = u"";
    m_RootGroup.Register(&group);
    m_RootGroup.Add(&m_HomeMenuBannedImage);
    gVoskAssetManager.AssetHandlerRemove(&gWiiHomeMenuAssetHandler);  // a second start adds it once
    gVoskAssetManager.AssetHandlerAdd(&gWiiHomeMenuAssetHandler, WiiHomeMenuAssetHandler::kTypeName);
    for (int i = 0; i < kAssetCount; ++i) {
        cVoskFileIdentifier id;
        id.SetFileName(kAssetFiles[i], WiiHomeMenuAssetHandler::kTypeName);
        // A client linked twice into its file's list would link to itself.
        gVoskAssetManager.AssetClientRemove(&m_Assets[static_cast<std::size_t>(i)]);
        gVoskAssetManager.AssetClientAdd(&m_Assets[static_cast<std::size_t>(i)], id);
    }
    KRELL::GlobalAllocator* const heap = KRELL::GlobalAllocator::GetSingleton();
    // These two blocks live until DeInitialise. ActivateHomeMenu tests both for null before it
    // creates the menu, so a failed allocation is noticed there and not here.
    m_Buffer = static_cast<std::uint8_t*>(heap->Alloc(kBufferSize, "WiiHomeMenuController::m_Buffer", 0, 32, 0));
    m_SoundBuffer =
        static_cast<std::uint8_t*>(heap->Alloc(kSoundBufferSize, "WiiHomeMenuController::m_SoundBuffer", 0, 32, 0));
    m_ManualBanStartTime = m_DoNotDisplayBannedIconDuringManualBanStartTime = FrameNow();
    m_ManualBanTimeSeconds = m_DoNotDisplayBannedIconDuringManualBanTimeSeconds = 0.0f;
    if (SOV::ErrorHandler* handler = SOV_geterrorhandler()) {
        handler->SetDrawCallback(&DrawBanIconCallback);
    }
    // Must follow the zeroing of the ban fields above, which it overwrites. HOME is refused for
    // the first 1.5 seconds, with the icon allowed to show.
    BanFor(1.5f, false);
}

void WiiHomeMenuController::DeInitialise() {
    gVoskAssetManager.AssetHandlerRemove(&gWiiHomeMenuAssetHandler);
    for (WiiHomeMenuAssetClient& client : m_Assets) {
        gVoskAssetManager.AssetClientRemove(&client);
    }
    KRELL::GlobalAllocator* const heap = KRELL::GlobalAllocator::GetSingleton();
    // Free is given the size, so it must be the same constant that Initialise passed to Alloc.
    if (m_Buffer != nullptr) {
        heap->Free(m_Buffer, kBufferSize);
    }
    if (m_SoundBuffer != nullptr) {
        heap->Free(m_SoundBuffer, kSoundBufferSize);
    }
    m_Buffer = nullptr;
    m_SoundBuffer = nullptr;
    m_FadeScreen.DeInitialise();
}

// Replaces any ban still running and does not extend it: BanFor(1.0f, false) called during a
// ten-second ban leaves one second. The hidden-icon time is reset too, so nothing carries over
// from an earlier call of the other overload.
void WiiHomeMenuController::BanFor(const float seconds, const bool hideIcon) {
    m_ManualBanStartTime = FrameNow();
    m_ManualBanTimeSeconds = seconds;
    m_DoNotDisplayBannedIconDuringManualBan = hideIcon;
    m_DoNotDisplayBannedIconDuringManualBanStartTime = FrameNow();
    m_DoNotDisplayBannedIconDuringManualBanTimeSeconds = 0.0f;
}

// Bans the menu for one time and hides the refusal icon for another, both counted from now. After
// BanFor(5.0f, 2.0f), HOME at 1 s does nothing visible, HOME at 3 s shows the icon, and HOME at 6
// s opens the menu if its files are loaded. The base call must come first because it zeroes the
// icon time.
void WiiHomeMenuController::BanFor(const float seconds, const float iconHiddenSeconds) {
    BanFor(seconds, false);
    m_DoNotDisplayBannedIconDuringManualBanTimeSeconds = iconHiddenSeconds;
}

bool WiiHomeMenuController::HomeHeld() {
    for (std::uint8_t c = 0; c < 4; ++c) {
        if (!PlatformPadManager::PadConnected(c)) {
            continue;
        }
        const PadDataRecord* data = PlatformPadManager::GetPadData(c);
        if (data != nullptr && (static_cast<std::uint16_t>(data->button) & kHomeButton) != 0) {
            return true;
        }
    }
    return false;
}

// Reports the change from released to held, not the held state. The latch is updated only when
// this is called, which is in the inactive state, so a HOME press that closes the menu and is
// still down on the return does not open it again.
bool WiiHomeMenuController::TestActivateNow() {
    const bool held = HomeHeld();
    const bool pressed = held && !m_ActivateLatch;
    m_ActivateLatch = held;
    return pressed;
}

// Same edge test as TestActivateNow but with its own latch, so that polling by one path cannot
// swallow a press meant for the other.
bool WiiHomeMenuController::AsyncHBMButtonPressed() {
    const bool held = HomeHeld();
    const bool pressed = held && !m_AsyncLatch;
    m_AsyncLatch = held;
    return pressed;
}

// The ban picture is left out of the test because opening the menu does not use it. The comparison
// includes equality, so even a ban of zero seconds holds until the frame clock moves on.
bool WiiHomeMenuController::TestDoNotActivateNow() const {
    for (int i = 0; i < kAssetCount; ++i) {
        if (i != kBanBmp && !m_Assets[static_cast<std::size_t>(i)].IsLoaded()) {
            return true;
        }
    }
    return SecondsSince(m_ManualBanStartTime) <= m_ManualBanTimeSeconds || m_IsEjectDisc;
}

// Once the manual ban has run out the icon may show again, whatever the hide flag still says. A
// refusal caused by missing files is therefore still shown to the player.
bool WiiHomeMenuController::TestDoNotDisplayBannedIcon() const {
    if (SecondsSince(m_ManualBanStartTime) > m_ManualBanTimeSeconds) {
        return false;
    }
    return m_DoNotDisplayBannedIconDuringManualBan || SecondsSince(m_DoNotDisplayBannedIconDuringManualBanStartTime) <=
                                                          m_DoNotDisplayBannedIconDuringManualBanTimeSeconds;
}

int WiiHomeMenuController::Process(Screen* screen, int /*layer*/) {
    UpdateStateMachine();
    (void)m_FadeScreen.Process(screen, 0);
    return 1;
}

// Runs once per Process call and makes at most one move each time. The active state has no case
// here because Render ends it.
void WiiHomeMenuController::UpdateStateMachine() {
    // This is what undoes the switching off of pad reads in ActivateHomeMenu; DeactivateHomeMenu
    // does not do it. The first call after Render leaves the active state turns them on again.
    if (m_State != eState_HomeMenuActive) {
        PlatformPadManager::m_EnablePadReads = true;
    }
    switch (m_State) {
        case eState_Inactive:
            if (!TestActivateNow()) {
                break;
            }
            // The press is already consumed by the latch, so a refused HOME is not remembered: the
            // player must press again once the ban is over.
            if (TestDoNotActivateNow()) {
                if (!TestDoNotDisplayBannedIcon()) {
                    m_DisplayBannedStartTime = FrameNow();
                    m_State = eState_DisplayHomeMenuBlocked;
                }
                break;
            }
            // Noted before the menu takes over, so that the end of the fade up can bring back the
            // loading display.
            m_IsLoading = gFadeScreen.ShowsProgress();
            m_FadeScreen.Fade(1.0f, static_cast<unsigned long>(kMenuFadeMs), false);
            m_State = eState_FadingDown;
            break;
        case eState_FadingDown:
            // The menu is built only when the picture is fully faded. ActivateHomeMenu runs before
            // PauseGame, and Render takes them down the opposite way round, with UnPauseGame
            // first.
            if (!m_FadeScreen.IsFading()) {
                ActivateHomeMenu();
                PauseGame();
                m_State = eState_HomeMenuActive;
            }
            break;
        case eState_FadingUp:
            if (!m_FadeScreen.IsFading()) {
                if (m_IsLoading) {
                    gFadeScreen.ShowProgress(true);
                }
                m_State = eState_Inactive;
            }
            break;
        case eState_DisplayHomeMenuBlocked:
            if (SecondsSince(m_DisplayBannedStartTime) > kBlockedIconSeconds) {
                m_State = eState_Inactive;
            }
            break;
        default:
            break;
    }
}

void WiiHomeMenuController::Render(Screen* screen, int /*layer*/) {
    switch (m_State) {
        case eState_HomeMenuActive:
            // Testing for the return also advances the menu by one frame, so this must run exactly
            // once per frame while the menu is open.
            if (TestReturnNow()) {
                UnPauseGame();
                DeactivateHomeMenu();
                m_FadeScreen.Fade(0.0f, static_cast<unsigned long>(kMenuFadeMs), false);
                m_State = eState_FadingUp;
            }
            // Only permits the drawing; DrawWiiHomeMenu does it later. On the closing frame the
            // flag is still set, but the state is already fading up, so the next Render clears it.
            ms_bRenderMenu = true;
            if (KRELL::System::GetScreenAspectRatio() == 0) {
                Copy_YScale = 1.0f;
            }
            break;
        case eState_DisplayHomeMenuBlocked: {
            ms_bRenderMenu = false;
            // The icon is drawn in the full-screen region, and the region active before is put
            // back so that later drawing lands where it expects. A negative handle means no such
            // region, and then nothing is switched.
            const long previous = RenderRegionManager::active_RenderRegion;
            const long fullscreen = RenderRegionManager::GetRegionHandle("fullscreen");
            if (fullscreen >= 0) {
                RenderRegionManager::SetActiveRenderRegion(fullscreen);
            }
            cMatrix identity;
            identity.BuildIdentity();
            m_RootGroup.Render(screen, identity);
            if (fullscreen >= 0 && previous >= 0) {
                RenderRegionManager::SetActiveRenderRegion(previous);
            }
            break;
        }
        default:
            ms_bRenderMenu = false;
            break;
    }
}

// Refills the menu's view of the four remotes each frame. The entries point into m_Samples, a
// member array, because the pointers must still be good when HBMCalc reads them after this
// returns.
void WiiHomeMenuController::ConstructControllerData() {
    for (int c = 0; c < 4; ++c) {
        HBMKPadData& entry = m_ControllerData.wiiCon[c];
        std::uint32_t type = 0;
        const std::int32_t probe = WPADProbe(c, &type);
        KPADStatus* samples = m_Samples[static_cast<std::size_t>(c)].data();
        // Interrupts stay off only for the read, so no interrupt handler can run while the samples
        // are being copied out.
        const bool level = OSDisableInterrupts();
        const std::int32_t read = KPADRead(c, samples, 16);
        (void)OSRestoreInterrupts(level);
        // Clearing first means a remote that fails the probe, or has no valid pointer, does not
        // keep last frame's position.
        entry = HBMKPadData{};
        if (probe == 0 || probe == -2 || probe == -3 || probe == -4 || probe == -7) {
            entry.kpad = samples;
            // With no new samples the position stays zero, though kpad still points at the buffer.
            if (read > 0 && samples[0].dpd_valid_fg > 0) {
                entry.pos_x = samples[0].pos.x;
                entry.pos_y = samples[0].pos.y;
            }
        }
    }
}

// HBMCalc must come first: it works on the data just gathered, and the selection is asked for
// after it. Only the HOME choice makes this true and so closes the menu; the two other buttons
// leave the game through the system.
bool WiiHomeMenuController::TestReturnNow() {
    ConstructControllerData();
    (void)HBMCalc(&m_ControllerData);
    HBMUpdateSound();
    switch (HBMGetSelectBtnNum()) {
        case HBM_SELECT_HOMEBTN:
            return true;
        case HBM_SELECT_BTN1:
            OSReturnToMenu();
        case HBM_SELECT_BTN2:
            OSRestart(0);
        default:
            return false;
    }
}

// Fills in the menu's description, creates the menu and its sound, then saves and changes the
// display rate and the render modules. What is saved here is read back by DeactivateHomeMenu, so
// the two must stay in step.
void WiiHomeMenuController::ActivateHomeMenu() {
    const std::uint8_t language = SCGetLanguage();
    // Languages 0 to 6 pick the seven layout files from kHomeBtn on: language 3 gives index 5 + 3
    // = 8, homeBtn_FRA.arc. A higher number falls back to homeBtn.arc, which keeps the index off
    // the ban picture at 12.
    const int layout = language <= 6 ? language : 0;
    m_hbInfo = HBMDataInfo{};
    m_hbInfo.region = layout;
    m_hbInfo.layoutBuf = m_Assets[static_cast<std::size_t>(kHomeBtn + layout)].mpData;
    m_hbInfo.spkSeBuf = m_Assets[kSpeakerSe].mpData;
    m_hbInfo.msgBuf = m_Assets[kHomeCsv].mpData;
    m_hbInfo.configBuf = m_Assets[kConfigTxt].mpData;
    m_hbInfo.configBufSize = m_Assets[kConfigTxt].mSize;
    m_hbInfo.sound_callback = &DummyHBMSoundCallback;
    m_hbInfo.frameDelta = 1.0f;
    m_hbInfo.adjust_x = 1.3684211f;
    m_hbInfo.adjust_y = 1.0f;
    // The menu reads the remotes itself while it is open.
    PlatformPadManager::m_EnablePadReads = false;
    if (m_Buffer == nullptr || m_SoundBuffer == nullptr) {
        return;
    }
    m_hbInfo.mem = m_Buffer;
    m_hbInfo.memSize = kBufferSize;
    HBMCreate(&m_hbInfo);
    HBMInit();
    const cRenderFrameWork* framework = cRenderFrameWork::GetMe();
    // The limit of 1.5 lies between 4:3 (about 1.33) and 16:9 (about 1.78), so only a wide picture
    // sets the flag.
    HBMSetAdjustFlag(framework != nullptr && framework->GetDisplayAspect() > 1.5f);
    HBMCreateSound(m_Assets[kHomeButtonSe].mpData, m_SoundBuffer, kSoundBufferSize);
    KRELL::Clocks::Dispatcher::SetRenderRate(1.0f / ::Screen::m_TVSystemRefreshRate);
    // Both values must be read before SetMaxDisplayRate changes them on the next line but one.
    mOldMaxDisplayRateEnable = Scene::MaxDisplayRate_Enable;
    mOldMaxDisplayRate = Scene::MaxDisplayRate;
    Scene::SetMaxDisplayRate(true, 1);
    if (HomeMenuServices* const services = Services()) {
        mOldModuleStates = services->StopRenderModules();
    }
    // Installed only after HBMCreate and HBMInit, so the callback cannot draw a menu that does not
    // exist yet.
    Scene::msPreDrawDoneCallback = &DrawWiiHomeMenu;
    gWiimoteSpeaker.StopAllSounds();
}

// Takes back what ActivateHomeMenu did, each part guarded by the buffer it depended on. The remote
// speaker and controller steps at the end run in either case.
void WiiHomeMenuController::DeactivateHomeMenu() {
    if (m_SoundBuffer != nullptr) {
        HBMDeleteSound();
    }
    if (m_Buffer != nullptr) {
        // The callback goes before HBMDelete, so that no frame can call HBMDraw on a deleted menu.
        Scene::msPreDrawDoneCallback = nullptr;
        HBMDelete();
        PlatformPadManager::SetExtensionCallback();
        Scene::SetMaxDisplayRate(mOldMaxDisplayRateEnable, mOldMaxDisplayRate);
        KRELL::Clocks::Dispatcher::ResetRenderRate(::Screen::m_TVSystemRefreshRate);
        if (HomeMenuServices* const services = Services()) {
            services->RestartRenderModules(mOldModuleStates);
        }
    }
    gWiimoteSpeaker.OnExitHomeMenu();
    if (InputManager::mControllersAssigned) {
        InputManager::DisconnectNonmappedControllers();
    }
}

// Freezes the game behind the menu and notes what it changed, so that UnPauseGame restores only
// that.
void WiiHomeMenuController::PauseGame() {
    GameState::SetPlatformTRCPaused(true);
    InputManager::StopAllRumble();
    for (std::uint8_t c = 0; c < 4; ++c) {
        // The old pointer state has to be saved before the pointer is forced on; the menu needs
        // all four active.
        ms_bPrevPointerState[c] = PlatformPadManager::GetPointerInfo(c).m_IsActive;
        PlatformPadManager::SetPointerActive(c, true);
    }
    if (HomeMenuServices* const services = Services()) {
        services->PauseAudio();
    }
    m_iPausedTheAudio = true;
    auto* movies = KRELL::FMV::CMoviePlayerController::GetSingletonPtr();
    // The flag is set only when this code paused the movie. Without a started movie the black is
    // asserted at once, with a time of zero.
    if (movies != nullptr && movies->IsStarted()) {
        movies->Pause();
        m_bPausedTheMovie = true;
    } else {
        m_FadeScreen.Fade(1.0f, 0, false);
    }
    if (HomeMenuServices* const services = Services()) {
        services->SetGameModuleEnabled(false);
    }
    gFEngManager.SetDisabled(true);
    gFEngManager.mbPausedForSystemInterrupt = true;
    gSharedObjects.SetSuperModalInstance(this);
    gWiiSystemNotification.hideDisconnectMessage(10);
}

void WiiHomeMenuController::UnPauseGame() {
    gSharedObjects.SetSuperModalInstance(nullptr);
    gFEngManager.mbPausedForSystemInterrupt = false;
    gFEngManager.SetDisabled(false);
    if (HomeMenuServices* const services = Services()) {
        services->SetGameModuleEnabled(true);
    }
    GameState::SetPlatformTRCPaused(false);
    for (std::uint8_t c = 0; c < 4; ++c) {
        PlatformPadManager::SetPointerActive(c, ms_bPrevPointerState[c]);
    }
    auto* movies = KRELL::FMV::CMoviePlayerController::GetSingletonPtr();
    // Resumes only a movie that PauseGame paused and that is still paused; one that was already
    // stopped for another reason is left alone. In all other cases the fade is sent back to clear.
    if (m_bPausedTheMovie && movies != nullptr && movies->IsPaused()) {
        movies->UnPause();
    } else {
        m_FadeScreen.Fade(0.0f, 100, false);
    }
    m_bPausedTheMovie = false;
    if (m_iPausedTheAudio) {
        gUpdateTimes = 1;
        if (HomeMenuServices* const services = Services()) {
            services->UnPauseAudio();
        }
        m_iPausedTheAudio = false;
    }
    if (m_bPausedTheCutsceneAudio) {
        m_bPausedTheCutsceneAudio = false;
        if (HomeMenuServices* const services = Services()) {
            services->ResumeCutsceneAudio();
        }
    }
    gWiiSystemNotification.hideDisconnectMessage(10);
}

// Skips the 54 header bytes. The pointer leads into the loaded file itself, so it must be fetched
// again for each drawing and not kept: the file may be moved or unloaded.
const std::uint8_t* WiiHomeMenuController::BanIconPixels() const {
    const WiiHomeMenuAssetClient& bmp = m_Assets[kBanBmp];
    if (!bmp.IsLoaded() || bmp.mSize < kBanBmpSize) {
        return nullptr;  // a short file would be read past its end
    }
    return static_cast<const std::uint8_t*>(bmp.mpData) + kBanBmpHeader;
}

bool WiiHomeMenuController::DrawBanIcon(const std::uint32_t nowMs) {
    const std::uint8_t* pixels = BanIconPixels();
    if (pixels == nullptr) {
        return false;
    }
    // Unsigned subtraction keeps the elapsed time right when the millisecond counter wraps: a
    // start 100 ms before the wrap and a time 100 ms after it give 200.
    const auto elapsed = static_cast<float>(nowMs - m_BanIconTime);
    switch (m_BanIconState) {
        // HOME is looked at only while the icon is hidden. Further presses during the roughly 1.5
        // seconds of fading and holding do not lengthen the display, and a button held throughout
        // does not start it again.
        case 0:
            m_BanIconAlpha = 0.0f;
            if (AsyncHBMButtonPressed()) {
                m_BanIconState = 3;
                m_BanIconTime = nowMs;
            }
            break;
        // Alpha follows from elapsed time and not from a count of frames: 100 ms after the press
        // it is 0.4. The start time is reset on reaching 1 so that the hold is measured afresh.
        case 3:
            m_BanIconAlpha = kBanIconFadePerMs * elapsed;
            if (m_BanIconAlpha >= 1.0f) {
                m_BanIconAlpha = 1.0f;
                m_BanIconState = 4;
                m_BanIconTime = nowMs;
            }
            break;
        case 4:
            m_BanIconAlpha = 1.0f;
            if (nowMs - m_BanIconTime > kBanIconHoldMs) {
                m_BanIconState = 1;
                m_BanIconTime = nowMs;
            }
            break;
        case 1:
            m_BanIconAlpha = 1.0f - kBanIconFadePerMs * elapsed;
            if (m_BanIconAlpha <= 0.0f) {
                m_BanIconAlpha = 0.0f;
                m_BanIconState = 0;
            }
            break;
        default:
            break;
    }
    const std::uint32_t width = GCROMFONT::XfbWidth;
    // The frame buffer takes two bytes per pixel, so its size gives the height: 614400 / (2 * 640)
    // = 480. A zero width gives a height of zero instead of a division by zero.
    const std::uint32_t height = width != 0 ? GCROMFONT::m_fbSize / (2u * width) : 0u;
    // The added 0.5 rounds to the nearest pixel. On a 640 x 480 buffer the icon's corner falls at
    // (512, 360).
    const auto x = static_cast<int>(0.8f * static_cast<float>(width) + 0.5f);
    const auto y = static_cast<int>(0.75f * static_cast<float>(height) + 0.5f);
    GCROMFONT::DrawBMPToXFB(pixels, x, y, kBanIconSide, kBanIconSide, kBanIconStride, m_BanIconAlpha);
    return true;
}

// The pads must be updated before DrawBanIcon, whose HOME test reads the data this refreshes.
int DrawBanIconCallback(long /*unused*/) {
    (void)PlatformPadManager::Update();
    return gWiiHomeMenuController.DrawBanIcon(KRELL::Clocks::Time::GetTime()) ? 1 : 0;
}

// Acts on the mode-switch event alone, setting the audio mode back to AX_MODE_DPL2; for other
// events it just returns 0.
int DummyHBMSoundCallback(const int event, int /*num*/) {
    if (event == kHBMSoundEventModeSwitch) {
        AXSetMode(AX_MODE_DPL2);
    }
    return 0;
}

// Sets the whole graphics state the menu relies on before HBMDraw, since the scene drawn before
// may have left anything behind.
void DrawWiiHomeMenu() {
    if (!WiiHomeMenuController::ms_bRenderMenu) {
        return;
    }
    const auto width = static_cast<float>(::Screen::current_ScreenWidth);
    const auto height = static_cast<float>(::Screen::current_ScreenHeight);
    GXSetViewport(0.0f, 0.0f, width, height, 0.0f, 1.0f);
    GXSetScissor(0, 0, ::Screen::current_ScreenWidth, ::Screen::current_ScreenHeight);
    // The menu lays itself out on a 608 x 456 page, widened by 1.25 on a widescreen television.
    const float halfWidth = ::Screen::m_TVAspectType == eTVASPECT_16_9 ? 417.25f : 304.0f;
    const float top = 228.0f;
    const float bottom = -228.0f;
    const float nearZ = 0.0f;
    const float farZ = 500.0f;
    // Maps y from -228..228 to -1..1; the vertical offset is zero because top and bottom mirror
    // each other. Depth runs from -1 at z = 0 to 0 at z = -500, the clip range GX expects.
    const float projection[4][4] = {
        {1.0f / halfWidth, 0.0f, 0.0f, 0.0f},
        {0.0f, 2.0f / (top - bottom), 0.0f, -(top + bottom) / (top - bottom)},
        {0.0f, 0.0f, -1.0f / (farZ - nearZ), -farZ / (farZ - nearZ)},
        {0.0f, 0.0f, 0.0f, 1.0f},
    };
    GXSetProjection(projection, GX_ORTHOGRAPHIC);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(kHomeMenuVertexFormat, GX_VA_POS, GX_POS_XY, GX_F32, 0);
    GXSetVtxAttrFmt(kHomeMenuVertexFormat, GX_VA_CLR0, GX_CLR_RGB, GX_RGB8, 0);
    // One colour channel, no texture coordinates and one pass-through stage: the vertex colour
    // reaches the screen unlit and unblended.
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0, false, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(0, GX_PASSCLR);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, 0);
    GXSetZMode(true, GX_LEQUAL, true);
    GXSetCurrentMtx(kHomeMenuPosMatrix);
    HBMDraw();
}

}  // namespace FE
