/*
 * Writes the borrowed buffer's id into the stream's one lock field; UnLock clears it whichever
 * buffer set it.
 */
#include "audio/runtime/shared_buffer.h"

#include "assets/stream/stream.h"

namespace audio {

bool SharedBuffer::Lock() {
    if (mStreamBufferId != -1) {
        SOV::Stream::It().mStreamLocked = static_cast<SOV::BufferId>(mStreamBufferId);
    }
    return true;
}

void SharedBuffer::UnLock() {
    SOV::Stream::It().mStreamLocked = SOV::SOV_BUFFER_INVALID_ID;
}

}  // namespace audio
