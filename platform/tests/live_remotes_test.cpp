/*
 * Checks how SDL keyboard, mouse and controller events turn into the remote state that KPADRead
 * reports on four channels. The two maps are tested as plain functions; the rest goes through one
 * LiveRemotes object, which receives hand-built events from Send and is sampled by Read. Time is a
 * variable the tests advance themselves, so holds and shakes end at exact moments without
 * sleeping. Connect callbacks append to the global gConnects, which is cleared before Begin
 * because Begin already connects a remote.
 */
#include "platform/wpad/live_remotes.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/wpad/kpad.h"
#include "platform/wpad/live_keys.h"
#include "platform/wpad/wpad_host.h"

namespace live_remotes_test {

using Host::Wpad::LiveAction;
using Kind = LiveAction::Kind;

TEST(LiveKeys, KeysAndControllerButtonsFollowTheKeyMap) {
    // An empty action means the key does nothing. Function keys carry a zero-based remote number,
    // so F4 gives 3, and F5 is already past the four remotes.
    const std::pair<SDL_Keycode, LiveAction> keys[] = {
        {SDLK_LEFT, {Kind::Buttons, WPAD_BUTTON_LEFT, 0}},
        {SDLK_RIGHT, {Kind::Buttons, WPAD_BUTTON_RIGHT, 0}},
        {SDLK_UP, {Kind::Buttons, WPAD_BUTTON_UP, 0}},
        {SDLK_DOWN, {Kind::Buttons, WPAD_BUTTON_DOWN, 0}},
        {SDLK_a, {Kind::Buttons, WPAD_BUTTON_A, 0}},
        {SDLK_b, {Kind::Buttons, WPAD_BUTTON_B, 0}},
        {SDLK_1, {Kind::Buttons, WPAD_BUTTON_1, 0}},
        {SDLK_2, {Kind::Buttons, WPAD_BUTTON_2, 0}},
        {SDLK_EQUALS, {Kind::Buttons, WPAD_BUTTON_PLUS, 0}},
        {SDLK_KP_PLUS, {Kind::Buttons, WPAD_BUTTON_PLUS, 0}},
        {SDLK_MINUS, {Kind::Buttons, WPAD_BUTTON_MINUS, 0}},
        {SDLK_h, {Kind::Buttons, WPAD_BUTTON_HOME, 0}},
        {SDLK_HOME, {Kind::Buttons, WPAD_BUTTON_HOME, 0}},
        {SDLK_z, {Kind::Buttons, WPAD_BUTTON_Z, 0}},
        {SDLK_c, {Kind::Buttons, WPAD_BUTTON_C, 0}},
        {SDLK_s, {Kind::Shake, 0, 0}},
        {SDLK_SPACE, {Kind::Shake, 0, 0}},
        {SDLK_F1, {Kind::PlayRemote, 0, 0}},
        {SDLK_F4, {Kind::PlayRemote, 0, 3}},
        {SDLK_F5, {}},
        {SDLK_x, {}},
        {SDLK_RETURN, {}},
    };
    for (const auto& [key, action] : keys) {
        EXPECT_EQ(Host::Wpad::MapLiveKey(key, KMOD_NONE), action) << SDL_GetKeyName(key);
    }
    // Shift turns a function key from choosing a remote into dropping it, with the same numbering
    // (F3 is remote 2), but makes no difference to a button key.
    EXPECT_EQ(Host::Wpad::MapLiveKey(SDLK_F3, KMOD_LSHIFT), (LiveAction{Kind::DropRemote, 0, 2}));
    EXPECT_EQ(Host::Wpad::MapLiveKey(SDLK_a, KMOD_LSHIFT), (LiveAction{Kind::Buttons, WPAD_BUTTON_A, 0}));

    const std::pair<SDL_GameControllerButton, LiveAction> buttons[] = {
        {SDL_CONTROLLER_BUTTON_A, {Kind::Buttons, WPAD_BUTTON_A, 0}},
        {SDL_CONTROLLER_BUTTON_B, {Kind::Buttons, WPAD_BUTTON_B, 0}},
        {SDL_CONTROLLER_BUTTON_X, {Kind::Buttons, WPAD_BUTTON_1, 0}},
        {SDL_CONTROLLER_BUTTON_Y, {Kind::Buttons, WPAD_BUTTON_2, 0}},
        {SDL_CONTROLLER_BUTTON_START, {Kind::Buttons, WPAD_BUTTON_PLUS, 0}},
        {SDL_CONTROLLER_BUTTON_BACK, {Kind::Buttons, WPAD_BUTTON_MINUS, 0}},
        {SDL_CONTROLLER_BUTTON_GUIDE, {Kind::Buttons, WPAD_BUTTON_HOME, 0}},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {Kind::Buttons, WPAD_BUTTON_LEFT, 0}},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {Kind::Buttons, WPAD_BUTTON_DOWN, 0}},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {Kind::Buttons, WPAD_BUTTON_Z, 0}},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, {Kind::Buttons, WPAD_BUTTON_C, 0}},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, {Kind::Shake, 0, 0}},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, {}},
    };
    for (const auto& [button, action] : buttons) {
        EXPECT_EQ(Host::Wpad::MapControllerButton(button), action) << button;
    }
}

