// Numbered output channels of the system library. A channel can be switched on and off; output on an
// enabled channel goes to every enabled output device, of which the console is the only one.
#pragma once
#include <cstdarg>
#include <cstdint>

enum PRINTCHANNEL : std::int32_t {
    PRINT_CH_ALL = 0,
    PRINT_CH_ORVIK = 1,
    PRINT_CH_ALERT = 2,
    PRINT_CH_DEBUG = 3,
    PRINT_CH_STD = 4,
    PRINT_CH_SYSTEM = 5,
    PRINT_CH_CODEC = 6,
    PRINT_CH_MATH = 7,
    PRINT_CH_MEMORY = 8,
    PRINT_CH_FILE = 9,
    PRINT_CH_STREAM = 10,
    PRINT_CH_INPUT = 11,
    PRINT_CH_QVGLCORE = 12,
    PRINT_CH_QVGLANIM = 13,
    PRINT_CH_QVGLREND = 14,
};

inline constexpr int kPrintChannelSlots = 64;
inline constexpr int kPrintDeviceSlots = 8;
inline constexpr int kPrintBufferSize = 200;  // longer output is cut to 199 characters

struct PRINTCHANNELRECORD {
    const char* name;
    std::uint8_t enabled;
};

using PRINTOUTPUTFN = void (*)(PRINTCHANNEL channel, const char* text);

struct PRINTDEVICE {
    const char* name;
    PRINTOUTPUTFN output;
    std::uint8_t enabled;
};

extern PRINTCHANNELRECORD PRINTchannellist[kPrintChannelSlots];
extern PRINTDEVICE PRINTdevicelist[kPrintDeviceSlots];

void PRINT_string(PRINTCHANNEL channel, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Nothing when the channel is disabled (or outside the table); a null format prints an empty text.
void PRINT_vstring(PRINTCHANNEL channel, const char* format, std::va_list args);
// The console device: the platform's console output.
void PRINT_console(PRINTCHANNEL channel, const char* text);
