/*
 * Shows the pad manager's channels as numbered input devices. Each query asks the manager anew, so
 * the only state held here is the rumble records, which Init numbers by port before it starts the
 * manager.
 */
#include "input/pad/platform_input.h"

#include "input/pad/device_desc.h"
#include "input/pad/pad_manager.h"

namespace {
constexpr std::uint32_t kTypeConsolePad = 3;
}

void cPlatformInput::Init() {
    for (int d = 0; d < kDevices; ++d) {
        mDeviceFFB[d].mPort = static_cast<std::uint8_t>(d);
    }
    PlatformPadManager::Init();
}

void cPlatformInput::Deinit() {
    PlatformPadManager::Close();
}

std::uint8_t cPlatformInput::DeviceType(std::uint8_t d) const {
    // The type is tested before the connection, so a console pad answers 2 even while it is not
    // connected.
    if (PlatformPadManager::GetPadType(d) == kTypeConsolePad) {
        return 2;
    }
    return PlatformPadManager::PadConnected(d) ? 1 : 0;
}

std::uint32_t cPlatformInput::DeviceDescCount(std::uint8_t d) const {
    const std::uint32_t type = PlatformPadManager::GetPadType(d);
    // Types up to kTypeClassic get the remote's description whether connected or not. A console
    // pad gets its own only while connected; otherwise the count is 0, in step with the null from
    // DeviceDesc.
    if (type <= PlatformPadManager::kTypeClassic) {
        return sWiiFreestyleSize;
    }
    return type == kTypeConsolePad && PlatformPadManager::PadConnected(d) ? sNGCSize : 0;
}

const std::uint32_t* cPlatformInput::DeviceDesc(std::uint8_t d) const {
    const std::uint32_t type = PlatformPadManager::GetPadType(d);
    if (type <= PlatformPadManager::kTypeClassic) {
        return sWiiFreestyle;
    }
    return type == kTypeConsolePad && PlatformPadManager::PadConnected(d) ? sNGC : nullptr;
}

const std::uint8_t* cPlatformInput::DeviceData(std::uint8_t d) const {
    if (!PlatformPadManager::PadConnected(d)) {
        return nullptr;
    }
    return reinterpret_cast<const std::uint8_t*>(PlatformPadManager::GetPadData(d));
}

// The device number is range-checked here, unlike the console's, so a stray controller index cannot
// reach past the four records.
cDeviceFFB* cPlatformInput::GetDeviceFFB(std::uint8_t d) {
    return d < kDevices ? &mDeviceFFB[d] : nullptr;
}
