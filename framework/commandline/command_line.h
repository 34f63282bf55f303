// The command line: the words given to main, split into options ("-name" or "-name=value") and plain
// items, read anywhere by option name. Filled once by main before anything reads it.
#pragma once
#include <cstdint>
#include <string>

namespace KRELL::Framework {

class CommandLine {
public:
    static constexpr int kMaxText = 512;
    static constexpr int kMaxEntries = 32;

    [[nodiscard]] static CommandLine& GetSingleton();
    [[nodiscard]] static CommandLine* GetSingletonPtr() { return &GetSingleton(); }

    // Joins the arguments after the program name and parses them; arguments beyond 511 joined
    // characters, options beyond 32 and items beyond 32 are dropped. A value or item that holds a blank
    // is joined in quotes (unless it starts with a quote of its own), so that it is read back whole.
    void Parse(int argc, char** argv);
    // Whether Parse would hold every argument whole; false, with the reason in *error, when it would drop
    // or split one. Programs check it before they parse.
    [[nodiscard]] static bool Fits(int argc, const char* const* argv, std::string* error);
    void Parse();
    // Cuts one word or quoted string at the cursor.
    char* GetNextSubString(char*& cursor);

    // True when an option of that name is present, in any letter case (the first one wins); its value
    // (null for an option without "=") goes to value when it is not null.
    [[nodiscard]] static bool FindOption(const char* name, const char** value = nullptr);
    [[nodiscard]] bool Find(const char* name, const char** value = nullptr) const;

    // Empties the command line (tests).
    void Clear();

    char m_CommandLineString[kMaxText] = {};
    char m_CommandLineStringOriginal[kMaxText] = {};
    char* m_Items[kMaxEntries] = {};
    char* m_Options[kMaxEntries] = {};
    char* m_Values[kMaxEntries] = {};
    std::int32_t m_ItemCount = 0;
    std::int32_t m_OptionCount = 0;
};

}  // namespace KRELL::Framework
