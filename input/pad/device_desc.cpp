/*
 * Holds the tables that describe, element by element, the data records of a Wii remote and of a
 * console pad. Each word joins a control number to storage flags, and three small helpers build
 * the common combinations. Position is meaningful: a reader finds an element by adding up the
 * storage of those before it, so unused bits and bytes need padding entries too.
 */
#include "input/pad/device_desc.h"

namespace {

using namespace DeviceDesc;

// Bit(eControlA) is 0x00200000 | 17, which gives 0x00200011.
constexpr std::uint32_t Bit(eControl c) {
    return kBit | c;
}
// Centred16(eControlWandAccx) gives 0x00820003; the centred flag lies outside kStorageMask.
constexpr std::uint32_t Centred16(eControl c) {
    return kCentred | kS16 | c;
}
constexpr std::uint32_t Centred8(eControl c) {
    return kCentred | kS8 | c;
}

}  // namespace

// The sizes must add up to PadDataRecord: 16 bits make 2 bytes, the remote's acceleration 6, four
// sensor objects 32, dev and err 2, the Nunchuk's acceleration 6 and its stick 2, 50 in all.
const std::uint32_t sWiiFreestyle[sWiiFreestyleSize] = {
    // byte 0: the button word's high byte
    Bit(eControl2),
    Bit(eControl1),
    Bit(eControlB),
    Bit(eControlA),
    Bit(eControlMinus),
    Bit(eControlZ),
    Bit(eControlC),
    Bit(eControlHome),
    // byte 1
    Bit(eControlDpadleft),
    Bit(eControlDpadright),
    Bit(eControlDpaddown),
    Bit(eControlDpadup),
    Bit(eControlPlus),
    Bit(eControlPadding),
    Bit(eControlPadding),
    Bit(eControlPadding),
    Centred16(eControlWandAccx),
    Centred16(eControlWandAccy),
    Centred16(eControlWandAccz),
    kS16 | eControlSensor0x,
    kS16 | eControlSensor0y,
    kU16 | eControlSensor0size,
    kU8 | eControlSensor0id,
    kU8 | eControlPadding,
    kS16 | eControlSensor1x,
    kS16 | eControlSensor1y,
    kU16 | eControlSensor1size,
    kU8 | eControlSensor1id,
    kU8 | eControlPadding,
    kS16 | eControlSensor2x,
    kS16 | eControlSensor2y,
    kU16 | eControlSensor2size,
    kU8 | eControlSensor2id,
    kU8 | eControlPadding,
    kS16 | eControlSensor3x,
    kS16 | eControlSensor3y,
    kU16 | eControlSensor3size,
    kU8 | eControlSensor3id,
    kU8 | eControlPadding,
    kU8 | eControlPadding,  // dev
    kS8 | eControlPadding,  // err
    Centred16(eControlFGAccx),
    Centred16(eControlFGAccy),
    Centred16(eControlFGAccz),
    Centred8(eControlLstickx),
    Centred8(eControlLsticky),
};

// Sixteen button bits followed by four signed stick bytes, 6 bytes in all.
const std::uint32_t sNGC[sNGCSize] = {
    Bit(eControlA),
    Bit(eControlB),
    Bit(eControlX),
    Bit(eControlY),
    Bit(eControlPlus),
    Bit(eControlPadding),
    Bit(eControlPadding),
    Bit(eControlPadding),
    Bit(eControlDpadleft),
    Bit(eControlDpadright),
    Bit(eControlDpaddown),
    Bit(eControlDpadup),
    Bit(eControlZ),
    Bit(eControlTriggerRight),
    Bit(eControlTriggerLeft),
    Bit(eControlPadding),
    Centred8(eControlLstickx),
    Centred8(eControlLsticky),
    Centred8(eControlRstickx),
    Centred8(eControlRsticky),
};
