// The rules engine's debug trace: a wide printf-style text (see framework/text/wide_format.h for the
// conversions), cut to 512 bytes of UTF-8 and printed through the console output.
#pragma once

void VantPrint(const char16_t* format, ...);
