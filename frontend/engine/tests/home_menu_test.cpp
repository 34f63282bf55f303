/*
 * Drives the global HOME menu controller through its states with a hand-set clock, simulated
 * remote samples and a host HBM that can be queried. A test moves the clock with At and then calls
 * Step, which feeds one HOME sample through the pad manager into Process and Render. The
 * controller outlives the single test, so SetUp loads its files again, clears bans and latches,
 * and TearDown puts the shared pause, modal and clock state back. Other tests go past Step: they
 * feed the disc-error icon milliseconds directly, decode the GX commands the menu writes, or load
 * files through the asset manager.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <string>
#include <vector>

#include "assets/manager/asset_manager.h"
#include "assets/stream/error_handler.h"
#include "framework/clocks/clocks.h"
#include "framework/flow/game_state.h"
#include "frontend/engine/manager/fe_manager.h"
#include "frontend/engine/overlays/home_menu_asset_handler.h"
#include "frontend/engine/overlays/home_menu_controller.h"
#include "frontend/engine/overlays/system_notification.h"
#include "input/input_manager.h"
#include "input/pad/pad_manager.h"
#include "platform/ax/ax.h"
#include "platform/gx/gx.h"
#include "platform/gx/gx_draw.h"
#include "platform/gx/gx_stream.h"
#include "platform/gx/gx_vertex.h"
#include "platform/hbm/hbm_host.h"
#include "platform/os/os_report.h"
#include "platform/wpad/wpad_host.h"
#include "render/shader/rom_font.h"
#include "render/shader/screen.h"
#include "tools/formats/bmp_writer.h"

namespace {

using Controller = FE::WiiHomeMenuController;

// Writes every service call into one log in call order, so a test can compare the whole sequence
// and notice a call that is repeated, dropped or moved.
class FakeHomeMenuServices : public FE::HomeMenuServices {
public:
    void PauseAudio() override { mLog.emplace_back("pause audio"); }
    void UnPauseAudio() override { mLog.emplace_back("unpause audio"); }
    void ResumeCutsceneAudio() override { mLog.emplace_back("cutscene"); }
    void SetGameModuleEnabled(bool on) override { mLog.emplace_back(on ? "game on" : "game off"); }
    FE::HomeMenuModuleState StopRenderModules() override {
        mLog.emplace_back("stop modules");
        // A mixed answer, so that the state handed back later can be told from all on or all off:
        // RestartRenderModules turns it into "IP", with no "S" for the module that was already
        // off.
        return {true, false, true};
    }
    void RestartRenderModules(const FE::HomeMenuModuleState& s) override {
        mLog.emplace_back(std::string("restart modules ") + (s.ModelIns ? "I" : "") + (s.ModelSkin ? "S" : "") +
                          (s.Pyra ? "P" : ""));
    }
    // Starts empty for each test, because the services object is a member of the fixture.
    std::vector<std::string> mLog;
};

class HomeMenuTest : public ::testing::Test {
protected:
    // The controller is a global, so it is started once for the suite and not once per test. The
    // asset clients are emptied after DeInitialise, since they hold addresses of buffers that
    // belonged to the fixtures.
    static void SetUpTestSuite() { FE::gWiiHomeMenuController.Initialise(); }
    static void TearDownTestSuite() {
        FE::gWiiHomeMenuController.DeInitialise();
        for (int i = 0; i < Controller::kAssetCount; ++i) {
            FE::gWiiHomeMenuController.Asset(i).OnUnLoad(nullptr, 0, nullptr);
        }
    }
    void SetUp() override {
        // Clock 0 is shared with the rest of the process; TearDown writes this value back.
        saved = KRELL::Clocks::m_Clocks[0];
        At(0.0f);
        Host::Wpad::Reset();
        Host::Hbm::Reset();
        PlatformPadManager::ResetForTests();
        InputManager::Init();
        Host::Wpad::Connect(0, WPAD_DEV_CORE);
        // Connecting the remote finishes through callbacks. The loop goes on until a pass runs
        // none, so work queued by an earlier callback is done before the menu looks at the
        // controller.
        while (Host::Wpad::RunCallbacks() > 0) {
        }
        FE::WiiHomeMenuController::SetServices(&services);
        files.assign(Controller::kAssetCount, std::vector<std::uint8_t>(16, 1));
        // The tests count steps against frames=3: the menu's answer comes on its third frame. A
        // change here moves the step at which FadingUp is expected.
        config = "select=0\nframes=3\n";
        for (int i = 0; i < Controller::kAssetCount; ++i) {
            // The config is text and needs its true length. The other files are 16 filler bytes,
            // enough to count as loaded because OnLoad is called on the client directly and not
            // through the handler that checks the ban icon.
            if (i == Controller::kConfigTxt) {
                menu().Asset(i).OnLoad(config.data(), static_cast<std::uint32_t>(config.size()), nullptr);
            } else {
                menu().Asset(i).OnLoad(files[static_cast<std::size_t>(i)].data(), 16, nullptr);
            }
        }
        // The blocked icon an earlier test left showing runs its time out before this test's clock starts.
        if (menu().State() == Controller::eState_DisplayHomeMenuBlocked) {
            At(1000.0f);
            Step(false);
            At(0.0f);
        }
        // A ban of no length takes the place of one left by an earlier test, so by 0.1 s no ban is
        // in force.
        menu().BanFor(0.0f, false);
        At(0.1f);
        Step(false);  // HOME seen released: the menu's latches clear
    }
    void TearDown() override {
        FE::WiiHomeMenuController::SetServices(nullptr);
        // A test may end with the menu still open. The modal pointer and the pause flags are
        // global and would otherwise reach the next test.
        FE::gSharedObjects.SetSuperModalInstance(nullptr);
        GameState::ResetPauseFlags();
        KRELL::Clocks::m_Clocks[0] = saved;
        Host::Wpad::Reset();
        Host::Hbm::Reset();
    }
    static Controller& menu() { return FE::gWiiHomeMenuController; }
    static void At(float seconds) {
        // Sets an absolute time, and the clock then stands still until the next At. Several steps
        // in a row therefore happen at the same instant.
        cTime t{0};
        t.SetTimeSeconds(seconds);
        KRELL::Clocks::m_Clocks[0] = t;
    }
    // One step with HOME held or not on controller 0, then a render pass.
    static void Step(bool home) {
        // The sample goes in before Update so that Process sees it in this same step. Two steps
        // with HOME held count as one press; a new press needs a step with HOME released in
        // between.
        Host::Wpad::Sample sample;
        sample.buttons = home ? WPAD_BUTTON_HOME : 0;
        Host::Wpad::PushSample(0, sample);
        PlatformPadManager::Update();
        (void)menu().Process(nullptr, 1);
        menu().Render(nullptr, 1);
    }

    cTime saved{0};
    FakeHomeMenuServices services;
    std::vector<std::vector<std::uint8_t>> files;
    std::string config;
};

TEST_F(HomeMenuTest, OpensOnAHomeEdgePausesEverythingAndRestoresIt) {
    // Pointer 1 is on and pointer 0 off before the menu opens. The menu turns pointer 0 on, and
    // closing it must bring back both earlier settings, not just switch pointers off.
    PlatformPadManager::SetPointerActive(1, true);
    Step(true);
    EXPECT_EQ(menu().State(), Controller::eState_FadingDown);
    // The press came at 0.1 s. At 0.2 s the fade has run 0.1 s and goes on; at 0.31 s it has run
    // 0.21 s and is over.
    At(0.2f);
    Step(true);  // still held: no second press
    EXPECT_EQ(menu().State(), Controller::eState_FadingDown);
    At(0.31f);
    Step(true);
    ASSERT_EQ(menu().State(), Controller::eState_HomeMenuActive);
    EXPECT_TRUE(Host::Hbm::IsCreated());
    EXPECT_TRUE(Host::Hbm::IsSoundCreated());
    EXPECT_TRUE(GameState::IsPaused());
    EXPECT_TRUE(gFEngManager.IsDisabled());
    EXPECT_TRUE(gFEngManager.mbPausedForSystemInterrupt);
    EXPECT_EQ(FE::gSharedObjects.SuperModalInstance(), &menu());
    EXPECT_FALSE(PlatformPadManager::m_EnablePadReads);
    EXPECT_TRUE(PlatformPadManager::GetPointerInfo(0).m_IsActive);
    // The full order is compared: render modules stop first, then the audio, then the game module.
    // Holding HOME for three steps must not log anything twice.
    EXPECT_EQ(services.mLog, (std::vector<std::string>{"stop modules", "pause audio", "game off"}));

    // The stand-in answers "back to the game" on its third frame; the first ran with the step above.
    Step(false);
    EXPECT_EQ(menu().State(), Controller::eState_HomeMenuActive);
    Step(false);
    // The answer on the third frame undoes the pause in the same step, while the screen is still
    // fading up. Pad reads are checked further down, once the state is Inactive.
    EXPECT_EQ(menu().State(), Controller::eState_FadingUp);
    EXPECT_FALSE(Host::Hbm::IsCreated());
    EXPECT_FALSE(GameState::IsPaused());
    EXPECT_FALSE(gFEngManager.IsDisabled());
    EXPECT_EQ(FE::gSharedObjects.SuperModalInstance(), nullptr);
    EXPECT_FALSE(PlatformPadManager::GetPointerInfo(0).m_IsActive);
    EXPECT_TRUE(PlatformPadManager::GetPointerInfo(1).m_IsActive);
    // Proves that the state returned by StopRenderModules is passed back unchanged.
    EXPECT_EQ(services.mLog.back(), "restart modules IP");
    At(0.6f);
    Step(false);
    EXPECT_EQ(menu().State(), Controller::eState_Inactive);
    EXPECT_TRUE(PlatformPadManager::m_EnablePadReads);
}

TEST_F(HomeMenuTest, BansShowTheBlockedIconOutsideTheirHiddenPart) {
    // Set at 0.1 s, this ban runs to 1.6 s. The press at 0.2 s starts the icon's own 1.5 s, so
    // after 1.4 s it still shows, and at 1.8 s, after 1.6 s, it is gone.
    menu().BanFor(1.5f, false);
    At(0.2f);
    Step(true);
    EXPECT_EQ(menu().State(), Controller::eState_DisplayHomeMenuBlocked);
    At(1.6f);
    Step(false);
    EXPECT_EQ(menu().State(), Controller::eState_DisplayHomeMenuBlocked);
    At(1.8f);
    Step(false);
    EXPECT_EQ(menu().State(), Controller::eState_Inactive);  // shown for 1.5 s

    At(10.0f);
    // The second argument is the silent opening of the ban. From 10 s the ban lasts to 25 s and is
    // silent until 12 s, so a press at 11 s shows nothing and one at 13 s shows the icon.
    menu().BanFor(15.0f, 2.0f);
    At(11.0f);
    Step(true);
    EXPECT_EQ(menu().State(), Controller::eState_Inactive);  // the first 2 s show nothing
    // HOME has to be seen released here, or the press at 13 s would count as the old one still
    // held.
    Step(false);
    At(13.0f);
    Step(true);
    EXPECT_EQ(menu().State(), Controller::eState_DisplayHomeMenuBlocked);
    At(14.6f);
    // 1.6 s after the press the icon's time is over. The second step runs with HOME up, ahead of
    // the press at 26 s.
    Step(false);
    Step(false);
    At(26.0f);
    Step(true);
    // Letting go of HOME does not cancel a fade that has begun.
    Step(false);
    EXPECT_EQ(menu().State(), Controller::eState_FadingDown);  // the ban is over
    At(26.3f);
    // 0.3 s after the press the fade down is over, so the first of these steps opens the menu and
    // runs frame one; the third brings the answer.
    for (int frame = 0; frame < 3; ++frame) {
        Step(false);
    }
    EXPECT_EQ(menu().State(), Controller::eState_FadingUp);
    // The clock has not moved since 26.3 s, yet one more step is expected to finish the fade up.
    Step(false);
    EXPECT_EQ(menu().State(), Controller::eState_Inactive);
}

TEST_F(HomeMenuTest, MissingFileRefusesTheMenu) {
    // One absent file is enough: with no ban in force, the press still leads to the blocked icon
    // and not to the fade. The state is left that way, which SetUp handles for the next test.
    menu().Asset(Controller::kHomeCsv).OnUnLoad(nullptr, 0, nullptr);
    Step(true);
    EXPECT_EQ(menu().State(), Controller::eState_DisplayHomeMenuBlocked);
}

TEST_F(HomeMenuTest, BanIconFadesOnTheDiscErrorScreenOnlyFromAWholePicture) {
    // On the disc-error screen the icon is drawn through the error handler's callback and not
    // through Render, so the callback has to be in place.
    ASSERT_EQ(SOV_geterrorhandler()->GetDrawCallback(), &FE::DrawBanIconCallback);
    // A 640 by 480 frame at two bytes a pixel, all zero so that an untouched pixel differs from
    // the picture's black, which is 16.
    std::vector<std::uint8_t> frame(640 * 480 * 2, 0);
    GCROMFONT::m_xfb = frame.data();
    GCROMFONT::m_fbSize = static_cast<std::uint32_t>(frame.size());

    std::vector<std::uint8_t> bmp = Tools::BanIconBmp();
    ASSERT_EQ(bmp.size(), Controller::kBanBmpSize);
    // The buffer itself is whole and only the length passed is one less, so the refusal rests on
    // that length.
    menu().Asset(Controller::kBanBmp).OnLoad(bmp.data(), static_cast<std::uint32_t>(bmp.size()) - 1, nullptr);
    EXPECT_EQ(menu().BanIconPixels(), nullptr);  // one byte short
    EXPECT_FALSE(menu().DrawBanIcon(0));
    menu().Asset(Controller::kBanBmp).OnLoad(bmp.data(), static_cast<std::uint32_t>(bmp.size()), nullptr);

    // One held sample serves the whole timeline. Process is not run here; DrawBanIcon takes its
    // time from the milliseconds passed in and not from clock 0.
    Host::Wpad::Sample home;
    home.buttons = WPAD_BUTTON_HOME;
    Host::Wpad::PushSample(0, home);
    PlatformPadManager::Update();
    struct Expect {
        std::uint32_t ms;
        int state;
        float alpha;
    };
    // State 3 fades in over 250 ms (125/250 gives 0.5), state 4 holds for 1000 ms up to and
    // including 2250, and state 1 fades out over 250 ms from 2251: at 2376 that is 125 ms, so 0.5
    // is left, and at 2501 it ends in state 0.
    const Expect steps[] = {{1000, 3, 0.0f}, {1125, 3, 0.5f}, {1250, 4, 1.0f}, {2250, 4, 1.0f},
                            {2251, 1, 1.0f}, {2376, 1, 0.5f}, {2501, 0, 0.0f}};
    const std::size_t corner = (360u * 640u + 512u) * 2u;  // 0.8 of the width, 0.75 of the height
    for (const Expect& e : steps) {
        EXPECT_TRUE(menu().DrawBanIcon(e.ms));
        EXPECT_EQ(menu().BanIconState(), e.state) << e.ms;
        EXPECT_NEAR(menu().BanIconAlpha(), e.alpha, 1e-4f) << e.ms;
        // Pixels are looked at only at full alpha, where blending leaves the picture's own
        // brightness. The even bytes are brightness, so stepping back 2 bytes gives the pixel to
        // the left.
        if (e.ms == 1250) {
            EXPECT_EQ(frame[corner], 16);     // the picture's black corner
            EXPECT_EQ(frame[corner - 2], 0);  // nothing left of the icon
            const std::size_t centre = ((360u + 15u) * 640u + 512u + 28u) * 2u;
            EXPECT_GE(frame[centre], 200);  // the light disc above the bar
        }
    }
    // The buffer ends with this test, so the global pointer to it must be cleared.
    GCROMFONT::m_xfb = nullptr;
    GCROMFONT::m_fbSize = 0;
}

// The menu draws over a full-screen viewport with its own page projection and untextured vertex colours;
// nothing is set up on a frame it is not shown.
TEST_F(HomeMenuTest, TheMenuFrameSetsUpItsOwnPageThenDraws) {
    std::vector<std::uint8_t> memory(4096);
    GXFifoObj fifo;
    // Draws one frame into a fresh FIFO and returns the decoded commands. The aspect and the shown
    // flag are globals and go back to their defaults right after the draw; the decoding comes
    // before the final reset.
    const auto record = [&](eTvAspectType aspect, bool shown) {
        Host::ResetGX();
        GXInitFifoBase(&fifo, memory.data(), static_cast<std::uint32_t>(memory.size()));
        GXSetCPUFifo(&fifo);
        ::Screen::m_TVAspectType = aspect;
        Controller::ms_bRenderMenu = shown;
        FE::DrawWiiHomeMenu();
        Controller::ms_bRenderMenu = false;
        ::Screen::m_TVAspectType = eTVASPECT_4_3;
        std::vector<Host::GXCall> calls;
        EXPECT_TRUE(Host::GXDecode(fifo.base, fifo.base + fifo.write, calls));
        Host::ResetGX();
        return calls;
    };
    // Returns the arguments of the first call of that kind, or an empty list if there is none;
    // later calls of the same kind are not looked at.
    const auto find = [](const std::vector<Host::GXCall>& calls, Host::GXOp op) {
        for (const Host::GXCall& call : calls) {
            if (call.op == op) {
                return call.args;
            }
        }
        return std::vector<std::uint32_t>{};
    };
    // The FIFO holds 32-bit words, so floats are compared by their bit pattern, which means
    // exactly.
    const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };

    EXPECT_TRUE(record(eTVASPECT_4_3, false).empty());
    const std::vector<Host::GXCall> narrow = record(eTVASPECT_4_3, true);
    EXPECT_EQ(find(narrow, Host::GXOp::Viewport),
              (std::vector<std::uint32_t>{bits(0), bits(0), bits(640), bits(448), bits(0), bits(1)}));
    EXPECT_EQ(find(narrow, Host::GXOp::Scissor), (std::vector<std::uint32_t>{0, 0, 640, 448}));
    const std::vector<std::uint32_t> projection = find(narrow, Host::GXOp::Projection);
    // Sixteen matrix words and then the projection type. An orthographic scale is 2 / width, so
    // 1/304 on the diagonal means a page 608 units wide, and 1/228 one 456 high; the depth term
    // -1/500 means a depth range of 500.
    ASSERT_EQ(projection.size(), 17u);
    EXPECT_EQ(projection[0], bits(1.0f / 304.0f));
    EXPECT_EQ(projection[5], bits(1.0f / 228.0f));
    EXPECT_EQ(projection[10], bits(-1.0f / 500.0f));
    EXPECT_EQ(projection[16], GX_ORTHOGRAPHIC);
    EXPECT_EQ(find(narrow, Host::GXOp::VtxAttrFmt), (std::vector<std::uint32_t>{4, GX_VA_POS, GX_POS_XY, GX_F32, 0}));
    EXPECT_EQ(find(narrow, Host::GXOp::ZMode), (std::vector<std::uint32_t>{1, GX_LEQUAL, 1}));
    EXPECT_EQ(find(narrow, Host::GXOp::BlendMode)[0], GX_BM_NONE);
    // Matrix index 3 is GX_PNMTX1, since each position matrix takes three rows.
    EXPECT_EQ(find(narrow, Host::GXOp::CurrentMtx), (std::vector<std::uint32_t>{3}));
    // On a wide screen the page is 834.5 units across (2 x 417.25) instead of 608.
    EXPECT_EQ(find(record(eTVASPECT_16_9, true), Host::GXOp::Projection)[0], bits(1.0f / 417.25f));
}

// The screen layer stopped and started again (as a second run of the layer does) registers each data file's
// client once: the files still reach the controller, and leave it with the controller's end.
TEST_F(HomeMenuTest, StartedAgainItTakesEachFileOnce) {
    FE::WiiHomeMenuAssetClient& client = menu().Asset(Controller::kHomeCsv);
    for (int start = 0; start < 2; ++start) {
        // The suite has already started the controller, so each round ends it first. The loop also
        // leaves it running, as TearDownTestSuite expects.
        menu().DeInitialise();
        EXPECT_EQ(client.mpAsset, nullptr) << "the ended controller still takes its files";
        menu().Initialise();
        // An ASSERT and not an EXPECT: the load below walks this list and would hang the test on a
        // client linked to itself.
        ASSERT_NE(client.mpNext, &client) << "linked to itself: a load would never end";
    }
    std::vector<std::uint8_t> csv = {'B', 'A', 'C', 'K', '\n'};
    cVoskFileIdentifier id;
    id.SetFileName("home.csv", FE::WiiHomeMenuAssetHandler::kTypeName);
    ASSERT_TRUE(gVoskAssetManager.AssetLoad(csv.data(), static_cast<std::uint32_t>(csv.size()), id));
    // The client keeps the caller's address and makes no copy, so the buffer must live until it is
    // unloaded.
    EXPECT_EQ(client.mpData, csv.data());
    gVoskAssetManager.AssetUnLoad(csv.data(), static_cast<std::uint32_t>(csv.size()), id);
    EXPECT_FALSE(client.IsLoaded());
}

// Event 3 must leave the audio mode at stereo and event 4 must switch it; both answer 0. The audio
// host is reset at both ends because the mode is global.
TEST(HomeMenuSoundTest, OnlyTheModeEventSwitchesTheAudioMode) {
    Host::Ax::Reset();
    EXPECT_EQ(FE::DummyHBMSoundCallback(3, 0), 0);
    EXPECT_EQ(AXGetMode(), AX_MODE_STEREO);
    EXPECT_EQ(FE::DummyHBMSoundCallback(4, 0), 0);
    EXPECT_EQ(AXGetMode(), AX_MODE_DPL2);
    Host::Ax::Reset();
}

// The disc's files reach the controller through the asset manager; a ban icon that is not the picture
// the disc-error screen reads is refused there.
TEST_F(HomeMenuTest, TheHandlerTakesTheFilesAndRefusesABadBanIcon) {
    Host::ReportCapture reports;
    // The manager answers whether the handler took the file.
    const auto load = [](std::vector<std::uint8_t>& file, const char* name, bool taken = true) {
        cVoskFileIdentifier id;
        id.SetFileName(name, FE::WiiHomeMenuAssetHandler::kTypeName);
        EXPECT_EQ(gVoskAssetManager.AssetLoad(file.data(), static_cast<std::uint32_t>(file.size()), id), taken)
            << name;
        // The same identifier is needed to unload the file, so it is handed back to the caller.
        return id;
    };
    const auto unload = [](std::vector<std::uint8_t>& file, const cVoskFileIdentifier& id) {
        gVoskAssetManager.AssetUnLoad(file.data(), static_cast<std::uint32_t>(file.size()), id);
    };

    std::vector<std::uint8_t> csv = {'B', 'A', 'C', 'K', '\n'};
    const cVoskFileIdentifier csvId = load(csv, "home.csv");
    EXPECT_EQ(menu().Asset(Controller::kHomeCsv).mpData, csv.data());
    unload(csv, csvId);
    EXPECT_FALSE(menu().Asset(Controller::kHomeCsv).IsLoaded());

    const std::vector<std::uint8_t> good = Tools::BanIconBmp();
    struct Case {
        const char* name;
        std::size_t size;
        // Because 0 means no change, the file's very first byte cannot be the one altered.
        std::size_t offset;  // a byte changed, or 0
        std::uint8_t value;
        bool taken;
    };
    // The offsets are fields of the standard BMP header: 1 is the M of the signature, 0x0A the
    // start of the pixels, 0x12 the width, 0x1C the bits per pixel and 0x1E the compression. The
    // fields are little-endian, so one byte is enough to set a small value. 54 bytes is the
    // 14-byte file header plus the 40-byte info header with no pixels.
    const Case cases[] = {
        {"whole", good.size(), 0, 0, true},
        {"a byte short", good.size() - 1, 0, 0, false},
        {"header only", 54, 0, 0, false},
        {"cut in the header", 20, 0, 0, false},
        {"not a bitmap", good.size(), 1, 'X', false},
        {"57 wide", good.size(), 0x12, 57, false},
        {"32-bit", good.size(), 0x1C, 32, false},
        {"compressed", good.size(), 0x1E, 1, false},
        {"pixels elsewhere", good.size(), 0x0A, 60, false},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> file(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(c.size));
        if (c.offset != 0) {
            file[c.offset] = c.value;
        }
        const cVoskFileIdentifier id = load(file, "WiiHomeBtnBan.bmp", c.taken);
        EXPECT_EQ(menu().Asset(Controller::kBanBmp).mpData == file.data(), c.taken) << c.name;
        EXPECT_EQ(menu().BanIconPixels() != nullptr, c.taken) << c.name;
        unload(file, id);
        // Empties the client whatever the manager did, because this pass's buffer is about to end
        // and the next case expects no pixels unless its own file is taken.
        menu().Asset(Controller::kBanBmp).OnUnLoad(nullptr, 0, nullptr);
    }
}

}  // namespace
