// Our pictures from their text sources:
//   vantor-art [--fonts FOLDER] [--square N] OUT.png|OUT.tga SOURCE.art
// A PNG to look at, or the game's texture asset. The fonts are Debian's DejaVu faces; a source that draws a
// deed draws board square N's.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/art/art_output.h"
#include "tools/art/art_source.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string fonts = "/usr/share/fonts/truetype/dejavu";
    int square = -1;
    while (args.size() >= 2 && (args[0] == "--fonts" || args[0] == "--square")) {
        if (args[0] == "--fonts") {
            fonts = args[1];
        } else {
            char* end = nullptr;
            const long n = std::strtol(args[1].c_str(), &end, 10);
            if (args[1].empty() || *end != '\0' || n < 0 || n > 255) {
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
