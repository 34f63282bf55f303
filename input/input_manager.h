// The static front of input: owns the device layer, the remapper and the game, menu and debug-camera
// mappers, builds each controller's records once a simulation step, maps players to controllers and
// runs timed rumble.
#pragma once
#include <cstdint>

#include "framework/services/input_records.h"
#include "input/input_tables.h"
#include "input/mapping/control_mapper.h"
#include "input/mapping/remapper.h"
#include "input/pad/platform_input.h"

// Keeps all input state in static members, so the whole program shares one set of records,
// mappings and rumble times. Call Init before use, then Update each step; the getters hand out
// references to live records that the next Update overwrites. Callers can ask by player, which
// goes through the mapping table, or by controller, which goes straight to the record. Several
// players may hold the same controller and then read the same record.
class InputManager {
public:
    // The index masks of the form c & 3 rely on this being exactly 4.
    static constexpr int kControllers = 4;
    static constexpr int kPlayers = 4;

    // Chooses how AssignControllerToPlayer works: take a controller nobody holds, or copy the one
    // player 0 has.
    enum MappingType : std::int32_t { eOwnController = 0, eSharePlayer0 = 1 };

    // Player 0 on controller 0, the others on none; rumble enabled everywhere.
    static void Init();
    static void Deinit();
    static void Update();

    // Moves player 0 only, and stores the number without a range check; the player getters fall
    // back to the last record if it doesn't fit.
    static void SetActiveControllerIndex(std::int32_t c) { mPlayerToControllerMapping[0] = c; }
    // Puts a player on a controller (-1: none) whatever devices are present.
    static void SetPlayerControllerIndex(std::int32_t p, std::int32_t c) {
        if (p >= 0 && p < kPlayers) {
            mPlayerToControllerMapping[p] = c;
        }
    }
    // Player 0 is never cleared.
    static void ClearPlayerToControllerInputMapping(std::int32_t p);
    [[nodiscard]] static bool IsControllerIndexMapped(std::int32_t c);
    // Returns true once the player has a controller. A bad player index or an empty device list
    // gives false.
    static bool AssignControllerToPlayer(std::int32_t p, MappingType type);
    [[nodiscard]] static bool IsControllerInputMappingValidForPlayer(std::int32_t p);
    [[nodiscard]] static bool IsControllerInputMappingValidForPlayers();
    [[nodiscard]] static std::int32_t GetNumberMappedPlayers();
    // Writes the matching players in ascending order and returns how many there are.
    static std::int32_t GetPlayerIndicesFromControllerIndex(std::int32_t c, std::int32_t* out);
    [[nodiscard]] static std::int32_t GetControllerIndexFromPlayerIndex(std::int32_t p);
    // A player without a controller reads controller 3's records.
    [[nodiscard]] static sLocalGameInput& GetPlayerGameInput(std::int32_t p);
    [[nodiscard]] static sLocalMenuInput& GetPlayerMenuInput(std::int32_t p);
    // This and the two getters below wrap the index instead of rejecting it, so 4 reads controller
    // 0.
    [[nodiscard]] static sLocalMenuInput& GetControllerMenuInput(std::uint8_t c) { return mMenuStruct[c & 3]; }
    [[nodiscard]] static sLocalGameInput& GetControllerGameInput(std::uint8_t c) { return mGameStruct[c & 3]; }
    [[nodiscard]] static sLocalDebugInput& GetControllerDebugInput(std::uint8_t c) { return mDebugCamStruct[c & 3]; }
    // Any pair newly pressed, Home aside.
    [[nodiscard]] static bool DetectMenuInputButtonPress(std::uint8_t c);
    [[nodiscard]] static bool DetectMenuInputButtonPressAnyValidController();
    static void DisconnectNonmappedControllers();

    [[nodiscard]] static std::uint8_t GetGamePresetIndex(std::uint8_t c) {
        return mGameControlMapper.PresetIndex(c & 3);
    }
    // PresetIndex gives a reference into the mapper, so assigning to it changes the stored preset
    // directly.
    static void SetGamePresetIndex(std::uint8_t c, std::uint8_t n) { mGameControlMapper.PresetIndex(c & 3) = n; }
    [[nodiscard]] static std::uint8_t GetMenuPresetIndex(std::uint8_t c) {
        return mMenuControlMapper.PresetIndex(c & 3);
    }
    static void SetMenuPresetIndex(std::uint8_t c, std::uint8_t n) { mMenuControlMapper.PresetIndex(c & 3) = n; }
    [[nodiscard]] static std::uint8_t GetDebugCamPresetIndex() { return mDebugCamControlMapper.PresetIndex(0); }
    static void SetDebugCamPresetIndex(std::uint8_t n);

