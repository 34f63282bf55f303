// The rules engine's debug trace: a wide printf-style text (see framework/text/wide_format.h for the
// conversions), cut to 512 bytes of UTF-8 and handed to the console output, the same path as the
// platform trace (render/shader/platform_trace.h), which the rules engine cannot link below it.
#pragma once

void VantPrint(const char16_t* format, ...);
