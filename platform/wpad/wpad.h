// Remote-controller stand-in: the calls the game makes of the remote library. The remotes themselves
// are the host's (wpad_host.h): a script in tests and headless runs, the terminal's keys in play.
// Requests that complete later (pointer sensor, speaker, information) call their callback from the
// host's callback pump with the interrupt lock held, as the library's callback context would.
#pragma once
#include <cstdint>

inline constexpr int WPAD_MAX_CONTROLLERS = 4;

// Results.
inline constexpr std::int32_t WPAD_ERR_NONE = 0;
inline constexpr std::int32_t WPAD_ERR_NO_CONTROLLER = -1;
inline constexpr std::int32_t WPAD_ERR_BUSY = -2;
inline constexpr std::int32_t WPAD_ERR_TRANSFER = -3;

// Connect-callback reasons.
inline constexpr std::int32_t WPAD_REASON_CONNECTED = 0;
inline constexpr std::int32_t WPAD_REASON_DISCONNECTED = -1;

// Library status: set-up complete.
inline constexpr std::int32_t WPAD_STATE_SETUP = 3;

// Device kinds that WPADProbe reports.
inline constexpr std::uint32_t WPAD_DEV_CORE = 0;
inline constexpr std::uint32_t WPAD_DEV_FREESTYLE = 1;
inline constexpr std::uint32_t WPAD_DEV_CLASSIC = 2;

// Button word: low byte the direction pad and plus, high byte the rest (Z and C come from the Nunchuk).
inline constexpr std::uint16_t WPAD_BUTTON_LEFT = 0x0001;
inline constexpr std::uint16_t WPAD_BUTTON_RIGHT = 0x0002;
inline constexpr std::uint16_t WPAD_BUTTON_DOWN = 0x0004;
inline constexpr std::uint16_t WPAD_BUTTON_UP = 0x0008;
inline constexpr std::uint16_t WPAD_BUTTON_PLUS = 0x0010;
inline constexpr std::uint16_t WPAD_BUTTON_2 = 0x0100;
inline constexpr std::uint16_t WPAD_BUTTON_1 = 0x0200;
inline constexpr std::uint16_t WPAD_BUTTON_B = 0x0400;
inline constexpr std::uint16_t WPAD_BUTTON_A = 0x0800;
inline constexpr std::uint16_t WPAD_BUTTON_MINUS = 0x1000;
inline constexpr std::uint16_t WPAD_BUTTON_Z = 0x2000;
inline constexpr std::uint16_t WPAD_BUTTON_C = 0x4000;
inline constexpr std::uint16_t WPAD_BUTTON_HOME = 0x8000;

// Pointer-sensor modes, data formats, stick clamp mode.
inline constexpr std::uint32_t WPAD_DPD_OFF = 0;
inline constexpr std::uint32_t WPAD_DPD_STD = 1;
inline constexpr std::uint32_t WPAD_DPD_EXP = 3;
inline constexpr std::uint32_t WPAD_FMT_CORE_ACC_DPD = 2;
inline constexpr std::uint32_t WPAD_FMT_FREESTYLE_ACC_DPD = 5;
inline constexpr std::uint32_t WPAD_STICK_CLAMP_CIRCLE = 3;

// Motor and speaker commands.
inline constexpr std::uint32_t WPAD_MOTOR_STOP = 0;
inline constexpr std::uint32_t WPAD_MOTOR_RUMBLE = 1;
inline constexpr std::uint32_t WPAD_SPEAKER_OFF = 0;
inline constexpr std::uint32_t WPAD_SPEAKER_ON = 1;
inline constexpr std::uint32_t WPAD_SPEAKER_MUTE = 2;
inline constexpr std::uint32_t WPAD_SPEAKER_UNMUTE = 3;
inline constexpr std::uint32_t WPAD_SPEAKER_PLAY = 4;

// Raw accelerometer counts per g of the host's remotes.
inline constexpr int WPAD_ACC_COUNTS_PER_G = 128;

