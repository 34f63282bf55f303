// The data record of one controller channel per frame: the byte layout that the device description
// walks and the control mapper reads. Big-endian, as the console's remote library lays it out.
#pragma once
#include <cstddef>

#include "foundation/image/byte_order.h"

using Image::BeI16;
using Image::BeI8;
using Image::BeU16;
using Image::BeU8;

struct PadSensorObject {
    BeI16 x;       // 0x00
    BeI16 y;       // 0x02
    BeU16 size;    // 0x04
    BeU8 traceId;  // 0x06
    BeU8 spare;    // 0x07
};
static_assert(sizeof(PadSensorObject) == 8);

struct PadDataRecord {
    BeU16 button;            // 0x00
    BeI16 accX;              // 0x02
    BeI16 accY;              // 0x04
    BeI16 accZ;              // 0x06
    PadSensorObject obj[4];  // 0x08
    BeU8 dev;                // 0x28
    BeI8 err;                // 0x29
    BeI16 fsAccX;            // 0x2A
    BeI16 fsAccY;            // 0x2C
    BeI16 fsAccZ;            // 0x2E
    BeI8 fsStickX;           // 0x30
    BeI8 fsStickY;           // 0x31
};
static_assert(sizeof(PadDataRecord) == 50);
static_assert(offsetof(PadDataRecord, obj) == 0x08 && offsetof(PadDataRecord, dev) == 0x28);
static_assert(offsetof(PadDataRecord, fsAccX) == 0x2A && offsetof(PadDataRecord, fsStickY) == 0x31);
