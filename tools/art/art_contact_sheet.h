// A contact sheet: pictures shrunk, in a grid with each one's name beneath, written as one PNG so that a
// reviewer sees a whole run of screens at a glance.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Art {

struct SheetOptions {
    std::uint32_t columns = 5;
    std::uint32_t thumbWidth = 192;
    // A picture whose shrunk copy differs from the last one kept by less than this, in mean levels a channel,
    // is a repeat of the screen and left out (0 keeps every picture).
    double repeatLevels = 0.0;
};

struct Sheet {
    std::vector<std::string> names;  // the pictures shown, in order (file names without ".png")
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Writes the sheet of the PNG files, in the order given, to `out`. False with `error` set when there is no
// picture, one cannot be read, a name cannot be drawn or the sheet cannot be written.
bool WriteContactSheet(const std::vector<std::string>& files, const std::string& out, const SheetOptions& options,
                       Sheet& sheet, std::string& error);
// The same for every PNG of `folder`, by name order.
bool WriteContactSheet(const std::string& folder, const std::string& out, Sheet& sheet, std::string& error);

}  // namespace Art