struct DPDObject {
    std::int16_t x;
    std::int16_t y;
    std::uint16_t size;
    std::uint8_t traceId;
    std::uint8_t pad;
};
static_assert(sizeof(DPDObject) == 8);

// A raw sample of a remote alone.
struct WPADStatus {
    std::uint16_t button;
    std::int16_t accX;
    std::int16_t accY;
    std::int16_t accZ;
    DPDObject obj[4];
    std::uint8_t dev;
    std::int8_t err;
};
static_assert(sizeof(WPADStatus) == 42);

// A raw sample of a remote with Nunchuk.
struct WPADFSStatus {
    std::uint16_t button;
    std::int16_t accX;
    std::int16_t accY;
    std::int16_t accZ;
    DPDObject obj[4];
    std::uint8_t dev;
    std::int8_t err;
    std::int16_t fsAccX;
    std::int16_t fsAccY;
    std::int16_t fsAccZ;
    std::int8_t fsStickX;
    std::int8_t fsStickY;
};
static_assert(sizeof(WPADFSStatus) == 50);

// A raw sample of a remote with Classic Controller.
struct WPADCLStatus {
    std::uint16_t button;
    std::int16_t accX;
    std::int16_t accY;
    std::int16_t accZ;
    DPDObject obj[4];
    std::uint8_t dev;
    std::int8_t err;
    std::uint16_t clButton;
    std::int16_t clLStickX;
    std::int16_t clLStickY;
    std::int16_t clRStickX;
    std::int16_t clRStickY;
    std::uint8_t clTriggerL;
    std::uint8_t clTriggerR;
};
static_assert(sizeof(WPADCLStatus) == 54);

struct WPADInfo {
    std::int32_t dpd;
    std::int32_t speaker;
    std::int32_t attach;
    std::int32_t lowBat;
    std::int32_t nearempty;
    std::uint8_t battery;  // 0 to 4
    std::uint8_t led;
    std::uint8_t protocol;
    std::uint8_t firmware;
};

using WPADCallback = void (*)(std::int32_t chan, std::int32_t result);
using WPADSimpleSyncCallback = void (*)(std::int32_t result, std::int32_t num);
using WPADAllocFunc = void* (*)(std::uint32_t size);
using WPADFreeFunc = std::uint8_t (*)(void* block);

void WPADRegisterAllocator(WPADAllocFunc alloc, WPADFreeFunc free);
[[nodiscard]] std::int32_t WPADGetStatus();
// Writes the device kind of a connected channel; WPAD_ERR_NO_CONTROLLER otherwise.
std::int32_t WPADProbe(std::int32_t chan, std::uint32_t* type);
std::int32_t WPADControlDpd(std::int32_t chan, std::uint32_t mode, WPADCallback callback);
std::int32_t WPADSetDataFormat(std::int32_t chan, std::uint32_t format);
[[nodiscard]] std::uint32_t WPADGetDataFormat(std::int32_t chan);
// Keeps the Nunchuk stick inside the circle of the mode (radius 75 for the circle clamp).
void WPADClampStick(std::int32_t chan, void* status, std::uint32_t mode);
void WPADControlMotor(std::int32_t chan, std::uint32_t command);
std::int32_t WPADControlSpeaker(std::int32_t chan, std::uint32_t command, WPADCallback callback);
[[nodiscard]] bool WPADCanSendStreamData(std::int32_t chan);
std::int32_t WPADSendStreamData(std::int32_t chan, const void* data, std::uint16_t length);
void WPADDisconnect(std::int32_t chan);
std::int32_t WPADGetInfoAsync(std::int32_t chan, WPADInfo* info, WPADCallback callback);
WPADCallback WPADSetSyncDeviceCallback(WPADCallback callback);
WPADSimpleSyncCallback WPADSetSimpleSyncCallback(WPADSimpleSyncCallback callback);
WPADCallback WPADSetClearDeviceCallback(WPADCallback callback);
bool WPADStartSyncDevice();
bool WPADStartClearDevice();

void WPADShutdown();
[[nodiscard]] bool WPADIsShutDown();
