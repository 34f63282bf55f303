// The driver behind a file device: one object per device, registered under a name that ends in a
// colon ("dvd:", "bf:"). A driver whose files live inside another file (an archive) names that outer
// file through the parent argument of Open and receives its driver and driver handle on every Read and
// Seek; other drivers ignore the parent pair.
#pragma once
#include <cstdint>

namespace OrvikFile {

class DeviceDriver {
public:
    static constexpr int kNameSize = 16;  // the name with its colon and NUL: at most 15 characters

    explicit DeviceDriver(const char* name);
    virtual ~DeviceDriver() = default;
    DeviceDriver(const DeviceDriver&) = delete;
    DeviceDriver& operator=(const DeviceDriver&) = delete;

    // 1 when ready.
    virtual int Init() { return 1; }
    // Releases what Init took.
    virtual void Restore() {}
    // A driver handle, or -1. `name` comes with or without the device prefix.
    virtual long Open(const char* name, int mode, long* parent) = 0;
    virtual void Close(long handle) = 0;
    // The bytes read.
    virtual unsigned long Read(long handle, void* buffer, unsigned long size, DeviceDriver* parentDriver,
                               long parentHandle) = 0;
    // The bytes written.
    virtual unsigned long Write(long handle, const void* buffer, unsigned long size, DeviceDriver* parentDriver,
                                long parentHandle);
    // Origin 0 from the start, 1 from the current position, 2 back from the end.
    virtual std::uint64_t Seek(long handle, std::uint64_t position, int origin, DeviceDriver* parentDriver,
                               long parentHandle) = 0;
    [[nodiscard]] virtual std::uint64_t Getsize(long handle) = 0;
    // Where the file lies on its medium.
    [[nodiscard]] virtual std::uint64_t QueryLocation(long handle);
    virtual int Remove(const char* name);
    [[nodiscard]] virtual std::uint64_t Getspace();
    [[nodiscard]] virtual const char* GetName() const;
    // The largest piece one Read may take; 0 for no limit.
    [[nodiscard]] virtual unsigned int GetOptimalReadSize() const;

protected:
    char mDeviceName[kNameSize] = {};
};

}  // namespace OrvikFile