    [[nodiscard]] static std::uint8_t ControllerCount() { return mRemapper.ControllerCount(); }
    [[nodiscard]] static std::uint8_t ControllerDeviceType(std::uint8_t c) { return mRemapper.ControllerDeviceType(c); }
    // Gives kNoDevice when the controller has no device behind it.
    [[nodiscard]] static std::uint8_t ControllerIndexToDeviceIndex(std::uint8_t c) {
        return mRemapper.ControllerIndexToDeviceIndex(c);
    }
    [[nodiscard]] static std::uint8_t DeviceIndexToControllerIndex(std::uint8_t d) {
        return mRemapper.DeviceIndexToControllerIndex(d);
    }
    [[nodiscard]] static std::uint8_t DeviceCount() { return mPlatformInput.DeviceCount(); }
    [[nodiscard]] static std::uint8_t DeviceType(std::uint8_t d) { return mPlatformInput.DeviceType(d); }

    // Rumble.
    [[nodiscard]] static cDeviceFFB* GetControllerDeviceFFB(std::uint8_t c);
    static void StartRumble(std::uint8_t c, float strength, bool unused = false);
    static void StopRumble(std::uint8_t c);
    static void StopAllRumble();
    static void ResetRumble();
    // Duration is in seconds. A controller out of range or with rumble disabled is ignored.
    static void DoRumble(std::int32_t c, float duration, float strength, bool unused = false);
    static void UpdateRumble();

    static inline bool mInit = false;
    static inline bool mControllersAssigned = false;
    // All false until Init turns them on, so rumble requests made earlier do nothing.
    static inline bool mRumbleEnabled[kControllers] = {};
    // The end time of each controller's timed rumble in timestamp seconds, with -1 for none. The
    // code tests for exactly -1, so use no other negative value as a marker.
    static inline float mRumbleTime[kControllers] = {-1.0f, -1.0f, -1.0f, -1.0f};

private:
    static void BuildGameStruct(std::uint8_t c);
    static void BuildMenuStruct(std::uint8_t c);
    static void BuildDebugCamStruct(std::uint8_t c);

    // Indexed by player and holding a controller number, with -1 for none. Init restores these
    // same values.
    static inline std::int32_t mPlayerToControllerMapping[kPlayers] = {0, -1, -1, -1};
    // The records persist between steps because each Changed flag is worked out against the state
    // left by the step before.
    static inline sLocalGameInput mGameStruct[kControllers];
    static inline sLocalMenuInput mMenuStruct[kControllers];
    static inline sLocalDebugInput mDebugCamStruct[kControllers];
    static inline cPlatformInput mPlatformInput;
    static inline cDefaultRemapper mRemapper;
    // Working storage handed to the mappers below together with the controller and item counts, so
    // the sizes have to keep up with both. It is static so that it lasts as long as they do.
    static inline std::uint8_t GameControlMapperBuffer[200] = {};
    static inline std::uint8_t MenuControlMapperBuffer[132] = {};
    static inline std::uint8_t DebugCameraMapperBuffer[456] = {};
    // All three mappers read through the one remapper, which is why Update refreshes it before any
    // of them.
    static inline cControlMapper mGameControlMapper{
        &mRemapper,   InputTables::sGameInputs, InputTables::sGamePresets, GameControlMapperBuffer,
        kControllers, InputTables::kGameItems};
    static inline cControlMapper mMenuControlMapper{
        &mRemapper,   InputTables::sMenuInputs, InputTables::sMenuPresets, MenuControlMapperBuffer,
        kControllers, InputTables::kMenuItems};
    static inline cControlMapper mDebugCamControlMapper{
        &mRemapper,   InputTables::sDebugCamInputs, InputTables::sDebugCamPresets, DebugCameraMapperBuffer,
        kControllers, InputTables::kDebugCamItems};
};