// Channel and reason of each connect callback, in order of arrival. It has namespace scope because
// the callback lambda captures nothing.
std::vector<std::pair<int, int>> gConnects;

class LiveRemotesTest : public testing::Test {
protected:
    using Clock = Host::Wpad::LiveRemotes::Clock;

    // The order matters: the reset comes first, and the callbacks must be in place before Begin,
    // or the connection of remote 0 would go unrecorded.
    void SetUp() override {
        Host::Wpad::Reset();
        gConnects.clear();
        for (int chan = 0; chan < 4; ++chan) {
            KPADSetConnectCallback(chan,
                                   [](std::int32_t c, std::int32_t reason) { gConnects.emplace_back(c, reason); });
        }
        remotes.Begin();
    }
    void TearDown() override { Host::Wpad::Reset(); }

    // The event starts zeroed, so only the fields set here carry a meaning; the modifiers travel
    // in the event rather than being read from the real keyboard.
    static SDL_Event Key(SDL_Keycode key, bool down, std::uint16_t mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        return e;
    }
    // The pad number is the same id that AttachController takes, which is how a press finds its
    // remote.
    static SDL_Event Button(SDL_JoystickID pad, SDL_GameControllerButton button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = pad;
        e.cbutton.button = static_cast<std::uint8_t>(button);
        return e;
    }
    // The position is in window pixels, so it includes the 80-pixel bar left of the picture.
    static SDL_Event Motion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    void Send(const SDL_Event& e) { remotes.Handle(e, now, picture); }
    // Samples once and reads every channel, returning what the game would see on one.
    KPADStatus Read(int chan) {
        // One sample serves all four channels. Reading every channel takes up what it queued, so a
        // later Read of another channel still finds exactly one entry. The requested channel must
        // be connected, or the count check fails.
        remotes.Sample(now);
        KPADStatus result{};
        for (int c = 0; c < 4; ++c) {
            KPADStatus status[16]{};
            const std::int32_t n = KPADRead(c, status, 16);
            if (c == chan) {
                EXPECT_EQ(n, 1) << "channel " << chan;
                result = status[0];
            }
        }
        return result;
    }

    Host::Wpad::LiveRemotes remotes;
    Clock::time_point now{std::chrono::seconds(50)};
    Host::LiveVideo::Rect picture{80, 0, 640, 480};  // a 4:3 picture in an 800 x 480 window
};

TEST_F(LiveRemotesTest, KeysHoldButtonsAndAQuickPressLastsLongEnoughToBeSeen) {
    using Host::Wpad::LiveRemotes;
    EXPECT_EQ(gConnects, (std::vector<std::pair<int, int>>{{0, WPAD_REASON_CONNECTED}}));
    Send(Key(SDLK_a, true));
    EXPECT_EQ(Read(0).hold, WPAD_BUTTON_A);
    // The shortest hold is only a lower bound: a key that stays down is still reported long after
    // it, and once it has passed a release shows at once.
    now += LiveRemotes::kMinHold * 3;
    EXPECT_EQ(Read(0).hold, WPAD_BUTTON_A);  // still down
    Send(Key(SDLK_a, false));
    EXPECT_EQ(Read(0).hold, 0u);

    // Down and up at once: held in every sample until the shortest hold has passed.
    Send(Key(SDLK_LEFT, true));
    // Pressed and released at the same instant, while B stays down to show that only the released
    // button expires.
    Send(Key(SDLK_LEFT, false));
    Send(Key(SDLK_b, true));
    EXPECT_EQ(Read(0).hold, WPAD_BUTTON_LEFT | WPAD_BUTTON_B);
    // One millisecond short of the limit the button is still held; at exactly kMinHold it is gone.
    now += LiveRemotes::kMinHold - std::chrono::milliseconds(1);
    EXPECT_EQ(Read(0).hold, WPAD_BUTTON_LEFT | WPAD_BUTTON_B);
    now += std::chrono::milliseconds(1);
    EXPECT_EQ(Read(0).hold, WPAD_BUTTON_B);
}

