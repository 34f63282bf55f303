// A contact sheet: every golden picture of a folder, shrunk, in a grid with its name beneath, written as
// one PNG so that a reviewer sees the whole game at a glance.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace e2e_contact_sheet {

struct Sheet {
    std::vector<std::string> names;  // the pictures shown, in order (file names without ".png")
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Reads every PNG of `folder` (by name order) and writes the sheet to `out`. False with `error` set when the
// folder holds no picture, one cannot be read, a name cannot be drawn or the sheet cannot be written.
bool WriteContactSheet(const std::string& folder, const std::string& out, Sheet& sheet, std::string& error);

}  // namespace e2e_contact_sheet
