// The game's one way to show and hide front-end packages: queued pushes, pops and switches, dialogs
// pushed and popped at once, and which controllers may drive a package about to be shown.
#pragma once
#include <cstdint>

class FEPackage;
class FEngine;

class VantorFEng {
public:
    using LoadedCallback = void (*)(FEPackage* package, void* user);

    [[nodiscard]] static bool IsPackagePushed(const char* name);
    // Pushed, with a pop of it queued.
    [[nodiscard]] static bool IsPackageBeingPopped(const char* name);
    static void PushPackage(const char* name, std::uint32_t mask, LoadedCallback callback, void* user);
    static void PopPackage(FEPackage* package);  // null pops the top package
    static void PopPackage(const char* name);    // nothing unless it is loaded
    static void SwitchPackage(const char* name, std::uint32_t mask, LoadedCallback callback, void* user,
                              FEPackage* from);
    // With the mask of DetermineControlMask, no callback, from the package that has control.
    static void SwitchPackage(const char* name) {
        SwitchPackage(name, DetermineControlMask(), nullptr, nullptr, nullptr);
    }
    // Over the package that has control, with the mask of DetermineControlMask; flag marks an error screen.
    static FEPackage* PushDialogPackage(const char* name, bool flag);
    static void PopDialogPackage(FEPackage* package);
    static void PopDialogPackage(const char* name);

    [[nodiscard]] static std::uint32_t DetermineControlMask();
    [[nodiscard]] static std::uint32_t DetermineControlMaskByControllerIdx(long index);
    [[nodiscard]] static std::uint32_t DetermineControlMaskByPlayerId(long player);
    // Rebinds the libraries' textures and the game interface to a new board theme.
    static void FixupAfterThemeChange();
    // The world camera switches to the front end's own shot (registered once); the board leaves its overhead
    // camera and the camera system's current intro/outro transition.
    static void SwitchToFEngCamera();

private:
    [[nodiscard]] static FEngine* Engine();
};
