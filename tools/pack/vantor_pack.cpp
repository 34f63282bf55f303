// Turns files into BIG archives, stream files and the compressed ".rpk" form.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tools/formats/groper_writer.h"
#include "tools/formats/pack_command.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    // A negative result means the words are not a command of that packer and the general one goes
    // on; zero or more is the finished command's exit code.
    if (const int groper = Tools::GroperFiles::PackCommand(args); groper >= 0) {
        return groper;
    }
    Tools::PackCommand command;
    std::string error;
    if (!Tools::ParsePackCommand(args, command, error)) {
        std::fprintf(stderr, "vantor-pack: %s\n%s", error.c_str(), Tools::PackUsage());
        // Exit code 2 marks a command line that does not parse, 1 a pack that failed while
        // running.
        return 2;
    }
    std::string report;
    if (!Tools::RunPack(command, report, error)) {
        std::fprintf(stderr, "vantor-pack: %s\n", error.c_str());
        return 1;
    }
    std::fputs(report.c_str(), stdout);
    return 0;
}
