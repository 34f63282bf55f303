// What the game audio tells the subtitles of a speech or cut-scene stream: the block that came with the
// stream, its end, and the pause and un-pause of cut-scene sound. The front end's subtitles install
// themselves; an empty slot shows nothing.
#pragma once

#include "foundation/core/service.h"

namespace FE {

class SubtitleCallbacks {
public:
    virtual ~SubtitleCallbacks() = default;
    virtual void OnSubtitleEnd(bool /*unused*/) {}
    virtual void OnMultiSubtitleStart(const char* data, int size) = 0;
    virtual void OnMultiSubtitleEnd() {}
    virtual void Pause() {}
    virtual void Unpause() {}
};

}  // namespace FE
