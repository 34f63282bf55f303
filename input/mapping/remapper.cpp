/*
 * Answers questions about a controller by finding its device through the platform input's
 * controller hints and passing the query on. Nothing is cached: the device is looked up again on
 * each call, so a changed hint or device type takes effect at the next query.
 */
#include "input/mapping/remapper.h"

#include "input/pad/platform_input.h"

// Counts present devices, which is not the highest index plus one: devices 0 and 2 alone give 2.
std::uint8_t cDefaultRemapper::ControllerCount() {
    if (mInput == nullptr) {
        return 0;
    }
    std::uint8_t count = 0;
    for (std::uint8_t d = 0; d < mInput->DeviceCount(); ++d) {
        if (mInput->DeviceType(d) != 0) {
            ++count;
        }
    }
    return count;
}

std::uint8_t cDefaultRemapper::ControllerIndexToDeviceIndex(std::uint8_t controller) {
    if (mInput == nullptr) {
        return kNoDevice;
    }
    for (std::uint8_t d = 0; d < mInput->DeviceCount(); ++d) {
        // Both tests are needed, since a slot whose type is 0 must not be chosen on its hint
        // alone.
        if (mInput->ControllerHint(d) == controller && mInput->DeviceType(d) != 0) {
            return d;
        }
    }
    return kNoDevice;
}

std::uint8_t cDefaultRemapper::DeviceIndexToControllerIndex(std::uint8_t device) {
    // Unlike the opposite lookup, this doesn't check that the device is present.
    return mInput != nullptr ? mInput->ControllerHint(device) : kNoDevice;
}

std::uint8_t cDefaultRemapper::ControllerDeviceType(std::uint8_t controller) {
    const std::uint8_t d = ControllerIndexToDeviceIndex(controller);
    // kNoDevice also covers a null mInput, so the pointer is not used before Init.
    return d == kNoDevice ? 0 : mInput->DeviceType(d);
}

std::uint32_t cDefaultRemapper::ControllerDeviceDescCount(std::uint8_t controller) {
    const std::uint8_t d = ControllerIndexToDeviceIndex(controller);
    return d == kNoDevice ? 0 : mInput->DeviceDescCount(d);
}

const std::uint32_t* cDefaultRemapper::ControllerDeviceDesc(std::uint8_t controller) {
    const std::uint8_t d = ControllerIndexToDeviceIndex(controller);
    return d == kNoDevice ? nullptr : mInput->DeviceDesc(d);
}

const std::uint8_t* cDefaultRemapper::ControllerDeviceData(std::uint8_t controller) {
    const std::uint8_t d = ControllerIndexToDeviceIndex(controller);
    return d == kNoDevice ? nullptr : mInput->DeviceData(d);
}
