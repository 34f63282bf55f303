/*
 * Drops a reference and, at zero, runs the virtual destructor before freeing the memory.
 */
#include "audio/runtime/brisel/ref_release.h"

#include "audio/runtime/brisel/mem_alloc.h"

namespace audio::BriselRT {

std::int32_t TbRefRelease::Release() {
    if (--mRef != 0) {
        return mRef;
    }
    this->~TbRefRelease();
    AudioFree(this);
    return 0;
}

}  // namespace audio::BriselRT
