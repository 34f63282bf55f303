// The audio services' debug facilities: the debug sink (the module's fall-back prints to the console), the
// named logging channels that gate event logging, and the event logger and statistics interfaces, which
// nothing in this system implements.
#pragma once
#include <array>
#include <cstdint>

namespace audio {

class IDebug {
public:
    virtual ~IDebug() = default;
    virtual void Trace(const char* format, ...) = 0;
    virtual void Assert(bool condition, const char* format, ...) = 0;
};

// Prints each message (cut to 255 characters) on the console; a failed assertion prints and goes on.
class DefaultDebug final : public IDebug {
public:
    void Trace(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void Assert(bool condition, const char* format, ...) override __attribute__((format(printf, 3, 4)));
    static void Break();
};

struct StreamingProperties;

// The services' event logger: a per-frame step and a report of an event that could not play.
class IAudioLoggy {
public:
    virtual ~IAudioLoggy() = default;
    virtual void LogMsg(const char* format, ...) = 0;
    virtual void LogError(unsigned int reason, unsigned int category, unsigned int event, float x, float y,
                          float z) = 0;
    virtual void Render() = 0;
    virtual void Clear() = 0;
};

class IAudioStats {
public:
    virtual ~IAudioStats() = default;
    virtual void Render() = 0;
};

namespace loggy {

struct Channel {
    bool mOn = false;
    std::uint32_t mHash = 0;  // the name's hash; 0 for a free record
};

inline constexpr std::size_t kChannels = 50;
extern std::array<Channel, kChannels> gChannels;
extern int gLogLevel;  // logging needs a level above 0

inline constexpr const char* kSfxEvents = "sfxevents";
inline constexpr const char* kPathEvents = "pathevents";
inline constexpr const char* kMixerEvents = "mixerevents";

// Switches a channel, taking the first free record for a new name; a full table ignores new names.
void SetChannelState(const char* name, bool on);
[[nodiscard]] bool IsChannelOn(const char* name);

}  // namespace loggy

}  // namespace audio
