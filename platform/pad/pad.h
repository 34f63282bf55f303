// Controller-port stand-in: the set-up calls of start-up. No controller is ever plugged in here.
#pragma once
#include <cstdint>

bool PADInit();
void SISetSamplingRate(std::uint32_t msec);
