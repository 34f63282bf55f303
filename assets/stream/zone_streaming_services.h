// What the start-up sequence calls of the zone streaming library: its start (file system, archive
// file system, timer thread) and the disc-error thread. The assets library installs the implementation.
#pragma once
#include <cstdint>

#include "foundation/core/service.h"

class iZoneStreamingServices {
public:
    virtual ~iZoneStreamingServices() = default;
    // SOV_getbigvfssize: bytes the archive file system needs.
    [[nodiscard]] virtual int GetBigVfsSize() const = 0;
    // SOV_init(root, flags, location, discType, archive buffer).
    virtual void Init(const char* root, std::uint32_t flags, std::int32_t location, std::int32_t discType,
                      void* bigVfsBuffer) = 0;
    // SOV_geterrorhandler()->Init(): starts the disc-error thread (once).
    virtual void StartErrorHandler() = 0;
};
