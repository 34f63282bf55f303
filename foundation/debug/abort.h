// Fatal errors of the system library: the message goes out on the alert channel and the platform
// panic halts the system. Nothing is cleaned up.
#pragma once

inline constexpr int kAbortMessageSize = 200;  // messages are cut to 199 characters

using ABORTHANDLERFN = void (*)(const char* format, ...);

// The installed abort handler: SYSTEM_abortmessage; nothing replaces it.
extern const ABORTHANDLERFN abort_handler_fn;
// The last abort message.
extern char AbortMsgBuffer[kAbortMessageSize];

// Formats the message into AbortMsgBuffer (a null format gives an empty text) and hands it to the
// abort handler.
[[noreturn]] void ORVIK_abortmessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints "ERROR: " and the message on the alert channel, then breaks.
[[noreturn]] void SYSTEM_abortmessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Stops the console through the platform panic, with no file, line or message.
[[noreturn]] void DEBUG_break();
