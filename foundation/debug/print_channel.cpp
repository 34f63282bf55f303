/*
 * Routes formatted text from a numbered channel to the output devices, using two tables of
 * switches. PRINT_string wraps PRINT_vstring, which checks the channel, formats once and gives the
 * same text to each enabled device.
 */
#include "foundation/debug/print_channel.h"

#include <cstdio>

#include "platform/os/os_report.h"

// Slots without an entry here are zeroed, so channels 15 to 63 start disabled.
PRINTCHANNELRECORD PRINTchannellist[kPrintChannelSlots] = {
    {"print_ch_all", 1},
    {"print_ch_orvik", 0},
    {"print_ch_alert", 1},
    {"print_ch_debug", 0},
    {"print_ch_std", 0},
    {"print_ch_system", 0},
    {"print_ch_codec", 0},
    {"print_ch_math", 0},
    {"print_ch_memory", 0},
    {"print_ch_file", 0},
    {"print_ch_stream", 0},
    {"print_ch_input", 0},
    {"print_ch_qvglcore", 0},
    {"print_ch_qvglanim", 0},
    {"print_ch_qvglrend", 0},
};

PRINTDEVICE PRINTdevicelist[kPrintDeviceSlots] = {
    {"print_dev_console", &PRINT_console, 1},
};

void PRINT_string(PRINTCHANNEL channel, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    PRINT_vstring(channel, format, args);
    va_end(args);
}

void PRINT_vstring(PRINTCHANNEL channel, const char* format, std::va_list args) {
    // Only the channel's own switch counts; the one of print_ch_all does not affect the others.
    // The range test must come before the table is read.
    if (channel < 0 || channel >= kPrintChannelSlots || PRINTchannellist[channel].enabled == 0) {
        return;
    }
    char buffer[kPrintBufferSize];
    buffer[0] = '\0';
    if (format != nullptr) {
        std::vsnprintf(buffer, sizeof buffer, format, args);
    }
    for (const PRINTDEVICE& device : PRINTdevicelist) {
        if (device.enabled != 0 && device.output != nullptr) {
            device.output(channel, buffer);
        }
    }
}

void PRINT_console(PRINTCHANNEL, const char* text) { OSReport("%s", text); }
