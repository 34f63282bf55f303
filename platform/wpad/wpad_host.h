// The host's remotes. Tests and headless runs script them: connect a device kind, queue samples, pump
// the library's callbacks, then read the logs of what the game asked of the motors, the pointer
// sensor and the speakers. The speaker of each remote decodes what it is sent, and can be written out
// as a WAV file to be heard and measured.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/wpad/wpad.h"

namespace Host::Wpad {

// One moment of a remote, in the units a person thinks in; the stand-in derives the raw counts and
// the processed sample from it.
struct Sample {
    std::uint16_t buttons = 0;            // WPAD_BUTTON_...
    float acc[3] = {0.0f, 0.0f, 1.0f};    // remote acceleration, g
    float fsAcc[3] = {0.0f, 0.0f, 1.0f};  // Nunchuk acceleration, g
    float stick[2] = {0.0f, 0.0f};        // Nunchuk stick, -1 to 1 (y up)
    float pos[2] = {0.0f, 0.0f};          // pointer, -1 to 1 across the screen (y down)
    float horizon[2] = {1.0f, 0.0f};      // roll as a unit vector
    std::int8_t dpdValid = 2;             // pointer marks seen
    std::int8_t err = WPAD_ERR_NONE;      // error of the sample
};

struct Command {
    std::int32_t chan;
    std::uint32_t command;
    bool operator==(const Command&) const = default;
};

// Forgets every remote, callback, queued sample, log and speaker output.
void Reset();
// Plugs a remote of the kind in and reports it to the connect callback; a connected channel is
// re-reported with its new kind (an extension plugged in or out).
void Connect(std::int32_t chan, std::uint32_t kind);
void Disconnect(std::int32_t chan);
[[nodiscard]] bool IsConnected(std::int32_t chan);
// Queues a sample for the next KPADRead of the channel.
void PushSample(std::int32_t chan, const Sample& sample);
// Delivers every completion waiting, in order, with the interrupt lock held; returns how many.
int RunCallbacks();
// Every completion from now on ends with this result instead of the natural one (0 or no controller);
// WPAD_ERR_NONE + 1 turns the override off.
void SetCompletionResult(std::int32_t chan, std::int32_t result);
void ClearCompletionResult(std::int32_t chan);
// The link refuses stream data while busy.
void SetLinkBusy(std::int32_t chan, bool busy);
// The battery level (0 to 4) the remote's information reports; 4 until set.
void SetBattery(std::int32_t chan, std::uint8_t level);

// The logs keep their newest kLogLimit entries: a whole game sends thousands.
inline constexpr std::size_t kLogLimit = 1024;
[[nodiscard]] std::vector<Command> MotorLog();
[[nodiscard]] std::vector<Command> SpeakerLog();
[[nodiscard]] std::vector<Command> DpdLog();
[[nodiscard]] std::vector<Command> DataFormatLog();
[[nodiscard]] std::vector<std::int32_t> DisconnectLog();
void ClearLogs();
[[nodiscard]] bool IsMotorRunning(std::int32_t chan);

// What the remote's speaker played, decoded, at its 6000 Hz stream rate.
inline constexpr int kSpeakerRate = 6000;
[[nodiscard]] std::vector<std::int16_t> SpeakerOutput(std::int32_t chan);
[[nodiscard]] std::uint32_t SpeakerPacketCount(std::int32_t chan);
// Writes the speaker's output as a 16-bit mono WAV file; false when the file cannot be written.
bool WriteSpeakerWav(std::int32_t chan, const char* path);

}  // namespace Host::Wpad
