/*
 * Turns window events and controller events into button, shake and pointer state for up to four
 * remotes, and sends that state out as samples. LiveVideo passes each event to OnEvent, which
 * attaches or detaches controllers itself and leaves the rest to Handle; OnPumped then calls
 * Sample. Handle only records what is held and when it was pressed, and Sample works out from
 * those times what is still down. StartLiveRemotes creates the one backend that both callbacks
 * use, and StopLiveRemotes unhooks them before freeing it.
 */
#include "platform/wpad/live_remotes.h"

#include <SDL.h>

#include <memory>

#include "platform/vi/live_video.h"
#include "platform/vi/sdl_calls.h"
#include "platform/wpad/live_keys.h"
#include "platform/wpad/wpad_host.h"

namespace Host::Wpad {
namespace {

constexpr float kLiveShakeG = 2.5f;  // as the terminal's remote shakes: well above the dice's threshold

// Guards a remote number that comes from the key map before it is used as an index into mRemotes.
bool IsRemote(int remote) {
    return remote >= 0 && remote < LiveRemotes::kRemotes;
}

}  // namespace

void LiveRemotes::Begin() {
    Play(0);
}

// Drop keeps the controller ids, so they are cleared here. Drop also skips remotes that are not
// connected, so each one gets at most one Disconnect.
void LiveRemotes::End() {
    for (int r = 0; r < kRemotes; ++r) {
        Drop(r);
        mRemotes[r].controller = kNoController;
    }
    mKeysHeld = 0;
    mKeyboard = 0;
}

// Connect is called only on the change from disconnected, so choosing a remote that already plays
// just moves the keyboard to it.
void LiveRemotes::Play(int remote) {
    Remote& r = mRemotes[remote];
    if (!r.connected) {
        r.connected = true;
        Connect(remote, WPAD_DEV_CORE);
    }
}

// Clears the buttons and the shake so that nothing from before is still down when the remote
// connects again. The controller id stays: a remote dropped from the keyboard still belongs to its
// controller and is not given to another.
void LiveRemotes::Drop(int remote) {
    Remote& r = mRemotes[remote];
    if (r.connected) {
        r.connected = false;
        r.held = 0;
        r.pressed = {};
        r.shaking = false;
        Disconnect(remote);
    }
}

void LiveRemotes::Press(int remote, std::uint16_t buttons, Clock::time_point now) {
    for (int bit = 0; bit < 16; ++bit) {
        if ((buttons & (1u << bit)) != 0) {
            mRemotes[remote].pressed[bit] = now;
        }
    }
}

void LiveRemotes::StartShake(int remote, Clock::time_point now) {
    mRemotes[remote].shake = now;
    mRemotes[remote].shaking = true;
}

void LiveRemotes::Pointer(int x, int y, const LiveVideo::Rect& picture) {
    const int px = x - picture.x;
    const int py = y - picture.y;
    // The size tests come first in meaning too: an empty picture makes the pointer invalid, which
    // keeps the divisions below away from zero. Outside the picture mPointer keeps its last
    // position.
    mPointerValid = picture.w > 0 && picture.h > 0 && px >= 0 && py >= 0 && px < picture.w && py < picture.h;
    // In a picture 100 wide, px 0 gives 0.5 / 100 * 2 - 1 = -0.99 and px 99 gives 0.99.
    if (mPointerValid) {
        // The centre of the pixel, so the picture's corners come out just inside -1 and 1.
        mPointer[0] = (static_cast<float>(px) + 0.5f) / static_cast<float>(picture.w) * 2.0f - 1.0f;
        mPointer[1] = (static_cast<float>(py) + 0.5f) / static_cast<float>(picture.h) * 2.0f - 1.0f;
    }
}

void LiveRemotes::Handle(const SDL_Event& e, Clock::time_point now, const LiveVideo::Rect& picture) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            const LiveAction a = MapLiveKey(e.key.keysym.sym, e.key.keysym.mod);
            if (a.kind == LiveAction::Kind::Buttons) {
                mKeysHeld = static_cast<std::uint16_t>(down ? (mKeysHeld | a.buttons) : (mKeysHeld & ~a.buttons));
                if (down) {
                    Press(mKeyboard, a.buttons, now);
                }
            } else if (down && e.key.repeat == 0) {
                // Only a fresh key press gets here. Auto-repeat would otherwise restart the shake
                // for as long as the key is down.
                if (a.kind == LiveAction::Kind::Shake) {
                    StartShake(mKeyboard, now);
                } else if (a.kind == LiveAction::Kind::PlayRemote && IsRemote(a.remote)) {
                    // Keys held during the switch belong to the old remote; without this they
                    // would at once be down on the new one.
                    mKeysHeld = 0;
                    mKeyboard = a.remote;
                    Play(a.remote);
                } else if (a.kind == LiveAction::Kind::DropRemote && IsRemote(a.remote)) {
                    Drop(a.remote);
                }
            }
            break;
        }
        case SDL_MOUSEMOTION:
            Pointer(e.motion.x, e.motion.y, picture);
            break;
        case SDL_WINDOWEVENT:
            // No motion events arrive once the mouse has left the window, so the pointer has to be
            // made invalid here.
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
                mPointerValid = false;
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const int remote = ControllerRemote(e.cbutton.which);
            // A controller without a remote is ignored; -1 must not reach mRemotes.
            if (remote < 0) {
                break;
            }
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            const LiveAction a = MapControllerButton(e.cbutton.button);
            Remote& r = mRemotes[remote];
            if (a.kind == LiveAction::Kind::Buttons) {
                // Kept apart from mKeysHeld, so when keyboard and controller share a remote,
                // letting go of a button on one does not release it on the other.
                r.held = static_cast<std::uint16_t>(down ? (r.held | a.buttons) : (r.held & ~a.buttons));
                if (down) {
                    Press(remote, a.buttons, now);
                }
            } else if (a.kind == LiveAction::Kind::Shake && down) {
                StartShake(remote, now);
            }
            break;
        }
        default:
            break;
    }
}

