/*
 * Holds one context value for the whole program; setting it replaces the previous one.
 */
#include "render/framework/memory/resources.h"

namespace {
unsigned long gCurrentContext = 0;
}  // namespace

void PlatformResource::SetCurrentContext(unsigned long context) {
    gCurrentContext = context;
}

unsigned long PlatformResource::GetCurrentContext() {
    return gCurrentContext;
}
