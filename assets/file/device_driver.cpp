/*
 * Stores a driver's name and supplies the answer 0 for calls that a device may leave out.
 */
#include "assets/file/device_driver.h"

#include <cstring>

namespace OrvikFile {

DeviceDriver::DeviceDriver(const char* name) {
    if (name != nullptr) {
        // At most 15 characters are copied, so the zeroed last byte stays the NUL.
        std::strncpy(mDeviceName, name, kNameSize - 1);
    }
}

unsigned long DeviceDriver::Write(long, const void*, unsigned long, DeviceDriver*, long) { return 0; }

std::uint64_t DeviceDriver::QueryLocation(long) { return 0; }

int DeviceDriver::Remove(const char*) { return 0; }

std::uint64_t DeviceDriver::Getspace() { return 0; }

const char* DeviceDriver::GetName() const { return mDeviceName; }

unsigned int DeviceDriver::GetOptimalReadSize() const { return 0; }

}  // namespace OrvikFile
