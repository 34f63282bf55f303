// The command line: the input's words (split at zero bytes) given to a program as its arguments, checked as
// the programs check them, parsed, and read back by name. A line that the check lets through holds every
// option whole: each "-name" or "-name=value" argument is found again by its name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "framework/commandline/command_line.h"
#include "framework/commandline/option_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using KRELL::Framework::CommandLine;
    if (size > 4096) {
        return 0;
    }
    std::vector<std::string> words = {"vantor"};
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty() && words.size() < 80) {
        const std::size_t cut = rest.find('\0');
        words.emplace_back(rest.substr(0, cut));
        rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
    }
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    std::string error;
    const bool fits = CommandLine::Fits(argc, argv.data(), &error);
    if (!fits && error.empty()) {
        std::abort();  // refused without a reason
    }
    CommandLine& line = CommandLine::GetSingleton();
    line.Parse(argc, argv.data());
    if (fits) {
        for (int i = 1; i < argc; ++i) {
            const std::string_view word = words[static_cast<std::size_t>(i)];
            if (word.size() < 2 || word[0] != '-') {
                continue;
            }
            const std::string name(word.substr(1, word.find('=') - 1));
            if (!line.Find(name.c_str())) {
                std::abort();  // an option the check let through was lost
            }
        }
    }
    for (std::int32_t i = 0; i < line.m_OptionCount; ++i) {
        const char* value = nullptr;
        if (!CommandLine::FindOption(line.m_Options[i], &value)) {
            std::abort();
        }
    }
    using KRELL::Framework::OptionRule;
    using KRELL::Framework::OptionValue;
    static constexpr OptionRule kKnown[] = {{"disc", OptionValue::Text},
                                            {"saveroot", OptionValue::Text},
                                            {"frames"},
                                            {"MaxFrames", OptionValue::Whole, "a whole number", 1, 1000000},
                                            {"RandomNumberSeed", OptionValue::Any}};
    static_cast<void>(KRELL::Framework::CheckOptions(line, kKnown));
    line.Clear();
    return 0;
}
