// Loading a linear texture tiles it through the scene's per-frame copy area, which only the start of a
// frame gives back. The targets draw no frames, so each input starts as a fresh frame would.
#pragma once
#include "render/shader/scene.h"

namespace fuzz_frame {

inline void FreshCopyArea() {
    Scene::mCurrFrameTempTexturePtr = Scene::TextureCopyBuffer;
}

}  // namespace fuzz_frame
