// Processed remote samples: the stand-in's reading of each raw sample into units the game uses.
#pragma once
#include <cstdint>

#include "platform/wpad/wpad.h"

struct Vec2 {
    float x;
    float y;
};

struct Vec {
    float x;
    float y;
    float z;
};

struct KPADFSStatus {
    Vec2 stick;
    Vec acc;  // g
    float acc_value;
    float acc_speed;
};

union KPADEXStatus {
    KPADFSStatus fs;
    std::uint8_t raw[80];
};
static_assert(sizeof(KPADEXStatus) == 80);

struct KPADStatus {
    std::uint32_t hold;
    std::uint32_t trig;
    std::uint32_t release;
    Vec acc;  // g
    float acc_value;
    float acc_speed;
    Vec2 pos;  // -1 to 1 across the screen
    Vec2 vec;
    float speed;
    Vec2 horizon;  // unit vector of the remote's roll
    Vec2 hori_vec;
    float hori_speed;
    float dist;
    float dist_vec;
    float dist_speed;
    Vec2 acc_vertical;
    std::uint8_t dev_type;
    std::int8_t wpad_err;
    std::int8_t dpd_valid_fg;  // pointer marks seen; 2 or more is a usable pointer
    std::uint8_t data_format;
    KPADEXStatus ex_status;
};

// The raw sample behind a processed one, in the format of the channel's device.
union KPADUnifiedWpadStatus {
    WPADStatus core;
    WPADFSStatus fs;
    WPADCLStatus cl;
};

using KPADConnectCallback = void (*)(std::int32_t chan, std::int32_t reason);
using KPADSamplingCallback = void (*)(std::int32_t chan);

void KPADInit();
// A remote already connected is reported to the new callback at once.
void KPADSetConnectCallback(std::int32_t chan, KPADConnectCallback callback);
void KPADSetSamplingCallback(std::int32_t chan, KPADSamplingCallback callback);
// The samples that arrived since the last read, newest first, at most `max`; returns how many.
std::int32_t KPADRead(std::int32_t chan, KPADStatus* samples, std::uint32_t max);
// The raw samples of the last read, in the same order.
void KPADGetUnifiedWpadStatus(std::int32_t chan, KPADUnifiedWpadStatus* out, std::uint32_t count);