bool LiveRemotes::AttachController(std::int32_t instance) {
    // A controller that already plays keeps its remote, so attaching it twice does not take a
    // second one.
    if (ControllerRemote(instance) >= 0) {
        return true;
    }
    // Remote 0 comes last because Begin connects it for the keyboard; a controller gets it only
    // after it was dropped.
    for (const int remote : {1, 2, 3, 0}) {
        Remote& r = mRemotes[remote];
        // Both tests are needed: a remote the keyboard plays is connected without a controller,
        // and one dropped by key can be disconnected yet still have its controller.
        if (r.controller == kNoController && !r.connected) {
            r.controller = instance;
            Play(remote);
            return true;
        }
    }
    return false;
}

bool LiveRemotes::DetachController(std::int32_t instance) {
    const int remote = ControllerRemote(instance);
    if (remote < 0) {
        return false;
    }
    // The id goes first, which frees the remote for the next controller. If the keyboard plays
    // this remote too, it also falls silent until its function key connects it again.
    mRemotes[remote].controller = kNoController;
    Drop(remote);
    return true;
}

int LiveRemotes::ControllerRemote(std::int32_t instance) const {
    for (int remote = 0; remote < kRemotes; ++remote) {
        // Free remotes hold kNoController, so without the second test a search for that value
        // would find the first free remote.
        if (mRemotes[remote].controller == instance && instance != kNoController) {
            return remote;
        }
    }
    return -1;
}

