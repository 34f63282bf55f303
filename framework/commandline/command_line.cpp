#include "framework/commandline/command_line.h"

#include <strings.h>
#include <cstring>
#include <string_view>

#include "foundation/core/start_up_object.h"

namespace KRELL::Framework {

namespace {

// The C library's space class; bytes of 0x80 and above never count.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool HoldsSpace(std::string_view text) {
    for (const char c : text) {
        if (IsSpace(c)) {
            return true;
        }
    }
    return false;
}

// Whether the text is one string the caller quoted already: a quote at each end and none between, which
// the line's reader takes back as the text inside.
bool QuotedWhole(std::string_view body) {
    if (body.size() < 2 || (body.front() != '"' && body.front() != '\'')) {
        return false;
    }
    return body.back() == body.front() && body.find(body.front(), 1) == body.size() - 1;
}

// The argument as the joined line holds it: a value or plain word with a blank in it, or one that opens a
// quote it does not close (the reader would take the rest of the line into it), is quoted, unless it is a
// string the caller quoted whole. False when it cannot be read back whole: a blank in an option's name, or
// both kinds of quote in a text that needs quoting.
bool JoinedArgument(std::string_view argument, std::string& out) {
    std::size_t start = 0;  // where the value or word begins
    if (!argument.empty() && argument.front() == '-') {
        const std::size_t equals = argument.find('=');
        if (HoldsSpace(argument.substr(0, equals))) {
            return false;
        }
        start = equals == std::string_view::npos ? argument.size() : equals + 1;
    }
    const std::string_view body = argument.substr(start);
    const bool opensQuote = !body.empty() && (body.front() == '"' || body.front() == '\'');
    if (QuotedWhole(body) || (!HoldsSpace(body) && !opensQuote)) {
        out = argument;
        return true;
    }
    const char quote = body.find('"') == std::string_view::npos ? '"' : '\'';
    if (body.find(quote) != std::string_view::npos) {
        return false;
    }
    out.assign(argument.substr(0, start));
    out += quote;
    out += body;
    out += quote;
    return true;
}

}  // namespace

namespace {
constinit StartUpObject<CommandLine> gCommandLineStartUp{"KRELL::Framework::CommandLine"};
// Built before main even without the start-up tables: threads may ask for it later, and building
// is not guarded.
const StartUpFallback gCommandLineOwnStartUp(gCommandLineStartUp);
}  // namespace

CommandLine& CommandLine::GetSingleton() {
    return gCommandLineStartUp.Construct();
}

void CommandLine::Clear() {
    *this = CommandLine{};
}

void CommandLine::Parse(int argc, char** argv) {
    Clear();
    std::size_t length = 0;
    std::string joined;
    for (int i = 1; i < argc && argv != nullptr; ++i) {
        if (!JoinedArgument(argv[i], joined) || length + joined.size() + 1 > kMaxText - 1) {
            break;  // this argument and every later one are dropped
        }
        std::memcpy(m_CommandLineString + length, joined.data(), joined.size());
        m_CommandLineString[length + joined.size()] = ' ';
        length += joined.size() + 1;
    }
    m_CommandLineString[length] = '\0';
    std::memcpy(m_CommandLineStringOriginal, m_CommandLineString, length + 1);
    Parse();
}

bool CommandLine::Fits(int argc, const char* const* argv, std::string* error) {
    const auto fail = [error](const std::string& text) {
        if (error != nullptr) {
            *error = text;
        }
        return false;
    };
    if (argc - 1 > kMaxEntries) {
        return fail("too many arguments: at most " + std::to_string(kMaxEntries) + " are read");
    }
    // Each argument is joined with a blank after it; the line holds kMaxText - 1 characters.
    std::size_t length = 0;
    std::string joined;
    for (int i = 1; i < argc; ++i) {
        if (!JoinedArgument(argv[i], joined)) {
            return fail(std::string("the argument \"") + argv[i] +
                        "\" cannot be read whole: a blank in an option's name, or both kinds of quote beside a blank");
        }
        length += joined.size() + 1;
    }
    if (length > kMaxText - 1) {
        return fail("the command line is " + std::to_string(length) + " characters long; at most " +
                    std::to_string(kMaxText - 1) + " are read");
    }
    return true;
}

char* CommandLine::GetNextSubString(char*& cursor) {
    char* start = cursor;
    char* end = nullptr;
    if (*cursor == '"' || *cursor == '\'') {
        const char quote = *cursor;
        start = cursor + 1;
        end = start;
        while (*end != '\0' && *end != quote) {
            ++end;
        }
    } else {
        end = start;
        while (*end != '\0' && !IsSpace(*end)) {
            ++end;
        }
    }
    if (*end != '\0') {
        *end = '\0';
        cursor = end + 1;
    } else {
        cursor = end;
    }
    return start;
}

void CommandLine::Parse() {
    char* cursor = m_CommandLineString;
    while (*cursor != '\0') {
        if (IsSpace(*cursor)) {
            ++cursor;
            continue;
        }
        if (*cursor == '-') {
            ++cursor;
            if (*cursor == '\0') {
                break;
            }
            char* name = cursor;
            while (*cursor != '\0' && !IsSpace(*cursor) && *cursor != '=') {
                ++cursor;
            }
            char* value = nullptr;
            if (*cursor == '=') {
                *cursor++ = '\0';
                value = GetNextSubString(cursor);
            } else if (*cursor != '\0') {
                *cursor++ = '\0';
            }
            if (m_OptionCount < kMaxEntries) {
                m_Options[m_OptionCount] = name;
                m_Values[m_OptionCount] = value;
                ++m_OptionCount;
            }
            continue;
        }
        char* item = GetNextSubString(cursor);
        if (m_ItemCount < kMaxEntries) {
            m_Items[m_ItemCount++] = item;
        }
    }
}

bool CommandLine::Find(const char* name, const char** value) const {
    for (std::int32_t i = 0; i < m_OptionCount; ++i) {
        if (strcasecmp(m_Options[i], name) == 0) {
            if (value != nullptr) {
                *value = m_Values[i];
            }
            return true;
        }
    }
    return false;
}

bool CommandLine::FindOption(const char* name, const char** value) {
    return GetSingleton().Find(name, value);
}

}  // namespace KRELL::Framework
