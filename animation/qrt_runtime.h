// The character animation runtime's start.
#pragma once
#include "animation/animation_services.h"

namespace QV::QRT {
// Starts the runtime once; the callback receives animation events (null: none).
void Initialise(iAnimationServices::EventCallback callback);
[[nodiscard]] bool IsInitialised();
}  // namespace QV::QRT

namespace QRTUtils {
void Init();  // nothing to do in this game
}
