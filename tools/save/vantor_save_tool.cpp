// Save files and banner images for fixtures and inspection:
//   vantor-save write OUT HEADER BODY    the save file of a user header and a body (files, may be empty)
//   vantor-save dump FILE                 each layer of a save file and its checks
//   vantor-save ico OUT IN.png            an "ICO" image: 48 x 48 icon frame or 192 x 64 banner
//   vantor-save profile OUT DESC.txt      a profile save image from its text description
//   vantor-save texture OUT IN.png        a "TGA" texture asset of the picture (sides multiples of 4)
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/formats/ico_writer.h"
#include "tools/formats/profile_writer.h"
#include "tools/formats/save_file_writer.h"

namespace {

bool ReadAll(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << path << ": cannot be read\n";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

bool WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::cerr << path << ": cannot be written\n";
        return false;
    }
    return true;
}

int Usage() {
    std::cerr << "usage: vantor-save write OUT HEADER BODY | dump FILE | ico OUT IN.png | profile OUT DESC.txt | "
                 "texture OUT IN.png\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "write") {
        std::vector<std::uint8_t> header, body;
        if (!ReadAll(args[2], header) || !ReadAll(args[3], body)) {
            return 1;
        }
        if (header.size() + body.size() > 16 * 1024 * 1024) {
            std::cerr << "the parts are too large for a save file\n";
            return 1;
        }
        return WriteAll(args[1], Tools::WriteSaveFile(header, body)) ? 0 : 1;
    }
    if (args.size() == 2 && args[0] == "dump") {
        std::vector<std::uint8_t> file;
        if (!ReadAll(args[1], file)) {
            return 1;
        }
        bool ok = false;
        std::cout << Tools::DumpSaveFile(file, ok);
        return ok ? 0 : 1;
    }
    if (args.size() == 3 && (args[0] == "ico" || args[0] == "texture")) {
        Tools::RgbaImage image;
        std::string error;
        if (!Tools::ReadPng(args[2], image, error)) {
            std::cerr << error << "\n";
            return 1;
        }
        const std::vector<std::uint8_t> bytes =
            args[0] == "ico" ? Tools::EncodeIco(image, error) : Tools::EncodeTexture(image, error);
        if (bytes.empty()) {
            std::cerr << args[2] << ": " << error << "\n";
            return 1;
        }
        return WriteAll(args[1], bytes) ? 0 : 1;
    }
    if (args.size() == 3 && args[0] == "profile") {
        std::vector<std::uint8_t> description, image;
        std::string error;
        if (!ReadAll(args[2], description)) {
            return 1;
        }
        if (!Tools::WriteProfileImage(std::string(description.begin(), description.end()), image, error)) {
            std::cerr << args[2] << ": " << error << "\n";
            return 1;
        }
        return WriteAll(args[1], image) ? 0 : 1;
    }
    return Usage();
}
