// The per-call renderers of presentation texts and bitmaps placed in the world.
#pragma once

#include "render/framework/presentation/bitmap_renderer.h"
#include "render/framework/presentation/string_renderer.h"
