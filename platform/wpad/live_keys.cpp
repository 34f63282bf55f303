/*
 * Translates SDL keycodes and game controller buttons into actions for the emulated remote:
 * buttons to press, a shake, or a remote to play or drop. Both mappings are pure lookups without
 * state, so tracking presses and releases is up to the caller. Input without a meaning gives a
 * default-built action.
 */
#include "platform/wpad/live_keys.h"

#include <SDL_gamecontroller.h>
#include <SDL_keycode.h>

#include "platform/wpad/wpad.h"

namespace Host::Wpad {
namespace {

LiveAction ButtonsAction(std::uint16_t buttons) {
    return {LiveAction::Kind::Buttons, buttons, 0};
}

LiveAction ShakeAction() {
    return {LiveAction::Kind::Shake, 0, 0};
}

}  // namespace

// Takes keycodes, not scancodes, so letters follow the user's keyboard layout and not a fixed
// place on the keyboard. The modifiers matter only for F1 to F4.
LiveAction MapLiveKey(std::int32_t keycode, std::uint16_t modifiers) {
    switch (keycode) {
        case SDLK_LEFT:
            return ButtonsAction(WPAD_BUTTON_LEFT);
        case SDLK_RIGHT:
            return ButtonsAction(WPAD_BUTTON_RIGHT);
        case SDLK_UP:
            return ButtonsAction(WPAD_BUTTON_UP);
        case SDLK_DOWN:
            return ButtonsAction(WPAD_BUTTON_DOWN);
        case SDLK_a:
            return ButtonsAction(WPAD_BUTTON_A);
        case SDLK_b:
            return ButtonsAction(WPAD_BUTTON_B);
        case SDLK_1:
        case SDLK_KP_1:
            return ButtonsAction(WPAD_BUTTON_1);
        case SDLK_2:
        case SDLK_KP_2:
            return ButtonsAction(WPAD_BUTTON_2);
        // Plus shares its key with equals on many layouts, and SDL reports the unshifted symbol,
        // so both are accepted.
        case SDLK_PLUS:
        case SDLK_EQUALS:
        case SDLK_KP_PLUS:
            return ButtonsAction(WPAD_BUTTON_PLUS);
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
            return ButtonsAction(WPAD_BUTTON_MINUS);
        case SDLK_h:
        case SDLK_HOME:
            return ButtonsAction(WPAD_BUTTON_HOME);
        case SDLK_z:
            return ButtonsAction(WPAD_BUTTON_Z);
        case SDLK_c:
            return ButtonsAction(WPAD_BUTTON_C);
        case SDLK_s:
        case SDLK_SPACE:
            return ShakeAction();
        case SDLK_F1:
        case SDLK_F2:
        case SDLK_F3:
        case SDLK_F4: {
            // KMOD_SHIFT holds the bits of both shift keys, so either one turns play into drop.
            const auto kind =
                (modifiers & KMOD_SHIFT) != 0 ? LiveAction::Kind::DropRemote : LiveAction::Kind::PlayRemote;
            // SDL numbers F1 to F4 consecutively, so the difference is a remote index from 0 to 3:
            // F3 gives 2.
            return {kind, 0, keycode - SDLK_F1};
        }
        default:
            return {};
    }
}

// A controller has no counterpart to the keyboard's F1 to F4, so remotes are played and dropped
// from the keyboard alone.
LiveAction MapControllerButton(std::int32_t button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return ButtonsAction(WPAD_BUTTON_LEFT);
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return ButtonsAction(WPAD_BUTTON_RIGHT);
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return ButtonsAction(WPAD_BUTTON_UP);
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return ButtonsAction(WPAD_BUTTON_DOWN);
        case SDL_CONTROLLER_BUTTON_A:
            return ButtonsAction(WPAD_BUTTON_A);
        case SDL_CONTROLLER_BUTTON_B:
            return ButtonsAction(WPAD_BUTTON_B);
        // X and Y stand in for the remote's 1 and 2, as A and B already have their namesakes.
        case SDL_CONTROLLER_BUTTON_X:
            return ButtonsAction(WPAD_BUTTON_1);
        case SDL_CONTROLLER_BUTTON_Y:
            return ButtonsAction(WPAD_BUTTON_2);
        case SDL_CONTROLLER_BUTTON_START:
            return ButtonsAction(WPAD_BUTTON_PLUS);
        case SDL_CONTROLLER_BUTTON_BACK:
            return ButtonsAction(WPAD_BUTTON_MINUS);
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return ButtonsAction(WPAD_BUTTON_HOME);
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return ButtonsAction(WPAD_BUTTON_Z);
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return ButtonsAction(WPAD_BUTTON_C);
        // This is the click of the stick, not its tilt; axis motion does not come through this
        // function.
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return ShakeAction();
        default:
            return {};
    }
}

}  // namespace Host::Wpad
