// Device descriptions: one 32-bit word per element of a device's data record, in record order. The
// low half names the control, the high half the element's storage and flags.
#pragma once
#include <cstdint>

enum eControl : std::uint32_t {
    eControlPadding = 0,
    eControlLstickx,
    eControlLsticky,
    eControlWandAccx,
    eControlWandAccy,
    eControlWandAccz,
    eControlFGAccx,
    eControlFGAccy,
    eControlFGAccz,
    eControlDpadup,
    eControlDpaddown,
    eControlDpadleft,
    eControlDpadright,
    eControlPlus,
    eControlHome,
    eControlMinus,
    eControlC,
    eControlA,
    eControlB,
    eControl1,
    eControl2,
    eControlX,
    eControlY,
    eControlTriggerRight,
    eControlTriggerLeft,
    eControlRstickx,
    eControlRsticky,
    eControlRstickz,
    eControlZ,
    eControlSensor0x,
    eControlSensor0y,
    eControlSensor0size,
    eControlSensor0id,
    eControlSensor1x,
    eControlSensor1y,
    eControlSensor1size,
    eControlSensor1id,
    eControlSensor2x,
    eControlSensor2y,
    eControlSensor2size,
    eControlSensor2id,
    eControlSensor3x,
    eControlSensor3y,
    eControlSensor3size,
    eControlSensor3id,
    eControlMax,
};
static_assert(eControlSensor0x == 29 && eControlMax == 45);

namespace DeviceDesc {

inline constexpr std::uint32_t kU16 = 0x00010000;
inline constexpr std::uint32_t kS16 = 0x00020000;
inline constexpr std::uint32_t kU8 = 0x00040000;
inline constexpr std::uint32_t kS8 = 0x00080000;
inline constexpr std::uint32_t kAnalogueByte = 0x00100000;
inline constexpr std::uint32_t kBit = 0x00200000;
inline constexpr std::uint32_t kInvert = 0x00400000;
inline constexpr std::uint32_t kCentred = 0x00800000;
inline constexpr std::uint32_t kStorageMask = 0x003F0000;

[[nodiscard]] constexpr std::uint32_t Control(std::uint32_t word) {
    return word & 0xFFFF;
}

}  // namespace DeviceDesc

// The remote with or without an extension: the layout of PadDataRecord.
inline constexpr int sWiiFreestyleSize = 46;
extern const std::uint32_t sWiiFreestyle[sWiiFreestyleSize];
// A console pad; offered for kind 3 only, which never connects.
inline constexpr int sNGCSize = 20;
extern const std::uint32_t sNGC[sNGCSize];
