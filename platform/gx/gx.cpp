#include "platform/gx/gx.h"

#include <atomic>

namespace {
std::atomic<std::uint32_t> gXfFlush{0};
}

void GXSetMisc(std::uint32_t token, std::uint32_t value) {
    if (token == GX_MT_XF_FLUSH) {
        gXfFlush = value;
    }
}

namespace Host {
std::uint32_t GetGXFlushSize() { return gXfFlush; }
}  // namespace Host
