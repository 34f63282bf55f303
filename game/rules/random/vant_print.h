// The rules engine's debug trace: a wide printf-style text (see framework/text/wide_format.h for the
// conversions), cut to 512 bytes of UTF-8 and handed to the console output, the same path as the
// platform trace (render/shader/platform_trace.h), which the rules engine cannot link below it.
#pragma once
#include <string_view>

void VantPrint(const char16_t* format, ...);

// Finished UTF-8 text handed to the trace as it is: nothing formatted, nothing cut (a whole board).
void VantPrintText(std::string_view text);

// The computer players' reasoning, a trace of its own: it goes where the rules' trace goes unless a
// program sends it to the diagnostics (a game with people in it, whose prompts it would bury).
void VantTrace(const char16_t* format, ...);
void SetVantTraceToReport(bool report);

// Diagnostics of the game module (streams and packages it goes on without): always the console's
// diagnostics, never a program's output.
void VantReport(const char16_t* format, ...);
void VantReportText(std::string_view text);

// Where the trace goes: the console's diagnostics (standard error), or standard output for a program
// whose trace is what it exists to show (the text game).
enum class eVantPrintTarget { Report, Output };
eVantPrintTarget SetVantPrintTarget(eVantPrintTarget target);  // returns the previous target
