/*
 * Gives the font constant-initialised storage and a reference already bound before any dynamic
 * initialiser runs.
 */
#include "frontend/engine/frontend_screen_implementation/fe_debug_font.h"

namespace FE {

constinit StartUpObject<FONT> gDebugFontStartUp{"FE::gDebugFont"};
constinit FONT& gDebugFont = gDebugFontStartUp.Object();

namespace {
const StartUpFallback gDebugFontOwnStartUp(gDebugFontStartUp);
}  // namespace

}  // namespace FE
