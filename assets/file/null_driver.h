// The device "null:": nothing opens, reads return nothing. It is device 0, which also stands for the
// search through the locations.
#pragma once
#include "assets/file/device_driver.h"

class NullFileDriver final : public OrvikFile::DeviceDriver {
public:
    NullFileDriver() : DeviceDriver("null:") {}
    long Open(const char* name, int mode, long* parent) override;
    void Close(long handle) override;
    unsigned long Read(long handle, void* buffer, unsigned long size, OrvikFile::DeviceDriver* parentDriver,
                       long parentHandle) override;
    std::uint64_t Seek(long handle, std::uint64_t position, int origin, OrvikFile::DeviceDriver* parentDriver,
                       long parentHandle) override;
    [[nodiscard]] std::uint64_t Getsize(long handle) override;
};

extern NullFileDriver nulldrv;
