#include "platform/pad/pad.h"

bool PADInit() { return true; }
void SISetSamplingRate(std::uint32_t) {}
