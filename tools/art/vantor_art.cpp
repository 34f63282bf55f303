// Our pictures from their text sources:
//   vantor-art [--fonts FOLDER] [--square N] OUT.png|OUT.tga SOURCE.art
// A PNG to look at, or the game's texture asset. The fonts are Debian's DejaVu faces; a source that draws a
// deed draws board square N's. And a contact sheet of pictures, in the order given, each with its name:
//   vantor-art sheet [--columns N] [--width PIXELS] [--repeats LEVELS] OUT.png PICTURE.png...
// --repeats leaves out a picture whose thumbnail differs from the last one shown by less than that many levels.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/art/art_contact_sheet.h"
#include "tools/art/art_output.h"
#include "tools/art/art_source.h"

namespace {

// A whole number from `least` to `most`, or false.
bool ReadNumber(const std::string& text, const long least, const long most, long& out) {
    char* end = nullptr;
    out = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && out >= least && out <= most;
}

int Sheet(std::vector<std::string> args) {
    Art::SheetOptions options;
    while (args.size() >= 2 && (args[0] == "--columns" || args[0] == "--width" || args[0] == "--repeats")) {
        long n = 0;
        const bool columns = args[0] == "--columns";
        const bool width = args[0] == "--width";
        if (!ReadNumber(args[1], columns ? 1 : width ? 16 : 0, columns ? 64 : width ? 4096 : 255, n)) {
            std::cerr << "vantor-art: '" << args[1] << "' is out of range for " << args[0] << "\n";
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
        std::cerr << "usage: vantor-art sheet [--columns N] [--width PIXELS] [--repeats LEVELS] OUT.png PICTURE.png...\n";
        return 2;
    }
    const std::vector<std::string> pictures(args.begin() + 1, args.end());
    Art::Sheet sheet;
    std::string error;
    if (!Art::WriteContactSheet(pictures, args[0], options, sheet, error)) {
        std::cerr << "vantor-art: " << error << "\n";
        return 1;
    }
    std::cout << sheet.names.size() << " of " << pictures.size() << " pictures on " << args[0] << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "sheet") {
        return Sheet(std::vector<std::string>(args.begin() + 1, args.end()));
    }
    std::string fonts = "/usr/share/fonts/truetype/dejavu";
    int square = -1;
    while (args.size() >= 2 && (args[0] == "--fonts" || args[0] == "--square")) {
        if (args[0] == "--fonts") {
            fonts = args[1];
        } else {
            long n = 0;
            if (!ReadNumber(args[1], 0, 255, n)) {
                std::cerr << "vantor-art: '" << args[1] << "' is not a square from 0 to 255\n";
                return 2;
            }
            square = static_cast<int>(n);
        }
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() != 2) {
        std::cerr << "usage: vantor-art [--fonts FOLDER] [--square N] OUT.png|OUT.tga SOURCE.art\n";
        return 2;
    }
    std::ifstream in(args[1], std::ios::binary);
    if (!in) {
        std::cerr << "vantor-art: " << args[1] << ": cannot be read\n";
        return 1;
    }
    const std::string text(std::istreambuf_iterator<char>(in), {});
    Art::Fonts faces;
    std::string error;
    if (!faces.Open(fonts, error)) {
        std::cerr << "vantor-art: " << error << "\n";
        return 1;
    }
    const std::unique_ptr<Art::Canvas> canvas = Art::DrawSource(args[1], text, faces, error, square);
    if (canvas == nullptr || !Art::WritePicture(*canvas, args[0], error)) {
        std::cerr << "vantor-art: " << error << "\n";
        return 1;
    }
    return 0;
}
