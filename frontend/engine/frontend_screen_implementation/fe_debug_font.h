// The front end's debug font: the screen implementation loads "ConsoleFont" into it after start-up.
#pragma once
#include "foundation/core/start_up_object.h"
#include "render/shader/bitmap_font.h"

namespace FE {

extern StartUpObject<FONT> gDebugFontStartUp;  // built by the program's start-up
extern FONT& gDebugFont;

}  // namespace FE
