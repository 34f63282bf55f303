// The four controller channels as four input devices, each with a description of its data record.
#pragma once
#include <cstdint>

#include "input/rumble/device_ffb.h"

class cPlatformInput {
public:
    static constexpr int kDevices = 4;

    void Init();
    void Deinit();
    [[nodiscard]] std::uint8_t DeviceCount() const { return kDevices; }
    [[nodiscard]] std::uint8_t ControllerHint(std::uint8_t d) const { return d; }
    // 0 no device, 1 a remote, 2 a console pad.
    [[nodiscard]] std::uint8_t DeviceType(std::uint8_t d) const;
    [[nodiscard]] std::uint32_t DeviceDescCount(std::uint8_t d) const;
    [[nodiscard]] const std::uint32_t* DeviceDesc(std::uint8_t d) const;
    [[nodiscard]] const std::uint8_t* DeviceData(std::uint8_t d) const;
    // Null outside 0 to 3.
    [[nodiscard]] static cDeviceFFB* GetDeviceFFB(std::uint8_t d);

private:
    static inline cDeviceFFB mDeviceFFB[kDevices];
};
