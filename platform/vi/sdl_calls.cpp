/*
 * Opens the SDL shared library at run time and fills a table of function pointers that callers use
 * in place of linked symbols. The first call of Sdl does the loading; its outcome, table or
 * failure text, stays in function statics and answers each later call. The table is handed out
 * whole or not at all, so a caller holding a non-null pointer may use its members without testing
 * them.
 */
#include "platform/vi/sdl_calls.h"

#include <dlfcn.h>

#include "platform/os/os_library.h"

namespace {

constexpr const char* kLibrary = "libSDL2-2.0.so.0";  // SDL 2's run-time name, fixed for its whole series

// Null means success here and text means failure. The && chain stops at the first symbol that does
// not resolve, leaving the members after it null. A member added to SdlCalls needs its own line in
// the chain, or it would stay null in a table reported as complete.
const char* LoadSdl(SdlCalls& c) {
    // RTLD_NOW binds the library's undefined symbols now, so an incomplete installation fails here
    // and not in the middle of a later call.
    void* const library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return dlerror();
    }
    // The handle stays open for the life of the program: the calls are kept.
    const bool all = ResolveLibraryCall(library, "SDL_SetHint", c.SetHint) &&
                     ResolveLibraryCall(library, "SDL_InitSubSystem", c.InitSubSystem) &&
                     ResolveLibraryCall(library, "SDL_QuitSubSystem", c.QuitSubSystem) &&
                     ResolveLibraryCall(library, "SDL_WasInit", c.WasInit) &&
                     ResolveLibraryCall(library, "SDL_GetError", c.GetError) &&
                     ResolveLibraryCall(library, "SDL_GetCurrentVideoDriver", c.GetCurrentVideoDriver) &&
                     ResolveLibraryCall(library, "SDL_CreateWindow", c.CreateWindow) &&
                     ResolveLibraryCall(library, "SDL_DestroyWindow", c.DestroyWindow) &&
                     ResolveLibraryCall(library, "SDL_GetWindowSize", c.GetWindowSize) &&
                     ResolveLibraryCall(library, "SDL_GetWindowID", c.GetWindowID) &&
                     ResolveLibraryCall(library, "SDL_CreateRenderer", c.CreateRenderer) &&
                     ResolveLibraryCall(library, "SDL_DestroyRenderer", c.DestroyRenderer) &&
                     ResolveLibraryCall(library, "SDL_GetRendererOutputSize", c.GetRendererOutputSize) &&
                     ResolveLibraryCall(library, "SDL_SetRenderDrawColor", c.SetRenderDrawColor) &&
                     ResolveLibraryCall(library, "SDL_RenderClear", c.RenderClear) &&
                     ResolveLibraryCall(library, "SDL_RenderCopy", c.RenderCopy) &&
                     ResolveLibraryCall(library, "SDL_RenderPresent", c.RenderPresent) &&
                     ResolveLibraryCall(library, "SDL_CreateTexture", c.CreateTexture) &&
                     ResolveLibraryCall(library, "SDL_DestroyTexture", c.DestroyTexture) &&
                     ResolveLibraryCall(library, "SDL_UpdateTexture", c.UpdateTexture) &&
                     ResolveLibraryCall(library, "SDL_PollEvent", c.PollEvent) &&
                     ResolveLibraryCall(library, "SDL_GameControllerOpen", c.GameControllerOpen) &&
                     ResolveLibraryCall(library, "SDL_GameControllerClose", c.GameControllerClose) &&
                     ResolveLibraryCall(library, "SDL_GameControllerFromInstanceID", c.GameControllerFromInstanceID) &&
                     ResolveLibraryCall(library, "SDL_GameControllerGetJoystick", c.GameControllerGetJoystick) &&
                     ResolveLibraryCall(library, "SDL_JoystickInstanceID", c.JoystickInstanceID) &&
                     ResolveLibraryCall(library, "SDL_OpenAudioDevice", c.OpenAudioDevice) &&
                     ResolveLibraryCall(library, "SDL_PauseAudioDevice", c.PauseAudioDevice) &&
                     ResolveLibraryCall(library, "SDL_CloseAudioDevice", c.CloseAudioDevice);
    return all ? nullptr : "the SDL library lacks a call the window or the audio device needs";
}

}  // namespace

const SdlCalls* Sdl(const char** error) {
    static SdlCalls calls;
    // The static's initialiser runs once, with other threads waiting for it. A failure is kept
    // too: later calls return null without trying again.
    static const char* const failure = LoadSdl(calls);
    // On success this writes null, so a caller may test either the result or the text.
    if (error != nullptr) {
        *error = failure;
    }
    return failure == nullptr ? &calls : nullptr;
}
