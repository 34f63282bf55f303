// Controller-to-player assignment, rumble and the per-frame input update.
#pragma once
#include <cstdint>

class InputManager {
public:
    static constexpr int kControllers = 4;
    static constexpr int kPlayers = 4;

    // Controller 0 plays for player 0; players 1 to 3 have none. Rumble is enabled on all four.
    static void Init();
    static void Update() { ++s_Updates; }
    static void StopAllRumble();
    [[nodiscard]] static int GetControllerIndexFromPlayerIndex(int player);
    static void AssignController(int player, int controller);

    static inline std::int32_t s_PlayerController[kPlayers] = {0, -1, -1, -1};
    static inline bool s_RumbleEnabled[kControllers] = {};
    static inline std::uint32_t s_RumbleStops = 0;
    static inline std::uint32_t s_Updates = 0;
};

// One controller's rumble motor.
class cDeviceFFB {
public:
    void HardStopMotor();
    [[nodiscard]] bool IsStopped() const { return mStopped; }

    float mStrength = 0.0f;
    bool mStopped = true;
    std::uint32_t mHardStops = 0;
};

class cPlatformInput {
public:
    // Null for an index outside 0 to 3.
    [[nodiscard]] static cDeviceFFB* GetDeviceFFB(int controller);
};

class WiimoteSpeaker {
public:
    static WiimoteSpeaker* GetMe();
    void StopAllSounds() { ++mStopAllCount; }
    std::uint32_t mStopAllCount = 0;
};
