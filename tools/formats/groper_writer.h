// Groper (GPR) and bind-group (GBS) files from their text form. The text is read with the runtime's own
// text loaders, so that a file and the text it came from load alike; the records are then laid out with
// every link an offset: a pass's links from its record, a UV's waveform from its pass, a binding's and its
// states' from the binding.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tools::GroperFiles {

// False with a reason for a text without a GROPER element or with a pass of more than 8 textures.
[[nodiscard]] bool WriteGroper(std::string_view text, std::vector<std::uint8_t>& out, std::string& error);
// False with a reason for a text without a GROPER_BINDGROUP element.
[[nodiscard]] bool WriteBindGroup(std::string_view text, std::vector<std::uint8_t>& out, std::string& error);

// vantor-pack's "groper OUTPUT INPUT" and "bindgroup OUTPUT INPUT"; -1 for another command, else the exit
// status (diagnostics on standard error, the report on standard output).
[[nodiscard]] int PackCommand(const std::vector<std::string_view>& args);

}  // namespace Tools::GroperFiles