void LiveRemotes::Sample(Clock::time_point now) {
    for (int remote = 0; remote < kRemotes; ++remote) {
        Remote& r = mRemotes[remote];
        if (!r.connected) {
            continue;
        }
        Host::Wpad::Sample s;
        std::uint16_t buttons = r.held;
        if (remote == mKeyboard) {
            buttons = static_cast<std::uint16_t>(buttons | mKeysHeld);
        }
        for (int bit = 0; bit < 16; ++bit) {
            // A zero time means never pressed. A button pressed at 0 ms and released at 5 ms is
            // still reported at 119 ms and gone at 120 ms.
            if (r.pressed[bit] != Clock::time_point{} && now - r.pressed[bit] < kMinHold) {
                buttons = static_cast<std::uint16_t>(buttons | (1u << bit));
            }
        }
        s.buttons = buttons;
        if (r.shaking && now - r.shake < kShake) {
            // Back and forth every 10 ms, as a hand shaking dice would.
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - r.shake).count();
            // At 37 ms, 37 / 10 is 3, which is odd, so the push is negative; from 40 ms it is
            // positive again.
            s.acc[0] = (ms / 10) % 2 == 0 ? kLiveShakeG : -kLiveShakeG;
        } else {
            r.shaking = false;
        }
        if (remote == 0) {
            s.pos[0] = mPointer[0];
            s.pos[1] = mPointer[1];
            // The position is sent even when it is not valid, so dpdValid alone tells whether it
            // counts.
            s.dpdValid = mPointerValid ? 2 : 0;
        } else {
            s.dpdValid = 0;
        }
        PushSample(remote, s);
    }
}

namespace {

struct Backend {
    LiveRemotes remotes;
};

// Set from StartLiveRemotes to StopLiveRemotes. The callbacks use it without a null test, so they
// may be installed only while it exists.
std::unique_ptr<Backend> gBackend;

void OnEvent(const SDL_Event& e) {
    LiveRemotes& remotes = gBackend->remotes;
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        // Opened controllers stay open until they are unplugged; SDL closes the rest when it quits.
        if (SDL_GameController* pad = Sdl()->GameControllerOpen(e.cdevice.which)) {
            // In an added event, which is a device index, but removal and button events carry the
            // instance id, so the id is looked up and stored.
            const SDL_JoystickID id = Sdl()->JoystickInstanceID(Sdl()->GameControllerGetJoystick(pad));
            if (!remotes.AttachController(id)) {
                Sdl()->GameControllerClose(pad);
            }
        }
        return;
    }
    if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
        // False for a controller that was refused a remote; that one was closed when it was added.
        if (remotes.DetachController(e.cdevice.which)) {
            if (SDL_GameController* pad = Sdl()->GameControllerFromInstanceID(e.cdevice.which)) {
                Sdl()->GameControllerClose(pad);
            }
        }
        return;
    }
    remotes.Handle(e, LiveRemotes::Clock::now(), LiveVideo::PictureArea());
}

void OnPumped() {
    gBackend->remotes.Sample(LiveRemotes::Clock::now());
}

}  // namespace

bool StartLiveRemotes() {
    if (!LiveVideo::IsOpen()) {
        return false;
    }
    // A second start keeps the running backend and its connected remotes.
    if (gBackend != nullptr) {
        return true;
    }
    gBackend = std::make_unique<Backend>();
    gBackend->remotes.Begin();
    LiveVideo::SetEventSink(&OnEvent, &OnPumped);
    // Without controller support the keyboard and mouse still play; plugged controllers arrive as
    // device-added events from here on.
    if (const SdlCalls* const sdl = Sdl()) {
        static_cast<void>(sdl->InitSubSystem(SDL_INIT_GAMECONTROLLER));
    }
    return true;
}

void StopLiveRemotes() {
    if (gBackend == nullptr) {
        return;
    }
    // The sink goes first, so no event can reach the backend while it is taken down. End must then
    // run before the reset to send the disconnects.
    LiveVideo::SetEventSink(nullptr, nullptr);
    gBackend->remotes.End();
    gBackend.reset();
    // Starting the controller subsystem may have failed, so it is shut down only if it is running.
    if (Sdl() != nullptr && Sdl()->WasInit(SDL_INIT_GAMECONTROLLER) != 0) {
        Sdl()->QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

}  // namespace Host::Wpad
