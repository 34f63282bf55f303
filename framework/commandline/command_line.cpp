#include "framework/commandline/command_line.h"

#include <strings.h>
#include <cstring>

#include "foundation/core/start_up_object.h"

namespace KRELL::Framework {

namespace {

// The C library's space class; bytes of 0x80 and above never count.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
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
    for (int i = 1; i < argc && argv != nullptr; ++i) {
        const std::size_t word = std::strlen(argv[i]);
        if (length + word + 1 > kMaxText - 1) {
            break;  // this argument and every later one are dropped
        }
        std::memcpy(m_CommandLineString + length, argv[i], word);
        m_CommandLineString[length + word] = ' ';
        length += word + 1;
    }
    m_CommandLineString[length] = '\0';
    std::memcpy(m_CommandLineStringOriginal, m_CommandLineString, length + 1);
    Parse();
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
