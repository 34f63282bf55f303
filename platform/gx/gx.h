// Graphics-library stand-in: the calls made so far, recorded.
#pragma once
#include <cstdint>

enum GXMiscToken : std::uint32_t {
    GX_MT_NULL = 0,
    GX_MT_XF_FLUSH = 1,
    GX_MT_DL_SAVE_CONTEXT = 2,
    GX_MT_ABORT_WAIT_COPYOUT = 3,
};

void GXSetMisc(std::uint32_t token, std::uint32_t value);

namespace Host {
[[nodiscard]] std::uint32_t GetGXFlushSize();
}
