// A contact sheet of pictures, in the order given, each with its name beneath:
//   vantor-sheet [--columns N] [--width PIXELS] [--repeats LEVELS] OUT.png PICTURE.png...
// --repeats leaves out a picture whose thumbnail differs from the last one shown by less than that many levels a
// channel, so that a screen kept many times shows once.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "tools/art/art_contact_sheet.h"

namespace {

// A whole number from `least` to `most`, or false.
bool ReadNumber(const std::string& text, const long least, const long most, long& out) {
    char* end = nullptr;
    out = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && out >= least && out <= most;
}

constexpr const char* kUsage =
    "usage: vantor-sheet [--columns N] [--width PIXELS] [--repeats LEVELS] OUT.png PICTURE.png...\n";

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Art::SheetOptions options;
    while (args.size() >= 2 && (args[0] == "--columns" || args[0] == "--width" || args[0] == "--repeats")) {
        long n = 0;
        const bool columns = args[0] == "--columns";
        const bool width = args[0] == "--width";
        if (!ReadNumber(args[1], columns ? 1 : width ? 16 : 0, columns ? 64 : width ? 4096 : 255, n)) {
            std::cerr << "vantor-sheet: '" << args[1] << "' is out of range for " << args[0] << "\n";
            return 2;
        }
        if (columns) {
            options.columns = static_cast<std::uint32_t>(n);
        } else if (width) {
            options.thumbWidth = static_cast<std::uint32_t>(n);
        } else {
            options.repeatLevels = static_cast<double>(n);
        }
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() < 2) {
        std::cerr << kUsage;
        return 2;
    }
    const std::vector<std::string> pictures(args.begin() + 1, args.end());
    Art::Sheet sheet;
    std::string error;
    if (!Art::WriteContactSheet(pictures, args[0], options, sheet, error)) {
        std::cerr << "vantor-sheet: " << error << "\n";
        return 1;
    }
    std::cout << sheet.names.size() << " of " << pictures.size() << " pictures on " << args[0] << "\n";
    return 0;
}
