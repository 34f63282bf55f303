// The default VP6 backend: libavcodec's decoder.
#pragma once
#include "platform/vp6/vp6.h"

[[nodiscard]] iVp6Backend& Vp6LibavBackend();