TEST_F(LiveRemotesTest, TheMouseIsRemoteZerosPointerOverThePictureOnly) {
    struct Case {
        int x, y;
        bool valid;
        float px, py;
    };
    // Positions run from -1 to 1 across the picture and are taken at pixel centres. For x = 400
    // that is (400 - 80 + 0.5) / 320 - 1 = 0.00156. The picture covers x from 80 to 719, so 720 is
    // already on the bar.
    const Case cases[] = {
        {400, 240, true, 0.00156f, 0.00208f},  // the middle of the picture
        {80, 0, true, -0.99844f, -0.99792f},   // its top-left pixel
        {719, 479, true, 0.99844f, 0.99792f},  // its bottom-right pixel
        {79, 240, false, 0, 0},                // on the bar beside it
        {720, 240, false, 0, 0},
    };
    for (const Case& c : cases) {
        Send(Motion(c.x, c.y));
        const KPADStatus s = Read(0);
        EXPECT_EQ(s.dpd_valid_fg >= 2, c.valid) << c.x << "," << c.y;
        if (c.valid) {
            EXPECT_NEAR(s.pos.x, c.px, 1e-4f) << c.x;
            EXPECT_NEAR(s.pos.y, c.py, 1e-4f) << c.y;
        }
    }
    // The last case left the pointer on the bar, where it is invalid anyway. It has to be back
    // over the picture for the leave event to make a difference.
    Send(Motion(400, 240));
    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    Send(leave);
    EXPECT_LT(Read(0).dpd_valid_fg, 2);
}

TEST_F(LiveRemotesTest, AKeyShakesTheRemoteForAMoment) {
    Send(Key(SDLK_s, true));
    Send(Key(SDLK_s, false));
    const KPADStatus shaken = Read(0);
    // Squaring ignores the direction of the shake: more than 4 means a reading beyond 2 either
    // way.
    EXPECT_GT(shaken.acc.x * shaken.acc.x, 4.0f);
    EXPECT_EQ(shaken.hold, 0u);
    // The shake outlives the key's release and is over exactly kShake after the press.
    now += Host::Wpad::LiveRemotes::kShake;
    const KPADStatus calm = Read(0);
    EXPECT_LT(calm.acc.x * calm.acc.x, 0.01f);
}

TEST_F(LiveRemotesTest, FunctionKeysChooseTheKeyboardsRemoteAndControllersJoinAndLeave) {
    // Choosing a remote that is not connected also connects it, and later key presses go there.
    Send(Key(SDLK_F2, true));
    EXPECT_EQ(remotes.KeyboardRemote(), 1);
    Send(Key(SDLK_a, true));
    EXPECT_EQ(Read(1).hold, WPAD_BUTTON_A);
    EXPECT_EQ(Read(0).hold, 0u);  // remote 0 stays connected, idle

    // A controller takes the lowest free remote; remote 1 is the keyboard's now.
    EXPECT_TRUE(remotes.AttachController(7));
    EXPECT_EQ(remotes.ControllerRemote(7), 2);
    Send(Button(7, SDL_CONTROLLER_BUTTON_X, true));
    Send(Button(9, SDL_CONTROLLER_BUTTON_Y, true));  // not attached: ignored
    EXPECT_EQ(Read(2).hold, WPAD_BUTTON_1);

    EXPECT_TRUE(remotes.AttachController(8));
    EXPECT_EQ(remotes.ControllerRemote(8), 3);
    // The keyboard has connected 0 and 1, and pads 7 and 8 hold 2 and 3.
    EXPECT_FALSE(remotes.AttachController(9));  // all four remotes are taken
    EXPECT_TRUE(remotes.DetachController(7));
    EXPECT_FALSE(remotes.DetachController(7));
    EXPECT_FALSE(Host::Wpad::IsConnected(2));
    // Pad 9 was refused before; now it fills the gap that pad 7 left at remote 2.
    EXPECT_TRUE(remotes.AttachController(9));
    EXPECT_EQ(remotes.ControllerRemote(9), 2);

    Send(Key(SDLK_F2, true, KMOD_LSHIFT));  // drops remote 1
    EXPECT_FALSE(Host::Wpad::IsConnected(1));
    remotes.End();
    for (int chan = 0; chan < 4; ++chan) {
        EXPECT_FALSE(Host::Wpad::IsConnected(chan)) << chan;
    }
    // Begin connects 0, F2 connects 1, and pads 7 and 8 bring 2 and 3. Remote 2 then goes and
    // returns as pad 9 replaces pad 7, Shift+F2 drops 1, and End disconnects the remaining 0, 2
    // and 3 in ascending order. The refused attach and the repeated detach add no entry.
    const std::vector<std::pair<int, int>> expected = {
        {0, WPAD_REASON_CONNECTED},    {1, WPAD_REASON_CONNECTED},    {2, WPAD_REASON_CONNECTED},
        {3, WPAD_REASON_CONNECTED},    {2, WPAD_REASON_DISCONNECTED}, {2, WPAD_REASON_CONNECTED},
        {1, WPAD_REASON_DISCONNECTED}, {0, WPAD_REASON_DISCONNECTED}, {2, WPAD_REASON_DISCONNECTED},
        {3, WPAD_REASON_DISCONNECTED},
    };
    EXPECT_EQ(gConnects, expected);
}

}  // namespace live_remotes_test
