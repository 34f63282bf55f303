/*
 * Formats a fatal message, prints it on the alert channel and ends in the platform panic.
 * ORVIK_abortmessage keeps the text in AbortMsgBuffer and passes it on to SYSTEM_abortmessage,
 * which formats into a buffer of its own.
 */
#include "foundation/debug/abort.h"

#include <cstdarg>
#include <cstdio>

#include "foundation/debug/print_channel.h"
#include "platform/os/os_report.h"

namespace debug_abort {

void Format(char (&buffer)[kAbortMessageSize], const char* format, std::va_list args) {
    buffer[0] = '\0';
    if (format != nullptr) {
        std::vsnprintf(buffer, sizeof buffer, format, args);
    }
}

}  // namespace debug_abort

const ABORTHANDLERFN abort_handler_fn = &SYSTEM_abortmessage;

char AbortMsgBuffer[kAbortMessageSize] = {};

void ORVIK_abortmessage(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    debug_abort::Format(AbortMsgBuffer, format, args);
    va_end(args);
    // Passed as an argument, not as the format, so a percent sign in the message is not expanded
    // again.
    abort_handler_fn("%s", AbortMsgBuffer);
    DEBUG_break();  // the handler does not return
}

void SYSTEM_abortmessage(const char* format, ...) {
    char message[kAbortMessageSize];
    std::va_list args;
    va_start(args, format);
    debug_abort::Format(message, format, args);
    va_end(args);
    // The prefix takes 7 of the 199 characters the print buffer holds, so at most 192 of the
    // message are printed.
    PRINT_string(PRINT_CH_ALERT, "ERROR: %s", message);
    DEBUG_break();
}

void DEBUG_break() { OSPanic("", 0, "%s", ""); }
