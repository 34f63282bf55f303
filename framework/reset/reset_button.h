// Reset and power: the poll of the reset button, the power callback, and the orderly shutdown of audio,
// video and rumble before the platform restarts or powers off.
#pragma once
#include <atomic>

class NGCResetButton {
public:
    // Installs the power callback.
    static void Init();
    static void PowerButtonCallback();
    static void SetResetDVDCoverStatus(bool open) { ms_bDVDCoverOpen = open; }
    static void InhibitReset(bool inhibit) { ms_bInhibitReset = inhibit; }
    // The poll: a reset fires on the release of the button, a power press at once, unless held back.
    static void CheckResetStatus();
    // Carries out a pending reset, whatever the inhibit flag says.
    static void Update();
    // Runs once, whoever calls it.
    static void PreResetShutdown();

    // Atomic: the main thread, the disc-error thread and the signal listener all reach these, and the
    // shutdown and the check must each be claimed by exactly one of them.
    static inline std::atomic<bool> ms_bDVDCoverOpen = false;
    static inline std::atomic<bool> ms_bResetDepressed = false;
    static inline std::atomic<bool> ms_bInhibitReset = false;
    static inline std::atomic<bool> ms_bWantsToReset = false;
    static inline std::atomic<bool> ms_bPowerPressed = false;
    static inline std::atomic<bool> ms_ShutdownStarted = false;
    static inline std::atomic<bool> ms_CheckResetStatusStarted = false;
    static inline bool (*pCanResetCallBack)() = nullptr;
};

// The platform's reset-button callback: quiets the game the moment the button is pressed.
void Reset_Callback();
