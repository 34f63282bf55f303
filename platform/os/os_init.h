// Operating-system start-up.
#pragma once

// Brings the host's stand-ins up (the address space above all). Safe to call more than once.
void OSInit();
