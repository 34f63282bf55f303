// The device "null:": nothing opens, reads return nothing. It is device 0, which also stands for the
// search through the locations.
#pragma once
#include "assets/file/device_driver.h"

class NullFileDriver final : public OrvikFile::DeviceDriver {
public:
    NullFileDriver() : DeviceDriver("null:") {}
    long Open(const char*, int, long*) override { return -1; }
    void Close(long) override {}
    unsigned long Read(long, void*, unsigned long, DeviceDriver*, long) override { return 0; }
    std::uint64_t Seek(long, std::uint64_t, int, DeviceDriver*, long) override { return 0; }
    [[nodiscard]] std::uint64_t Getsize(long) override { return 0; }
};

extern NullFileDriver nulldrv;
