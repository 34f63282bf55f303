#include "platform/vi/sdl_calls.h"

#include <dlfcn.h>

namespace {

constexpr const char* kLibrary = "libSDL2-2.0.so.0";  // SDL 2's run-time name, fixed for its whole series

template <typename Call>
bool ResolveSdlCall(void* library, const char* symbol, Call& call) {
    call = reinterpret_cast<Call>(dlsym(library, symbol));
    return call != nullptr;
}

const char* LoadSdl(SdlCalls& c) {
    void* const library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return dlerror();
    }
    // The handle stays open for the life of the program: the calls are kept.
    const bool all = ResolveSdlCall(library, "SDL_SetHint", c.SetHint) &&
                     ResolveSdlCall(library, "SDL_InitSubSystem", c.InitSubSystem) &&
                     ResolveSdlCall(library, "SDL_QuitSubSystem", c.QuitSubSystem) &&
                     ResolveSdlCall(library, "SDL_WasInit", c.WasInit) &&
                     ResolveSdlCall(library, "SDL_GetError", c.GetError) &&
                     ResolveSdlCall(library, "SDL_CreateWindow", c.CreateWindow) &&
                     ResolveSdlCall(library, "SDL_DestroyWindow", c.DestroyWindow) &&
                     ResolveSdlCall(library, "SDL_GetWindowSize", c.GetWindowSize) &&
                     ResolveSdlCall(library, "SDL_GetWindowID", c.GetWindowID) &&
                     ResolveSdlCall(library, "SDL_CreateRenderer", c.CreateRenderer) &&
                     ResolveSdlCall(library, "SDL_DestroyRenderer", c.DestroyRenderer) &&
                     ResolveSdlCall(library, "SDL_GetRendererOutputSize", c.GetRendererOutputSize) &&
                     ResolveSdlCall(library, "SDL_SetRenderDrawColor", c.SetRenderDrawColor) &&
                     ResolveSdlCall(library, "SDL_RenderClear", c.RenderClear) &&
                     ResolveSdlCall(library, "SDL_RenderCopy", c.RenderCopy) &&
                     ResolveSdlCall(library, "SDL_RenderPresent", c.RenderPresent) &&
                     ResolveSdlCall(library, "SDL_CreateTexture", c.CreateTexture) &&
                     ResolveSdlCall(library, "SDL_DestroyTexture", c.DestroyTexture) &&
                     ResolveSdlCall(library, "SDL_UpdateTexture", c.UpdateTexture) &&
                     ResolveSdlCall(library, "SDL_PollEvent", c.PollEvent) &&
                     ResolveSdlCall(library, "SDL_GameControllerOpen", c.GameControllerOpen) &&
                     ResolveSdlCall(library, "SDL_GameControllerClose", c.GameControllerClose) &&
                     ResolveSdlCall(library, "SDL_GameControllerFromInstanceID", c.GameControllerFromInstanceID) &&
                     ResolveSdlCall(library, "SDL_GameControllerGetJoystick", c.GameControllerGetJoystick) &&
                     ResolveSdlCall(library, "SDL_JoystickInstanceID", c.JoystickInstanceID);
    return all ? nullptr : "the SDL library lacks a call the window needs";
}

}  // namespace

const SdlCalls* Sdl(const char** error) {
    static SdlCalls calls;
    static const char* const failure = LoadSdl(calls);
    if (error != nullptr) {
        *error = failure;
    }
    return failure == nullptr ? &calls : nullptr;
}
