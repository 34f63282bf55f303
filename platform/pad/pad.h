// Controller-port stand-in: the set-up calls of start-up and the rumble motors. No controller is ever
// plugged in here; motor commands are recorded so that callers can be checked.
#pragma once
#include <cstdint>

inline constexpr int PAD_MAX_CONTROLLERS = 4;
inline constexpr std::uint32_t PAD_MOTOR_STOP = 0;
inline constexpr std::uint32_t PAD_MOTOR_RUMBLE = 1;
inline constexpr std::uint32_t PAD_MOTOR_STOP_HARD = 2;

bool PADInit();
void SISetSamplingRate(std::uint32_t msec);
// Channels outside 0..3 are ignored.
void PADControlMotor(std::int32_t chan, std::uint32_t command);

namespace Host {

// The last motor command of a channel and how many commands it has had (any thread).
struct PadMotorRecord {
    std::uint32_t lastCommand;
    std::uint32_t commands;
};
[[nodiscard]] PadMotorRecord PadMotor(std::int32_t chan);
void ResetPadMotors();

}  // namespace Host
