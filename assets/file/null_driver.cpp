#include "assets/file/null_driver.h"

NullFileDriver nulldrv;

long NullFileDriver::Open(const char*, int, long*) { return -1; }

void NullFileDriver::Close(long) {}

unsigned long NullFileDriver::Read(long, void*, unsigned long, OrvikFile::DeviceDriver*, long) { return 0; }

std::uint64_t NullFileDriver::Seek(long, std::uint64_t, int, OrvikFile::DeviceDriver*, long) { return 0; }

std::uint64_t NullFileDriver::Getsize(long) { return 0; }
